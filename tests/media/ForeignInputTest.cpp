// Pictures from other encoders (tests/data/media, made by make_fixtures.py there) and hand-built files,
// checked pixel by pixel, and crafted headers that every decoder must refuse before it takes memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "vexa/media/XBitmap.h"

namespace vx {
namespace {

std::string Fixture(const std::string& name) {
    std::string path = std::string(VEXA_MEDIA_FIXTURES) + "/" + name;
#ifdef _WIN32
    path = "Z:" + path;  // Wine maps the Unix root to drive Z:
#endif
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Le16(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
std::string Le32(uint32_t v) {
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}
std::string Be32(uint32_t v) {
    return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// The band colour a fixture has at column X of a picture Width wide.
uint32_t BandAt(int x, int width) {
    const uint32_t bands[] = {kRed, kGreen, kBlue};
    return bands[x * 3 / width];
}

int ChannelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(int((a >> (8 * c)) & 0xFF) - int((b >> (8 * c)) & 0xFF)));
    return worst;
}

TEST(ForeignPictureTest, PngBandsKeepTheirChannelOrder) {
    TXBitmap rgb;
    ASSERT_TRUE(DecodeImage(kPngClass, Fixture("bands-rgb.png"), rgb));
    ASSERT_EQ(rgb.Width(), 24);
    ASSERT_EQ(rgb.Height(), 8);
    EXPECT_EQ(rgb.BitsPerPixel(), 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(rgb.Pixel(x, y), BandAt(x, 24)) << x << "," << y;

    // The bands' alpha is 255, 128 and 0.
    TXBitmap rgba;
    ASSERT_TRUE(DecodeImage(kPngClass, Fixture("bands-rgba.png"), rgba));
    EXPECT_EQ(rgba.BitsPerPixel(), 32);
    const uint32_t alpha[] = {0xFF000000u, 0x80000000u, 0};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(rgba.Pixel(x, y), (BandAt(x, 24) & 0xFFFFFF) | alpha[x * 3 / 24]) << x << "," << y;
}

TEST(ForeignPictureTest, JpegBandsDecodeCloseAtEveryScale) {
    const std::string jpeg = Fixture("bands.jpg");
    for (int denom : {1, 2, 4, 8}) {
        TXBitmap out;
        ASSERT_TRUE(DecodeImage(kJpegClass, jpeg, out, denom)) << denom;
        ASSERT_EQ(out.Width(), 48 / denom);
        ASSERT_EQ(out.Height(), 48 / denom);
        // Away from the band edges, where chroma subsampling blurs.
        const int margin = std::max(1, 4 / denom);
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) {
                const int band = out.Width() / 3, inBand = x % band;
                if (inBand < margin || inBand >= band - margin) continue;
                ASSERT_LE(ChannelDistance(out.Pixel(x, y), BandAt(x, out.Width())), 24)
                    << denom << ": " << x << "," << y << " " << std::hex << out.Pixel(x, y);
            }
    }
}

TEST(ForeignPictureTest, JpegCutInsideItsScanIsRefused) {
    // The decoder would fill the missing rows with grey and carry on; a picture whose data break off
    // is refused instead, like a truncated PNG. Only the final end marker missing is harmless.
    const std::string whole = Fixture("bands.jpg"), cut = Fixture("bands-truncated.jpg");
    ASSERT_GT(whole.size(), cut.size() + 20);
    int w = 0, h = 0;
    ASSERT_TRUE(ImageSize(kJpegClass, cut, w, h));  // the header is intact
    EXPECT_EQ(w, 48);
    TXBitmap out(2, 2);
    EXPECT_FALSE(DecodeImage(kJpegClass, cut, out));
    EXPECT_TRUE(out.Empty());
    EXPECT_FALSE(DecodeImage(kJpegClass, cut, out, 8));
    EXPECT_FALSE(DecodeThumbnail(kJpegClass, cut, 16, 16, out));

    ASSERT_EQ(whole.substr(whole.size() - 2), "\xFF\xD9");
    ASSERT_TRUE(DecodeImage(kJpegClass, whole.substr(0, whole.size() - 2), out));
    EXPECT_LE(ChannelDistance(out.Pixel(40, 47), kBlue), 24);
}

// A BMP of 3 × 2 pixels: top row red, green, blue; bottom row white, black, grey.
std::string HandBuiltBmp(int bpp, bool topDown, uint8_t alpha) {
    const uint8_t top[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};  // stored blue, green, red
    const uint8_t bottom[3][3] = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}};
    auto row = [&](const uint8_t(&px)[3][3]) {
        std::string r;
        for (const auto& p : px) {
            r.append(reinterpret_cast<const char*>(p), 3);
            if (bpp == 32) r += static_cast<char>(alpha);
        }
        r.resize((r.size() + 3) & ~size_t{3}, '\0');
        return r;
    };
    std::string pixels = topDown ? row(top) + row(bottom) : row(bottom) + row(top);
    std::string dib = Le32(40) + Le32(3) + Le32(topDown ? uint32_t(-2) : 2) + Le16(1) + Le16(bpp) + Le32(0) +
                      Le32(static_cast<uint32_t>(pixels.size())) + Le32(2835) + Le32(2835) + Le32(0) +
                      Le32(0);
    return "BM" + Le32(static_cast<uint32_t>(54 + pixels.size())) + Le32(0) + Le32(54) + dib + pixels;
}

TEST(ForeignPictureTest, HandBuiltBmpsInBothRowOrders) {
    const struct {
        int bpp;
        bool topDown;
        uint8_t alpha;
        int expectBpp;  // a 32-bit BMP whose alpha is all zero has none
    } cases[] = {{24, false, 0, 24}, {24, true, 0, 24}, {32, false, 0, 24}, {32, true, 0x7F, 32}};
    for (const auto& c : cases) {
        const std::string bmp = HandBuiltBmp(c.bpp, c.topDown, c.alpha);
        SCOPED_TRACE(testing::Message() << c.bpp << (c.topDown ? " top-down" : " bottom-up"));
        int w = 0, h = 0;
        ASSERT_TRUE(ImageSize(kBitmapClass, bmp, w, h));
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        TXBitmap out;
        ASSERT_TRUE(DecodeImage(kBitmapClass, bmp, out));
        ASSERT_EQ(out.BitsPerPixel(), c.expectBpp);
        const uint32_t a = c.expectBpp == 32 ? uint32_t{c.alpha} << 24 : 0xFF000000u;
        EXPECT_EQ(out.Pixel(0, 0), (kRed & 0xFFFFFF) | a);
        EXPECT_EQ(out.Pixel(1, 0), (kGreen & 0xFFFFFF) | a);
        EXPECT_EQ(out.Pixel(2, 0), (kBlue & 0xFFFFFF) | a);
        EXPECT_EQ(out.Pixel(0, 1), 0xFFFFFFu | a);
        EXPECT_EQ(out.Pixel(1, 1), a);
        EXPECT_EQ(out.Pixel(2, 1), 0x808080u | a);
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(HostileHeaderTest, BitmapSizesAreCheckedIn64Bits) {
    const struct {
        int64_t w, h;
        int bpp;
        bool allowed;
    } cases[] = {
        {44176, 64816, 24, false},  // stride × height wrapped to 256 bytes in 32 bits
        {44000, 65000, 24, false},
        {int64_t{1} << 27, 1, 32, true},
        {(int64_t{1} << 27) + 1, 1, 24, false},
        {1 << 14, 1 << 13, 32, true},
        {11586, 11585, 24, false},
        {INT_MAX, 1, 24, false},
        {int64_t{INT_MAX} + 1, 1, 24, false},
        {1, int64_t{1} << 40, 24, false},
        {0, 5, 24, false},
        {-1, 5, 24, false},
        {5, -1, 24, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BitmapSizeAllowed(c.w, c.h, c.bpp), c.allowed) << c.w << " x " << c.h;
    EXPECT_FALSE(BitmapSizeAllowed(100, 100, 24, 9999));
    EXPECT_TRUE(BitmapSizeAllowed(100, 100, 24, 10000));

    TXBitmap b(2, 2);
    EXPECT_FALSE(b.SetSize(44176, 64816));
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Stride(), 0);
    EXPECT_TRUE(b.SetSize(0, 0));
}

std::string BmpHeader(uint32_t offset, uint32_t headerSize, int32_t w, int32_t h, int bpp) {
    return "BM" + Le32(0) + Le32(0) + Le32(offset) + Le32(headerSize) + Le32(static_cast<uint32_t>(w)) +
           Le32(static_cast<uint32_t>(h)) + Le16(1) + Le16(bpp) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
           Le32(0) + Le32(0);
}

TEST(HostileHeaderTest, BmpHeadersAreRefused) {
    const std::string pixels(64, '\x55');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        // Width × 32 bits overflows 32 bits: the row length wrapped to 0 and every row "fitted".
        {"row length over 32 bits", BmpHeader(54, 40, 1 << 27, 1, 32) + pixels},
        {"too many pixels", BmpHeader(54, 40, 44176, -64816, 24) + pixels},
        {"height INT_MIN", BmpHeader(54, 40, 4, INT32_MIN, 24) + pixels},
        {"width INT_MIN", BmpHeader(54, 40, INT32_MIN, 4, 24) + pixels},
        {"negative width", BmpHeader(54, 40, -4, 4, 24) + pixels},
        {"zero height", BmpHeader(54, 40, 4, 0, 24) + pixels},
        {"offset past the end", BmpHeader(0xFFFFFFF0u, 40, 4, 4, 24) + pixels},
        {"offset inside the header", BmpHeader(20, 40, 4, 4, 24) + pixels},
        {"header size past the end", BmpHeader(54, 0xFFFFFFF0u, 4, 4, 24) + pixels},
        {"rows longer than the data", BmpHeader(54, 40, 100, 100, 24) + pixels},
        {"palette missing", BmpHeader(54, 40, 4, 4, 8) + pixels},
        {"16 bits a pixel", BmpHeader(54, 40, 4, 4, 16) + pixels},
    };
    for (const auto& c : cases) {
        TXBitmap out(2, 2);
        EXPECT_FALSE(DecodeImage(kBitmapClass, c.bytes, out)) << c.what;
        EXPECT_TRUE(out.Empty()) << c.what;
    }
}

std::string Icon(uint32_t size, uint32_t offset, const std::string& image, uint16_t count = 1) {
    return Le16(0) + Le16(1) + Le16(count) + std::string{2, 2, 0, 0} + Le16(1) + Le16(32) + Le32(size) +
           Le32(offset) + image;
}

std::string Chunk(const std::string& tag, const std::string& data) {
    std::string td = tag + data;
    return Be32(static_cast<uint32_t>(data.size())) + td +
           Be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(td.data()), td.size())));
}

// A PNG whose header claims W × H, with Rows (filter bytes included) as its deflated image data.
std::string PngClaiming(uint32_t w, uint32_t h, char colorType, const std::string& rows = {}) {
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string idat(size, '\0');
    compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    idat.resize(size);
    std::string ihdr = Be32(w) + Be32(h) + std::string{8, colorType, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", idat) +
           Chunk("IEND", "");
}

uint32_t Size(const std::string& s) {
    return static_cast<uint32_t>(s.size());
}

TEST(HostileHeaderTest, IconDirectoriesAndImagesAreRefused) {
    const std::string dib32 = Le32(40) + Le32(1 << 27) + Le32(2) + Le16(1) + Le16(32) + std::string(24, '\0');
    const std::string dib8 = Le32(40) + Le32(2) + Le32(4) + Le16(1) + Le16(8) + std::string(24, '\0');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"offset + size wrap 32 bits", Icon(0x20, 0xFFFFFFF0u, std::string(64, '\0'))},
        {"size past the end", Icon(0xFFFF, 22, dib32)},
        {"more entries than bytes", Icon(40, 22, dib32, 0xFFFF)},
        {"image row length over 32 bits", Icon(Size(dib32) + 64, 22, dib32 + std::string(64, '\0'))},
        {"palette past the image", Icon(Size(dib8), 22, dib8)},
        {"embedded PNG too large",
         Icon(Size(PngClaiming(20000, 20000, 6)), 22, PngClaiming(20000, 20000, 6))},
    };
    for (const auto& c : cases) {
        TXBitmap out(2, 2);
        EXPECT_FALSE(DecodeImage(kIconClass, c.bytes, out)) << c.what;
        EXPECT_TRUE(out.Empty()) << c.what;
    }
}

TEST(HostileHeaderTest, PngHeadersAreRefused) {
    const struct {
        uint32_t w, h;
        char colorType;
    } cases[] = {
        {20000, 20000, 2},    // 400 megapixels, within libpng's side limit
        {32768, 4097, 6},     // just over 2^27 pixels
        {0x80000000u, 1, 2},  // beyond PNG's 31 bits
        {40000, 1, 2},        // beyond the side limit
        {0, 1, 2},
    };
    for (const auto& c : cases) {
        TXBitmap out(2, 2);
        EXPECT_FALSE(DecodeImage(kPngClass, PngClaiming(c.w, c.h, c.colorType), out)) << c.w << " x " << c.h;
        EXPECT_TRUE(out.Empty());
    }
    // The same build with a sensible size decodes, so the refusals above are about the sizes.
    TXBitmap out;
    ASSERT_TRUE(DecodeImage(kPngClass, PngClaiming(1, 1, 2, std::string("\0\xFF\0\0", 4)), out));
    EXPECT_EQ(out.Pixel(0, 0), kRed);
}

// A JPEG whose start-of-frame header claims W × H. Its data hold a first band of 16 real rows (as wide
// as the library encodes, else 48), so that a bitmap of a wrapped size would really be written past.
std::string JpegClaiming(uint16_t w, uint16_t h) {
    std::string jpeg;
    EXPECT_TRUE(EncodeJpeg(TXBitmap(w <= 65500 ? w : 48, 16), jpeg, 50));
    size_t sof = jpeg.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    if (sof == std::string::npos) return jpeg;
    jpeg[sof + 5] = static_cast<char>(h >> 8);
    jpeg[sof + 6] = static_cast<char>(h & 0xFF);
    jpeg[sof + 7] = static_cast<char>(w >> 8);
    jpeg[sof + 8] = static_cast<char>(w & 0xFF);
    return jpeg;
}

TEST(HostileHeaderTest, JpegHeadersAreRefused) {
    const struct {
        uint16_t w, h;
    } cases[] = {
        // With a 32-bit long the pixel count wrapped negative and passed the limit, and the bitmap's
        // stride × height wrapped to 256 bytes: the first rows overran the heap.
        {44176, 64816},
        {65500, 65500},
        {65535, 65535},  // beyond the library's own limit
        {48, 0},
    };
    for (const auto& c : cases) {
        const std::string jpeg = JpegClaiming(c.w, c.h);
        TXBitmap out(2, 2);
        EXPECT_FALSE(DecodeImage(kJpegClass, jpeg, out)) << c.w << " x " << c.h;
        EXPECT_TRUE(out.Empty());
    }
    TXBitmap out;
    ASSERT_TRUE(DecodeImage(kJpegClass, JpegClaiming(4000, 16), out));
    EXPECT_EQ(out.Width(), 4000);
}

TEST(HostileHeaderTest, CallersCanLowerThePixelLimit) {
    const struct {
        const char* cls;
        std::string bytes;
        int64_t pixels;
    } cases[] = {
        {kPngClass, Fixture("bands-rgb.png"), 24 * 8},
        {kJpegClass, Fixture("bands.jpg"), 48 * 48},
        {kBitmapClass, HandBuiltBmp(24, false, 0), 3 * 2},
        {kIconClass, Icon(Size(Fixture("bands-rgb.png")), 22, Fixture("bands-rgb.png")), 24 * 8},
    };
    for (const auto& c : cases) {
        TXBitmap out;
        EXPECT_FALSE(DecodeImage(c.cls, c.bytes, out, 1, c.pixels - 1)) << c.cls;
        EXPECT_TRUE(out.Empty());
        EXPECT_TRUE(DecodeImage(c.cls, c.bytes, out, 1, c.pixels)) << c.cls;
    }
    // For JPEGs the limit applies to the scaled size.
    TXBitmap out;
    EXPECT_TRUE(DecodeImage(kJpegClass, Fixture("bands.jpg"), out, 2, 24 * 24));
}

}  // namespace
}  // namespace vx
