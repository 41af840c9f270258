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
            b.SetPixel(x, y,
                       (uint32_t((x * 255) / w) << 24 | uint32_t((x * 255) / w) << 16) |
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
    for (const Case& c :
         {Case{kBitmapClass, 24}, Case{kBitmapClass, 32}, Case{kPngClass, 24}, Case{kPngClass, 32}}) {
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

// A 32-bit page written as a 24-bit file (the wallpaper's pictures): the colours exactly, no alpha, with rows
// of every padding and a photo-like picture whose rows the PNG writer predicts from the row above.
TEST(CodecTest, ThirtyTwoBitPicturesWrittenAsTwentyFourBits) {
    TXBitmap noisy(64, 48, 32);
    uint32_t state = 7;
    for (int y = 0; y < noisy.Height(); ++y)
        for (int x = 0; x < noisy.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noisy.SetPixel(x, y, state);
        }
    for (const TXBitmap& src : {Gradient(37, 21, 32), Gradient(38, 5, 32), Gradient(1, 1, 32), noisy}) {
        struct Writer {
            const char* cls;
            bool (*encode)(const TXBitmap&, std::string&, int);
        };
        for (const Writer& w : {Writer{kBitmapClass, EncodeBmp}, Writer{kPngClass, EncodePng}}) {
            std::string bytes;
            ASSERT_TRUE(w.encode(src, bytes, 24)) << w.cls;
            TXBitmap back;
            ASSERT_TRUE(DecodeImage(w.cls, bytes, back)) << w.cls;
            ASSERT_EQ(back.BitsPerPixel(), 24) << w.cls;
            ASSERT_EQ(back.Width(), src.Width());
            ASSERT_EQ(back.Height(), src.Height());
            EXPECT_EQ(MaxDifference(back, src), 0) << w.cls << " " << src.Width() << "x" << src.Height();
        }
        // Handed over piece by piece, the same bytes; a sink that refuses stops the writer.
        struct Streamer {
            bool (*encode)(const TXBitmap&, std::string&, int);
            bool (*write)(const TXBitmap&, const TXByteSink&, int);
        };
        for (const Streamer& w : {Streamer{EncodeBmp, WriteBmp}, Streamer{EncodePng, WritePng}}) {
            std::string whole, pieces;
            int calls = 0;
            ASSERT_TRUE(w.encode(src, whole, 24));
            ASSERT_TRUE(w.write(
                src,
                [&](const void* data, size_t size) {
                    pieces.append(static_cast<const char*>(data), size);
                    return ++calls > 0;
                },
                24));
            EXPECT_EQ(pieces, whole);
            EXPECT_FALSE(w.write(
                src, [](const void*, size_t) { return false; }, 24));
        }
    }
}

// A BMP whose rows are made as they are written is the file of the same picture, padding and bottom-up
// order included; sizes no bitmap may have write nothing.
TEST(CodecTest, BmpRowsMadeAsTheyAreWrittenGiveThePicturesFile) {
    for (const TXBitmap& src : {Gradient(37, 21, 24), Gradient(38, 5, 32), Gradient(1, 1, 24)}) {
        std::string whole, rows;
        ASSERT_TRUE(EncodeBmp(src, whole, 24));
        ASSERT_TRUE(WriteBmpRows(
            src.Width(), src.Height(),
            [&](int y, uint8_t* bgr) {
                for (int x = 0; x < src.Width(); ++x) {
                    const uint32_t p = src.Pixel(x, y);
                    bgr[3 * x] = static_cast<uint8_t>(p), bgr[3 * x + 1] = static_cast<uint8_t>(p >> 8),
                            bgr[3 * x + 2] = static_cast<uint8_t>(p >> 16);
                }
            },
            [&](const void* data, size_t size) {
                rows.append(static_cast<const char*>(data), size);
                return true;
            }));
        EXPECT_EQ(rows, whole) << src.Width() << "x" << src.Height();
    }
    for (const auto& [w, h] :
         {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 3}, std::pair{1 << 20, 1 << 20}}) {
        int calls = 0;
        EXPECT_FALSE(WriteBmpRows(
            w, h, [&](int, uint8_t*) { ++calls; }, [&](const void*, size_t) { return ++calls > 0; }));
        EXPECT_EQ(calls, 0) << w << "x" << h;
    }
}

// A large picture's PNG is compressed in bands, on several threads, joined into one stream: libpng reads it
// back exactly (checksums and all), with alpha and without, for photo-like noise and for flat colour.
TEST(CodecTest, LargePngsWrittenInBandsReadBackExactly) {
    for (int bpp : {24, 32}) {
        TXBitmap big(2100, 1500, bpp);
        uint32_t state = 11;
        for (int y = 0; y < big.Height(); ++y)
            for (int x = 0; x < big.Width(); ++x) {
                state = state * 1664525u + 1013904223u;
                big.SetPixel(x, y, y < 700 ? state : 0x80336699u);
            }
        std::string bytes;
        ASSERT_TRUE(EncodePng(big, bytes)) << bpp;
        TXBitmap back;
        ASSERT_TRUE(DecodeImage(kPngClass, bytes, back)) << bpp;
        EXPECT_TRUE(back == big) << bpp;
        // Flat colour is coded in runs (the noise only in Huffman codes): a flat picture's file stays small.
        for (int y = 0; y < big.Height(); ++y)
            for (int x = 0; x < big.Width(); ++x) big.SetPixel(x, y, 0xFF336699u);
        ASSERT_TRUE(EncodePng(big, bytes)) << bpp;
        EXPECT_LT(bytes.size(), 100000u) << bpp;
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
        {kJpegClass, jpeg.substr(0, jpeg.size() / 3)},
        {kPngClass, png.substr(0, png.size() / 2)},
        {kBitmapClass, bmp.substr(0, 60)},
        {kJpegClass, png},
        {kPngClass, "not a png"},
        {kIconClass, std::string("\0\0\1\0\1\0", 6)},
        {"TUnknown", bmp},
        {kBitmapClass, ""},
    };
    for (const Case& c : cases) {
        TXBitmap out(4, 4);
        EXPECT_FALSE(DecodeImage(c.cls, c.bytes, out)) << c.cls;
        EXPECT_TRUE(out.Empty());
    }
}

std::string Le16(int v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
std::string Le32(int v) {
    return Le16(v & 0xFFFF) + Le16((v >> 16) & 0xFFFF);
}

TEST(CodecTest, IconWithAnAndMask) {
    // A 2×2, 24-bit icon image: a DIB of double height, colour rows bottom-up, then a 1-bit mask.
    std::string dib = Le32(40) + Le32(2) + Le32(4) + Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(0) +
                      Le32(0) + Le32(0) + Le32(0);
    std::string bottom = std::string("\x00\x00\xFF\x00\xFF\x00", 6) + std::string(2, '\0');  // red, green
    std::string top = std::string("\xFF\x00\x00\xFF\xFF\xFF", 6) + std::string(2, '\0');     // blue, white
    std::string mask =
        std::string("\x00\x00\x00\x00", 4) + std::string("\x40\x00\x00\x00", 4);  // top right clear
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
    std::string dib = Le32(40) + Le32(3) + Le32(1) + Le16(1) + Le16(1) + Le32(0) + Le32(0) + Le32(0) +
                      Le32(0) + Le32(2) + Le32(0);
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

namespace vx {
namespace {

TEST(ScaleTest, AreaAveragingWeighsPartlyCoveredPixels) {
    // 3 × 1 → 2 × 1: the middle source pixel is shared half and half.
    TXBitmap src(3, 1);
    src.SetPixel(0, 0, 0x000000);
    src.SetPixel(1, 0, 0x0000C0);
    src.SetPixel(2, 0, 0x0000FF);
    TXBitmap out;
    ASSERT_TRUE(ScaleDownArea(src, 2, 1, out));
    EXPECT_EQ(out.Pixel(0, 0) & 0xFF, (0 * 2 + 0xC0) / 3u);  // (0·1 + 192·½) / 1½
    EXPECT_EQ(out.Pixel(1, 0) & 0xFF, (0xC0 + 0xFF * 2 + 1) / 3u);

    // A flat picture stays flat at any ratio, and 32-bit keeps its alpha channel.
    TXBitmap flat(37, 23, 32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) flat.SetPixel(x, y, 0x80336699);
    ASSERT_TRUE(ScaleDownArea(flat, 5, 4, out));
    EXPECT_EQ(out.BitsPerPixel(), 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(out.Pixel(x, y), 0x80336699u);

    EXPECT_FALSE(ScaleDownArea(flat, 38, 4, out));  // no enlarging
    EXPECT_FALSE(ScaleDownArea(flat, 0, 4, out));
}

TEST(ScaleTest, FitWithinKeepsProportions) {
    const struct {
        int w, h, mw, mh, ew, eh;
    } cases[] = {
        {4000, 3000, 192, 128, 171, 128},
        {3000, 1000, 192, 128, 192, 64},
        {100, 50, 192, 128, 100, 50},
        {1000, 1, 192, 128, 192, 1},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        FitWithin(c.w, c.h, c.mw, c.mh, w, h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}

TEST(ScaleTest, ThumbnailOfALargeJpeg) {
    std::string jpeg;
    ASSERT_TRUE(EncodeJpeg(Gradient(1600, 1200, 24), jpeg, 90));
    TXBitmap thn;
    ASSERT_TRUE(DecodeThumbnail(kJpegClass, jpeg, 192, 128, thn));
    EXPECT_EQ(thn.Width(), 171);
    EXPECT_EQ(thn.Height(), 128);
    TXBitmap direct, reference;
    ASSERT_TRUE(DecodeImage(kJpegClass, jpeg, direct));
    ASSERT_TRUE(ScaleDownArea(direct, 171, 128, reference));
    EXPECT_LE(MaxDifference(thn, reference), 12);
}

}  // namespace
}  // namespace vx
