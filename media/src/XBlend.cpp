#include "vexa/media/XBlend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vexa/media/XColorRef.h"

namespace vx {

namespace {

inline uint8_t BlendChannel(int alpha, int s, int t) {
    return (s & t) == 255 ? 255 : static_cast<uint8_t>((alpha * s + (255 - alpha) * t) >> 8);
}

// Rect clipped to a bitmap of Width × Height.
bool Clip(const TXRect& rect, int width, int height, int& x0, int& y0, int& x1, int& y1) {
    x0 = std::max(rect.Left, 0);
    y0 = std::max(rect.Top, 0);
    x1 = std::min(rect.Right, width);
    y1 = std::min(rect.Bottom, height);
    return x0 < x1 && y0 < y1;
}

// The colour bytes of a pixel of B bytes, blue in the low byte (a 4-byte pixel with its fourth byte).
template <int B>
inline uint32_t PixelWord(const uint8_t* p) {
    if constexpr (B == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;  // little-endian: the first byte in memory is the low byte
    } else {
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    }
}

// One row of W pixels from S (SB bytes a pixel) over T (TB bytes a pixel): the bytes both pixels have. The
// key test looks at the three colour bytes only: whatever drew a key-coloured pixel (a fill of ours, a
// canvas, a decoder) may have left anything in a fourth byte.
template <int SB, int TB>
void BlendRow(const uint8_t* s, uint8_t* t, int64_t w, int alpha, bool keyed, uint32_t key) {
    constexpr int channels = SB == 4 && TB == 4 ? 4 : 3;
    key &= 0x00FFFFFFu;
    for (int64_t i = 0; i < w; ++i, s += SB, t += TB) {
        if (keyed && (PixelWord<SB>(s) & 0x00FFFFFFu) == key) continue;
        if (alpha >= 255) {
            std::memcpy(t, s, channels);
            continue;
        }
        for (int c = 0; c < channels; ++c) t[c] = BlendChannel(alpha, s[c], t[c]);
    }
}

void BlendImpl(TXBitmap& target, const TXBitmap& source, int x, int y, bool keyed, TXColor key, int alpha) {
    if (alpha <= 0 || target.Empty() || source.Empty()) return;
    alpha = std::min(alpha, 255);
    // The part of the source that lands on the target.
    const int64_t sx0 = std::max<int64_t>(0, -int64_t{x}), sy0 = std::max<int64_t>(0, -int64_t{y});
    const int64_t tx0 = std::max<int64_t>(0, x), ty0 = std::max<int64_t>(0, y);
    const int64_t w = std::min<int64_t>(source.Width() - sx0, target.Width() - tx0);
    const int64_t h = std::min<int64_t>(source.Height() - sy0, target.Height() - ty0);
    if (w <= 0 || h <= 0) return;
    const int sb = source.BytesPerPixel(), tb = target.BytesPerPixel();
    keyed = keyed && IsRgbColor(key);
    const uint32_t key4 = ColorToBGRA(key, kFillFourthByte);
    auto row = sb == 4 ? (tb == 4 ? &BlendRow<4, 4> : &BlendRow<4, 3>)
                       : (tb == 4 ? &BlendRow<3, 4> : &BlendRow<3, 3>);
    for (int64_t r = 0; r < h; ++r)
        row(source.ScanLine(static_cast<int>(sy0 + r)) + sx0 * sb,
            target.ScanLine(static_cast<int>(ty0 + r)) + tx0 * tb, w, alpha, keyed, key4);
}

}  // namespace

void Blend(TXBitmap& target, const TXBitmap& source, int x, int y, TXColor key, int alpha) {
    BlendImpl(target, source, x, y, true, key, alpha);
}

void Blend(TXBitmap& target, const TXBitmap& source, int x, int y, int alpha) {
    BlendImpl(target, source, x, y, false, clNone, alpha);
}

void Fade(TXBitmap& bitmap, TXColor color, int amount) {
    FadeRect(bitmap, color, {0, 0, bitmap.Width(), bitmap.Height()}, amount);
}

void FadeRect(TXBitmap& bitmap, TXColor color, const TXRect& rect, int amount) {
    int x0, y0, x1, y1;
    if (amount <= 0 || !IsRgbColor(color) || !Clip(rect, bitmap.Width(), bitmap.Height(), x0, y0, x1, y1))
        return;
    const int a = std::min(amount, 255);
    const TXBGR c = ColorToBGR(color);
    const uint8_t s[3] = {c.B, c.G, c.R};
    const int bpp = bitmap.BytesPerPixel();
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = bitmap.ScanLine(y) + static_cast<ptrdiff_t>(x0) * bpp;
        for (int x = x0; x < x1; ++x, p += bpp)
            for (int ch = 0; ch < 3; ++ch) p[ch] = BlendChannel(a, s[ch], p[ch]);
    }
}

}  // namespace vx
