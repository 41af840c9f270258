#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>

#include "vexa/media/XResample.h"

namespace vx {
namespace {

// Pixels from a fixed generator: every channel, the fourth byte of 32-bit pixels too.
TXBitmap Noise(int w, int h, int bpp, uint32_t seed = 1) {
    TXBitmap b(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            b.SetPixel(x, y, bpp == 32 ? seed : (seed | 0xFF000000u));
        }
    return b;
}

// Smooth content with some detail, as photos have.
TXBitmap Picture(int w, int h, int bpp) {
    TXBitmap b(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = 127 + 100 * std::sin(x * 0.05) * std::cos(y * 0.07);
            b.SetPixel(
                x, y,
                0xFF000000u | uint32_t(v) << 16 | uint32_t((x * 255) / w) << 8 | uint32_t((y * 255) / h));
        }
    return b;
}

TEST(FilterKernelTest, LanczosWeights) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    struct Case {
        float radius, x, weight;
    };
    for (const Case& c : {Case{3, 0, 1}, Case{2, 0, 1}, Case{3, 3, 0}, Case{3, -3, 0}, Case{2, 2, 0},
                          Case{2, -2, 0}, Case{2, 2.5f, 0}, Case{2, 0.5f, 0.5732f}, Case{2, -0.5f, 0.5732f},
                          Case{3, 1, 0}, Case{3, 1.5f, -0.1351f}}) {
        kernel->SetRadius(c.radius);
        EXPECT_NEAR(kernel->Weight(c.x), c.weight, 1e-4) << "radius " << c.radius << " x " << c.x;
    }
    // 2 · sin(π/2) · sin(π/4) / (π/2)², in single precision.
    kernel->SetRadius(2);
    EXPECT_FLOAT_EQ(kernel->Weight(0.5f), 2 * std::sin(TXLanczosKernel::kPi / 2) *
                                              std::sin(TXLanczosKernel::kPi / 4) /
                                              (TXLanczosKernel::kPi / 2 * TXLanczosKernel::kPi / 2));
}

TEST(FilterKernelTest, RadiusIsKeptWithinOneToFour) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    EXPECT_EQ(kernel->Radius(), 3.0f);
    struct Case {
        float set, expected;
    };
    for (const Case& c :
         {Case{10, 4}, Case{4, 4}, Case{0, 1}, Case{-2, 1}, Case{NAN, 1}, Case{2, 2}, Case{0.5f, 0.5f}}) {
        kernel->SetRadius(c.set);
        EXPECT_EQ(kernel->Radius(), c.expected) << c.set;
    }
    kernel->Reset();
    EXPECT_EQ(kernel->Radius(), 3.0f);
    EXPECT_TRUE(kernel->IsEmpty());
    // A radius read from a stored object is corrected the same way.
    const TXPropInfo* radius = kernel->ClassType().Properties().Find("Radius");
    ASSERT_NE(radius, nullptr);
    ASSERT_TRUE(props::FromText(*kernel, *radius, "10"));
    EXPECT_EQ(kernel->Radius(), 4.0f);
    EXPECT_EQ(props::ToText(*kernel, *radius), "4");
}

TEST(WeightMapTest, ContributionsAreNormalised) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    struct Case {
        int n, m;
        bool exact;
        float radius;
    };
    for (const Case& c :
         {Case{10, 4, false, 3}, Case{4, 10, false, 3}, Case{100, 37, true, 2}, Case{37, 100, true, 2},
          Case{3840, 6000, false, 3}, Case{2, 2, false, 1}, Case{7, 7, false, 3}, Case{5, 1000, false, 4}}) {
        kernel->SetRadius(c.radius);
        TXPixWeightMap map;
        BuildContributions(map, c.n, c.m, c.exact, *kernel);
        ASSERT_EQ(map.Height(), c.n);
        EXPECT_EQ(map.SourceLength(), c.m);
        for (int i = 0; i < c.n; ++i) {
            float sum = 0;
            for (int k = 0; k < map.Count(i); ++k) {
                const TXContribution& con = map.At(k, i);
                EXPECT_GE(con.Pixel, 0);
                EXPECT_LT(con.Pixel, c.m);
                sum += con.Weight;
            }
            ASSERT_NEAR(sum, 1.0f, 1e-5) << c.n << " from " << c.m << " at " << i;
            // The packed fixed-point weights add up to exactly one and stay within the line.
            const int16_t* w = map.PackedWeights() + static_cast<ptrdiff_t>(i) * map.Taps();
            EXPECT_EQ(std::accumulate(w, w + map.Taps(), 0), TXPixWeightMap::kWeightOne);
            EXPECT_LE(map.Start(i) + map.Taps(), c.m);
        }
    }
}

TEST(WeightMapTest, EdgesMeetAndNothingIsBuiltBelowTwoPixels) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    TXPixWeightMap map;
    // Without the exact flag the first and last destination pixels sit on the first and last source pixels.
    BuildContributions(map, 5, 9, false, *kernel);
    float first = 0, last = 0;
    for (int k = 0; k < map.Count(0); ++k)
        if (map.At(k, 0).Pixel == 0) first += map.At(k, 0).Weight;
    for (int k = 0; k < map.Count(4); ++k)
        if (map.At(k, 4).Pixel == 8) last += map.At(k, 4).Weight;
    EXPECT_GT(first, 0.5f);
    EXPECT_NEAR(first, last, 1e-6);
    for (auto [n, m] : {std::pair{1, 10}, std::pair{10, 1}, std::pair{0, 0}, std::pair{1, 1}}) {
        BuildContributions(map, n, m, false, *kernel);
        EXPECT_TRUE(map.Empty()) << n << " " << m;
        EXPECT_EQ(map.Taps(), 0);
    }
}

TEST(ResampleTest, FlatColourStaysExact) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    struct Case {
        int bpp, w, h, tw, th;
    };
    for (const Case& c : {Case{24, 40, 30, 97, 61}, Case{24, 97, 61, 40, 30}, Case{32, 50, 50, 13, 77},
                          Case{32, 8, 8, 300, 5}}) {
        TXBitmap flat(c.w, c.h, c.bpp);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) flat.SetPixel(x, y, 0x80FE3A07u);
        TXBitmap out;
        ASSERT_TRUE(ResampleBitmap(flat, out, c.tw, c.th, kernel.get()));
        ASSERT_EQ(out.Width(), c.tw);
        ASSERT_EQ(out.Height(), c.th);
        EXPECT_EQ(out.BitsPerPixel(), c.bpp);
        for (int y = 0; y < c.th; ++y)
            for (int x = 0; x < c.tw; ++x)
                ASSERT_EQ(out.Pixel(x, y), c.bpp == 32 ? 0x80FE3A07u : 0xFFFE3A07u) << x << "," << y;
    }
}

// The two passes as the weight maps' contribution lists describe them, in double precision.
TXBitmap Reference(const TXBitmap& src, int tw, int th, const TXFilterKernel& kernel) {
    TXPixWeightMap hmap, vmap;
    BuildContributions(hmap, tw, src.Width(), false, kernel);
    BuildContributions(vmap, th, src.Height(), false, kernel);
    const int ch = src.BytesPerPixel();
    std::vector<uint8_t> mid(static_cast<size_t>(tw) * src.Height() * ch);
    auto toByte = [](double v) { return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); };
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < tw; ++x)
            for (int c = 0; c < ch; ++c) {
                double s = 0;
                for (int k = 0; k < hmap.Count(x); ++k)
                    s += hmap.At(k, x).Weight * src.ScanLine(y)[hmap.At(k, x).Pixel * ch + c];
                mid[(static_cast<size_t>(y) * tw + x) * ch + c] = toByte(s);
            }
    TXBitmap out(tw, th, src.BitsPerPixel());
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            for (int c = 0; c < ch; ++c) {
                double s = 0;
                for (int k = 0; k < vmap.Count(y); ++k)
                    s += vmap.At(k, y).Weight *
                         mid[(static_cast<size_t>(vmap.At(k, y).Pixel) * tw + x) * ch + c];
                out.ScanLine(y)[x * ch + c] = toByte(s);
            }
    return out;
}

TEST(ResampleTest, MatchesTheContributionListsToRounding) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    struct Case {
        int bpp, w, h, tw, th;
        float radius;
    };
    for (const Case& c :
         {Case{24, 61, 45, 23, 17, 3}, Case{32, 61, 45, 23, 17, 3}, Case{24, 20, 16, 53, 41, 2},
          Case{32, 16, 20, 41, 9, 2}, Case{24, 33, 33, 32, 34, 3}}) {
        kernel->SetRadius(c.radius);
        const TXBitmap src = Noise(c.w, c.h, c.bpp);
        TXBitmap out;
        ASSERT_TRUE(ResampleBitmap(src, out, c.tw, c.th, kernel.get()));
        const TXBitmap ref = Reference(src, c.tw, c.th, *kernel);
        int worst = 0;
        for (int y = 0; y < c.th; ++y)
            for (int i = 0; i < c.tw * src.BytesPerPixel(); ++i)
                worst = std::max(worst, std::abs(out.ScanLine(y)[i] - ref.ScanLine(y)[i]));
        // Fixed-point weights may turn a sum that lies within a hair of .5 the other way.
        EXPECT_LE(worst, 1) << c.bpp << " " << c.w << "x" << c.h << " to " << c.tw << "x" << c.th;
    }
}

TEST(ResampleTest, SmallPicturesAreStretchedNotFiltered) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    struct Case {
        int w, h, tw, th;
    };
    for (const Case& c : {Case{3, 3, 9, 9}, Case{3, 10, 12, 20}, Case{10, 10, 3, 8}, Case{10, 10, 20, 2}}) {
        const TXBitmap src = Noise(c.w, c.h, 24);
        TXBitmap out, stretched;
        ASSERT_TRUE(ResampleBitmap(src, out, c.tw, c.th, kernel.get()));
        ASSERT_TRUE(StretchBitmap(src, stretched, c.tw, c.th));
        EXPECT_TRUE(out == stretched) << c.w << "x" << c.h << " to " << c.tw << "x" << c.th;
    }
    // Stretching 3 × 3 to 9 × 9 repeats every pixel three times each way.
    const TXBitmap src = Noise(3, 3, 24);
    TXBitmap out;
    ASSERT_TRUE(ResampleBitmap(src, out, 9, 9, kernel.get()));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(out.Pixel(x, y), src.Pixel(x / 3, y / 3));
    // No kernel: stretched too.
    TXBitmap big = Noise(20, 20, 32), a, b;
    ASSERT_TRUE(ResampleBitmap(big, a, 50, 7, nullptr));
    ASSERT_TRUE(StretchBitmap(big, b, 50, 7));
    EXPECT_TRUE(a == b);
}

TEST(ResampleTest, ThreadSplitDoesNotChangeTheResult) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    struct Case {
        int bpp, w, h, tw, th;
    };
    for (const Case& c : {Case{24, 1200, 700, 1000, 600}, Case{32, 500, 400, 1100, 900}}) {
        const TXBitmap src = Noise(c.w, c.h, c.bpp, 7);
        TXBitmap one, many;
        SetResampleThreads(1);
        ASSERT_TRUE(ResampleBitmap(src, one, c.tw, c.th, kernel.get()));
        SetResampleThreads(3);
        ASSERT_TRUE(ResampleBitmap(src, many, c.tw, c.th, kernel.get()));
        SetResampleThreads(0);
        EXPECT_TRUE(one == many) << c.bpp;
    }
    // Decoding a photo for a size: with more than one thread the horizontal pass runs beside the decoder.
    std::string jpeg;
    ASSERT_TRUE(EncodeJpeg(Noise(1000, 900, 24, 3), jpeg, 80));
    struct Target {
        int w, h;
    };
    for (const Target& t : {Target{700, 500}, Target{240, 200}, Target{1200, 1000}}) {
        TXBitmap one, many;
        SetResampleThreads(1);
        ASSERT_TRUE(DecodeForSize(kJpegClass, jpeg, t.w, t.h, kernel.get(), one));
        SetResampleThreads(3);
        ASSERT_TRUE(DecodeForSize(kJpegClass, jpeg, t.w, t.h, kernel.get(), many));
        EXPECT_TRUE(one == many) << t.w;
        // A photo that breaks off fails either way.
        EXPECT_FALSE(
            DecodeForSize(kJpegClass, jpeg.substr(0, jpeg.size() / 2), t.w, t.h, kernel.get(), many));
        EXPECT_TRUE(many.Empty());
        SetResampleThreads(0);
    }
}

// The part Part of Whole, copied.
TXBitmap Cut(const TXBitmap& whole, const TXRect& part) {
    TXBitmap out(part.Width(), part.Height(), whole.BitsPerPixel());
    const int bpp = whole.BytesPerPixel();
    for (int y = part.Top; y < part.Bottom; ++y)
        std::memcpy(out.ScanLine(y - part.Top), whole.ScanLine(y) + static_cast<ptrdiff_t>(part.Left) * bpp,
                    static_cast<size_t>(part.Width()) * bpp);
    return out;
}

// Drawing a photo into a page can be its check as well, so that it is decoded once: with notes the decoder
// reads the whole file after the part is complete (the rows below it skipped), and damage past the part, a
// bogus table after the scan or data that end early, is told; the part's pixels are those of a plain decode.
TEST(ResampleTest, DecodingIntoAPageTellsWhatIsWrongWithThePicture) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    std::string sound;
    ASSERT_TRUE(EncodeJpeg(Picture(1000, 900, 24), sound, 85));
    ASSERT_EQ(sound.substr(sound.size() - 2), "\xFF\xD9");
    std::string bogusTable = sound;
    bogusTable.insert(bogusTable.size() - 2,
                      std::string("\xFF\xC4\x00\x13\x00", 5) + std::string(16, '\xFF'));
    const TXRect part{100, 100, 400, 400};  // the top half of the picture's rows is enough
    TXBitmap want(part.Width(), part.Height(), 32);
    ASSERT_TRUE(DecodePartInto(kJpegClass, sound, 1000, 900, part, kernel.get(), want, 0, 0));
    const struct {
        const char* name;
        std::string bytes;
        bool keepTruncated, ok, truncated, samePixels;
        const char* problem;  // in the notes; empty: none
    } cases[] = {
        {"sound", sound, false, true, false, true, ""},
        {"bogus table after the scan", bogusTable, false, false, false, true, "the JPEG data are damaged"},
        {"cut below the part, kept", sound.substr(0, sound.size() * 3 / 4), true, true, true, true, ""},
        {"cut below the part", sound.substr(0, sound.size() * 3 / 4), false, false, true, true,
         "the picture is truncated"},
        {"cut inside the part, kept", sound.substr(0, sound.size() / 5), true, true, true, false, ""},
    };
    for (int threads : {1, 3}) {
        SetResampleThreads(threads);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            // Without notes only the part's rows are decoded: what lies below it goes unseen.
            TXBitmap page(part.Width(), part.Height(), 32);
            if (c.samePixels) {
                EXPECT_TRUE(DecodePartInto(kJpegClass, c.bytes, 1000, 900, part, kernel.get(), page, 0, 0));
                EXPECT_TRUE(page == want);
            }
            TXDecodeNotes notes;
            notes.KeepTruncated = c.keepTruncated;
            page = TXBitmap(part.Width(), part.Height(), 32);
            DecodePartInto(kJpegClass, c.bytes, 1000, 900, part, kernel.get(), page, 0, 0, &notes);
            EXPECT_EQ(notes.Problem.empty(), c.ok) << notes.Problem;
            EXPECT_NE(notes.Problem.find(c.problem), std::string::npos) << notes.Problem;
            EXPECT_EQ(notes.Truncated, c.truncated);
            EXPECT_EQ(page == want, c.samePixels);
        }
    }
    SetResampleThreads(0);
}

// A part of a picture drawn larger than its box (a photo covering a page) is made on its own, with exactly
// the pixels it has in the whole result: filtered and stretched, 24 and 32 bits, on one thread or several,
// and while decoding a photo (at full size, with DCT scaling, beside the decoder).
TEST(ResampleTest, APartHasThePixelsOfTheWhole) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    struct Case {
        int bpp, w, h, tw, th;
        TXRect part;
        bool filtered;
    };
    const Case cases[] = {
        {24, 600, 400, 1500, 1000, {450, 0, 1050, 1000}, true},  // covering a portrait box: the middle
        {24, 600, 400, 1500, 1000, {0, 0, 1, 1}, true},          // one corner pixel
        {24, 600, 400, 1500, 1000, {1499, 999, 1500, 1000}, true},
        {32, 300, 500, 200, 900, {0, 300, 200, 700}, true},  // shrinking across, enlarging down
        {24, 600, 400, 300, 200, {10, 20, 290, 40}, true},
        {24, 600, 400, 1500, 1000, {450, 100, 1050, 900}, false},  // stretched
        {32, 3, 3, 30, 30, {5, 5, 25, 25}, true},                  // too small to filter: stretched
    };
    for (int threads : {1, 3}) {
        SetResampleThreads(threads);
        for (const Case& c : cases) {
            const TXBitmap src = Noise(c.w, c.h, c.bpp, 5);
            const TXFilterKernel* k = c.filtered ? kernel.get() : nullptr;
            TXBitmap whole, part;
            ASSERT_TRUE(ResampleBitmap(src, whole, c.tw, c.th, k));
            ASSERT_TRUE(ResampleBitmapPart(src, part, c.tw, c.th, c.part, k));
            EXPECT_TRUE(part == Cut(whole, c.part)) << c.tw << "x" << c.th << " threads " << threads;
        }
        std::string jpeg;
        ASSERT_TRUE(EncodeJpeg(Picture(1000, 900, 24), jpeg, 85));
        struct Target {
            int w, h;
            TXRect part;
        };
        for (const Target& t :
             {Target{2000, 1800, {500, 0, 1500, 1800}}, Target{240, 200, {0, 50, 240, 150}},
              Target{1000, 900, {100, 100, 400, 899}}, Target{700, 630, {0, 0, 700, 630}}}) {
            TXBitmap whole, part;
            ASSERT_TRUE(DecodeForSize(kJpegClass, jpeg, t.w, t.h, kernel.get(), whole));
            ASSERT_TRUE(DecodePartForSize(kJpegClass, jpeg, t.w, t.h, t.part, kernel.get(), part));
            EXPECT_TRUE(part == Cut(whole, t.part)) << t.w << " threads " << threads;
            // Straight into a page: the colours land at the place asked for, the fourth bytes and the pixels
            // around stay.
            for (int bpp : {24, 32}) {
                TXBitmap page = Noise(t.part.Width() + 7, t.part.Height() + 5, bpp, 9);
                const TXBitmap before = page;
                ASSERT_TRUE(DecodePartInto(kJpegClass, jpeg, t.w, t.h, t.part, kernel.get(), page, 4, 3));
                bool same = true;
                for (int y = 0; y < page.Height(); ++y)
                    for (int x = 0; x < page.Width(); ++x) {
                        const bool inside =
                            x >= 4 && y >= 3 && x < 4 + t.part.Width() && y < 3 + t.part.Height();
                        const uint32_t want = inside ? (part.Pixel(x - 4, y - 3) & 0xFFFFFFu) |
                                                           (before.Pixel(x, y) & 0xFF000000u)
                                                     : before.Pixel(x, y);
                        same = same && page.Pixel(x, y) == want;
                    }
                EXPECT_TRUE(same) << t.w << " bpp " << bpp << " threads " << threads;
                EXPECT_FALSE(DecodePartInto(kJpegClass, jpeg, t.w, t.h, t.part, kernel.get(), page, 8, 3));
                EXPECT_FALSE(DecodePartInto(kJpegClass, jpeg.substr(0, jpeg.size() / 2), t.w, t.h, t.part,
                                            kernel.get(), page, 0, 0));
            }
        }
        // A part outside the picture, or empty, is refused.
        TXBitmap out;
        EXPECT_FALSE(DecodePartForSize(kJpegClass, jpeg, 200, 100, {150, 0, 250, 100}, kernel.get(), out));
        EXPECT_FALSE(ResampleBitmapPart(Noise(50, 50, 24), out, 100, 100, {10, 10, 10, 20}, kernel.get()));
        EXPECT_TRUE(out.Empty());
    }
    SetResampleThreads(0);
}

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(VEXA_MEDIA_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A photo decoded for a size goes through the filter band by band as it is decoded, never whole: its pixels
// are those of decoding the whole photo and resampling it, on one thread or beside the decoder, for parts
// and for photos turned by their orientation or stored in CMYK. Decoding stops when the part is complete, so
// damage below it does not matter; damage within it still fails.
TEST(DecodeForSizeTest, BandByBandGivesThePixelsOfTheWholeDecode) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    std::string noisy;
    ASSERT_TRUE(EncodeJpeg(Noise(900, 700, 24, 9), noisy, 90));
    struct Case {
        std::string name, jpeg;
        int tw, th;
        TXRect part;
    };
    const Case cases[] = {
        {"noise shrunk", noisy, 600, 400, {0, 0, 600, 400}},
        {"noise enlarged", noisy, 1100, 1000, {0, 0, 1100, 1000}},
        {"noise cut", noisy, 600, 500, {37, 101, 555, 333}},
        {"noise last rows", noisy, 500, 500, {0, 480, 500, 500}},
        {"quadrants-6", Fixture("quadrants-6.jpg"), 120, 90, {0, 0, 120, 90}},
        {"quadrants-3", Fixture("quadrants-3.jpg"), 50, 40, {5, 5, 45, 35}},
        {"bands-ycck", Fixture("bands-ycck.jpg"), 150, 20, {0, 0, 150, 20}},
    };
    for (int threads : {1, 2}) {
        SetResampleThreads(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + ", threads " + std::to_string(threads));
            int w = 0, h = 0;
            ASSERT_TRUE(JpegSize(c.jpeg, w, h));
            ASSERT_EQ(JpegScaleForTarget(w, h, c.tw, c.th), 1);
            TXBitmap full, reference, banded;
            ASSERT_TRUE(DecodeImage(kJpegClass, c.jpeg, full));
            ASSERT_TRUE(ResampleBitmapPart(full, reference, c.tw, c.th, c.part, kernel.get()));
            ASSERT_TRUE(DecodePartForSize(kJpegClass, c.jpeg, c.tw, c.th, c.part, kernel.get(), banded));
            EXPECT_TRUE(banded == reference);
        }
        // Cut off after two thirds: the top part is whole, a part reaching the last rows is not.
        const std::string cut = noisy.substr(0, noisy.size() * 2 / 3);
        TXBitmap top, reference, full, bottom;
        ASSERT_TRUE(DecodeImage(kJpegClass, noisy, full));
        ASSERT_TRUE(ResampleBitmapPart(full, reference, 600, 500, {0, 0, 600, 100}, kernel.get()));
        ASSERT_TRUE(DecodePartForSize(kJpegClass, cut, 600, 500, {0, 0, 600, 100}, kernel.get(), top));
        EXPECT_TRUE(top == reference);
        EXPECT_FALSE(DecodePartForSize(kJpegClass, cut, 600, 500, {0, 400, 600, 500}, kernel.get(), bottom));
        EXPECT_TRUE(bottom.Empty());
    }
    SetResampleThreads(0);
}

TEST(ResampleTest, AlphaIsFilteredAsAFourthPlane) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    // Left half transparent, right half opaque: the edge softens, the halves keep their alpha.
    TXBitmap src(40, 20, 32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) src.SetPixel(x, y, x < 20 ? 0x00FF0000u : 0xFF0000FFu);
    TXBitmap out;
    ASSERT_TRUE(ResampleWithAlpha(src, out, 80, 10, kernel.get()));
    ASSERT_EQ(out.BitsPerPixel(), 32);
    EXPECT_EQ(out.Pixel(2, 5) >> 24, 0u);
    EXPECT_EQ(out.Pixel(77, 5) >> 24, 255u);
    const uint32_t mid = out.Pixel(40, 5) >> 24;
    EXPECT_GT(mid, 20u);
    EXPECT_LT(mid, 235u);
    // A 24-bit picture comes out opaque.
    ASSERT_TRUE(ResampleWithAlpha(Picture(30, 30, 24), out, 45, 45, kernel.get()));
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) ASSERT_EQ(out.Pixel(x, y) >> 24, 255u);
}

TEST(DrawScaledTest, OwnSizeIsCopiedExactly) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    for (int bpp : {24, 32}) {
        const TXBitmap image = Noise(30, 20, bpp);
        TXBitmap target(50, 40, bpp);
        DrawScaled(target, TXRect::FromSize(7, 9, 30, 20), image, kernel.get());
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) ASSERT_EQ(target.Pixel(x + 7, y + 9), image.Pixel(x, y)) << bpp;
        EXPECT_EQ(target.Pixel(6, 9), bpp == 32 ? 0u : 0xFF000000u);  // nothing outside the rectangle
    }
    // Into a target of the other depth, also cut by the target's edges: the colours; a 32-bit target keeps
    // its fourth bytes, and nothing outside the rectangle changes.
    for (int imageBpp : {24, 32}) {
        const int targetBpp = imageBpp == 24 ? 32 : 24;
        for (const TXRect& at : {TXRect::FromSize(7, 9, 30, 20), TXRect::FromSize(-5, -3, 30, 20),
                                 TXRect::FromSize(31, 29, 30, 20)}) {
            const TXBitmap image = Noise(30, 20, imageBpp, 4);
            TXBitmap target = Noise(50, 40, targetBpp, 8);
            const TXBitmap before = target;
            DrawScaled(target, at, image, kernel.get());
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 50; ++x) {
                    const bool inside = x >= at.Left && x < at.Right && y >= at.Top && y < at.Bottom;
                    const uint32_t want = inside ? (image.Pixel(x - at.Left, y - at.Top) & 0xFFFFFFu) |
                                                       (before.Pixel(x, y) & 0xFF000000u)
                                                 : before.Pixel(x, y);
                    ASSERT_EQ(target.Pixel(x, y), want) << imageBpp << " at " << at.Left << "," << at.Top;
                }
        }
    }
}

TEST(DrawScaledTest, FiltersOnlyWithAKernelAndClipsToTheTarget) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    const TXBitmap image = Picture(40, 30, 24);
    struct Case {
        TXRect rect;
        bool withKernel;
    };
    for (const Case& c :
         {Case{TXRect::FromSize(-25, -10, 80, 60), true}, Case{TXRect::FromSize(-25, -10, 80, 60), false},
          Case{TXRect::FromSize(30, 20, 17, 13), true}, Case{TXRect::FromSize(5, 5, 2, 2), true}}) {
        TXBitmap target(40, 30, 32);
        DrawScaled(target, c.rect, image, c.withKernel ? kernel.get() : nullptr);
        TXBitmap expected;
        if (c.withKernel)
            ASSERT_TRUE(ResampleBitmap(image, expected, c.rect.Width(), c.rect.Height(), kernel.get()));
        else
            ASSERT_TRUE(StretchBitmap(image, expected, c.rect.Width(), c.rect.Height()));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside =
                    x >= c.rect.Left && x < c.rect.Right && y >= c.rect.Top && y < c.rect.Bottom;
                const uint32_t want =
                    inside ? (expected.Pixel(x - c.rect.Left, y - c.rect.Top) & 0xFFFFFFu) : 0u;
                ASSERT_EQ(target.Pixel(x, y) & 0xFFFFFFu, want) << x << "," << y;
            }
    }
    // Empty rectangles and images, and rectangles off the target, draw nothing.
    TXBitmap target(10, 10);
    const TXBitmap before = target;
    DrawScaled(target, {5, 5, 5, 9}, image, kernel.get());
    DrawScaled(target, {0, 0, 10, 10}, TXBitmap(), kernel.get());
    DrawScaled(target, TXRect::FromSize(-100, 0, 50, 10), image, kernel.get());
    EXPECT_TRUE(target == before);
    // A rectangle far larger than any bitmap is drawn by stretching the visible part.
    DrawScaled(target, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, image, kernel.get());
    EXPECT_EQ(target.Pixel(0, 0), image.Pixel(20, 15));
}

TEST(DrawScaledTest, ImageAlphaIsComposited) {
    TXBitmap image(2, 1, 32);
    image.SetPixel(0, 0, 0x00FFFFFFu);  // transparent white
    image.SetPixel(1, 0, 0x80FFFFFFu);  // half white
    TXBitmap target(2, 1, 24);
    DrawScaled(target, {0, 0, 2, 1}, image, nullptr, true);
    EXPECT_EQ(target.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(target.Pixel(1, 0), 0xFF808080u);
    // Without ImageAlpha the colour is copied as it is.
    DrawScaled(target, {0, 0, 2, 1}, image, nullptr);
    EXPECT_EQ(target.Pixel(0, 0), 0xFFFFFFFFu);
}

TEST(DecodeForSizeTest, JpegScaleLeavesTwiceTheTarget) {
    struct Case {
        int w, h, tw, th, scale;
    };
    for (const Case& c :
         {Case{6000, 4000, 3840, 2160, 1}, Case{6000, 4000, 1920, 1080, 1}, Case{6000, 4000, 1500, 1000, 2},
          Case{6000, 4000, 700, 500, 4}, Case{6000, 4000, 300, 200, 8}, Case{6000, 4000, 20, 20, 8},
          Case{100, 100, 0, 10, 1}, Case{1001, 1001, 250, 250, 2}}) {
        EXPECT_EQ(JpegScaleForTarget(c.w, c.h, c.tw, c.th), c.scale) << c.w << "x" << c.h << " for " << c.tw;
    }
}

TEST(DecodeForSizeTest, ShrinkOnLoadIsCloseToFullDecoding) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    std::string jpeg;
    ASSERT_TRUE(EncodeJpeg(Picture(1600, 1200, 24), jpeg, 95));
    struct Case {
        int tw, th, scale;
    };
    for (const Case& c : {Case{400, 300, 2}, Case{200, 150, 4}, Case{100, 75, 8}, Case{97, 70, 8}}) {
        ASSERT_EQ(JpegScaleForTarget(1600, 1200, c.tw, c.th), c.scale);
        TXBitmap fast, full, slow;
        ASSERT_TRUE(DecodeForSize(kJpegClass, jpeg, c.tw, c.th, kernel.get(), fast));
        ASSERT_TRUE(DecodeImage(kJpegClass, jpeg, full));
        ASSERT_TRUE(ResampleBitmap(full, slow, c.tw, c.th, kernel.get()));
        ASSERT_EQ(fast.Width(), c.tw);
        ASSERT_EQ(fast.Height(), c.th);
        double total = 0;
        for (int y = 0; y < c.th; ++y)
            for (int i = 0; i < c.tw * 3; ++i) total += std::abs(fast.ScanLine(y)[i] - slow.ScanLine(y)[i]);
        // Pixels land where the full decode puts them: what differs is the decoder's own reduction.
        EXPECT_LT(total / (c.tw * c.th * 3), 1.0) << c.scale;
    }
    // Other classes decode at full size; the picture's own size is not resampled.
    std::string png;
    const TXBitmap picture = Picture(64, 48, 32);
    ASSERT_TRUE(EncodePng(picture, png));
    TXBitmap out;
    ASSERT_TRUE(DecodeForSize(kPngClass, png, 64, 48, kernel.get(), out));
    EXPECT_TRUE(out == picture);
    EXPECT_FALSE(DecodeForSize(kJpegClass, png, 10, 10, kernel.get(), out));
    EXPECT_TRUE(out.Empty());
    EXPECT_FALSE(DecodeForSize(kJpegClass, jpeg, 0, 10, kernel.get(), out));
}

TEST(WeightMapCacheTest, SharedMapsPerLengthsAndKernel) {
    auto lanczos3 = MakeOwned<TXLanczosKernel>();
    auto lanczos2 = MakeOwned<TXLanczosKernel>();
    lanczos2->SetRadius(2);
    {
        std::lock_guard<std::mutex> lock(WeightMapCacheLock());
        WeightMapCache().Clear();
    }
    auto a = GetWeightMap(300, 1000, *lanczos3);
    auto b = GetWeightMap(300, 1000, *lanczos3);
    auto c = GetWeightMap(300, 1000, *lanczos2);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a.get(), b.get());
    // Another kernel of the same lengths gets its own weights.
    EXPECT_NE(a.get(), c.get());
    EXPECT_LT(c->Taps(), a->Taps());
    EXPECT_FALSE(GetWeightMap(1, 1000, *lanczos3));
    std::lock_guard<std::mutex> lock(WeightMapCacheLock());
    EXPECT_LE(WeightMapCache().Count(), WeightMapCache().Capacity());
    EXPECT_EQ(WeightMapCache().Capacity(), 6);
}

}  // namespace
}  // namespace vx
