// Calendar colours computed from a photo: readable on every kind of picture, the accent from the photo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "vexa/media/XPhotoColors.h"

namespace vx {
namespace {

// Hue in degrees of a colour reference (red in the low byte); -1 for a grey.
double HueOf(TXColor color) {
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    const int mx = std::max({r, g, b}), c = mx - std::min({r, g, b});
    if (c == 0) return -1;
    double h = mx == r ? 60.0 * (g - b) / c : mx == g ? 60.0 * (b - r) / c + 120 : 60.0 * (r - g) / c + 240;
    return h < 0 ? h + 360 : h;
}

double HueDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

TXBitmap Picture(int w, int h, const std::function<uint32_t(int, int)>& argb, int bpp = 24) {
    TXBitmap b(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, argb(x, y));
    return b;
}

TEST(PhotoColorsTest, ContrastRatioFollowsTheAccessibilityFormula) {
    EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0x777777, 0x777777), 1.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0x767676, 0xFFFFFF), 4.54, 0.01);  // the lightest grey that passes on white
    EXPECT_NEAR(RelativeLuminance(0x0000FF), 0.2126, 1e-4);      // red in the low byte
    EXPECT_NEAR(RelativeLuminance(0xFF0000), 0.0722, 1e-4);
}

// Every kind of photo gives text at least 4.5 : 1 against each background it is drawn on, a panel dark or
// light enough to stand for black or white, and an accent of the photo's dominant saturated hue (amber when
// the photo has none) that is neither pure yellow nor magenta. The same pixels give the same colours, at 24
// and at 32 bits.
TEST(PhotoColorsTest, ReadableOnEveryKindOfPhoto) {
    uint32_t seed = 12345;
    auto noise = [&seed](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return 0xFF000000u | (seed >> 8);
    };
    const auto noisy = Picture(200, 150, noise);
    struct Case {
        const char* name;
        TXBitmap photo;
        int light;      // 1 a light panel, 0 a dark one, -1 either
        double accent;  // the accent's hue; -1 not checked
    } cases[] = {
        {"white", Picture(64, 48, [](int, int) { return 0xFFFFFFFFu; }), 1, 36},
        {"black", Picture(64, 48, [](int, int) { return 0xFF000000u; }), 0, 36},
        {"saturated red", Picture(64, 48, [](int, int) { return 0xFFE01810u; }), 0, 3},
        {"sky blue", Picture(64, 48, [](int, int) { return 0xFF3C8CF0u; }), 0, 213},
        {"pale sky", Picture(64, 48, [](int, int) { return 0xFFC8E0FFu; }), 1, 214},
        {"pure yellow", Picture(64, 48, [](int, int) { return 0xFFFFFF00u; }), 1, -1},
        {"pure magenta", Picture(64, 48, [](int, int) { return 0xFFFF00FFu; }), -1, -1},
        {"busy noise", noisy, -1, -1},
        {"grey gradient",
         Picture(256, 64, [](int x, int) { return 0xFF000000u | static_cast<uint32_t>(x) * 0x010101u; }), -1,
         36},
        {"grey with a small orange subject",
         Picture(
             100, 100,
             [](int x, int y) { return x >= 40 && x < 50 && y >= 40 && y < 50 ? 0xFFF08020u : 0xFF606060u; }),
         0, 28},
        {"tiny green", Picture(1, 1, [](int, int) { return 0xFF20C040u; }), 0, 135},
        {"two pixels", Picture(2, 1, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFF0000C0u; }), -1, 240},
        {"empty", TXBitmap(), 0, 36},
        {"wide stripes", Picture(3000, 20, [](int x, int) { return x % 2 ? 0xFF2060A0u : 0xFFD0D0D0u; }), -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TXPhotoPalette p = PhotoPalette(c.photo);
        for (int t = 0; t < 3; ++t)
            for (int b = 0; b < 3; ++b)
                EXPECT_GE(ContrastRatio(p.TextColor(t), p.Background(b)), 4.5) << "text " << t << " on " << b;
        EXPECT_GE(p.MinContrast(), 4.5);
        if (c.light >= 0) {
            EXPECT_EQ(p.LightPanel, c.light == 1);
        }
        if (p.LightPanel)
            EXPECT_GE(RelativeLuminance(p.Panel), 0.8);
        else
            EXPECT_LE(RelativeLuminance(p.Panel), 0.02);
        // Halo and text on opposite sides of the panel.
        EXPECT_GE(ContrastRatio(p.Shadow, p.Text), 7.0);
        const double hue = HueOf(p.Accent);
        ASSERT_GE(hue, 0) << "the accent is a colour";
        if (c.accent >= 0) {
            EXPECT_LE(HueDistance(hue, c.accent), 4) << hue;
        }
        EXPECT_GT(HueDistance(hue, 60), 10) << "not yellow: " << hue;
        EXPECT_GT(HueDistance(hue, 300), 14) << "not magenta: " << hue;
        // The same photo at 32 bits, and a second time: the same colours.
        TXBitmap wide(c.photo.Width(), c.photo.Height(), 32);
        for (int y = 0; y < c.photo.Height(); ++y)
            for (int x = 0; x < c.photo.Width(); ++x) wide.SetPixel(x, y, c.photo.Pixel(x, y));
        for (const TXPhotoPalette& again : {PhotoPalette(c.photo), PhotoPalette(wide)}) {
            EXPECT_EQ(again.LightPanel, p.LightPanel);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(again.TextColor(i), p.TextColor(i));
                EXPECT_EQ(again.Background(i), p.Background(i));
            }
            EXPECT_EQ(again.Shadow, p.Shadow);
            EXPECT_EQ(again.Grid, p.Grid);
        }
    }
}

// The panel carries the photo's tint: a warm photo gives a warm panel, a cool one a cool panel, a grey one a
// grey panel.
TEST(PhotoColorsTest, ThePanelIsTintedByThePhoto) {
    const TXPhotoPalette warm = PhotoPalette(Picture(32, 32, [](int, int) { return 0xFF804020u; }));
    const TXPhotoPalette cool = PhotoPalette(Picture(32, 32, [](int, int) { return 0xFF204080u; }));
    const TXPhotoPalette grey = PhotoPalette(Picture(32, 32, [](int, int) { return 0xFF505050u; }));
    auto red = [](TXColor c) { return static_cast<int>(c & 0xFF); };
    auto blue = [](TXColor c) { return static_cast<int>((c >> 16) & 0xFF); };
    EXPECT_GT(red(warm.Panel), blue(warm.Panel));
    EXPECT_GT(blue(cool.Panel), red(cool.Panel));
    EXPECT_EQ(HueOf(grey.Panel), -1);
    EXPECT_EQ(HueOf(grey.Text), -1);
}

}  // namespace
}  // namespace vx
