// Compositing with a key colour and a constant alpha, and fading toward a colour: how design items lay their
// buffers over the page and how the background photo is faded.
#pragma once

#include "vexa/core/XGeometry.h"
#include "vexa/core/XProperties.h"
#include "vexa/media/XBitmap.h"

namespace vx {

// Lays Source over Target with its top-left corner at (X, Y), clipped to both bitmaps (a negative X or Y
// starts inside the source). Alpha 0 (or less) does nothing and 255 (or more) copies the source pixels.
// Between, every channel becomes (Alpha × source + (255 − Alpha) × target) >> 8, except that a channel that
// is 255 in both stays 255. A source pixel whose three colour bytes equal Key leaves its target pixel as it
// is at every alpha, 255 included: an opaque item must not paint the key colour its buffer was cleared
// with. Key clNone, or any colour that is not plain RGB, tests nothing. The fourth byte is blended and
// copied only between 32-bit bitmaps.
void Blend(TXBitmap& target, const TXBitmap& source, int x, int y, TXColor key, int alpha);
// The same without a key colour.
void Blend(TXBitmap& target, const TXBitmap& source, int x, int y, int alpha);

// Fades every pixel toward Color by Amount with Blend's channel formula (Color as the source, Amount as the
// alpha): amount 0 (or less) changes nothing. The fourth byte of 32-bit pixels stays. A colour that is not
// plain RGB does nothing.
void Fade(TXBitmap& bitmap, TXColor color, int amount);
// The same within Rect, clipped to the bitmap.
void FadeRect(TXBitmap& bitmap, TXColor color, const TXRect& rect, int amount);

}  // namespace vx
