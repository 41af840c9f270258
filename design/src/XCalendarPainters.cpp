// Painting tools the calendar items share: fills, frames, pictures, colours, shadowed texts and text sizes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "XCalendarPainters.h"
#include "XPaintOps.h"
#include "vexa/design/XPage.h"
#include "vexa/media/XBlur.h"
#include "vexa/media/XGradient.h"
#include "vexa/media/XResample.h"

namespace vx::calendar_paint {

namespace {

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point counts
// once: the two bytes C3 A9 of "é" give 1.
int Utf8Length(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The kernel pictures are resampled with: the page's quality 1 selects Lanczos of radius 2.
const TXFilterKernel* PageKernel(const TXPageObject* page) {
    // Without a page there is no kernel, and a null kernel is passed on to DrawScaled.
    return page ? paint::KernelForQuality(page->ResampleQuality) : nullptr;
}

}  // namespace

// Halves round away from zero: 2.5 gives 3 and −2.5 gives −3.
int32_t RoundPx(double v) {
    return static_cast<int32_t>(std::lround(v));
}

// Fills with a drawing colour; no colour fills nothing.
void Fill(TXBitmap& bitmap, const TXRect& rect, TXColor color) {
    if (IsRgbColor(color) && !rect.IsEmpty()) FillRect(bitmap, rect, DrawingColor(color));
}

// A frame Width pixels wide inside Rect.
void Frame(TXBitmap& bitmap, const TXRect& r, TXColor color, int32_t width) {
    // Each side is clamped into the rectangle, so a width of half the size or more fills it whole.
    // For example, width 3 on rows 0..10 paints rows 0..3 and 7..10. The corners are filled twice
    // in the same colour.
    if (r.IsEmpty()) return;
    Fill(bitmap, {r.Left, r.Top, r.Right, std::min(r.Bottom, r.Top + width)}, color);
    Fill(bitmap, {r.Left, std::max(r.Top, r.Bottom - width), r.Right, r.Bottom}, color);
    Fill(bitmap, {r.Left, r.Top, std::min(r.Right, r.Left + width), r.Bottom}, color);
    Fill(bitmap, {std::max(r.Left, r.Right - width), r.Top, r.Right, r.Bottom}, color);
}

std::string DateArgs(TXDateTime date) {
    const TXDateParts p = DecodeDateTime(date);
    char buf[16];
    // Zero-padded year, month and day with no separators: eight characters for years up to four
    // digits. snprintf truncates anything longer than the buffer.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
    return buf;
}

// A picture fitted into Square (keeping its proportions, centred), resampled with the page's kernel.
void DrawPicture(TXBitmap& target, const TXRect& square, const TXImageObject& image,
                 const TXPageObject* page) {
    if (image.IsEmpty() || square.IsEmpty()) return;
    TXBitmap picture;
    if (!TXImageObjectToPictureConverter::Convert(image, picture) || picture.Empty()) return;
    // The smaller ratio keeps the whole picture inside the square. A 400×200 picture in a 100×100
    // square gives f = min(0.25, 0.5) = 0.25, so it is 100×50, placed 25 pixels down.
    const double f =
        std::min(double(square.Width()) / picture.Width(), double(square.Height()) / picture.Height());
    // The minimum of one pixel keeps a very thin picture from vanishing after rounding.
    const int32_t w = std::max(1, RoundPx(picture.Width() * f)),
                  h = std::max(1, RoundPx(picture.Height() * f));
    const TXRect r = TXRect::FromSize(square.Left + (square.Width() - w) / 2,
                                      square.Top + (square.Height() - h) / 2, w, h);
    // Alpha is honoured only when the converted picture has 32 bits per pixel and the image
    // reports transparency.
    DrawScaled(target, r, picture, PageKernel(page), picture.BitsPerPixel() == 32 && image.HasTransparency());
}

void ShadowText::Out(int32_t x, int32_t y, const std::string& text, TXColor color) {
    if (!m_canvas || !IsRgbColor(color)) return;
    // With a halo, nothing is drawn yet. The canvas font current at this call is kept, with a
    // zero-size box at the point, and Finish measures the real box later.
    if (Halo()) {
        m_kept.push_back({m_canvas->Font(), {x, y, x, y}, text, 0, color, true});
        return;
    }
    TXCanvasFont font = m_canvas->Font();
    // The shadow goes down first, so the text drawn afterwards in its own colour lies on top of
    // it.
    if (m_offset > 0 && IsRgbColor(m_shadow)) {
        font.Color = DrawingColor(m_shadow);
        m_canvas->SetFont(font);
        m_canvas->TextOut(x + m_offset, y + m_offset, text);
    }
    font.Color = DrawingColor(color);
    m_canvas->SetFont(font);
    m_canvas->TextOut(x, y, text);
}

void ShadowText::InRect(TXRect rect, const std::string& text, TXColor color, uint32_t flags) {
    if (!m_canvas || !IsRgbColor(color)) return;
    // Like Out, but the rectangle and the DrawText flags are kept, so Finish draws the text laid
    // out the same way.
    if (Halo()) {
        m_kept.push_back({m_canvas->Font(), rect, text, flags, color, false});
        return;
    }
    TXCanvasFont font = m_canvas->Font();
    if (m_offset > 0 && IsRgbColor(m_shadow)) {
        font.Color = DrawingColor(m_shadow);
        m_canvas->SetFont(font);
        TXRect shifted = rect.Offset(m_offset, m_offset);
        m_canvas->DrawText(text, shifted, flags);
    }
    font.Color = DrawingColor(color);
    m_canvas->SetFont(font);
    m_canvas->DrawText(text, rect, flags);
}

void ShadowText::Finish() {
    if (m_kept.empty() || !m_canvas) return;
    TXBitmap& target = m_canvas->Bitmap();
    // The halo is drawn within the texts' boxes and three blur widths around them.
    TXRect area;
    for (const Kept& k : m_kept) {
        TXRect r = k.rect;
        // Point texts only kept their origin, so their extent is measured now with their own font.
        if (k.out) {
            m_canvas->SetFont(k.font);
            const TXSize e = m_canvas->TextExtent(k.text);
            r = TXRect::FromSize(k.rect.Left, k.rect.Top, e.Width, e.Height);
        }
        area = area.IsEmpty() ? r
                              : TXRect{std::min(area.Left, r.Left), std::min(area.Top, r.Top),
                                       std::max(area.Right, r.Right), std::max(area.Bottom, r.Bottom)};
    }
    // Three sigmas plus one pixel hold nearly all of the blur. For example, σ = 2.5 gives
    // ceil(7.5) + 1 = 9 pixels on each side, clipped to the bitmap.
    const int32_t reach = static_cast<int32_t>(std::ceil(3 * m_sigma)) + 1;
    area = TXRect{area.Left - reach, area.Top - reach, area.Right + reach, area.Bottom + reach}.Intersect(
        {0, 0, target.Width(), target.Height()});
    const int w = area.Width(), h = area.Height();
    // The scratch pictures stay with the thread: a wallpaper is painted again every day.
    thread_local TXBitmap mask;
    thread_local std::vector<uint8_t> cover;
    // If the area is empty or the mask cannot be sized, the halo is skipped, but the texts are
    // still drawn below.
    if (w > 0 && h > 0 && mask.SetSize(w, h, 32)) {
        FillRect(mask, {0, 0, w, h}, 0xFFFFFF);
        if (std::unique_ptr<TXCanvas> c = CreateCanvas(mask)) {
            c->SetBrush({0xFFFFFF, bsClear});
            // The texts are drawn in black on a white mask, shifted into the mask's own
            // coordinates.
            for (const Kept& k : m_kept) Draw(*c, k, 0x000000, -area.Left, -area.Top);
            // A wide halo is blurred at half the resolution (it is soft: no one sees the difference).
            const int step = m_sigma >= 2 ? 2 : 1, cw = (w + step - 1) / step, ch = (h + step - 1) / step;
            cover.assign(static_cast<size_t>(cw) * static_cast<size_t>(ch), 0);
            std::vector<uint16_t> sum(static_cast<size_t>(cw));
            for (int cy = 0; cy < ch; ++cy) {
                std::fill(sum.begin(), sum.end(), 0);
                for (int y = cy * step; y < std::min(h, cy * step + step); ++y) {
                    const uint8_t* p = mask.ScanLine(y);
                    // The coverage is 255 minus the green byte, so black text gives 255. Sums of
                    // up to step² × 255 = 1020 fit in 16 bits.
                    for (int x = 0; x < w; ++x) sum[static_cast<size_t>(x / step)] += 255 - p[4 * x + 1];
                }
                uint8_t* q = &cover[static_cast<size_t>(cy) * cw];
                for (int x = 0; x < cw; ++x)
                    q[x] = static_cast<uint8_t>(sum[static_cast<size_t>(x)] / (step * step));
            }
            // Sigma is divided by the step because the coverage grid is smaller by that factor.
            BlurCoverage(cover, cw, ch, m_sigma / static_cast<float>(step));
            const TXBGR shadow = ColorToBGR(DrawingColor(m_shadow));
            const TXBGR key = ColorToBGR(m_key);
            const bool keyed = IsRgbColor(m_key);
            const int bpp = target.BytesPerPixel();
            for (int y = 0; y < h; ++y) {
                const uint8_t* q = &cover[static_cast<size_t>(y / step) * cw];
                uint8_t* p = target.ScanLine(area.Top + y) + static_cast<size_t>(area.Left) * bpp;
                for (int x = 0; x < w; ++x, p += bpp) {
                    // Coverage is scaled by 120 percent and capped. For example, 100 becomes 120,
                    // and anything from 213 up becomes 255.
                    const int a = std::min(255, q[x / step] * kHaloOpacity / 100);
                    if (a == 0) continue;
                    // Over an opaque calendar background (the key colour) the background is the backing.
                    if (keyed && p[0] == key.B && p[1] == key.G && p[2] == key.R) continue;
                    // A rounded blend of the shadow over the pixel: a = 255 gives the shadow
                    // colour, and a = 0 leaves the pixel as it is.
                    p[0] = static_cast<uint8_t>((a * shadow.B + (255 - a) * p[0] + 127) / 255);
                    p[1] = static_cast<uint8_t>((a * shadow.G + (255 - a) * p[1] + 127) / 255);
                    p[2] = static_cast<uint8_t>((a * shadow.R + (255 - a) * p[2] + 127) / 255);
                }
            }
        }
    }
    // The texts are drawn last in their own colours and with no offset. Clearing the list makes a
    // second Finish, such as the one in the destructor, do nothing.
    for (const Kept& k : m_kept) Draw(*m_canvas, k, k.color, 0, 0);
    m_kept.clear();
}

void ShadowText::Draw(TXCanvas& canvas, const Kept& k, TXColor color, int32_t dx, int32_t dy) {
    TXCanvasFont font = k.font;
    // The colour argument replaces the kept one, so the mask pass can draw every text in black.
    font.Color = DrawingColor(color);
    canvas.SetFont(font);
    if (k.out) {
        canvas.TextOut(k.rect.Left + dx, k.rect.Top + dy, k.text);
    } else {
        TXRect r = k.rect.Offset(dx, dy);
        canvas.DrawText(k.text, r, k.flags);
    }
}

// The calendar's accent: the today colour, with pure yellow (the settings' default, glaring over a photo)
// toned to a warm amber.
TXColor Accent(TXColor today) {
    return today == 0x00FFFF ? 0x1FA8F2 : today;
}

double Luminance(TXColor color) {
    auto channel = [color](int shift) {
        // Red is in the low byte. Each channel is turned from sRGB into linear light before
        // weighting.
        const double c = ((color >> shift) & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // These are the standard linear-luminance weights for red, green and blue. White gives 1 and
    // black gives 0.
    return 0.2126 * channel(0) + 0.7152 * channel(8) + 0.0722 * channel(16);
}

// The colour of the panel behind text of Color: black behind light text, white behind dark text (as the
// backings of the built-in layouts are chosen).
TXColor PanelBehind(TXColor color) {
    // Mid grey 0x808080 has a luminance of about 0.216, which is above 0.18, so it gets a black
    // panel.
    return Luminance(color) > 0.18 ? 0x000000 : 0xFFFFFF;
}

TXColor MixColor(TXColor from, TXColor to, double t) {
    auto ch = [&](int shift) {
        const int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        // Each channel is interpolated separately and rounded half away from zero. Black to
        // 0x0000FF at t = 0.5 gives a red of 127.5, which becomes 128.
        return static_cast<TXColor>(std::lround(a + (b - a) * t)) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

// A rounded rectangle filled with anti-aliased edges (a circle when Radius is half its size).
void FillRounded(TXBitmap& bitmap, double l, double t, double r, double b, double radius, TXColor color,
                 TXColor key, int opacity) {
    if (!IsRgbColor(color) || r <= l || b <= t) return;
    // The radius is capped at half the smaller side: a 10×10 box with radius 20 uses 5 and becomes
    // a circle.
    radius = std::clamp(radius, 0.0, std::min(r - l, b - t) / 2);
    const TXColor c = DrawingColor(color);
    const int x0 = std::max(0, static_cast<int>(std::floor(l))),
              y0 = std::max(0, static_cast<int>(std::floor(t)));
    const int x1 = std::min(bitmap.Width(), static_cast<int>(std::ceil(r))),
              y1 = std::min(bitmap.Height(), static_cast<int>(std::ceil(b)));
    // hx and hy are the half sizes of the straight inner part, and the corners are arcs around its
    // ends.
    const double cx = (l + r) / 2, cy = (t + b) / 2, hx = (r - l) / 2 - radius, hy = (b - t) / 2 - radius;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double dx = std::max(0.0, std::abs(x + 0.5 - cx) - hx),
                         dy = std::max(0.0, std::abs(y + 0.5 - cy) - hy);
            // d is the signed distance of the pixel centre from the outline, negative inside the
            // shape.
            const double d = std::sqrt(dx * dx + dy * dy) - radius;
            // A pixel centre lying on the edge gets half coverage. Coverage then fades to zero one
            // pixel further out.
            const double cover = std::clamp(0.5 - d, 0.0, 1.0);
            if (cover > 0)
                paint::MixPixel(bitmap, x, y, c, static_cast<int>(std::lround(cover * opacity)), key);
        }
}

TXSize Measure::Extent(const TXCanvasFont& font, const std::string& text) {
    if (m_canvas) {
        m_canvas->SetFont(font);
        return m_canvas->TextExtent(text);
    }
    // The absolute value is taken because font heights may be negative. A font of height −20
    // measures "abc" as 30×20. At height 1 each character is still one pixel wide.
    const int32_t h = std::max(1, std::abs(font.Height));
    return {Utf8Length(text) * std::max(1, h / 2), h};
}

}  // namespace vx::calendar_paint
