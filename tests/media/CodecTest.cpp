#include <gtest/gtest.h>

#include <cstdlib>

#include "vexa/media/XBitmap.h"

namespace vx {
namespace {

// A picture with smooth gradients (JPEG-friendly) and, for 32 bits, varying alpha.
TXBitmap Gradient(int w, int h, int bpp) {
    TXBitmap b(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, (uint32_t((x * 255) / w) << 24 | uint32_t((x * 255) / w) << 16) |
                                 (uint32_t((y * 255) / h) << 8) | 128u);
    return b;
}

int MaxDifference(const TXBitmap& a, const TXBitmap& b) {
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int((a.Pixel(x, y) >> (8 * c)) & 0xFF) -
                                                 int((b.Pixel(x, y) >> (8 * c)) & 0xFF)));
    return worst;
}

TEST(CodecTest, LosslessFormatsRoundTripExactly) {
    struct Case {
        const char* cls;
        int bpp;
    };
    for (const Case& c : {Case{kBitmapClass, 24}, Case{kBitmapClass, 32}, Case{kPngClass, 24}, Case{kPngClass, 32}}) {
        TXBitmap src = Gradient(37, 21, c.bpp);  // odd width: rows need padding
        std::string bytes;
        ASSERT_TRUE(EncodeImage(c.cls, src, bytes)) << c.cls;
        EXPECT_EQ(DetectGraphicClass(bytes), c.cls);
        int w = 0, h = 0;
        ASSERT_TRUE(ImageSize(c.cls, bytes, w, h));
        EXPECT_EQ(w, 37);
        EXPECT_EQ(h, 21);
        TXBitmap back;
        ASSERT_TRUE(DecodeImage(c.cls, bytes, back)) << c.cls;
        EXPECT_TRUE(back == src) << c.cls << " " << c.bpp;
    }
}

TEST(CodecTest, JpegDecodesCloseAndShrinksByDctScaling) {
    TXBitmap src = Gradient(320, 240, 24);
    std::string bytes;
    ASSERT_TRUE(EncodeImage(kJpegClass, src, bytes, 95));
    EXPECT_EQ(DetectGraphicClass(bytes), kJpegClass);
    TXBitmap full;
    ASSERT_TRUE(DecodeImage(kJpegClass, bytes, full));
    EXPECT_LE(MaxDifference(full, src), 12);
    for (int denom : {2, 4, 8}) {
        TXBitmap small;
        ASSERT_TRUE(DecodeImage(kJpegClass, bytes, small, denom));
        EXPECT_EQ(small.Width(), 320 / denom);
        EXPECT_EQ(small.Height(), 240 / denom);
        // The middle pixel of the reduced picture is close to the original's.
        uint32_t a = small.Pixel(small.Width() / 2, small.Height() / 2), b = src.Pixel(160, 120);
        EXPECT_LE(std::abs(int(a & 0xFF00) - int(b & 0xFF00)) >> 8, 16) << denom;
    }
}

TEST(CodecTest, DamagedAndForeignDataGiveAnEmptyBitmap) {
    TXBitmap src = Gradient(16, 16, 24);
    std::string jpeg, png, bmp;
    EncodeImage(kJpegClass, src, jpeg);
    EncodeImage(kPngClass, src, png);
    EncodeImage(kBitmapClass, src, bmp);
    struct Case {
        const char* cls;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {kJpegClass, jpeg.substr(0, jpeg.size() / 3)}, {kPngClass, png.substr(0, png.size() / 2)},
        {kBitmapClass, bmp.substr(0, 60)},             {kJpegClass, png},
        {kPngClass, "not a png"},                      {kIconClass, std::string("\0\0\1\0\1\0", 6)},
        {"TUnknown", bmp},                             {kBitmapClass, ""},
    };
    for (const Case& c : cases) {
        TXBitmap out(4, 4);
        EXPECT_FALSE(DecodeImage(c.cls, c.bytes, out)) << c.cls;
        EXPECT_TRUE(out.Empty());
    }
}

std::string Le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string Le32(int v) { return Le16(v & 0xFFFF) + Le16((v >> 16) & 0xFFFF); }

TEST(CodecTest, IconWithAnAndMask) {
    // A 2×2, 24-bit icon image: a DIB of double height, colour rows bottom-up, then a 1-bit mask.
    std::string dib = Le32(40) + Le32(2) + Le32(4) + Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
                      Le32(0) + Le32(0);
    std::string bottom = std::string("\x00\x00\xFF\x00\xFF\x00", 6) + std::string(2, '\0');  // red, green
    std::string top = std::string("\xFF\x00\x00\xFF\xFF\xFF", 6) + std::string(2, '\0');     // blue, white
    std::string mask = std::string("\x00\x00\x00\x00", 4) + std::string("\x40\x00\x00\x00", 4);  // top right clear
    std::string image = dib + bottom + top + mask;
    std::string ico = Le16(0) + Le16(1) + Le16(1) + std::string{2, 2, 0, 0} + Le16(1) + Le16(24) +
                      Le32(static_cast<int>(image.size())) + Le32(22) + image;
    TXBitmap out;
    ASSERT_TRUE(DecodeImage(kIconClass, ico, out));
    ASSERT_EQ(out.BitsPerPixel(), 32);
    EXPECT_EQ(out.Pixel(0, 0), 0xFF0000FFu);  // blue, opaque
    EXPECT_EQ(out.Pixel(1, 0) >> 24, 0u);     // masked out
    EXPECT_EQ(out.Pixel(0, 1), 0xFFFF0000u);  // red
    EXPECT_EQ(out.Pixel(1, 1), 0xFF00FF00u);  // green
}

TEST(CodecTest, PalettedBmp) {
    std::string header = "BM" + Le32(0) + Le32(0) + Le32(14 + 40 + 8);
    std::string dib = Le32(40) + Le32(3) + Le32(1) + Le16(1) + Le16(1) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
                      Le32(2) + Le32(0);
    std::string palette = std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
    std::string row = std::string("\xA0\x00\x00\x00", 4);  // bits 1,0,1
    TXBitmap out;
    ASSERT_TRUE(DecodeImage(kBitmapClass, header + dib + palette + row, out));
    EXPECT_EQ(out.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(out.Pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(out.Pixel(2, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace vx
