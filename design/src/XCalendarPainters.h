// Painting tools the calendar items share: fills, frames, pictures, colours, shadowed texts and text sizes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XTime.h"
#include "vexa/design/XDesignItems.h"

namespace vx::calendar_paint {

// Whether a class declares the paint operation itself rather than inheriting the empty one of the base item.
// The caption and the calendar backgrounds use the text and border painting when it exists and paint the
// plain form themselves otherwise.

// Pixels per inch of the screen the designs without a DPI were made for.
constexpr int kScreenDpi = 96;

int32_t RoundPx(double v);
void Fill(TXBitmap& bitmap, const TXRect& rect, TXColor color);
void Frame(TXBitmap& bitmap, const TXRect& r, TXColor color, int32_t width = 1);
std::string DateArgs(TXDateTime date);
void DrawPicture(TXBitmap& target, const TXRect& square, const TXImageObject& image,
                 const TXPageObject* page);

// Text output with the calendar's text shadow. The classic look draws every text first in the shadow colour
// displaced by the shadow offset. With a halo (Sigma > 0) the texts are kept until Finish: their coverage is
// drawn once, blurred and laid under them in the shadow colour at HaloOpacity, with no offset, so the
// glyphs get a soft backing over a busy photo; then the texts follow. Nothing is drawn without a canvas or
// without a colour.
class ShadowText {
public:
    ShadowText(TXCanvas* canvas, int32_t offset, TXColor shadowColor, float haloSigma = 0,
               TXColor key = clNone)
        : m_canvas(canvas), m_offset(offset), m_shadow(shadowColor), m_sigma(haloSigma), m_key(key) {
        if (m_canvas) m_canvas->SetBrush({0xFFFFFF, bsClear});
    }
    ~ShadowText() { Finish(); }
    ShadowText(const ShadowText&) = delete;
    ShadowText& operator=(const ShadowText&) = delete;
    void SetFont(const TXCanvasFont& font) {
        if (m_canvas) m_canvas->SetFont(font);
    }
    TXSize Extent(const std::string& text) const { return m_canvas ? m_canvas->TextExtent(text) : TXSize{}; }
    void Out(int32_t x, int32_t y, const std::string& text, TXColor color);
    void InRect(TXRect rect, const std::string& text, TXColor color, uint32_t flags);
    // Draws the kept texts with their halo.
    void Finish();

private:
    // The halo's strength in percent of the blurred coverage (clamped to full): near the glyphs about half
    // the shadow colour, fading to a third and less around them.
    static constexpr int kHaloOpacity = 120;
    struct Kept {
        TXCanvasFont font;
        TXRect rect;
        std::string text;
        uint32_t flags;
        TXColor color;
        bool out;
    };
    bool Halo() const { return m_sigma > 0 && IsRgbColor(m_shadow); }
    static void Draw(TXCanvas& canvas, const Kept& k, TXColor color, int32_t dx, int32_t dy);
    TXCanvas* m_canvas;
    int32_t m_offset;
    TXColor m_shadow;
    float m_sigma;
    TXColor m_key;
    std::vector<Kept> m_kept;
};

TXColor Accent(TXColor today);
double Luminance(TXColor color);
TXColor PanelBehind(TXColor color);
TXColor MixColor(TXColor from, TXColor to, double t);
void FillRounded(TXBitmap& bitmap, double l, double t, double r, double b, double radius, TXColor color,
                 TXColor key, int opacity = 255);

// Text sizes in a font, measured through a canvas on an empty bitmap; without a canvas, characters are taken
// as high as the font and half as wide.
// The largest height in [Lo, Hi] that Fits, looked for from Hi down: the first heights one by one (real
// designs find theirs among them), then by bisection, as texts grow wider and taller with their font. Lo − 1
// when none fits.
template <class Fits>
int32_t LargestFitting(int32_t lo, int32_t hi, Fits&& fits) {
    constexpr int32_t kOneByOne = 32;
    int32_t h = hi;
    for (int32_t n = 0; h >= lo && n < kOneByOne; ++n, --h)
        if (fits(h)) return h;
    int32_t found = lo - 1;
    for (int32_t a = lo, b = h; a <= b;) {
        const int32_t mid = a + (b - a) / 2;
        if (fits(mid)) {
            found = mid;
            a = mid + 1;
        } else {
            b = mid - 1;
        }
    }
    return found;
}

class Measure {
public:
    Measure() : m_canvas(CreateCanvas(m_scratch)) {}
    TXSize Extent(const TXCanvasFont& font, const std::string& text);

private:
    TXBitmap m_scratch;
    std::unique_ptr<TXCanvas> m_canvas;
};

}  // namespace vx::calendar_paint
