/*
 * Fills the clipped part of a bitmap rectangle with one colour or a linear two-colour gradient.
 * Clip limits the work to the bitmap, and both fills write only RGB colours. A horizontal gradient
 * or solid fill builds its first row pixel by pixel and copies it into the other rows. A vertical
 * gradient works out one colour per row. Colours follow the unclipped rectangle, so clipping never
 * shifts the gradient.
 */
#include "vexa/media/XGradient.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "vexa/media/XColorRef.h"

namespace vx {

namespace {

bool Clip(const TXRect& rect, int width, int height, int& x0, int& y0, int& x1, int& y1) {
    x0 = std::max(rect.Left, 0);
    y0 = std::max(rect.Top, 0);
    x1 = std::min(rect.Right, width);
    y1 = std::min(rect.Bottom, height);
    // False for an empty rectangle or one wholly outside the bitmap, and the callers then draw
    // nothing.
    return x0 < x1 && y0 < y1;
}

void PutPixel(uint8_t* p, int bpp, const TXBGR& c) {
    p[0] = c.B;
    p[1] = c.G;
    p[2] = c.R;
    if (bpp == 4) p[3] = kFillFourthByte;
}

// The colour at position I of N (0 .. N − 1) between A and B, rounded per channel.
uint8_t Mix(uint8_t a, uint8_t b, int64_t i, int64_t n) {
    if (n <= 1) return a;
    // Adding (n − 1) / 2 before dividing rounds to nearest. For a = 0, b = 255 and n = 3, i = 1
    // gives (255 + 1) / 2 = 128, and i = 2 gives exactly 255.
    return static_cast<uint8_t>((a * (n - 1 - i) + b * i + (n - 1) / 2) / (n - 1));
}

}  // namespace

void FillRect(TXBitmap& bitmap, const TXRect& rect, TXColor color) {
    int x0, y0, x1, y1;
    if (!IsRgbColor(color) || !Clip(rect, bitmap.Width(), bitmap.Height(), x0, y0, x1, y1)) return;
    const TXBGR c = ColorToBGR(color);
    const int bpp = bitmap.BytesPerPixel();
    uint8_t* first = bitmap.ScanLine(y0) + static_cast<ptrdiff_t>(x0) * bpp;
    for (int x = x0; x < x1; ++x) PutPixel(first + static_cast<ptrdiff_t>(x - x0) * bpp, bpp, c);
    const size_t bytes = static_cast<size_t>(x1 - x0) * bpp;
    for (int y = y0 + 1; y < y1; ++y)
        std::copy(first, first + bytes, bitmap.ScanLine(y) + static_cast<ptrdiff_t>(x0) * bpp);
}

void GradientFill(TXBitmap& bitmap, const TXRect& rect, TXColor color1, TXGradientDirection direction,
                  TXColor color2) {
    // Equal colours need no blending and take the cheaper copied-row fill.
    if (color1 == color2) return FillRect(bitmap, rect, color1);
    int x0, y0, x1, y1;
    if (!IsRgbColor(color1) || !IsRgbColor(color2) ||
        !Clip(rect, bitmap.Width(), bitmap.Height(), x0, y0, x1, y1))
        return;
    const TXBGR a = ColorToBGR(color1), b = ColorToBGR(color2);
    const bool horizontal = direction == gdHorizontal;
    // The span comes from the unclipped rectangle and is computed in 64 bits, so Right − Left
    // cannot overflow int. A span of 0 or 1 gives plain color1 through Mix.
    const int64_t n = horizontal ? int64_t{rect.Right} - rect.Left : int64_t{rect.Bottom} - rect.Top;
    const int64_t origin = horizontal ? rect.Left : rect.Top;
    auto colourAt = [&](int pos) {
        const int64_t i = pos - origin;
        return TXBGR{Mix(a.B, b.B, i, n), Mix(a.G, b.G, i, n), Mix(a.R, b.R, i, n)};
    };
    const int bpp = bitmap.BytesPerPixel();
    if (horizontal) {
        // One row of the gradient, then copied down.
        uint8_t* first = bitmap.ScanLine(y0) + static_cast<ptrdiff_t>(x0) * bpp;
        for (int x = x0; x < x1; ++x)
            PutPixel(first + static_cast<ptrdiff_t>(x - x0) * bpp, bpp, colourAt(x));
        const size_t bytes = static_cast<size_t>(x1 - x0) * bpp;
        for (int y = y0 + 1; y < y1; ++y)
            std::copy(first, first + bytes, bitmap.ScanLine(y) + static_cast<ptrdiff_t>(x0) * bpp);
    } else {
        for (int y = y0; y < y1; ++y) {
            const TXBGR c = colourAt(y);
            uint8_t* p = bitmap.ScanLine(y) + static_cast<ptrdiff_t>(x0) * bpp;
            for (int x = x0; x < x1; ++x, p += bpp) PutPixel(p, bpp, c);
        }
    }
}

}  // namespace vx
