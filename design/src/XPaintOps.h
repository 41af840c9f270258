// Pixel operations only the design items use: the shared resampling kernel, the emboss mask with its
// saturating subtract and add, the tinted draw of a text mask, the mixing of a colour by coverage.
#pragma once

#include <cstdint>

#include "vexa/core/XGeometry.h"
#include "vexa/core/XProperties.h"
#include "vexa/media/XBitmap.h"

namespace vx {

class TXFilterKernel;

namespace paint {

// The resampling kernel of a page's quality index: null for 0 (plain stretching), the process-wide Lanczos
// kernel of radius 2 otherwise.
const TXFilterKernel* KernelForQuality(int quality);

// Every pixel's three colour channels become max(0, red − T).
void Mask(TXBitmap& bitmap, int t);
// With Mask's top-left at (X, Y), clipped to the target: each colour channel of the target becomes
// max(0, target − mask) (Subtract) or min(255, target + mask) (Add); a 32-bit target's fourth byte becomes 0.
void SubtractAt(TXBitmap& target, const TXBitmap& mask, int x, int y);
void AddAt(TXBitmap& target, const TXBitmap& mask, int x, int y);

// Draws a black-on-white text mask (white: nothing drawn) into Target with its top-left at (X, Y) in
// Color, the grey level giving the coverage. Over the key colour a covered pixel takes the colour whole
// (no key-coloured fringe can remain) and records the coverage in its fourth byte, so that a second layer
// drawn over it mixes with the first by their coverages.
void TintedDraw(TXBitmap& target, int x, int y, const TXBitmap& mask, TXColor color, TXColor key);

// Mixes Color into the pixel at (X, Y) of Target by Coverage (0–255), with the Blend channel rule; a
// pixel of the key colour takes the colour whole when Coverage is not 0.
void MixPixel(TXBitmap& target, int x, int y, TXColor color, int coverage, TXColor key);

// True when the three colour bytes of the pixel at (X, Y) equal Key.
bool IsKeyPixel(const TXBitmap& bitmap, int x, int y, TXColor key);

}  // namespace paint
}  // namespace vx
