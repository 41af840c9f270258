// What the text and rich-text items paint: a line of text measured and drawn through the canvas, with its
// shadow and the embossed styles; rich text formatted by the canvas.
#include <algorithm>
#include <cmath>

#include "XPaintOps.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XPage.h"
#include "vexa/media/XBlend.h"
#include "vexa/media/XBlur.h"
#include "vexa/media/XGradient.h"
#include "vexa/media/XResample.h"

namespace vx {

namespace {

// Texts are measured at the screen's resolution.
constexpr int kScreenDpi = 96;

TXCanvasFont ScreenFont(const TXFontObject& font, TXFontQuality quality) {
    TXCanvasFont f = TXCanvasFont::FromObject(font, kScreenDpi, quality);
    if (f.Height == 0) f.Height = -11;
    f.Color = 0;
    return f;
}

}  // namespace

// ---- text ----

uint32_t TXDTextItem::TextFlags() const {
    uint32_t flags = dtSingleLine | dtExpandTabs | dtExternalLeading;
    if (Alignment == taRightJustify) flags |= dtRight;
    if (Alignment == taCenter) flags |= dtCenter;
    return flags;
}

TXSize TXDTextItem::MeasureText() const {
    if (Text.empty()) return {};
    TXBitmap scratch(10, 10, 32);
    auto canvas = CreateCanvas(scratch);
    if (!canvas) return {};
    canvas->SetFont(ScreenFont(*Font, fqDefault));
    const TXRect r = canvas->CalcTextRect(Text, {0, 0, 10, 10}, TextFlags());
    return {std::max(0, r.Width()), std::max(0, r.Height())};
}

void TXDTextItem::ScaleTo(int dpi, int sourceDpi) {
    if (AutoSize) {
        const TXSize s = MeasureText();
        if (s.Width > 0 && s.Height > 0) {
            // Screen pixels as design units: pixels without a DPI, their physical size with one.
            const double k = dpi != 0 ? 2540.0 / kScreenDpi : 1.0;
            SetIntValue(0, static_cast<int32_t>(std::nearbyint(s.Width * k)));
            SetIntValue(1, static_cast<int32_t>(std::nearbyint(s.Height * k)));
            XTScale = static_cast<float>(double(Width) / s.Width);
            YTScale = static_cast<float>(double(Height) / s.Height);
        }
    }
    TXDShadowItem::ScaleTo(dpi, sourceDpi);
    m_needsBackground = TextStyle != tsFlat || BlurredShadow();
}

bool TXDTextItem::RenderTextMask(int width, int height, TXBitmap& out) const {
    out.SetSize(0, 0);
    if (width <= 0 || height <= 0 || Text.empty()) return false;
    const TXSize natural = MeasureText();
    if (natural.Width <= 0 || natural.Height <= 0) return false;
    // The font scaled so that the line fills the box's height.
    TXCanvasFont font = ScreenFont(*Font, m_textQuality);
    font.Height = static_cast<int32_t>(std::lround(double(font.Height) * height / natural.Height));
    if (font.Height == 0) font.Height = -1;
    TXBitmap line(1, 1, 32);
    auto canvas = CreateCanvas(line);
    if (!canvas) return false;
    canvas->SetFont(font);
    const uint32_t flags = TextFlags() & ~uint32_t{dtRight | dtCenter};
    const TXRect need = canvas->CalcTextRect(Text, {0, 0, 10, 10}, flags);
    if (need.Width() <= 0 || need.Height() <= 0 || !line.SetSize(need.Width(), need.Height(), 32))
        return false;
    FillRect(line, {0, 0, line.Width(), line.Height()}, 0xFFFFFF);
    canvas->SetBrush({0xFFFFFF, bsClear});
    TXRect r{0, 0, line.Width(), line.Height()};
    canvas->DrawText(Text, r, flags);
    // Its width in the proportions XTScale and YTScale give (auto size makes them fill the box), squeezed
    // to the box when wider, and placed by the alignment.
    const double ratio = XTScale > 0 && YTScale > 0 ? double(XTScale) / YTScale : 1.0;
    const int w =
        std::clamp(static_cast<int>(std::lround(line.Width() * ratio * height / line.Height())), 1, width);
    const int x = Alignment == taRightJustify ? width - w : Alignment == taCenter ? (width - w) / 2 : 0;
    if (!out.SetSize(width, height, 24)) return false;
    FillRect(out, {0, 0, width, height}, 0xFFFFFF);
    const bool ownSize = w == line.Width() && height == line.Height();
    DrawScaled(out, TXRect::FromSize(x, 0, w, height), line, ownSize ? nullptr : paint::KernelForQuality(1));
    return true;
}

void TXDTextItem::PaintFront(TXBitmap& bitmap, const TXRect& rect, int, TXColor key) {
    if (Text.empty()) return;
    if (TextStyle == tsFlat) {
        const TXRect body = BodyRect(rect);
        TXBitmap mask;
        if (!RenderTextMask(body.Width(), body.Height(), mask)) return;
        if (HasShadow()) {
            TXBitmap shadow = mask;
            if (BlurredShadow()) Blur(shadow, 2.0f);
            paint::TintedDraw(bitmap, body.Left + ShadowOffsetX(), body.Top + ShadowOffsetY(), shadow,
                              DrawingColor(ShadowColor), key);
        }
        paint::TintedDraw(bitmap, body.Left, body.Top, mask, DrawingColor(TextColor), key);
        return;
    }
    // Embossed: the text's coverage, blurred, taken away on one side and added on the other of what lies
    // beneath (these styles paint over a copy of it).
    TXBitmap mask;
    if (!RenderTextMask(rect.Width() - 1, rect.Height() - 1, mask)) return;
    for (int y = 0; y < mask.Height(); ++y) {
        uint8_t* p = mask.ScanLine(y);
        for (int x = 0; x < mask.Width(); ++x, p += 3) {
            const auto cover = static_cast<uint8_t>(255 - (p[0] + p[1] + p[2] + 1) / 3);
            p[0] = p[1] = 0;
            p[2] = cover;
        }
    }
    Blur(mask, 1.2f);
    paint::Mask(mask, 255 - std::min(255, 50 + BlendContrast));
    if (TextStyle == tsBlendLowered) {
        paint::SubtractAt(bitmap, mask, rect.Left, rect.Top);
        paint::AddAt(bitmap, mask, rect.Left + 1, rect.Top + 1);
    } else {
        paint::SubtractAt(bitmap, mask, rect.Left + 1, rect.Top + 1);
        paint::AddAt(bitmap, mask, rect.Left, rect.Top);
    }
}

// ---- rich text ----

namespace {
// The margins of the formatting rectangle inside the item's content.
constexpr int kRichMarginX = 6, kRichMarginBottom = 2;
}  // namespace

void TXDRichTextItem::ScaleTo(int dpi, int sourceDpi) {
    TXDBorderItem::ScaleTo(dpi, sourceDpi);
    const int32_t width = m_px.w - 2 * kRichMarginX;
    int32_t height = m_px.h - kRichMarginBottom;
    if (height <= 0) height = m_px.h;
    if (Text == m_formattedText && width == m_formattedWidth && height == m_formattedHeight) return;
    m_formattedText = Text;
    m_formattedWidth = width;
    m_formattedHeight = height;
    m_onBlack.SetSize(0, 0, 32);
    m_onWhite.SetSize(0, 0, 32);
    m_usedHeight = 0;
    TXBitmap scratch(1, 1, 32);
    auto canvas = CreateCanvas(scratch);
    if (!canvas || Text.empty() || width <= 0 || height <= 0) return;
    const int32_t used = canvas->FormatRichText(Text, width, height, m_onWhite, 0xFFFFFF);
    if (used <= 0 || canvas->FormatRichText(Text, width, height, m_onBlack, 0x000000) != used ||
        m_onBlack.Width() != m_onWhite.Width() || m_onBlack.Height() != m_onWhite.Height()) {
        m_onBlack.SetSize(0, 0, 32);
        m_onWhite.SetSize(0, 0, 32);
        return;
    }
    m_usedHeight = used;
}

void TXDRichTextItem::PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) {
    const TXRect r{rect.Left, rect.Top, rect.Right,
                   rect.Top + 2 * m_borderPx + m_usedHeight + std::abs(ShadowOffsetY())};
    TXDBorderItem::PaintBack(bitmap, r, flags, key);
}

void TXDRichTextItem::PaintFront(TXBitmap& bitmap, const TXRect& rect, int, TXColor key) {
    if (m_onWhite.Empty()) return;
    const TXRect body = BodyRect(rect);
    const int x0 = body.Left + m_borderPx + kRichMarginX, y0 = body.Top + m_borderPx;
    // Every pixel's coverage and colour from the formatting over white and over black.
    for (int y = 0; y < m_onWhite.Height(); ++y) {
        const uint8_t* w = m_onWhite.ScanLine(y);
        const uint8_t* b = m_onBlack.ScanLine(y);
        for (int x = 0; x < m_onWhite.Width(); ++x, w += 4, b += 4) {
            const int a = std::clamp(255 - (w[1] - b[1]), 0, 255);
            if (a == 0) continue;
            auto ch = [a](int v) { return static_cast<uint8_t>(std::min(255, (v * 255 + a / 2) / a)); };
            const TXColor c = DrawingColor(BGRToColor(ch(b[0]), ch(b[1]), ch(b[2])));
            paint::MixPixel(bitmap, x0 + x, y0 + y, c, a, key);
        }
    }
}

}  // namespace vx
