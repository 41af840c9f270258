// String helpers: case-insensitive comparison and the 8-bit Windows-1252 ("ANSI") texts of the stored
// formats.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// Equal without regard to ASCII case.
bool SameTextAscii(std::string_view a, std::string_view b);
// Compare without regard to ASCII case (<0, 0, >0).
int CompareTextAscii(std::string_view a, std::string_view b);
// Equal without regard to case for the letters of the Latin, Greek and Cyrillic alphabets (UTF-8 texts);
// the locale-aware comparison of names.
bool SameTextLocale(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view s);
std::string UpperAscii(std::string_view s);

// UTF-8 from Windows-1252 bytes.
std::string AnsiToUtf8(std::string_view ansi);
// Windows-1252 bytes from UTF-8; characters without a Windows-1252 form become '?'.
std::string Utf8ToAnsi(std::string_view utf8);
// Decodes one UTF-8 code point at i (advancing i); invalid bytes yield U+FFFD.
char32_t DecodeUtf8(std::string_view s, size_t& i);
void AppendUtf8(std::string& out, char32_t cp);
// UTF-16 (with surrogate pairs) from UTF-8.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Hexadecimal: the value of one digit (−1 for any other character), bytes as upper-case digit pairs, and
// digit pairs back to bytes (white space between digits skipped only when allowed; false on anything else or
// an odd number of digits).
int HexDigitValue(char c);
std::string BytesToHex(std::string_view bytes);
bool HexToBytes(std::string_view hex, std::string& bytes, bool allowSpace = true);

}  // namespace vx
