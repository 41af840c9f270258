// The Windows single-byte code pages the rich text reader decodes.
#pragma once

namespace vx::rtf {

// The code points of bytes 0x80 to 0xFF in code page 874 or 1250 to 1258, or null for any other.
const char16_t* CodePageHigh(int codePage);
// The code page of a font's character set (\fcharset): the single-byte ones and the East Asian double-byte
// ones; 0 when the set has none of its own (symbol and OEM sets).
int CharsetCodePage(int charset);
// The byte of code page 874 or 1250 to 1258 that stands for the code point, 0 when it has none (ASCII is
// not looked up here).
unsigned char CodePageByte(int codePage, char32_t cp);
// True when Byte starts a two-byte character in code page 932, 936, 949 or 950.
bool IsLeadByte(int codePage, unsigned char byte);

}  // namespace vx::rtf
