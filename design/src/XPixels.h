// Pixel transfers of the paint pipeline between item buffers and targets of 24 or 32 bits.
#pragma once

#include "vexa/core/XProperties.h"
#include "vexa/media/XBitmap.h"

namespace vx::pixels {

// Fills the bitmap with a colour (a colour reference; the fourth byte of 32-bit pixels becomes 0).
void Fill(TXBitmap& bitmap, TXColor color);
// Copies the part of Source that lies under Dest placed at (X, Y); pixels of Dest outside Source stay.
void CopyFrom(const TXBitmap& source, int x, int y, TXBitmap& dest);
// Blends Source into Target at (X, Y) with a key colour (clNone: none) and an opacity.
void Blend(TXBitmap& target, const TXBitmap& source, int x, int y, TXColor key, uint8_t alpha);

}  // namespace vx::pixels
