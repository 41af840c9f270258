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
// Without the spaces, tabs and line breaks at either end.
std::string_view TrimView(std::string_view s);
std::string Trim(std::string_view s);
std::string LowerAscii(std::string_view s);
std::string UpperAscii(std::string_view s);

// UTF-8 from Windows-1252 bytes.
// The Unicode code point of a Windows-1252 byte; 0 for the five bytes the code page leaves unassigned (0x81,
// 0x8D, 0x8F, 0x90, 0x9D).
char16_t Cp1252CodePoint(unsigned char byte);
// Windows-1252 text as UTF-8; the unassigned bytes keep their own code points (U+0081 …), as Windows does.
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
// Percent-encoding: letters, digits and the characters of Keep stay, a space becomes "+" when SpaceAsPlus
// (the form encoding), every other byte "%XX" with upper-case digits.
std::string PercentEncode(std::string_view text, std::string_view keep, bool spaceAsPlus = false);
std::string BytesToHex(std::string_view bytes);
bool HexToBytes(std::string_view hex, std::string& bytes, bool allowSpace = true);

}  // namespace vx
