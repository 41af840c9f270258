// Plain and two-colour gradient fills of a rectangle of a bitmap.
#pragma once

#include <cstdint>

#include "vexa/core/XGeometry.h"
#include "vexa/core/XProperties.h"
#include "vexa/media/XBitmap.h"

namespace vx {

enum TXGradientDirection : uint8_t {
    gdHorizontal,  // colour 1 at the left edge, colour 2 at the right
    gdVertical,    // colour 1 at the top, colour 2 at the bottom
};

// Fills Rect, clipped to the bitmap, with Color (32-bit pixels get kFillFourthByte in their fourth byte).
// A colour that is not plain RGB fills nothing.
void FillRect(TXBitmap& bitmap, const TXRect& rect, TXColor color);

// Fills Rect, clipped to the bitmap, with a linear blend from Color1 to Color2 along the direction: the first
// column (or row) of the rectangle gets Color1 and the last Color2 exactly, those between the colour at
// their position, rounded per channel. Clipping does not move the gradient: it runs over the whole
// rectangle. Equal colours fill plainly; a colour that is not plain RGB fills nothing.
void GradientFill(TXBitmap& bitmap, const TXRect& rect, TXColor color1, TXGradientDirection direction,
                  TXColor color2);

}  // namespace vx
