#include <gtest/gtest.h>

#include <numeric>

#include "vexa/media/XBlend.h"
#include "vexa/media/XBlur.h"
#include "vexa/media/XColorRef.h"
#include "vexa/media/XGradient.h"

namespace vx {
namespace {

// A bitmap of one colour (as 0xAARRGGBB; the alpha byte is the fourth byte of 32-bit pixels).
TXBitmap Solid(int w, int h, int bpp, uint32_t argb) {
    TXBitmap b(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, argb);
    return b;
}

TEST(ColorRefTest, KeyColourAndByteOrder) {
    EXPECT_EQ(DrawingColor(0xFF00FF), 0xFE00FF);
    EXPECT_EQ(DrawingColor(0xFE00FF), 0xFE00FF);
    EXPECT_EQ(DrawingColor(0x0000FF), 0x0000FF);
    EXPECT_EQ(DrawingColor(clNone), clNone);
    EXPECT_EQ(ColorToBGR(0x123456), (TXBGR{0x12, 0x34, 0x56}));  // red 0x56 in the low byte
    EXPECT_EQ(ColorToBGRA(0x123456, 0x80), 0x80563412u);
    EXPECT_EQ(BGRToColor(0x12, 0x34, 0x56), 0x123456);
    EXPECT_TRUE(IsRgbColor(0xFFFFFF));
    EXPECT_FALSE(IsRgbColor(clNone));
    EXPECT_FALSE(IsRgbColor(static_cast<TXColor>(0x80000005)));  // a system colour
}

TEST(BlendTest, ChannelFormula) {
    struct Case {
        int alpha;
        uint32_t source, target, expected;
    };
    for (const Case& c : {
             Case{128, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},  // both 255 stays 255, not 254
             Case{128, 0xC8C8C8, 0x646464, 0x959595},  // (128·200 + 127·100) >> 8 = 149
             Case{1, 0xFFFFFF, 0x000000, 0x000000}, Case{254, 0x000000, 0xFFFFFF, 0x000000},
             Case{200, 0xFF0000, 0xFF00FF, 0xFF0036},  // red both 255; blue (55 · 255) >> 8 = 54
         }) {
        for (int bpp : {24, 32}) {
            TXBitmap target = Solid(2, 2, bpp, c.target);
            Blend(target, Solid(2, 2, bpp, c.source), 0, 0, c.alpha);
            EXPECT_EQ(target.Pixel(1, 1) & 0xFFFFFF, c.expected) << c.alpha << " " << bpp;
        }
    }
}

TEST(BlendTest, KeyPixelsLeaveTheTarget) {
    struct Case {
        int sourceBpp, targetBpp;
    };
    for (const Case& c : {Case{24, 24}, Case{32, 24}, Case{32, 32}, Case{24, 32}}) {
        // Magenta with the fourth byte FillRect writes: the key in every depth.
        TXBitmap source = Solid(3, 1, c.sourceBpp, 0x00FF00FF);
        source.SetPixel(1, 0, 0x00102030);
        for (int alpha = 1; alpha <= 255; ++alpha) {
            TXBitmap target = Solid(3, 1, c.targetBpp, 0x00445566);
            Blend(target, source, 0, 0, clKeyMagenta, alpha);
            ASSERT_EQ(target.Pixel(0, 0) & 0xFFFFFF, 0x445566u) << alpha;
            ASSERT_EQ(target.Pixel(2, 0) & 0xFFFFFF, 0x445566u) << alpha;
            ASSERT_NE(target.Pixel(1, 0) & 0xFFFFFF, 0x445566u) << alpha;
        }
    }
    // The fourth byte does not count: a canvas may leave anything there in a key-coloured pixel.
    TXBitmap target = Solid(1, 1, 32, 0);
    Blend(target, Solid(1, 1, 32, 0xFFFF00FF), 0, 0, clKeyMagenta, 128);
    EXPECT_EQ(target.Pixel(0, 0), 0u);
    // Without a key colour (or with clNone) magenta is blended like any colour.
    for (TXColor key : {clNone, clDefault}) {
        TXBitmap t = Solid(1, 1, 24, 0);
        Blend(t, Solid(1, 1, 24, 0xFF00FF), 0, 0, key, 128);
        EXPECT_EQ(t.Pixel(0, 0) & 0xFFFFFF, 0x7F007Fu);
    }
}

TEST(BlendTest, AlphaZeroAndFull) {
    const TXBitmap source = Solid(2, 2, 32, 0x12FF00FE);
    TXBitmap target = Solid(2, 2, 32, 0x00445566);
    const TXBitmap before = target;
    Blend(target, source, 0, 0, clKeyMagenta, 0);
    Blend(target, source, 0, 0, clKeyMagenta, -5);
    EXPECT_TRUE(target == before);
    Blend(target, Solid(2, 2, 32, 0x12FF00FF), 0, 0, clKeyMagenta, 255);  // key pixels leave it even opaque
    EXPECT_TRUE(target == before);
    Blend(target, source, 0, 0, clKeyMagenta, 255);
    EXPECT_TRUE(target == source);
    // 32 bits into 24: the three colour bytes.
    TXBitmap narrow = Solid(2, 2, 24, 0);
    Blend(narrow, source, 0, 0, 300);
    EXPECT_EQ(narrow.Pixel(1, 1), 0xFFFF00FEu);
}

TEST(BlendTest, ClippedAgainstBothBitmaps) {
    // Source pixel (x, y) holds x + 10·y in its blue byte.
    TXBitmap source(4, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) source.SetPixel(x, y, uint32_t(x + 10 * y));
    struct Case {
        int x, y;
    };
    for (const Case& c :
         {Case{-2, -1}, Case{3, 4}, Case{-3, 5}, Case{0, 0}, Case{-4, 0}, Case{5, 6}, Case{4, -2}}) {
        TXBitmap target = Solid(5, 6, 24, 0x00FFFFFF);
        Blend(target, source, c.x, c.y, 255);
        for (int ty = 0; ty < 6; ++ty)
            for (int tx = 0; tx < 5; ++tx) {
                const int sx = tx - c.x, sy = ty - c.y;
                const bool covered = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
                ASSERT_EQ(target.Pixel(tx, ty) & 0xFFFFFF, covered ? uint32_t(sx + 10 * sy) : 0xFFFFFFu)
                    << c.x << "," << c.y << " at " << tx << "," << ty;
            }
    }
}

TEST(FadeTest, TowardAColour) {
    TXBitmap b = Solid(4, 4, 32, 0x7F000000);
    Fade(b, 0xFFFFFF, 0);
    EXPECT_EQ(b.Pixel(0, 0), 0x7F000000u);
    Fade(b, clNone, 200);
    EXPECT_EQ(b.Pixel(0, 0), 0x7F000000u);
    Fade(b, 0xFFFFFF, 128);  // (128 · 255) >> 8 = 127; the fourth byte stays
    EXPECT_EQ(b.Pixel(3, 3), 0x7F7F7F7Fu);
    FadeRect(b, 0x0000FF, {-2, -2, 1, 2}, 255);  // red, clipped to (0,0)-(1,2)
    EXPECT_EQ(b.Pixel(0, 0), 0x7FFE0000u);  // red (255 · 255) >> 8 = 254, the others (1 · 127) >> 8 = 0
    EXPECT_EQ(b.Pixel(0, 1), b.Pixel(0, 0));
    EXPECT_EQ(b.Pixel(1, 0), 0x7F7F7F7Fu);
    EXPECT_EQ(b.Pixel(0, 2), 0x7F7F7F7Fu);
}

TEST(GradientTest, EndsAreTheTwoColours) {
    struct Case {
        TXGradientDirection direction;
        TXRect rect;
    };
    for (const Case& c : {Case{gdHorizontal, {2, 1, 12, 5}}, Case{gdVertical, {0, 0, 4, 9}},
                          Case{gdHorizontal, {0, 0, 2, 3}}}) {
        for (int bpp : {24, 32}) {
            TXBitmap b = Solid(14, 10, bpp, 0x55555555);
            GradientFill(b, c.rect, 0x0000FF, c.direction, 0xFF8000);
            const bool h = c.direction == gdHorizontal;
            const TXColor first = BGRToColor(b.ScanLine(c.rect.Top)[c.rect.Left * b.BytesPerPixel()],
                                             b.ScanLine(c.rect.Top)[c.rect.Left * b.BytesPerPixel() + 1],
                                             b.ScanLine(c.rect.Top)[c.rect.Left * b.BytesPerPixel() + 2]);
            EXPECT_EQ(first, 0x0000FF);
            const int lx = h ? c.rect.Right - 1 : c.rect.Left, ly = h ? c.rect.Top : c.rect.Bottom - 1;
            EXPECT_EQ(b.Pixel(lx, ly) & 0xFFFFFF, 0x0080FFu);  // 0xFF8000 as a colour reference: blue 0xFF
            // Monotonic between, the same across the other direction, nothing outside.
            for (int i = 1; i < (h ? c.rect.Width() : c.rect.Height()); ++i) {
                const uint32_t prev =
                    h ? b.Pixel(c.rect.Left + i - 1, c.rect.Top) : b.Pixel(c.rect.Left, i - 1);
                const uint32_t cur = h ? b.Pixel(c.rect.Left + i, c.rect.Top) : b.Pixel(c.rect.Left, i);
                EXPECT_GE(cur & 0xFF, prev & 0xFF);
            }
            EXPECT_EQ(b.Pixel(c.rect.Left, c.rect.Bottom - 1) & 0xFFFFFF,
                      h ? 0xFF0000u : 0x0080FFu);  // first column of the last row
            if (bpp == 32) {
                EXPECT_EQ(b.Pixel(c.rect.Left, c.rect.Top) >> 24, kFillFourthByte);
            }
            EXPECT_EQ(b.Pixel(13, 9), bpp == 32 ? 0x55555555u : 0xFF555555u);
        }
    }
}

TEST(GradientTest, ClippingKeepsThePositions) {
    TXBitmap whole = Solid(20, 2, 24, 0), clipped = Solid(10, 2, 24, 0);
    GradientFill(whole, {0, 0, 20, 2}, 0x000000, gdHorizontal, 0xFFFFFF);
    GradientFill(clipped, {-10, 0, 10, 2}, 0x000000, gdHorizontal, 0xFFFFFF);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(clipped.Pixel(x, 1), whole.Pixel(x + 10, 1)) << x;
    // Equal colours fill plainly.
    GradientFill(clipped, {2, 0, 5, 1}, 0x123456, gdVertical, 0x123456);
    EXPECT_EQ(clipped.Pixel(2, 0) & 0xFFFFFF, 0x563412u);
    EXPECT_EQ(clipped.Pixel(4, 0), clipped.Pixel(2, 0));
    EXPECT_NE(clipped.Pixel(5, 0), clipped.Pixel(2, 0));
    FillRect(clipped, {0, 0, 100, 100}, 0xFF00FF);
    EXPECT_EQ(clipped.Pixel(9, 1) & 0xFFFFFF, 0xFF00FFu);
}

TEST(BlurTest, KernelIsTrimmed) {
    const std::vector<float> k = GaussianKernel(1.2f);
    ASSERT_EQ(k.size(), 7u);  // radius 3
    EXPECT_NEAR(std::accumulate(k.begin(), k.end(), 0.0), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(k[0], k[6]);
    EXPECT_GT(k[3], k[2]);
    struct Case {
        float sigma;
        size_t size;
    };
    for (const Case& c : {Case{0.1f, 3u}, Case{3.0f, 17u}, Case{0, 0u}, Case{-1, 0u}, Case{1000, 199u}})
        EXPECT_EQ(GaussianKernel(c.sigma).size(), c.size) << c.sigma;
}

TEST(BlurTest, FlatStaysAndADotSpreadsSymmetrically) {
    for (int bpp : {24, 32}) {
        TXBitmap flat = Solid(9, 7, bpp, 0x40C08020);
        const TXBitmap before = flat;
        Blur(flat, 1.2f);
        EXPECT_TRUE(flat == before) << bpp;

        TXBitmap dot = Solid(11, 11, bpp, 0x33000000);
        dot.SetPixel(5, 5, 0x33FFFFFF);
        Blur(dot, 1.2f);
        EXPECT_LT(dot.Pixel(5, 5) & 0xFF, 255u);
        EXPECT_GT(dot.Pixel(5, 6) & 0xFF, 0u);
        for (int d = 1; d <= 5; ++d)
            for (int e = 0; e <= 5; ++e) {
                const uint32_t v = dot.Pixel(5 + d, 5 + e);
                EXPECT_EQ(dot.Pixel(5 - d, 5 + e), v);
                EXPECT_EQ(dot.Pixel(5 + d, 5 - e), v);
                EXPECT_EQ(dot.Pixel(5 + e, 5 + d), v);  // and across the diagonal
            }
        EXPECT_EQ(dot.Pixel(0, 0) & 0xFFFFFF, 0u);  // beyond the kernel's reach
        if (bpp == 32) {
            EXPECT_EQ(dot.Pixel(5, 6) >> 24, 0x33u);
        }
    }
}

// The halo blur of one channel: a dot keeps its mass away from the edges, spreads evenly in both directions
// about as far as a Gaussian of the sigma, a flat field stays flat inside and fades at the borders, and
// what cannot be blurred is left as it is.
TEST(BlurTest, CoverageBlurSpreadsLikeAGaussianAndFadesAtTheBorders) {
    const int w = 61, h = 41;
    for (float sigma : {1.0f, 3.0f, 6.0f}) {
        SCOPED_TRACE(sigma);
        std::vector<uint8_t> v(static_cast<size_t>(w) * h, 0);
        v[20 * w + 30] = 255;
        // A dot too faint to survive rounding at this spread is made brighter by a block.
        for (int y = 18; y <= 22; ++y)
            for (int x = 28; x <= 32; ++x) v[static_cast<size_t>(y) * w + x] = 255;
        const long before = std::accumulate(v.begin(), v.end(), 0L);
        BlurCoverage(v, w, h, sigma);
        const long after = std::accumulate(v.begin(), v.end(), 0L);
        EXPECT_NEAR(after, before, before / 20);
        EXPECT_LT(v[20 * w + 30], 255);
        for (int d = 1; d <= 8; ++d) {
            EXPECT_EQ(v[20 * w + 30 - d], v[20 * w + 30 + d]) << d;      // symmetric along the row
            EXPECT_EQ(v[(20 - d) * w + 30], v[(20 + d) * w + 30]) << d;  // and the column
            EXPECT_LE(v[20 * w + 30 + d], v[20 * w + 30 + d - 1]) << d;  // falling off
        }
        // Reaches about two sigmas beyond the block, not much further.
        EXPECT_GT(v[20 * w + 32 + static_cast<int>(sigma)], 0);
        EXPECT_EQ(v[20 * w + 32 + static_cast<int>(4 * sigma) + 3], 0);
    }
    std::vector<uint8_t> flat(static_cast<size_t>(w) * h, 200);
    BlurCoverage(flat, w, h, 2.0f);
    EXPECT_EQ(flat[20 * w + 30], 200);
    EXPECT_LT(flat[0], 100);  // zeros beyond the corner
    std::vector<uint8_t> odd(10, 7), same = odd;
    BlurCoverage(odd, 3, 3, 2.0f);  // values and size disagree
    EXPECT_EQ(odd, same);
    BlurCoverage(odd, 10, 1, 0.2f);  // too small a sigma
    EXPECT_EQ(odd, same);
}

}  // namespace
}  // namespace vx
