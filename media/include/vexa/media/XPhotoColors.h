// Calendar colours that belong to a photo: a neutral panel tinted by the photo, a calmer band for weekends,
// one accent from the photo's dominant saturated hue, and text colours that keep a contrast of at least
// 4.5 : 1 against every background they are drawn on. Also the relative luminance and contrast ratio of the
// accessibility guidelines, which the computation and its checks share.
#pragma once

#include "vexa/core/XProperties.h"
#include "vexa/media/XBitmap.h"

namespace vx {

// Relative luminance (0 black .. 1 white) of a colour reference (red in the low byte), as the accessibility
// guidelines define it for sRGB.
double RelativeLuminance(TXColor color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(TXColor a, TXColor b);

// The contrast every text colour of a photo palette keeps against every background of it.
inline constexpr double kPaletteMinContrast = 4.5;

// What a photo gives a calendar. Colours are references (red in the low byte).
struct TXPhotoPalette {
    bool LightPanel = false;  // a light panel with dark text (over a bright photo), else dark with light text
    TXColor Panel = 0;        // the calendar's background: a near-black or near-white tinted by the photo
    TXColor WeekendBand = 0;  // weekends and the header rows: barely lighter (darker) than the panel
    TXColor HolidayBand = 0;  // holidays: the panel with a touch of the accent
    TXColor Text = 0;         // day numbers and the caption
    TXColor WeekendText = 0;  // weekends: a calmer tone of the text colour
    TXColor Accent = 0;       // holidays and today: the photo's dominant saturated hue (or amber without one)
    TXColor Shadow = 0;       // the halo behind glyphs: deeper than the panel
    TXColor Grid = 0;         // grid lines: between panel and text

    // The three text colours and the three backgrounds they are drawn on.
    TXColor TextColor(int i) const { return i == 0 ? Text : i == 1 ? WeekendText : Accent; }
    TXColor Background(int i) const { return i == 0 ? Panel : i == 1 ? WeekendBand : HolidayBand; }
    // The least contrast of any text colour against any background.
    double MinContrast() const;
};

// The palette of a photo. Samples at most 256 × 256 points, so a thumbnail gives what the full picture
// gives; the same pixels always give the same colours. An empty bitmap gives the neutral dark palette with
// the amber accent.
TXPhotoPalette PhotoPalette(const TXBitmap& photo);

}  // namespace vx
