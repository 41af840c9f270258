#include "vexa/desk/XHitImagesPop.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vx {
namespace {

constexpr int32_t kCursorInset = 8;

// How far a point is from a rectangle (0 inside), squared.
int64_t DistanceSquared(const TXRect& r, TXPoint p) {
    const int64_t dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - r.Right + 1 : 0;
    const int64_t dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// One axis: by the pointer, to its other side at the far edge, then inside [low, high).
int32_t Place(int32_t cursor, int32_t size, int32_t low, int32_t high) {
    int32_t at = cursor - kCursorInset;
    if (at + size > high) at = cursor + kCursorInset - size;
    if (at + size > high) at = high - size;
    return std::max(at, low);
}

}  // namespace

TXPoint PlaceHitImagesPop(TXPoint cursor, TXSize size, const std::vector<TXMonitorArea>& monitors) {
    if (monitors.empty()) return {cursor.X - kCursorInset, cursor.Y - kCursorInset};
    const TXMonitorArea* under = &monitors[0];
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const TXMonitorArea& m : monitors) {
        const int64_t d = DistanceSquared(m.Bounds, cursor);
        if (d < best) best = d, under = &m;
    }
    const TXRect area = under->WorkArea.IsEmpty() ? under->Bounds : under->WorkArea;
    return {Place(cursor.X, size.Width, area.Left, area.Right),
            Place(cursor.Y, size.Height, area.Top, area.Bottom)};
}

int HitImagesPopPictureSize(int dpi) {
    return dpi > 0 ? std::max(1, (24 * dpi + 48) / 96) : 24;
}

}  // namespace vx
