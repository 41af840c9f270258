#include "XPixels.h"

#include <algorithm>

namespace vx::pixels {

void Fill(TXBitmap& bitmap, TXColor color) {
    const uint8_t b = static_cast<uint8_t>(color >> 16), g = static_cast<uint8_t>(color >> 8),
                  r = static_cast<uint8_t>(color);
    const int bpp = bitmap.BytesPerPixel();
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += bpp) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
            if (bpp == 4) p[3] = 0;
        }
    }
}

namespace {
// The rectangle of Source (at its coordinates) that a bitmap of W × H placed at (X, Y) covers.
struct Span {
    int sx, sy, dx, dy, w, h;
};
Span Clip(int srcW, int srcH, int x, int y, int dstW, int dstH) {
    Span s{std::max(0, x), std::max(0, y), std::max(0, -x), std::max(0, -y), 0, 0};
    s.w = std::min(srcW - s.sx, dstW - s.dx);
    s.h = std::min(srcH - s.sy, dstH - s.dy);
    return s;
}
}  // namespace

void CopyFrom(const TXBitmap& source, int x, int y, TXBitmap& dest) {
    Span s = Clip(source.Width(), source.Height(), x, y, dest.Width(), dest.Height());
    const int sb = source.BytesPerPixel(), db = dest.BytesPerPixel();
    for (int row = 0; row < s.h; ++row) {
        const uint8_t* sp = source.ScanLine(s.sy + row) + s.sx * sb;
        uint8_t* dp = dest.ScanLine(s.dy + row) + s.dx * db;
        for (int i = 0; i < s.w; ++i, sp += sb, dp += db) {
            dp[0] = sp[0];
            dp[1] = sp[1];
            dp[2] = sp[2];
            if (db == 4) dp[3] = sb == 4 ? sp[3] : 0;
        }
    }
}

void Blend(TXBitmap& target, const TXBitmap& source, int x, int y, TXColor key, uint8_t alpha) {
    if (alpha == 0) return;
    // Source placed at (x, y) in Target: clip in target coordinates.
    Span s = Clip(target.Width(), target.Height(), x, y, source.Width(), source.Height());
    const int sb = source.BytesPerPixel(), tb = target.BytesPerPixel();
    // A key pixel leaves the target as it is at every opacity, 255 included: an opaque item must not paint
    // the key colour of its buffer's untouched pixels.
    const bool keyed = key != clNone;
    const uint8_t kb = static_cast<uint8_t>(key >> 16), kg = static_cast<uint8_t>(key >> 8),
                  kr = static_cast<uint8_t>(key);
    const int a = alpha, na = 255 - alpha;
    for (int row = 0; row < s.h; ++row) {
        const uint8_t* sp = source.ScanLine(s.dy + row) + s.dx * sb;
        uint8_t* tp = target.ScanLine(s.sy + row) + s.sx * tb;
        for (int i = 0; i < s.w; ++i, sp += sb, tp += tb) {
            if (keyed && sp[0] == kb && sp[1] == kg && sp[2] == kr) continue;
            if (alpha == 255) {
                tp[0] = sp[0];
                tp[1] = sp[1];
                tp[2] = sp[2];
                continue;
            }
            for (int c = 0; c < 3; ++c)
                tp[c] = (sp[c] == 255 && tp[c] == 255) ? 255
                                                       : static_cast<uint8_t>((a * sp[c] + na * tp[c]) >> 8);
        }
    }
}

}  // namespace vx::pixels
