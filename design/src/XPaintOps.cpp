/*
 * Paint operations on TXBitmap pixels, stored as B, G, R in bytes 0 to 2, plus a fourth byte when
 * BytesPerPixel is 4. The operations are a shared resampling kernel, a gray-mask conversion,
 * clamped add and subtract of a mask at an offset, and color blending into one pixel or through a
 * mask. A key color marks target pixels that take the paint color outright. Every mask placement
 * is clipped to the target.
 */
#include "XPaintOps.h"

#include <algorithm>

#include "vexa/media/XColorRef.h"
#include "vexa/media/XResample.h"

namespace vx::paint {

// Quality zero or below gives null. Otherwise every call returns the same radius-2 Lanczos kernel,
// built on the first call.
const TXFilterKernel* KernelForQuality(int quality) {
    if (quality <= 0) return nullptr;
    static const std::unique_ptr<TXLanczosKernel> kernel = [] {
        auto k = MakeOwned<TXLanczosKernel>();
        k->SetRadius(2.0f);
        return k;
    }();
    return kernel.get();
}

void Mask(TXBitmap& bitmap, int t) {
    const int bpp = bitmap.BytesPerPixel();
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += bpp) {
            // Takes byte 2 (red) minus t, floored at 0, and writes it to all three channels. For
            // example, 200 with t = 50 gives gray 150.
            const auto v = static_cast<uint8_t>(std::max(0, p[2] - t));
            p[0] = p[1] = p[2] = v;
        }
    }
}

namespace {
template <class Op>
void CombineAt(TXBitmap& target, const TXBitmap& mask, int x, int y, Op op) {
    const int tb = target.BytesPerPixel(), mb = mask.BytesPerPixel();
    // This is the overlap of the mask placed at (x, y) with the target. Because x0 - x and ty - y
    // are never negative, mask reads stay inside the mask. An empty overlap runs no loop.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(target.Width(), x + mask.Width()),
              y1 = std::min(target.Height(), y + mask.Height());
    for (int ty = y0; ty < y1; ++ty) {
        uint8_t* t = target.ScanLine(ty) + static_cast<size_t>(x0) * tb;
        const uint8_t* m = mask.ScanLine(ty - y) + static_cast<size_t>(x0 - x) * mb;
        for (int tx = x0; tx < x1; ++tx, t += tb, m += mb) {
            for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>(op(t[c], m[c]));
            // A 4-byte target gets its fourth byte cleared on each touched pixel.
            if (tb == 4) t[3] = 0;
        }
    }
}
}  // namespace

void SubtractAt(TXBitmap& target, const TXBitmap& mask, int x, int y) {
    CombineAt(target, mask, x, y, [](int t, int m) { return std::max(0, t - m); });
}

void AddAt(TXBitmap& target, const TXBitmap& mask, int x, int y) {
    CombineAt(target, mask, x, y, [](int t, int m) { return std::min(255, t + m); });
}

bool IsKeyPixel(const TXBitmap& bitmap, int x, int y, TXColor key) {
    // A non-RGB key never matches.
    if (!IsRgbColor(key)) return false;
    // Coordinates are not checked here, so the caller must pass a pixel inside the bitmap.
    const uint8_t* p = bitmap.ScanLine(y) + static_cast<size_t>(x) * bitmap.BytesPerPixel();
    const TXBGR k = ColorToBGR(key);
    return p[0] == k.B && p[1] == k.G && p[2] == k.R;
}

void MixPixel(TXBitmap& target, int x, int y, TXColor color, int coverage, TXColor key) {
    if (coverage <= 0 || x < 0 || y < 0 || x >= target.Width() || y >= target.Height()) return;
    uint8_t* p = target.ScanLine(y) + static_cast<size_t>(x) * target.BytesPerPixel();
    const TXBGR c = ColorToBGR(color);
    const uint8_t cs[3] = {c.B, c.G, c.R};
    // Full coverage, or a pixel showing the key color, is overwritten outright.
    const bool whole = coverage >= 255 || IsKeyPixel(target, x, y, key);
    // Partial coverage blends by coverage / 256, and a channel at 255 in both stays 255. For
    // example, coverage 128 with color 200 over 100 gives 149.
    for (int i = 0; i < 3; ++i) {
        if (whole)
            p[i] = cs[i];
        else if (!(p[i] == 255 && cs[i] == 255))
            p[i] = static_cast<uint8_t>((coverage * cs[i] + (255 - coverage) * p[i]) >> 8);
    }
}

void TintedDraw(TXBitmap& target, int x, int y, const TXBitmap& mask, TXColor color, TXColor key) {
    if (mask.Empty() || target.Empty() || !IsRgbColor(color)) return;
    const TXBGR c = ColorToBGR(color);
    const uint8_t cs[3] = {c.B, c.G, c.R};
    const int tb = target.BytesPerPixel(), mb = mask.BytesPerPixel();
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(target.Width(), x + mask.Width()),
              y1 = std::min(target.Height(), y + mask.Height());
    const TXBGR k = ColorToBGR(key);
    const bool hasKey = IsRgbColor(key);
    for (int ty = y0; ty < y1; ++ty) {
        uint8_t* d = target.ScanLine(ty) + static_cast<size_t>(x0) * tb;
        const uint8_t* s = mask.ScanLine(ty - y) + static_cast<size_t>(x0 - x) * mb;
        for (int tx = x0; tx < x1; ++tx, d += tb, s += mb) {
            // A white mask pixel leaves the target untouched, and a black one paints the solid
            // color.
            if (s[0] == 255 && s[1] == 255 && s[2] == 255) continue;
            if (s[0] == 0 && s[1] == 0 && s[2] == 0) {
                d[0] = cs[0], d[1] = cs[1], d[2] = cs[2];
                if (tb == 4) d[3] = 0;
                continue;
            }
            // The mask's rounded mean is inverted into a strength. For example, gray 100 gives q =
            // 155.
            const int q = 255 - (s[0] + s[1] + s[2] + 1) / 3;
            // A key pixel on a 4-byte target matches only when its fourth byte is 0. It then takes
            // the color, with q stored as its fourth byte.
            const bool onKey = hasKey && d[0] == k.B && d[1] == k.G && d[2] == k.R && (tb == 3 || d[3] == 0);
            if (onKey) {
                d[0] = cs[0], d[1] = cs[1], d[2] = cs[2];
                if (tb == 4) d[3] = static_cast<uint8_t>(q);
                continue;
            }
            // A fourth byte of 0, or a 3-byte target, counts as 255.
            const int a = (tb == 4 && d[3] != 0) ? d[3] : 255;
            int m = q, fourth = a;
            // Here m is the blend weight. For example, q = 100 and a = 200 give m = 64. When q
            // exceeds a, q becomes the new fourth byte.
            if (a == 255) {
                m = q;
            } else if (a == q) {
                m = 127;
            } else if (q < a) {
                m = (q * 127 + a / 2) / a;
            } else {
                m = 255 - (a * 127 + q / 2) / q;
                fourth = q;
            }
            for (int i = 0; i < 3; ++i)
                if (!(d[i] == 255 && cs[i] == 255))
                    d[i] = static_cast<uint8_t>((m * cs[i] + (255 - m) * d[i]) >> 8);
            if (tb == 4) d[3] = static_cast<uint8_t>(fourth);
        }
    }
}

}  // namespace vx::paint
