// Pictures from other encoders (tests/data/media, made by make_fixtures.py there) and hand-built files,
// checked pixel by pixel, and crafted headers that every decoder must refuse before it takes memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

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

TEST(ForeignPictureTest, TruncatedJpegIsKeptOnlyWhenAskedAndAlwaysReported) {
    const std::string cut = Fixture("bands-truncated.jpg"), whole = Fixture("bands.jpg");
    TXDecodeNotes notes;
    TXBitmap out;
    EXPECT_FALSE(DecodeImage(kJpegClass, cut, out, notes));
    EXPECT_TRUE(out.Empty());
    EXPECT_TRUE(notes.Truncated);
    EXPECT_NE(notes.Problem.find("truncated"), std::string::npos) << notes.Problem;

    // Kept: the rows before the break are the picture's own, and the caller is told.
    notes = TXDecodeNotes{};
    notes.KeepTruncated = true;
    ASSERT_TRUE(DecodeImage(kJpegClass, cut, out, notes));
    EXPECT_TRUE(notes.Truncated);
    EXPECT_TRUE(notes.Problem.empty()) << notes.Problem;
    ASSERT_EQ(out.Width(), 48);
    ASSERT_EQ(out.Height(), 48);
    EXPECT_LE(ChannelDistance(out.Pixel(4, 0), kRed), 24) << std::hex << out.Pixel(4, 0);
    EXPECT_LE(ChannelDistance(out.Pixel(40, 0), kBlue), 24) << std::hex << out.Pixel(40, 0);
    // The thumbnail of a truncated picture is refused with the same words.
    TXDecodeNotes thumbNotes;
    EXPECT_FALSE(DecodeThumbnail(kJpegClass, cut, 16, 16, out, thumbNotes));
    EXPECT_TRUE(thumbNotes.Truncated);

    // Without its end marker the picture is complete: nothing to report.
    notes = TXDecodeNotes{};
    ASSERT_TRUE(DecodeImage(kJpegClass, whole.substr(0, whole.size() - 2), out, notes));
    EXPECT_FALSE(notes.Truncated);
}

TEST(ForeignPictureTest, CmykAndYcckJpegsDecodeToTheirColours) {
    const struct {
        const char* file;  // who wrote it
        const char* what;
    } cases[] = {
        {"bands-ycck.jpg", "YCCK through TurboJPEG, Adobe segment"},
        {"bands-ycck-magick.jpg", "YCCK by ImageMagick, Adobe segment"},
        {"bands-cmyk-plain.jpg", "plain CMYK by Pillow, Adobe segment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string jpeg = Fixture(c.file);
        int w = 0, h = 0;
        ASSERT_TRUE(ImageSize(kJpegClass, jpeg, w, h));
        EXPECT_EQ(w, 48);
        for (int denom : {1, 4}) {
            TXBitmap out;
            TXDecodeNotes notes;
            ASSERT_TRUE(DecodeImage(kJpegClass, jpeg, out, notes, denom)) << notes.Problem;
            ASSERT_EQ(out.Width(), 48 / denom);
            ASSERT_EQ(out.BitsPerPixel(), 24);
            const int band = out.Width() / 3, margin = std::max(1, 4 / denom);
            for (int y = 0; y < out.Height(); ++y)
                for (int x = 0; x < out.Width(); ++x) {
                    if (x % band < margin || x % band >= band - margin) continue;
                    ASSERT_LE(ChannelDistance(out.Pixel(x, y), BandAt(x, out.Width())), 24)
                        << denom << ": " << x << "," << y << " " << std::hex << out.Pixel(x, y);
                }
        }
    }
    // Without the Adobe segment the inks count as they are stored: Pillow's inverted red band (255, 0, 0,
    // 255) is then full cyan and full black ink.
    std::string plain = Fixture("bands-cmyk-plain.jpg");
    const size_t adobe = plain.find("\xFF\xEE");
    ASSERT_NE(adobe, std::string::npos);
    plain.erase(adobe, 2 + ((uint8_t(plain[adobe + 2]) << 8) | uint8_t(plain[adobe + 3])));
    TXBitmap out;
    ASSERT_TRUE(DecodeImage(kJpegClass, plain, out));
    EXPECT_LE(ChannelDistance(out.Pixel(4, 4), 0xFF000000u), 8) << std::hex << out.Pixel(4, 4);
}

// The quadrant fixtures: red, green on top and blue, white below when shown upright, 32 × 16, each stored
// turned or mirrored by jpegtran and tagged by ExifTool with the orientation that shows it upright again.
void ExpectUprightQuadrants(const TXBitmap& b, const std::string& what) {
    ASSERT_EQ(b.Width(), 2 * b.Height()) << what;
    const int w = b.Width(), h = b.Height();
    const struct {
        int x, y;
        uint32_t color;
    } probes[] = {{w / 4, h / 4, kRed},
                  {3 * w / 4, h / 4, kGreen},
                  {w / 4, 3 * h / 4, kBlue},
                  {3 * w / 4, 3 * h / 4, 0xFFFFFFFFu}};
    for (const auto& p : probes)
        EXPECT_LE(ChannelDistance(b.Pixel(p.x, p.y), p.color), 24)
            << what << " at " << p.x << "," << p.y << ": " << std::hex << b.Pixel(p.x, p.y);
}

TEST(ForeignPictureTest, ExifOrientationShowsEveryPhotoUpright) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string name = "quadrants-" + std::to_string(orientation) + ".jpg";
        SCOPED_TRACE(name);
        const std::string jpeg = Fixture(name);
        EXPECT_EQ(JpegOrientation(jpeg), orientation);
        int w = 0, h = 0;
        ASSERT_TRUE(ImageSize(kJpegClass, jpeg, w, h));
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 16);
        TXBitmap full, half, thumbnail;
        ASSERT_TRUE(DecodeImage(kJpegClass, jpeg, full));
        ExpectUprightQuadrants(full, "full size");
        ASSERT_TRUE(DecodeImage(kJpegClass, jpeg, half, 2));
        ExpectUprightQuadrants(half, "half size");
        ASSERT_TRUE(DecodeThumbnail(kJpegClass, jpeg, 16, 16, thumbnail));
        EXPECT_EQ(thumbnail.Width(), 16);
        EXPECT_EQ(thumbnail.Height(), 8);
        // The decoder the wallpaper's photo is filtered behind reports the upright picture.
        TXBitmap rows;
        int reported = 0;
        ASSERT_TRUE(DecodeJpegRows(
            jpeg, rows, 1, [](void* n, int r) { *static_cast<int*>(n) = r; }, &reported));
        EXPECT_EQ(reported, 16);
        ExpectUprightQuadrants(rows, "row by row");
    }
}

// An Exif segment (APP1) holding a TIFF structure in the byte order Order ("II" or "MM") whose first image
// directory has the entries given; placed after the start marker of a real JPEG.
struct IfdEntry {
    uint16_t tag, type;
    uint32_t count, value;
};
std::string Ifd16(bool little, uint32_t v) {
    return little ? Le16(v) : std::string{char(v >> 8), char(v & 0xFF)};
}
std::string Ifd32(bool little, uint32_t v) {
    return little ? Le32(v) : Be32(v);
}
std::string TiffWith(const std::string& order, const std::vector<IfdEntry>& entries, uint32_t ifdOffset = 8,
                     int claimedCount = -1) {
    const bool little = order == "II";
    std::string tiff = order + Ifd16(little, 42) + Ifd32(little, ifdOffset);
    tiff += Ifd16(little, claimedCount >= 0 ? uint32_t(claimedCount) : uint32_t(entries.size()));
    for (const IfdEntry& e : entries) {
        tiff += Ifd16(little, e.tag) + Ifd16(little, e.type) + Ifd32(little, e.count);
        // A SHORT sits in the first two bytes of the value field.
        tiff += e.type == 3 ? Ifd16(little, e.value) + std::string(2, '\0') : Ifd32(little, e.value);
    }
    return tiff + Ifd32(little, 0);
}
std::string WithSegment(const std::string& jpeg, const std::string& body, int claimedLength = -1) {
    const uint32_t length = claimedLength >= 0 ? uint32_t(claimedLength) : uint32_t(body.size() + 2);
    return jpeg.substr(0, 2) + "\xFF\xE1" + std::string{char(length >> 8), char(length & 0xFF)} + body +
           jpeg.substr(2);
}

TEST(ForeignPictureTest, ExifSegmentsAreReadInBothByteOrdersAndWithinTheirBounds) {
    std::string plain;
    TXBitmap wide(24, 8);
    ASSERT_TRUE(EncodeJpeg(wide, plain, 80));
    const std::string exif("Exif\0\0", 6);
    const IfdEntry six{0x0112, 3, 1, 6};
    const std::vector<IfdEntry> others{{0x010F, 2, 4, 0}, {0x0110, 2, 4, 0}};
    const struct {
        const char* what;
        std::string bytes;
        int orientation;
    } cases[] = {
        {"Intel order", WithSegment(plain, exif + TiffWith("II", {six})), 6},
        {"Motorola order", WithSegment(plain, exif + TiffWith("MM", {six})), 6},
        {"after other entries", WithSegment(plain, exif + TiffWith("MM", {others[0], others[1], six})), 6},
        {"as a LONG", WithSegment(plain, exif + TiffWith("II", {{0x0112, 4, 1, 8}})), 8},
        {"after a JFIF segment",
         plain.substr(0, 2) + std::string("\xFF\xE0\0\x10JFIF\0\1\1\0\0\1\0\1\0\0", 18) +
             WithSegment(plain, exif + TiffWith("II", {six})).substr(2),
         6},
        {"no Exif segment", plain, 1},
        {"orientation 9", WithSegment(plain, exif + TiffWith("II", {{0x0112, 3, 1, 9}})), 1},
        {"orientation 0", WithSegment(plain, exif + TiffWith("II", {{0x0112, 3, 1, 0}})), 1},
        {"two values", WithSegment(plain, exif + TiffWith("II", {{0x0112, 3, 2, 6}})), 1},
        {"an ASCII value", WithSegment(plain, exif + TiffWith("II", {{0x0112, 2, 1, 6}})), 1},
        {"directory past the segment", WithSegment(plain, exif + TiffWith("II", {six}, 0xFFFFFFF0u)), 1},
        {"directory inside the header", WithSegment(plain, exif + TiffWith("II", {six}, 4)), 1},
        {"65535 entries claimed", WithSegment(plain, exif + TiffWith("MM", {others[0]}, 8, 0xFFFF)), 1},
        {"entry cut by the segment's end",
         WithSegment(plain, (exif + TiffWith("II", {six})).substr(0, 6 + 10 + 8)), 1},
        {"wrong TIFF magic", WithSegment(plain, exif + "II" + Le16(43) + Le32(8) + Le16(0)), 1},
        {"unknown byte order", WithSegment(plain, exif + "IM" + Le16(42) + Le32(8) + Le16(0)), 1},
        {"no Exif name", WithSegment(plain, std::string("Exif", 4)), 1},
        {"segment longer than the file", WithSegment(plain, exif + TiffWith("II", {six}), 0xFFFF), 1},
        {"segment length 1", WithSegment(plain, exif + TiffWith("II", {six}), 1), 1},
        {"only the start marker", plain.substr(0, 2), 1},
        {"not a JPEG", std::string("\x89PNG\r\n\x1a\n", 8), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JpegOrientation(c.bytes), c.orientation);
        int w = 0, h = 0;
        TXBitmap out;
        if (!ImageSize(kJpegClass, c.bytes, w, h) || !DecodeImage(kJpegClass, c.bytes, out)) continue;
        const bool swapped = c.orientation >= 5;
        EXPECT_EQ(w, swapped ? 8 : 24);
        EXPECT_EQ(out.Width(), w);
        EXPECT_EQ(out.Height(), h);
    }
}

// Photos other programs wrote, as Debian ships them (mate-backgrounds): their thumbnails decode complete and
// in the size their headers give.
TEST(ForeignPictureTest, DebianBackgroundsDecodeComplete) {
    const char* files[] = {"/usr/share/backgrounds/mate/nature/Aqua.jpg",
                           "/usr/share/backgrounds/mate/nature/LadyBird.jpg",
                           "/usr/share/backgrounds/mate/desktop/GreenTraditional.jpg"};
    int found = 0;
    for (const char* file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        ++found;
        SCOPED_TRACE(file);
        const std::string jpeg(std::istreambuf_iterator<char>(in), {});
        int w = 0, h = 0;
        ASSERT_TRUE(ImageSize(kJpegClass, jpeg, w, h));
        TXBitmap thumbnail;
        TXDecodeNotes notes;
        ASSERT_TRUE(DecodeThumbnail(kJpegClass, jpeg, 200, 200, thumbnail, notes)) << notes.Problem;
        EXPECT_FALSE(notes.Truncated);
        int tw = 0, th = 0;
        FitWithin(w, h, 200, 200, tw, th);
        EXPECT_EQ(thumbnail.Width(), tw);
        EXPECT_EQ(thumbnail.Height(), th);
    }
    if (found == 0) GTEST_SKIP() << "mate-backgrounds is not installed";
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
