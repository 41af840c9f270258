// Looking at painted bitmaps in tests: pixels as colour references, bounding boxes and counts of colours.
#pragma once

#include <algorithm>
#include <set>

#include "vexa/core/XGeometry.h"
#include "vexa/core/XProperties.h"
#include "vexa/media/XBitmap.h"

namespace vx::test {

// The pixel as a TXColor (red in the low byte).
inline TXColor At(const TXBitmap& b, int x, int y) {
    const uint32_t p = b.Pixel(x, y);
    return static_cast<TXColor>((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16);
}

// The bounding box of the pixels for which Match(colour) holds; empty when there are none.
template <class Match>
TXRect BoxWhere(const TXBitmap& b, Match match) {
    TXRect r{b.Width(), b.Height(), 0, 0};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (match(At(b, x, y)))
                r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                     std::max(r.Bottom, y + 1)};
    return r.IsEmpty() ? TXRect{} : r;
}
inline TXRect BoxOf(const TXBitmap& b, TXColor color) {
    return BoxWhere(b, [color](TXColor c) { return c == color; });
}
inline TXRect BoxOfAllBut(const TXBitmap& b, TXColor color) {
    return BoxWhere(b, [color](TXColor c) { return c != color; });
}

inline int Count(const TXBitmap& b, TXColor color) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += At(b, x, y) == color;
    return n;
}

inline std::set<TXColor> Colours(const TXBitmap& b) {
    std::set<TXColor> colours;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) colours.insert(At(b, x, y));
    return colours;
}

}  // namespace vx::test
