#include "vexa/media/XPhotoColors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vexa/media/XColorRef.h"

namespace vx {

namespace {

constexpr double kPi = 3.14159265358979323846;

// sRGB byte to linear light, once for every byte value.
const std::array<double, 256>& LinearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<size_t>(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double Luminance(int r, int g, int b) {
    const auto& lin = LinearTable();
    return 0.2126 * lin[static_cast<size_t>(r)] + 0.7152 * lin[static_cast<size_t>(g)] +
           0.0722 * lin[static_cast<size_t>(b)];
}

// Hue in degrees (0 red, 120 green, 240 blue) of a colour whose channels are not all equal.
double Hue(int r, int g, int b) {
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), c = mx - mn;
    double h = 0;
    if (mx == r)
        h = 60.0 * (g - b) / c;
    else if (mx == g)
        h = 60.0 * (b - r) / c + 120.0;
    else
        h = 60.0 * (r - g) / c + 240.0;
    return h < 0 ? h + 360.0 : h;
}

// A colour reference from hue (degrees), saturation and lightness (0 .. 1).
TXColor Hsl(double h, double s, double l) {
    s = std::clamp(s, 0.0, 1.0);
    l = std::clamp(l, 0.0, 1.0);
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double hp = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1)
        r = c, g = x;
    else if (hp < 2)
        r = x, g = c;
    else if (hp < 3)
        g = c, b = x;
    else if (hp < 4)
        g = x, b = c;
    else if (hp < 5)
        r = x, b = c;
    else
        r = c, b = x;
    const double m = l - c / 2;
    auto byte = [m](double v) {
        return static_cast<uint8_t>(std::clamp(std::lround((v + m) * 255.0), 0L, 255L));
    };
    return BGRToColor(byte(b), byte(g), byte(r));
}

// The colour of hue H and saturation S whose lightness, starting at L and moving towards white (Lighter) or
// black, first keeps Min against every one of the backgrounds.
TXColor Fit(double h, double s, double l, bool lighter, std::initializer_list<TXColor> backgrounds,
            double min) {
    for (int step = 0; step <= 100; ++step) {
        const TXColor c = Hsl(h, s, l);
        if (std::all_of(backgrounds.begin(), backgrounds.end(),
                        [&](TXColor bg) { return ContrastRatio(c, bg) >= min; }))
            return c;
        l = std::clamp(l + (lighter ? 0.01 : -0.01), 0.0, 1.0);
    }
    return lighter ? 0xFFFFFF : 0x000000;
}

// Pure yellow and pure magenta (the key colour of item buffers) are never the accent: a hue close to either
// moves to the nearer side of a band around it.
double AwayFromYellowAndMagenta(double h) {
    struct Band {
        double centre, half;
    };
    for (const Band band : {Band{60, 12}, Band{300, 16}}) {
        const double d = h - band.centre;
        if (std::fabs(d) < band.half) return d < 0 ? band.centre - band.half : band.centre + band.half;
    }
    return h;
}

constexpr double kAmber = 36;  // the accent of photos without a saturated hue

}  // namespace

double RelativeLuminance(TXColor color) {
    const uint32_t c = static_cast<uint32_t>(color);
    return Luminance(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

double ContrastRatio(TXColor a, TXColor b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double TXPhotoPalette::MinContrast() const {
    double least = 21;
    for (int t = 0; t < 3; ++t)
        for (int b = 0; b < 3; ++b) least = std::min(least, ContrastRatio(TextColor(t), Background(b)));
    return least;
}

TXPhotoPalette PhotoPalette(const TXBitmap& photo) {
    // One pass over a grid of samples: mean luminance, the chroma-weighted mean hue (the tint) and a
    // histogram of the hues of saturated pixels (the accent).
    constexpr int kBins = 36, kMaxSamples = 256;
    double lumSum = 0, chromaSum = 0, tintX = 0, tintY = 0;
    std::array<double, kBins> weight{}, binX{}, binY{};
    long samples = 0, saturated = 0;
    if (!photo.Empty()) {
        const int stepX = (photo.Width() + kMaxSamples - 1) / kMaxSamples;
        const int stepY = (photo.Height() + kMaxSamples - 1) / kMaxSamples;
        for (int y = stepY / 2; y < photo.Height(); y += stepY)
            for (int x = stepX / 2; x < photo.Width(); x += stepX) {
                const uint32_t p = photo.Pixel(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                ++samples;
                lumSum += Luminance(r, g, b);
                const int mx = std::max({r, g, b}), c = mx - std::min({r, g, b});
                chromaSum += c;
                if (c == 0) continue;
                const double h = Hue(r, g, b), a = h * kPi / 180.0;
                tintX += c * std::cos(a);
                tintY += c * std::sin(a);
                // Saturated and not too dark to show its hue.
                if (c >= 40 && mx >= 48) {
                    ++saturated;
                    const size_t bin = std::min(kBins - 1, static_cast<int>(h / (360.0 / kBins)));
                    weight[bin] += c;
                    binX[bin] += c * std::cos(a);
                    binY[bin] += c * std::sin(a);
                }
            }
    }
    const double meanLum = samples ? lumSum / samples : 0;
    const double meanChroma = samples ? chromaSum / samples / 255.0 : 0;
    double tintHue = std::atan2(tintY, tintX) * 180.0 / kPi;
    if (tintHue < 0) tintHue += 360;
    const double tintSat = std::clamp(meanChroma * 0.8, 0.0, 0.25);

    double accentHue = kAmber;
    if (samples && saturated * 200 >= samples) {  // at least 0.5 % of the photo
        // The strongest window of three neighbouring bins; its mean direction is the hue.
        size_t best = 0;
        double bestWeight = -1;
        for (size_t i = 0; i < kBins; ++i) {
            const double w = weight[(i + kBins - 1) % kBins] + weight[i] + weight[(i + 1) % kBins];
            if (w > bestWeight) bestWeight = w, best = i;
        }
        double x = 0, y = 0;
        for (size_t i : {(best + kBins - 1) % kBins, best, (best + 1) % kBins}) x += binX[i], y += binY[i];
        accentHue = std::atan2(y, x) * 180.0 / kPi;
        if (accentHue < 0) accentHue += 360;
    }
    accentHue = AwayFromYellowAndMagenta(accentHue);

    TXPhotoPalette p;
    p.LightPanel = meanLum > 0.45;
    if (p.LightPanel) {
        p.Panel = Hsl(tintHue, tintSat, 0.96);
        p.WeekendBand = Hsl(tintHue, tintSat, 0.91);
        p.HolidayBand = Hsl(accentHue, 0.55, 0.91);
        p.Text = Fit(tintHue, tintSat, 0.12, false, {p.Panel, p.WeekendBand, p.HolidayBand}, 7.0);
        p.WeekendText = Fit(tintHue, tintSat, 0.30, false, {p.Panel, p.WeekendBand, p.HolidayBand}, 5.5);
        p.Accent = Fit(accentHue, 0.72, 0.40, false, {p.Panel, p.WeekendBand, p.HolidayBand}, 5.0);
        p.Shadow = Hsl(tintHue, tintSat, 0.99);
        p.Grid = Hsl(tintHue, tintSat, 0.72);
    } else {
        p.Panel = Hsl(tintHue, tintSat, 0.09);
        p.WeekendBand = Hsl(tintHue, tintSat, 0.15);
        p.HolidayBand = Hsl(accentHue, 0.35, 0.16);
        p.Text =
            Fit(tintHue, std::min(tintSat, 0.12), 0.94, true, {p.Panel, p.WeekendBand, p.HolidayBand}, 7.0);
        p.WeekendText = Fit(tintHue, tintSat, 0.80, true, {p.Panel, p.WeekendBand, p.HolidayBand}, 5.5);
        p.Accent = Fit(accentHue, 0.72, 0.62, true, {p.Panel, p.WeekendBand, p.HolidayBand}, 5.0);
        p.Shadow = Hsl(tintHue, tintSat, 0.03);
        p.Grid = Hsl(tintHue, tintSat, 0.32);
    }
    return p;
}

}  // namespace vx
