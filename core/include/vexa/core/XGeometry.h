// Points, sizes and rectangles in device pixels or design units.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vx {

struct TXPoint {
    int32_t X = 0, Y = 0;
    friend bool operator==(const TXPoint&, const TXPoint&) = default;
};

struct TXSize {
    int32_t Width = 0, Height = 0;
    friend bool operator==(const TXSize&, const TXSize&) = default;
};

// Left and top inside, right and bottom outside.
struct TXRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Right and bottom are one past the last pixel, so FromSize(2, 3, 4, 5) gives {2, 3, 6, 8},
    // whose Width() is 4.
    static TXRect FromSize(int32_t left, int32_t top, int32_t width, int32_t height) {
        return {left, top, left + width, top + height};
    }
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    // Zero or negative extent counts as empty, so {5, 0, 5, 10} holds no pixel.
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Disjoint rectangles give an inverted result, for example {0,0,4,4} with {6,0,8,4} gives
    // {6,0,4,4}, so callers test IsEmpty.
    TXRect Intersect(const TXRect& o) const {
        return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
                std::min(Bottom, o.Bottom)};
    }
    TXRect Offset(int32_t dx, int32_t dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    friend bool operator==(const TXRect&, const TXRect&) = default;
};

}  // namespace vx
