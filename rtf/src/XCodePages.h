// The Windows single-byte code pages the rich text reader decodes.
#pragma once

namespace vx::rtf {

// The code points of bytes 0x80 to 0xFF in code page 874 or 1250 to 1258, or null for any other.
const char16_t* CodePageHigh(int codePage);
// True when Byte starts a two-byte character in code page 932, 936, 949 or 950.
bool IsLeadByte(int codePage, unsigned char byte);

}  // namespace vx::rtf
