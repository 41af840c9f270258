// Painting of the calendar items: the month caption, the month grid in its box, row and column shapes, and
// the schedule of quick note, journals and holidays. Fills, lines and pictures go straight into the item
// buffers; texts go through the canvas and are left out when no canvas is installed.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "XPaintOps.h"
#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/calendar/XVDataClasses.h"
#include "vexa/core/XClock.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XDateFormat.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XLiveObjects.h"
#include "vexa/design/XPage.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/media/XBlend.h"
#include "vexa/media/XBlur.h"
#include "vexa/media/XGradient.h"
#include "vexa/media/XResample.h"
#include "vexa/rtf/XRichText.h"

namespace vx {

namespace {

// Whether a class declares the paint operation itself rather than inheriting the empty one of the base item.
// The caption and the calendar backgrounds use the text and border painting when it exists and paint the
// plain form themselves otherwise.

// Pixels per inch of the screen the designs without a DPI were made for.
constexpr int kScreenDpi = 96;
// The window colour the notes are rendered over, and the frames of the schedule.
constexpr TXColor kWindowColor = 0xFFFFFF;
constexpr TXColor kBlack = 0x000000;

int32_t RoundPx(double v) {
    return static_cast<int32_t>(std::lround(v));
}

// Fills with a drawing colour; no colour fills nothing.
void Fill(TXBitmap& bitmap, const TXRect& rect, TXColor color) {
    if (IsRgbColor(color) && !rect.IsEmpty()) FillRect(bitmap, rect, DrawingColor(color));
}

// A holiday's second mark besides its colour: a bar under its day number (X, Y and Size are the number's
// box), so that it shows to people who cannot tell the colours apart and over any cell colour.
void HolidayBar(TXBitmap& bitmap, int32_t x, int32_t y, TXSize size, TXColor color) {
    if (size.Width <= 0 || !IsRgbColor(color)) return;
    const int32_t thick = std::max(1, size.Height / 12), top = y + size.Height - thick;
    Fill(bitmap, {x, top, x + size.Width, top + thick}, color);
}

// A frame Width pixels wide inside Rect.
void Frame(TXBitmap& bitmap, const TXRect& r, TXColor color, int32_t width = 1) {
    if (r.IsEmpty()) return;
    Fill(bitmap, {r.Left, r.Top, r.Right, std::min(r.Bottom, r.Top + width)}, color);
    Fill(bitmap, {r.Left, std::max(r.Top, r.Bottom - width), r.Right, r.Bottom}, color);
    Fill(bitmap, {r.Left, r.Top, std::min(r.Right, r.Left + width), r.Bottom}, color);
    Fill(bitmap, {std::max(r.Left, r.Right - width), r.Top, r.Right, r.Bottom}, color);
}

TXRect Shrink(const TXRect& r, int32_t d) {
    return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
}

std::string DateArgs(TXDateTime date) {
    const TXDateParts p = DecodeDateTime(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
    return buf;
}

int Utf8Length(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The kernel pictures are resampled with: the page's quality 1 selects Lanczos of radius 2.
const TXFilterKernel* PageKernel(const TXPageObject* page) {
    return page ? paint::KernelForQuality(page->ResampleQuality) : nullptr;
}

// A picture fitted into Square (keeping its proportions, centred), resampled with the page's kernel.
void DrawPicture(TXBitmap& target, const TXRect& square, const TXImageObject& image,
                 const TXPageObject* page) {
    if (image.IsEmpty() || square.IsEmpty()) return;
    TXBitmap picture;
    if (!TXImageObjectToPictureConverter::Convert(image, picture) || picture.Empty()) return;
    const double f =
        std::min(double(square.Width()) / picture.Width(), double(square.Height()) / picture.Height());
    const int32_t w = std::max(1, RoundPx(picture.Width() * f)),
                  h = std::max(1, RoundPx(picture.Height() * f));
    const TXRect r = TXRect::FromSize(square.Left + (square.Width() - w) / 2,
                                      square.Top + (square.Height() - h) / 2, w, h);
    DrawScaled(target, r, picture, PageKernel(page), picture.BitsPerPixel() == 32 && image.HasTransparency());
}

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
    void Out(int32_t x, int32_t y, const std::string& text, TXColor color) {
        if (!m_canvas || !IsRgbColor(color)) return;
        if (Halo()) {
            m_kept.push_back({m_canvas->Font(), {x, y, x, y}, text, 0, color, true});
            return;
        }
        TXCanvasFont font = m_canvas->Font();
        if (m_offset > 0 && IsRgbColor(m_shadow)) {
            font.Color = DrawingColor(m_shadow);
            m_canvas->SetFont(font);
            m_canvas->TextOut(x + m_offset, y + m_offset, text);
        }
        font.Color = DrawingColor(color);
        m_canvas->SetFont(font);
        m_canvas->TextOut(x, y, text);
    }
    void InRect(TXRect rect, const std::string& text, TXColor color, uint32_t flags) {
        if (!m_canvas || !IsRgbColor(color)) return;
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
    // Draws the kept texts with their halo.
    void Finish() {
        if (m_kept.empty() || !m_canvas) return;
        TXBitmap& target = m_canvas->Bitmap();
        // The halo is drawn within the texts' boxes and three blur widths around them.
        TXRect area;
        for (const Kept& k : m_kept) {
            TXRect r = k.rect;
            if (k.out) {
                m_canvas->SetFont(k.font);
                const TXSize e = m_canvas->TextExtent(k.text);
                r = TXRect::FromSize(k.rect.Left, k.rect.Top, e.Width, e.Height);
            }
            area = area.IsEmpty() ? r
                                  : TXRect{std::min(area.Left, r.Left), std::min(area.Top, r.Top),
                                           std::max(area.Right, r.Right), std::max(area.Bottom, r.Bottom)};
        }
        const int32_t reach = static_cast<int32_t>(std::ceil(3 * m_sigma)) + 1;
        area = TXRect{area.Left - reach, area.Top - reach, area.Right + reach, area.Bottom + reach}.Intersect(
            {0, 0, target.Width(), target.Height()});
        const int w = area.Width(), h = area.Height();
        // The scratch pictures stay with the thread: a wallpaper is painted again every day.
        thread_local TXBitmap mask;
        thread_local std::vector<uint8_t> cover;
        if (w > 0 && h > 0 && mask.SetSize(w, h, 32)) {
            FillRect(mask, {0, 0, w, h}, 0xFFFFFF);
            if (std::unique_ptr<TXCanvas> c = CreateCanvas(mask)) {
                c->SetBrush({0xFFFFFF, bsClear});
                for (const Kept& k : m_kept) Draw(*c, k, 0x000000, -area.Left, -area.Top);
                // A wide halo is blurred at half the resolution (it is soft: no one sees the difference).
                const int step = m_sigma >= 2 ? 2 : 1, cw = (w + step - 1) / step, ch = (h + step - 1) / step;
                cover.assign(static_cast<size_t>(cw) * static_cast<size_t>(ch), 0);
                std::vector<uint16_t> sum(static_cast<size_t>(cw));
                for (int cy = 0; cy < ch; ++cy) {
                    std::fill(sum.begin(), sum.end(), 0);
                    for (int y = cy * step; y < std::min(h, cy * step + step); ++y) {
                        const uint8_t* p = mask.ScanLine(y);
                        for (int x = 0; x < w; ++x) sum[static_cast<size_t>(x / step)] += 255 - p[4 * x + 1];
                    }
                    uint8_t* q = &cover[static_cast<size_t>(cy) * cw];
                    for (int x = 0; x < cw; ++x)
                        q[x] = static_cast<uint8_t>(sum[static_cast<size_t>(x)] / (step * step));
                }
                BlurCoverage(cover, cw, ch, m_sigma / static_cast<float>(step));
                const TXBGR shadow = ColorToBGR(DrawingColor(m_shadow));
                const TXBGR key = ColorToBGR(m_key);
                const bool keyed = IsRgbColor(m_key);
                const int bpp = target.BytesPerPixel();
                for (int y = 0; y < h; ++y) {
                    const uint8_t* q = &cover[static_cast<size_t>(y / step) * cw];
                    uint8_t* p = target.ScanLine(area.Top + y) + static_cast<size_t>(area.Left) * bpp;
                    for (int x = 0; x < w; ++x, p += bpp) {
                        const int a = std::min(255, q[x / step] * kHaloOpacity / 100);
                        if (a == 0) continue;
                        // Over an opaque calendar background (the key colour) the background is the backing.
                        if (keyed && p[0] == key.B && p[1] == key.G && p[2] == key.R) continue;
                        p[0] = static_cast<uint8_t>((a * shadow.B + (255 - a) * p[0] + 127) / 255);
                        p[1] = static_cast<uint8_t>((a * shadow.G + (255 - a) * p[1] + 127) / 255);
                        p[2] = static_cast<uint8_t>((a * shadow.R + (255 - a) * p[2] + 127) / 255);
                    }
                }
            }
        }
        for (const Kept& k : m_kept) Draw(*m_canvas, k, k.color, 0, 0);
        m_kept.clear();
    }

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
    static void Draw(TXCanvas& canvas, const Kept& k, TXColor color, int32_t dx, int32_t dy) {
        TXCanvasFont font = k.font;
        font.Color = DrawingColor(color);
        canvas.SetFont(font);
        if (k.out) {
            canvas.TextOut(k.rect.Left + dx, k.rect.Top + dy, k.text);
        } else {
            TXRect r = k.rect.Offset(dx, dy);
            canvas.DrawText(k.text, r, k.flags);
        }
    }
    TXCanvas* m_canvas;
    int32_t m_offset;
    TXColor m_shadow;
    float m_sigma;
    TXColor m_key;
    std::vector<Kept> m_kept;
};

// The calendar's accent: the today colour, with pure yellow (the settings' default, glaring over a photo)
// toned to a warm amber.
TXColor Accent(TXColor today) {
    return today == 0x00FFFF ? 0x1FA8F2 : today;
}

double Luminance(TXColor color) {
    auto channel = [color](int shift) {
        const double c = ((color >> shift) & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(0) + 0.7152 * channel(8) + 0.0722 * channel(16);
}

// The colour of the panel behind text of Color: black behind light text, white behind dark text (as the
// backings of the built-in layouts are chosen).
TXColor PanelBehind(TXColor color) {
    return Luminance(color) > 0.18 ? 0x000000 : 0xFFFFFF;
}

TXColor MixColor(TXColor from, TXColor to, double t) {
    auto ch = [&](int shift) {
        const int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        return static_cast<TXColor>(std::lround(a + (b - a) * t)) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

// A rounded rectangle filled with anti-aliased edges (a circle when Radius is half its size).
void FillRounded(TXBitmap& bitmap, double l, double t, double r, double b, double radius, TXColor color,
                 TXColor key, int opacity = 255) {
    if (!IsRgbColor(color) || r <= l || b <= t) return;
    radius = std::clamp(radius, 0.0, std::min(r - l, b - t) / 2);
    const TXColor c = DrawingColor(color);
    const int x0 = std::max(0, static_cast<int>(std::floor(l))),
              y0 = std::max(0, static_cast<int>(std::floor(t)));
    const int x1 = std::min(bitmap.Width(), static_cast<int>(std::ceil(r))),
              y1 = std::min(bitmap.Height(), static_cast<int>(std::ceil(b)));
    const double cx = (l + r) / 2, cy = (t + b) / 2, hx = (r - l) / 2 - radius, hy = (b - t) / 2 - radius;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double dx = std::max(0.0, std::abs(x + 0.5 - cx) - hx),
                         dy = std::max(0.0, std::abs(y + 0.5 - cy) - hy);
            const double d = std::sqrt(dx * dx + dy * dy) - radius;
            const double cover = std::clamp(0.5 - d, 0.0, 1.0);
            if (cover > 0)
                paint::MixPixel(bitmap, x, y, c, static_cast<int>(std::lround(cover * opacity)), key);
        }
}

// Tints a rectangle with Color at Opacity (0–255) over what is there.
void Tint(TXBitmap& bitmap, const TXRect& rect, TXColor color, int opacity, TXColor key) {
    if (!IsRgbColor(color) || rect.IsEmpty()) return;
    const TXRect r = rect.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
    const TXColor c = DrawingColor(color);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (!paint::IsKeyPixel(bitmap, x, y, key)) paint::MixPixel(bitmap, x, y, c, opacity, key);
}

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
    TXSize Extent(const TXCanvasFont& font, const std::string& text) {
        if (m_canvas) {
            m_canvas->SetFont(font);
            return m_canvas->TextExtent(text);
        }
        const int32_t h = std::max(1, std::abs(font.Height));
        return {Utf8Length(text) * std::max(1, h / 2), h};
    }

private:
    TXBitmap m_scratch;
    std::unique_ptr<TXCanvas> m_canvas;
};

}  // namespace

// ---- month caption ----

std::string TXDMonthTextItem::CaptionText() const {
    if (m_shownMonth < 1 || m_shownMonth > 12) return {};
    return m_format->LongMonthNames[m_shownMonth - 1] + " " + std::to_string(m_shownYear);
}

void TXDMonthTextItem::ScaleTo(int dpi, int sourceDpi) {
    if (std::string caption = CaptionText(); !caption.empty() && caption != Text) {
        Text = caption;
        m_dirty = true;
    }
    TXDTextItem::ScaleTo(dpi, sourceDpi);
}

// ---- common calendar look ----

void TXDWeekMonthItem::FollowCalendarColors() {
    const TXColor bg = ClearShape() ? clNone : CalendarColors->BgColor;
    if (BgColor != bg) {
        BgColor = bg;
        m_needsBackground = BgColor == clNone || Image->HasTransparency();
        m_dirty = true;
    }
    if ((BorderStyle == bsBlendLowered || BorderStyle == bsBlendRaised) &&
        BorderColor != CalendarColors->BgColor) {
        BorderColor = CalendarColors->BgColor;
        m_dirty = true;
    }
}

void TXDWeekMonthItem::Paint(TXBitmap& target, const TXRect& rect, int flags) {
    if (SkipToday && CalendarColors->TodayColor != clNone) {
        CalendarColors->TodayColor = clNone;
        m_dirty = true;
    }
    FollowCalendarColors();
    TXDBorderItem::Paint(target, rect, flags);
}

TXCanvasFont TXDWeekMonthItem::CalendarFont(int32_t height, TXColor color) const {
    TXCanvasFont f;
    f.Name = Font->Name;
    f.Height = height;
    f.Style = Font->Style;
    f.Color = DrawingColor(color);
    f.Quality = m_textQuality;
    return f;
}

int32_t TXDWeekMonthItem::Today() const {
    if (m_page)
        if (auto* date = dynamic_cast<TXDDefaultDate*>(m_page->DataDefaults().Find("Date"));
            date && date->Year >= 1 && date->Year <= 9999 && date->Month >= 1 && date->Month <= 12 &&
            date->Day >= 1 && date->Day <= DaysInMonth(date->Year, date->Month))
            return static_cast<int32_t>(EncodeDate(date->Year, date->Month, date->Day));
    return static_cast<int32_t>(std::floor(TXSystemTimeSource::Instance().LocalNow()));
}

// ---- month grid ----

TXDMonthItem::Shape TXDMonthItem::GridShape() const {
    switch (MonthType) {
        case mtHorzLine:
        case mtClearHorzLine:
            return Shape::Row;
        case mtVertLine:
        case mtClearVertLine:
            return Shape::Column;
        default:
            return Shape::Box;
    }
}

int TXDMonthItem::ShownDays() const {
    if (m_shownMonth < 1 || m_shownMonth > 12 || m_shownYear < 1 || m_shownYear > 9999) return 0;
    return DaysInMonth(m_shownYear, m_shownMonth);
}

int TXDMonthItem::IsoWeekday(int day) const {
    return (DayOfWeek(EncodeDate(m_shownYear, m_shownMonth, day)) + 5) % 7 + 1;
}

int TXDMonthItem::ColumnOf(int isoWeekday) const {
    // 0 (and anything out of range) is the locale's default, Monday.
    const int first = m_format->FirstDay >= 1 && m_format->FirstDay <= 7 ? m_format->FirstDay : 1;
    return (isoWeekday - first + 7) % 7;
}

const std::string& TXDMonthItem::DayName(int isoWeekday) const {
    const int i = isoWeekday % 7;  // the names are kept Sunday first
    const std::string* names = DayLength == dtLong    ? m_format->LongDayNames
                               : DayLength == dtShort ? m_format->ShortDayNames
                                                      : m_format->UltraShortDayNames;
    return names[i].empty() ? m_format->ShortDayNames[i] : names[i];
}

void TXDMonthItem::ScaleTo(int dpi, int sourceDpi) {
    // A row stretched between two anchors takes the width its last positioning gave it: its text is fitted to
    // the room it has, not to its stored width.
    const int32_t stretched = AlLTo >= 0 && AlRTo >= 0 ? m_px.w : 0;
    // So does a column stretched between a top and a bottom anchor, with its height.
    const int32_t stretchedH = AlTTo >= 0 && AlBTo >= 0 ? m_px.h : 0;
    TXDWeekMonthItem::ScaleTo(dpi, sourceDpi);
    m_captionFontH = m_headerFontH = 0;
    const int32_t W = GridShape() == Shape::Row && stretched > 0 ? stretched : m_px.w,
                  H = GridShape() == Shape::Column && stretchedH > 0 ? stretchedH : m_px.h;
    Measure measure;
    auto extent = [&](int32_t height, const std::string& text) {
        return measure.Extent(CalendarFont(height, 0), text);
    };
    auto widestName = [&](int32_t height, const std::string& suffix, int32_t& tallest) {
        int32_t widest = 0;
        tallest = 0;
        for (int wd = 1; wd <= 7; ++wd) {
            const TXSize s = extent(height, DayName(wd) + suffix);
            widest = std::max(widest, s.Width);
            tallest = std::max(tallest, s.Height);
        }
        return widest;
    };
    m_daySpacePx = dpi ? DesignToPixels(DaySpace * 10, dpi) : DaySpace > 0 ? ScaledLength(DaySpace) : 0;
    int32_t fh = dpi ? DesignToPixels(25, dpi) : (kScreenDpi * 16 + 36) / 72;
    switch (GridShape()) {
        case Shape::Box: {
            if (Airy()) {
                ScaleAiryBox(W, H);
                fh = m_fontH;
                break;
            }
            const int32_t cw = W / 7, rh = H / 8;
            fh = std::min(RoundPx(0.8 * rh), kMaxCalendarFontPx);
            if (fh > 5) {
                fh = LargestFitting(6, fh, [&](int32_t h) { return extent(h, "888!").Width <= cw; });
                if (fh < 6) fh = 5;
            }
            fh = std::max(fh, 1);
            m_textH = extent(fh, "WqŠ").Height;
            m_digitW = extent(fh, "8").Width;
            m_iconSize = RoundPx(0.45 * m_textH);
            if (m_iconSize < 16) m_iconSize = std::min(RoundPx(0.5 * rh), 2 * m_digitW);
            break;
        }
        case Shape::Row: {
            // The largest font whose day names and two-digit numbers fit a day's width, and no taller than
            // the row allows.
            auto fit = [&](int32_t target) {
                int32_t h = std::min(static_cast<int32_t>(H / 2.7), kMaxCalendarFontPx + 1) - 1, tallest = 0;
                if (h > 1) {
                    h = LargestFitting(2, h, [&](int32_t f) {
                        return std::max(3 * extent(f, "8").Width, widestName(f, "8", tallest)) <= target;
                    });
                    if (h < 2) h = 1;
                }
                return std::max(h, 1);
            };
            fh = fit(W / 31);
            // A row too narrow for its height (a portrait monitor) wraps into two lines when that makes its
            // figures a quarter larger, rather than shrinking them to a fraction of what the height allows.
            m_lineRows = 1;
            if (const int32_t two = fit(W / 16); 4 * two >= 5 * fh) {
                fh = two;
                m_lineRows = 2;
            }
            m_textH = extent(fh, "WqŠ").Height;
            m_digitW = extent(fh, "8").Width;
            m_iconSize = m_textH;
            // The airy row keeps room under the figures for the marks of the days.
            // (from the font's own height, so that the row keeps its proportion at every size).
            const int32_t h = Airy()
                                  ? m_lineRows * (RoundPx(3.0 * fh) + m_textH * m_iconRows)
                                  : m_lineRows * (static_cast<int32_t>(2.5 * m_textH) + m_textH * m_iconRows);
            m_h += h - m_px.h;
            m_px.h = h;
            break;
        }
        case Shape::Column: {
            // From H / 31 down, the space between the days shrinks with the font once a quarter of the font
            // is less: the space each height would have is followed from the top, the heights are bisected.
            const int32_t top = std::min(H / 31, kMaxCalendarFontPx + 1), space = m_daySpacePx;
            auto spaceAt = [&](int32_t h) {
                int32_t d = space;
                for (int32_t f = top - 1; f >= h; --f)
                    if (f / 4 < d) d = RoundPx(f / 4.0);
                return d;
            };
            auto fits = [&](int32_t h) {
                int32_t tallest = 0;
                widestName(std::max(h, 1), "", tallest);
                return int64_t{62} * spaceAt(h) + int64_t{31} * tallest < H;
            };
            fh = top - 1;
            if (fh > 1) {
                fh = LargestFitting(2, fh, fits);
                if (fh < 2) fh = 1;
            }
            m_daySpacePx = spaceAt(fh);
            fh = std::max(fh, 1);
            m_daySpacePx = std::max(0, m_daySpacePx);
            m_textH = extent(fh, "WqŠ").Height;
            m_digitW = extent(fh, "8").Width;
            m_nameW = widestName(fh, "", m_nameH);
            // The airy column has its figures right-aligned after the names and room for the marks after
            // them.
            const int32_t cellW =
                Airy() ? RoundPx(6.5 * m_digitW) + m_nameW
                       : 5 * m_digitW + m_nameW + (Font->Style & (1u << fsBold) ? m_digitW / 2 : 0);
            m_iconSize = RoundPx(0.75 * m_textH);
            const int32_t w = m_iconSize * m_iconRows + cellW;
            m_w += w - m_px.w;
            m_px.w = w;
            break;
        }
    }
    m_fontH = fh;
    if (GridShape() != Shape::Column) m_nameW = widestName(fh, "", m_nameH);
    UpdateCells();
}

void TXDMonthItem::UpdateCells() {
    switch (GridShape()) {
        case Shape::Box:
            m_cellW = m_px.w / 7;
            m_cellH = Airy() ? m_rowH : m_px.h / 8;
            break;
        case Shape::Row:
            m_cellW = m_px.w / std::max(1, DaysPerLine());
            m_cellH = m_px.h / m_lineRows;
            break;
        case Shape::Column:
            m_cellW = m_px.w;
            m_cellH = m_textH + 2 * m_daySpacePx;
            break;
    }
}

// The airy box, for a six-week month: a caption row of 1.55 cell heights, a weekday row of 0.85 and six
// week rows; a month of fewer weeks ends after its last week (the item's height follows). Figures have a
// cap height near 0.42 of a cell, the caption about 1.9 times the figures, the weekday names 0.7 times.
constexpr double kAiryTitleRows = 1.55, kAiryHeaderRows = 0.85;

int TXDMonthItem::WeekRows() const {
    const int days = ShownDays();
    if (days == 0 || SixWeeks) return 6;
    return (ColumnOf(IsoWeekday(1)) + days + 6) / 7;
}

int32_t TXDMonthItem::BoxTitleHeight() const {
    return RoundPx(kAiryTitleRows * m_rowH);
}

int32_t TXDMonthItem::BoxHeaderHeight() const {
    return RoundPx(kAiryHeaderRows * m_rowH);
}

void TXDMonthItem::ScaleAiryBox(int32_t W, int32_t H) {
    Measure measure;
    auto extent = [&](int32_t height, const std::string& text, uint8_t style) {
        TXCanvasFont f = CalendarFont(height, 0);
        f.Style = style;
        return measure.Extent(f, text);
    };
    const uint8_t plain = Font->Style & ~uint8_t(1u << fsBold), bold = Font->Style | uint8_t(1u << fsBold);
    // Counted in twentieths of a row (1.55 + 0.85 + 6 rows), so that the division is exact on every
    // floating-point unit (the x87 of 32-bit builds made 336 / 8.4 less than 40).
    constexpr int64_t kTwentieths = 31 + 17 + 6 * 20;
    m_rowH = std::max(1, static_cast<int32_t>(int64_t(H) * 20 / kTwentieths));
    const int32_t cw = W / 7;
    int32_t fh = std::clamp(RoundPx(0.66 * m_rowH), 1, kMaxCalendarFontPx);
    if (fh > 5) {
        fh = LargestFitting(6, fh,
                            [&](int32_t h) { return extent(h, "88", Font->Style).Width <= cw * 2 / 3; });
        if (fh < 6) fh = 5;
    }
    m_fontH = std::max(fh, 1);
    // The caption: about 1.9 times the figures, as wide as the grid allows for the longest month name.
    std::string longest;
    int32_t widest = -1;
    for (int m = 0; m < 12; ++m) {
        const std::string text = m_format->LongMonthNames[m] + " 8888";
        if (const int32_t w = extent(m_fontH, text, bold).Width; w > widest) {
            widest = w;
            longest = text;
        }
    }
    int32_t ch = std::clamp(RoundPx(1.9 * m_fontH), 1, kMaxCalendarFontPx);
    const int32_t room = W - cw / 2;
    if (ch > 5) {
        ch = LargestFitting(6, ch, [&](int32_t h) { return extent(h, longest, bold).Width <= room; });
        if (ch < 6) ch = 5;
    }
    m_captionFontH = std::max(ch, 1);
    // The weekday names: 0.7 times the figures, the widest fitting its column.
    int32_t nh = std::max(1, RoundPx(0.7 * m_fontH));
    if (nh > 5) {
        nh = LargestFitting(6, nh, [&](int32_t h) {
            for (int wd = 1; wd <= 7; ++wd)
                if (extent(h, DayName(wd), plain).Width > cw * 9 / 10) return false;
            return true;
        });
        if (nh < 6) nh = 5;
    }
    m_headerFontH = std::max(nh, 1);
    m_textH = extent(m_fontH, "WqŠ", Font->Style).Height;
    m_digitW = extent(m_fontH, "8", Font->Style).Width;
    m_iconSize = std::min(RoundPx(0.45 * m_rowH), 2 * m_digitW);
    // The item ends after the month's last week.
    const int32_t h = BoxTitleHeight() + BoxHeaderHeight() + WeekRows() * m_rowH;
    m_h += h - m_px.h;
    m_px.h = h;
}

int TXDMonthItem::DaysPerLine() const {
    const int days = std::max(1, ShownDays());
    return (days + m_lineRows - 1) / m_lineRows;
}

int32_t TXDMonthItem::RowGap() const {
    const int32_t line = (m_h - 2 * m_borderPx - std::abs(m_shadowY)) / m_lineRows;
    return (line - 2 * m_textH - m_iconSize * m_iconRows) / 4;
}

TXRect TXDMonthItem::DayCell(int day) const {
    const int days = ShownDays();
    if (day < 1 || day > days) return {};
    const int32_t b = m_borderPx;
    switch (GridShape()) {
        case Shape::Box: {
            const int index = ColumnOf(IsoWeekday(1)) + day - 1;
            const int col = index % 7, row = index / 7;
            const int32_t x = b + col * m_cellW,
                          y = Airy() ? b + BoxTitleHeight() + BoxHeaderHeight() + row * m_cellH
                                     : b + (2 + row) * m_cellH;
            return {x, y, col == 6 ? b + m_px.w : x + m_cellW, y + m_cellH};
        }
        case Shape::Row: {
            const int perLine = DaysPerLine();
            const int32_t offset = (m_w - std::abs(m_shadowX) - m_cellW * perLine) / 2;
            const int32_t x = offset + (day - 1) % perLine * m_cellW, y = b + (day - 1) / perLine * m_cellH;
            return {x, y, x + m_cellW, y + m_cellH};
        }
        case Shape::Column: {
            const int32_t y = b + (day - 1) * m_cellH;
            return {b, y, b + m_px.w, y + m_cellH};
        }
    }
    return {};
}

TXRect TXDMonthItem::IconSquare(int day, int index) const {
    const TXRect cell = DayCell(day);
    if (cell.IsEmpty()) return {};
    const int32_t s = m_iconSize, b = m_borderPx;
    switch (GridShape()) {
        case Shape::Box:
            return TXRect::FromSize(cell.Left, cell.Top + index * s, s, s);
        case Shape::Row:
            return TXRect::FromSize(cell.Left + (cell.Width() - s) / 2, cell.Top + RowGap() + index * s, s,
                                    s);
        case Shape::Column: {
            const int32_t x =
                index == 0 ? RoundPx(4.5 * m_digitW) + m_nameW + b : 5 * m_digitW + m_nameW + b + s;
            return TXRect::FromSize(x, cell.Top + (cell.Height() - s) / 2, s, s);
        }
    }
    return {};
}

TXColor TXDMonthItem::DayTextColor(int day, bool today) const {
    const TXCalendarColors& c = *CalendarColors;
    if (today && IsRgbColor(c.TodayColor)) return c.TodayColor;
    const TXDDayLiveObject& live = m_live->Day(day);
    if (live.Holiday) return IsRgbColor(live.TextColor) ? live.TextColor : c.HolidayColor;
    const int wd = IsoWeekday(day);
    if (wd == 6) return c.SaturdayColor;
    if (wd == 7) return c.SundayColor;
    return c.DayColor;
}

void TXDMonthItem::PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) {
    TXDWeekMonthItem::PaintBack(bitmap, rect, flags, key);
    UpdateCells();
    if (GridShape() == Shape::Box)
        PaintBoxBack(bitmap, key);
    else
        PaintLineBack(bitmap, key);
}

void TXDMonthItem::PaintBoxBack(TXBitmap& bitmap, TXColor key) {
    const TXCalendarColors& c = *CalendarColors;
    if (Airy()) {
        // Only the holidays with the holiday look get a cell of their colour; the weekends are tinted over
        // the picture by the front.
        const int32_t inset = std::max(1, m_cellH / 14);
        for (int d = 1; d <= ShownDays(); ++d) {
            const TXDDayLiveObject& live = m_live->Day(d);
            if (!live.Holiday) continue;
            const TXRect r = DayCell(d);
            FillRounded(bitmap, r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset,
                        TodayRadius(), IsRgbColor(live.BgColor) ? live.BgColor : c.HolidayBgColor, key);
        }
        if (const int32_t g = m_monthGridPx; g > 0) {
            const int32_t b = m_borderPx, top = b + BoxTitleHeight() + BoxHeaderHeight(),
                          bottom = top + WeekRows() * m_cellH;
            for (int j = 1; j < WeekRows(); ++j) {
                const int32_t y = top + j * m_cellH;
                Fill(bitmap, {b, y - g / 2, b + m_px.w, y + g - g / 2}, c.GridColor);
            }
            for (int j = 1; j <= 6; ++j) {
                const int32_t x = b + j * m_cellW;
                Fill(bitmap, {x - g / 2, top, x + g - g / 2, bottom}, c.GridColor);
            }
        }
        return;
    }
    const int32_t b = m_borderPx, cw = m_cellW, rh = m_cellH, right = b + m_px.w, bottom = b + m_px.h;
    // Title and weekday rows, the weekend columns over the whole height, the title row again.
    Fill(bitmap, {b, b, right, b + 2 * rh + 1}, c.SaturdayBgColor);
    for (const auto& [weekday, color] : {std::pair{6, c.SaturdayBgColor}, std::pair{7, c.SundayBgColor}}) {
        const int col = ColumnOf(weekday);
        Fill(bitmap, {b + col * cw, b, col == 6 ? right : b + (col + 1) * cw, bottom}, color);
    }
    Fill(bitmap, {b, b, right, b + rh + 1}, c.SundayBgColor);
    for (int d = 1; d <= ShownDays(); ++d) {
        const TXDDayLiveObject& live = m_live->Day(d);
        if (live.Holiday)
            Fill(bitmap, DayCell(d), IsRgbColor(live.BgColor) ? live.BgColor : c.HolidayBgColor);
    }
    if (const int32_t g = m_monthGridPx; g > 0) {
        for (int j = 1; j <= 6; ++j) {
            const int32_t x = b + j * cw;
            Fill(bitmap, {x - g / 2, b + rh, x + g - g / 2, bottom}, c.GridColor);
        }
        for (int j = 1; j <= 7; ++j) {
            const int32_t y = b + j * rh;
            Fill(bitmap, {b, y - g / 2, right, y + g - g / 2}, c.GridColor);
        }
    }
}

void TXDMonthItem::PaintLineBack(TXBitmap& bitmap, TXColor key) {
    const TXCalendarColors& c = *CalendarColors;
    for (int d = 1; d <= ShownDays(); ++d) {
        const TXDDayLiveObject& live = m_live->Day(d);
        const int wd = IsoWeekday(d);
        if (Airy()) {
            if (!live.Holiday) continue;
            const TXRect r = DayCell(d);
            const int32_t inset = std::max(1, std::min(r.Width(), r.Height()) / 14);
            FillRounded(bitmap, r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset,
                        TodayRadius(), IsRgbColor(live.BgColor) ? live.BgColor : c.HolidayBgColor, key);
            continue;
        }
        TXColor color = clNone;
        if (live.Holiday)
            color = IsRgbColor(live.BgColor) ? live.BgColor : c.HolidayBgColor;
        else if (wd == 6)
            color = c.SaturdayBgColor;
        else if (wd == 7)
            color = c.SundayBgColor;
        Fill(bitmap, DayCell(d), color);
    }
}

void TXDMonthItem::PaintFront(TXBitmap& bitmap, const TXRect&, int, TXColor key) {
    UpdateCells();
    std::unique_ptr<TXCanvas> canvas = CreateCanvas(bitmap);
    if (Airy())
        PaintAiryFront(bitmap, canvas.get(), key);
    else if (GridShape() == Shape::Box)
        PaintBoxFront(bitmap, canvas.get());
    else
        PaintLineFront(bitmap, canvas.get());
    if (m_iconRows > 0 && (!m_page || m_page->ShowPictures))
        for (int d = 1; d <= ShownDays(); ++d) PaintIcons(bitmap, d);
}

void TXDMonthItem::PaintIcons(TXBitmap& bitmap, int day) {
    const TXImageAreaCollection& areas = m_live->Day(day).Areas;
    for (int i = 0; i < std::min(areas.Count(), m_iconRows); ++i)
        DrawPicture(bitmap, IconSquare(day, i), *areas.Item(i)->Image, m_page);
}

void TXDMonthItem::PaintBoxFront(TXBitmap& bitmap, TXCanvas* canvas) {
    const TXCalendarColors& c = *CalendarColors;
    const int32_t b = m_borderPx, cw = m_cellW, rh = m_cellH, s = m_dayShadowPx;
    ShadowText text(canvas, s, c.DayShadowColor);
    const int days = ShownDays();
    if (days == 0) return;
    // The title: month name and year.
    text.SetFont(CalendarFont(m_fontH, 0));
    const std::string& month = MonthLength == mtShort ? m_format->ShortMonthNames[m_shownMonth - 1]
                                                      : m_format->LongMonthNames[m_shownMonth - 1];
    text.InRect({b + rh / 4, b, b + m_px.w, b + rh}, month + " " + std::to_string(m_shownYear), c.SundayColor,
                dtSingleLine | dtVCenter | dtNoClip);
    // The weekday names, in a font that lets the widest fit its column.
    int32_t nameFont = m_fontH;
    if (canvas) {
        auto widest = [&] {
            int32_t w = 0;
            for (int wd = 1; wd <= 7; ++wd) w = std::max(w, text.Extent(DayName(wd)).Width);
            return w;
        };
        if (nameFont > 5) {
            nameFont = LargestFitting(6, nameFont, [&](int32_t h) {
                text.SetFont(CalendarFont(h, 0));
                return widest() <= cw - m_monthGridPx;
            });
            if (nameFont < 6) nameFont = 5;
        }
        text.SetFont(CalendarFont(nameFont, 0));
    }
    const int first = m_format->FirstDay >= 1 && m_format->FirstDay <= 7 ? m_format->FirstDay : 1;
    for (int col = 0; col < 7; ++col) {
        const int wd = (first - 1 + col) % 7 + 1;
        const TXColor color = wd == 6 ? c.SaturdayColor : wd == 7 ? c.SundayColor : c.DayColor;
        text.InRect({b + col * cw, b + rh, b + (col + 1) * cw, b + 2 * rh}, DayName(wd), color,
                    dtSingleLine | dtCenter | dtVCenter | dtNoClip);
    }
    // The day numbers, placed in their cells like the keys of a telephone keypad (1 top left .. 9 bottom
    // right); 5, centred, keeps the full font, the others take half of it.
    const bool centred = DatePos == 5;
    text.SetFont(CalendarFont(centred ? m_fontH : std::max(1, m_fontH / 2), 0));
    const int pos = DatePos >= 1 && DatePos <= 9 ? DatePos : 1;
    const int vert = (pos - 1) / 3, horz = (pos - 1) % 3;
    const int32_t m = rh / 10, todayDay = Today();
    for (int d = 1; d <= days; ++d) {
        const TXRect cell = DayCell(d);
        const bool today = static_cast<int32_t>(EncodeDate(m_shownYear, m_shownMonth, d)) == todayDay;
        const std::string number = std::to_string(d);
        const TXSize size = canvas ? text.Extent(number) : TXSize{};
        const int32_t x = horz == 0   ? cell.Left + m
                          : horz == 1 ? cell.Left + (cw - size.Width) / 2
                                      : cell.Left + cw - m - size.Width;
        const int32_t y = vert == 0   ? cell.Top + m
                          : vert == 1 ? cell.Top + (rh - size.Height) / 2
                                      : cell.Top + rh - m - size.Height;
        text.Out(x, y, number, DayTextColor(d, today));
        if (m_live->Day(d).Holiday) HolidayBar(bitmap, x, y, size, DayTextColor(d, false));
        if (today && IsRgbColor(c.TodayColor)) {
            const TXRect frame = TXRect::FromSize(cell.Left, cell.Top, cw, rh);
            if (s > 0) Frame(bitmap, frame.Offset(s, s), c.DayShadowColor);
            Frame(bitmap, frame, c.TodayColor);
        }
    }
}

void TXDMonthItem::PaintLineFront(TXBitmap& bitmap, TXCanvas* canvas) {
    const TXCalendarColors& c = *CalendarColors;
    const int32_t b = m_borderPx, s = m_dayShadowPx;
    const int days = ShownDays();
    ShadowText text(canvas, s, c.DayShadowColor);
    text.SetFont(CalendarFont(m_fontH, 0));
    const int32_t todayDay = Today();
    const bool row = GridShape() == Shape::Row;
    const int32_t q = row ? RowGap() : 0;
    for (int d = 1; d <= days; ++d) {
        const TXRect cell = DayCell(d);
        const bool today = static_cast<int32_t>(EncodeDate(m_shownYear, m_shownMonth, d)) == todayDay;
        const int wd = IsoWeekday(d);
        const TXColor nameColor = wd == 6 ? c.SaturdayColor : wd == 7 ? c.SundayColor : c.DayColor;
        const TXColor color = DayTextColor(d, today);
        const std::string number = std::to_string(d);
        const bool holiday = m_live->Day(d).Holiday;
        if (row) {
            const int32_t top = cell.Top + q + m_iconRows * m_iconSize;
            text.InRect({cell.Left, top, cell.Right, top + m_textH}, DayName(wd), nameColor,
                        dtSingleLine | dtCenter | dtNoClip);
            const int32_t numberTop = cell.Top + 3 * q + m_textH + m_iconRows * m_iconSize;
            text.InRect({cell.Left, numberTop, cell.Right, numberTop + m_textH}, number, color,
                        dtSingleLine | dtCenter | dtNoClip);
            const TXSize size = text.Extent(number);
            if (holiday)
                HolidayBar(bitmap, cell.Left + (cell.Width() - size.Width) / 2, numberTop, size,
                           DayTextColor(d, false));
        } else {
            text.Out(m_digitW + b, cell.Top + m_daySpacePx, DayName(wd), nameColor);
            text.Out(2 * m_digitW + m_nameW + b, cell.Top + m_daySpacePx, number, color);
            if (holiday)
                HolidayBar(bitmap, 2 * m_digitW + m_nameW + b, cell.Top + m_daySpacePx, text.Extent(number),
                           DayTextColor(d, false));
        }
        if (today && IsRgbColor(c.TodayColor)) {
            if (s > 0) Frame(bitmap, cell.Offset(s, s), c.DayShadowColor);
            Frame(bitmap, cell, c.TodayColor);
        }
    }
}

int32_t TXDMonthItem::TodayRadius() const {
    return std::max(1, std::min(m_cellW, m_cellH) / 5);
}

float TXDMonthItem::HaloSigma() const {
    // About an eighth of the figures' cap height (which is near 0.6 of the font's cell height).
    return m_dayShadowPx > 0 ? std::max(1.0f, 0.08f * static_cast<float>(m_fontH)) : 0.0f;
}

void TXDMonthItem::PaintAiryFront(TXBitmap& bitmap, TXCanvas* canvas, TXColor key) {
    const TXCalendarColors& c = *CalendarColors;
    const int days = ShownDays();
    if (days == 0) return;
    const int32_t b = m_borderPx, cw = m_cellW, rh = m_cellH, right = b + m_px.w;
    const Shape shape = GridShape();
    const TXColor panel = PanelBehind(c.DayColor);
    const TXColor accent = IsRgbColor(c.TodayColor) ? Accent(c.TodayColor) : c.HolidayColor;
    const TXColor onAccent = Luminance(accent) > 0.3 ? 0x1A1A1A : 0xFFFFFF;
    const TXColor quiet = MixColor(c.DayColor, panel, 0.35);
    auto weekdayColor = [&](int wd) {
        return wd == 6 ? c.SaturdayColor : wd == 7 ? c.SundayColor : c.DayColor;
    };
    const int first = m_format->FirstDay >= 1 && m_format->FirstDay <= 7 ? m_format->FirstDay : 1;
    const int32_t todayDay = Today();
    const int32_t titleH = shape == Shape::Box ? BoxTitleHeight() : 0;
    const int32_t headerH = shape == Shape::Box ? BoxHeaderHeight() : 0;
    const int32_t top = b + titleH + headerH;
    // Weekends: the weekend colour at a low opacity over the used rows, calmer than the weekdays.
    if (shape == Shape::Box) {
        const int32_t bottom = top + WeekRows() * rh;
        for (int wd : {6, 7}) {
            const int col = ColumnOf(wd);
            Tint(bitmap, {b + col * cw, b + titleH, col == 6 ? right : b + (col + 1) * cw, bottom},
                 weekdayColor(wd), 22, key);
        }
    } else {
        for (int d = 1; d <= days; ++d)
            if (const int wd = IsoWeekday(d); wd >= 6) Tint(bitmap, DayCell(d), weekdayColor(wd), 22, key);
    }
    ShadowText text(canvas, 0, c.DayShadowColor, HaloSigma(), key);
    if (shape == Shape::Box) {
        // The caption: month and year, left-aligned with the figures of the first column.
        TXCanvasFont captionFont = CalendarFont(m_captionFontH, 0);
        captionFont.Style |= 1u << fsBold;
        text.SetFont(captionFont);
        const std::string& month = MonthLength == mtShort ? m_format->ShortMonthNames[m_shownMonth - 1]
                                                          : m_format->LongMonthNames[m_shownMonth - 1];
        const int32_t captionX = b + std::max(0, (cw - 2 * m_digitW) / 2);
        text.InRect({captionX, b, right, b + titleH}, month + " " + std::to_string(m_shownYear), c.DayColor,
                    dtSingleLine | dtVCenter | dtNoClip);
        // The weekday names: smaller and quieter than the figures.
        TXCanvasFont nameFont = CalendarFont(m_headerFontH, 0);
        nameFont.Style &= ~uint8_t(1u << fsBold);
        text.SetFont(nameFont);
        for (int col = 0; col < 7; ++col) {
            const int wd = (first - 1 + col) % 7 + 1;
            text.InRect({b + col * cw, b + titleH, b + (col + 1) * cw, top}, DayName(wd),
                        MixColor(weekdayColor(wd), panel, 0.3),
                        dtSingleLine | dtCenter | dtVCenter | dtNoClip);
        }
    }
    text.SetFont(CalendarFont(m_fontH, 0));
    const int32_t dot = std::max(3, RoundPx((shape == Shape::Box ? 0.11 * rh : 0.15 * m_textH)));
    struct TodayText {
        TXRect rect;
        std::string text;
        uint32_t flags;
    };
    std::vector<TodayText> todays;
    auto marks = [&](int d, double cx, double cy, bool today) {
        const TXDDayLiveObject& live = m_live->Day(d);
        std::vector<TXColor> colors;
        if (live.HasEntries) colors.push_back(today ? onAccent : quiet);
        if (live.PlainHoliday) colors.push_back(today ? onAccent : accent);
        const double step = 1.7 * dot, x0 = cx - step * (static_cast<double>(colors.size()) - 1) / 2;
        // Whole pixels: a dot a few pixels wide stays crisp.
        const double top = std::round(cy - dot / 2.0);
        for (size_t i = 0; i < colors.size(); ++i) {
            const double left = std::round(x0 + step * static_cast<double>(i) - dot / 2.0);
            FillRounded(bitmap, left, top, left + dot, top + dot, dot / 2.0, colors[i], key);
        }
    };
    for (int d = 1; d <= days; ++d) {
        const TXRect cell = DayCell(d);
        const bool today = static_cast<int32_t>(EncodeDate(m_shownYear, m_shownMonth, d)) == todayDay &&
                           IsRgbColor(c.TodayColor);
        const int wd = IsoWeekday(d);
        const std::string number = std::to_string(d);
        const TXColor color = today ? onAccent : DayTextColor(d, false);
        const bool holiday = m_live->Day(d).Holiday;
        const TXSize size = canvas ? text.Extent(number) : TXSize{};
        if (shape == Shape::Box) {
            // The figure centred a little above the cell's middle, its marks under it.
            const double cx = cell.Left + cw / 2.0, cy = cell.Top + 0.45 * rh;
            const TXRect r{cell.Left, RoundPx(cy - m_textH / 2.0), cell.Right, RoundPx(cy + m_textH / 2.0)};
            if (today) {
                const double side = 0.92 * std::min(cw, rh);
                FillRounded(bitmap, cx - side / 2, cell.Top + (rh - side) / 2, cx + side / 2,
                            cell.Top + (rh + side) / 2, TodayRadius(), accent, key);
                todays.push_back({r, number, dtSingleLine | dtCenter | dtNoClip});
            } else {
                text.InRect(r, number, color, dtSingleLine | dtCenter | dtNoClip);
            }
            if (holiday) HolidayBar(bitmap, RoundPx(cx - size.Width / 2.0), r.Top, size, color);
            marks(d, cx, cell.Top + 0.85 * rh, today);
        } else if (shape == Shape::Row) {
            // Name, figures and marks down the line: at 0.06, 0.44 and 0.88 of its height (after the
            // pictures).
            const int32_t lineTop = cell.Top + m_iconRows * m_iconSize,
                          lineH = cell.Height() - m_iconRows * m_iconSize;
            const int32_t q = std::max(1, RoundPx(0.06 * lineH));
            const int32_t nameTop = lineTop + q;
            const int32_t numberTop = lineTop + RoundPx(0.44 * lineH);
            const TXRect nameRect{cell.Left, nameTop, cell.Right, nameTop + m_textH};
            const TXRect numberRect{cell.Left, numberTop, cell.Right, numberTop + m_textH};
            if (today) {
                const int32_t inset = std::max(1, cell.Width() / 12);
                FillRounded(bitmap, cell.Left + inset, nameTop - q, cell.Right - inset,
                            numberTop + m_textH + q, TodayRadius(), accent, key);
                todays.push_back({nameRect, DayName(wd), dtSingleLine | dtCenter | dtNoClip});
                todays.push_back({numberRect, number, dtSingleLine | dtCenter | dtNoClip});
            } else {
                text.InRect(nameRect, DayName(wd), MixColor(weekdayColor(wd), panel, 0.3),
                            dtSingleLine | dtCenter | dtNoClip);
                text.InRect(numberRect, number, color, dtSingleLine | dtCenter | dtNoClip);
            }
            if (holiday)
                HolidayBar(bitmap, cell.Left + (cell.Width() - size.Width) / 2, numberTop, size, color);
            marks(d, (cell.Left + cell.Right) / 2.0, lineTop + 0.88 * lineH, today);
        } else {
            // A column: the weekday name at the left, the figures right-aligned after it, the marks beside.
            const int32_t nameX = m_digitW + b, numberRight = 4 * m_digitW + m_nameW + b;
            const TXRect nameRect{nameX, cell.Top + m_daySpacePx, numberRight,
                                  cell.Top + m_daySpacePx + m_textH};
            const TXRect numberRect{nameX, nameRect.Top, numberRight, nameRect.Bottom};
            if (today) {
                FillRounded(bitmap, b + m_digitW / 2.0, cell.Top, numberRight + 2.6 * m_digitW, cell.Bottom,
                            TodayRadius(), accent, key);
                todays.push_back({nameRect, DayName(wd), dtSingleLine | dtNoClip});
                todays.push_back({numberRect, number, dtSingleLine | dtRight | dtNoClip});
            } else {
                text.InRect(nameRect, DayName(wd), MixColor(weekdayColor(wd), panel, 0.3),
                            dtSingleLine | dtNoClip);
                text.InRect(numberRect, number, color, dtSingleLine | dtRight | dtNoClip);
            }
            if (holiday) HolidayBar(bitmap, numberRight - size.Width, nameRect.Top, size, color);
            marks(d, numberRight + 1.4 * m_digitW, (cell.Top + cell.Bottom) / 2.0, today);
        }
    }
    text.Finish();
    // Today's texts sit on the accent without a halo.
    if (canvas && !todays.empty()) {
        ShadowText plain(canvas, 0, clNone);
        for (const TodayText& t : todays) {
            plain.SetFont(CalendarFont(m_fontH, 0));
            plain.InRect(t.rect, t.text, onAccent, t.flags);
        }
    }
}

void TXDMonthItem::CollectHits(TXAreaCollection& hits) {
    UpdateCells();
    const int days = ShownDays();
    const int32_t b = m_borderPx;
    auto toPage = [this](const TXRect& r) { return r.Offset(m_x, m_y); };
    for (int d = 1; d <= days; ++d) {
        TXRect r = DayCell(d);
        if (GridShape() == Shape::Box && m_iconRows > 0) r.Left += m_iconSize;  // after the icon column
        if (GridShape() == Shape::Column) r.Right = b + m_nameW + 4 * m_digitW;
        TXDDayLiveObject& live = m_live->Day(d);
        TXHitImageAreasItem& hit = *live.DayHit;
        hit.SetHit(xhtCustom);
        hit.Command = "calendar_day";
        hit.Args = DateArgs(EncodeDate(m_shownYear, m_shownMonth, d));
        hit.Caption = live.Hint;
        hit.Area = toPage(Shrink(r, 2));
        hits.AddCopy(hit);
    }
    if (m_iconRows == 0) return;
    for (int d = 1; d <= days; ++d) {
        TXDDayLiveObject& live = m_live->Day(d);
        for (int i = 0; i < std::min(live.Areas.Count(), m_iconRows); ++i)
            live.Areas.Item(i)->Area = toPage(IconSquare(d, i));
        // More pictures than squares: one area over the squares holds them all.
        const TXRect first = IconSquare(d, 0), last = IconSquare(d, m_iconRows - 1);
        const TXRect all = toPage({std::min(first.Left, last.Left), std::min(first.Top, last.Top),
                                   std::max(first.Right, last.Right), std::max(first.Bottom, last.Bottom)});
        live.ExportHits(m_iconRows, hits, all);
    }
}

// ---- schedule ----

void TXDCustomVScheduleItem::ScaleTo(int dpi, int sourceDpi) {
    TXDWeekMonthItem::ScaleTo(dpi, sourceDpi);
    ComputeFirstShownDay();
    Measure measure;
    int32_t height = FontHeightFromPoints(10, dpi ? dpi : kScreenDpi);
    // The notes grow with the page's other lengths.
    if (!dpi) height = -ScaledLength(-height);
    m_fontPx = height;
    m_textH = std::max(1, measure.Extent(CalendarFont(height, 0), "Šy").Height);
    // The airy list's lines follow the font itself, so that they keep their proportion at every size.
    m_lineH = Airy() ? RoundPx(1.55 * std::abs(height)) : RoundPx(1.5 * m_textH);
    m_iconSize = m_textH;
}

int32_t TXDCustomVScheduleItem::RenderNote(const std::string& text, int32_t width, int32_t maxHeight,
                                           TXBitmap& out, bool& cut) {
    // Margins: 6 left and right, 10 above and below.
    cut = false;
    out.SetSize(0, 0, 32);
    if (text.empty() || width - 12 <= 0 || maxHeight - 20 <= 0) return 0;
    TXBitmap scratch;
    std::unique_ptr<TXCanvas> canvas = CreateCanvas(scratch);
    if (!canvas) return 0;
    TXCanvasFont font = CalendarFont(
        FontHeightFromPoints(10, m_page && m_page->LayoutDpi() ? m_page->LayoutDpi() : kScreenDpi), kBlack);
    font.Quality = fqDefault;  // over the opaque window colour
    canvas->SetFont(font);
    TXBitmap rendered;
    const int32_t h = canvas->FormatRichText(text, width - 12, maxHeight - 20, rendered, kWindowColor, &cut);
    if (h <= 0 || rendered.Empty() || !out.SetSize(width, h + 20, 32)) return 0;
    FillRect(out, {0, 0, width, h + 20}, kWindowColor);
    Blend(out, rendered, 6, 10, 255);
    if (cut) {
        // The "more" marker: a small triangle pointing down at the bottom-right corner.
        const int32_t x = width - 6 - 9, y = h + 20 - 9;
        for (int i = 0; i < 5; ++i) Fill(out, {x + i, y + i, x + 9 - i, y + i + 1}, kBlack);
    }
    return h + 20;
}

namespace {
// The text of a note: its rich-text description, or the summary when it has none.
std::string NoteText(const TXCustomVNoteObject& note) {
    return note.Description->IsEmpty() ? note.Summary : note.Description->Bytes();
}

// Shrinks an item's vertical extent for the time of a call, so that the background and border painting ends
// at Bottom.
class HeightLimit {
public:
    HeightLimit(int32_t& laid, int32_t& scaled, int32_t bottom)
        : m_laid(laid), m_scaled(scaled), m_oldLaid(laid), m_oldScaled(scaled) {
        m_scaled = std::max(0, scaled - (laid - bottom));
        m_laid = bottom;
    }
    ~HeightLimit() {
        m_laid = m_oldLaid;
        m_scaled = m_oldScaled;
    }

private:
    int32_t &m_laid, &m_scaled;
    int32_t m_oldLaid, m_oldScaled;
};
}  // namespace

void TXDCustomVScheduleItem::PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) {
    const int32_t b = m_borderPx;
    m_noteCut = false;
    m_noteBuffer.SetSize(0, 0, 32);
    int32_t bottom = m_h;
    if (Airy()) {  // the airy list draws its quick note with the rest, over the panel
        m_backBottom = bottom;
        TXDWeekMonthItem::PaintBack(bitmap, rect, flags, key);
        return;
    }
    if (VScheduleParts & (1 << vspQNote)) {
        const std::string text = m_live->Notes ? NoteText(*m_live->Notes) : std::string();
        const int32_t maxHeight = OnlyQuickNote() ? m_px.h - m_lineH : m_px.h * 2 / 3;
        const int32_t noteH = RenderNote(text, m_px.w, maxHeight, m_noteBuffer, m_noteCut);
        if (OnlyQuickNote() && !PaintEmpty)
            bottom = std::min(m_h, m_lineH + (noteH > 0 ? noteH + 5 : 0) + 2 * b + std::abs(m_shadowY));
    }
    m_backBottom = bottom;
    if (bottom >= m_h) {
        TXDWeekMonthItem::PaintBack(bitmap, rect, flags, key);
        return;
    }
    // The background and border of the shortened item, painted apart and copied over the top of the buffer.
    TXBitmap part(m_w, bottom, bitmap.BitsPerPixel());
    Blend(part, bitmap, 0, 0, 255);
    {
        HeightLimit limit(m_h, m_px.h, bottom);
        TXDWeekMonthItem::PaintBack(part, TXRect::FromSize(0, 0, m_w, bottom), flags, key);
    }
    Blend(bitmap, part, 0, 0, 255);
}

// The data of a listed day (this month and the next), or null.
const TXVActiveDay* TXDCustomVScheduleItem::ListedDay(int32_t day) const {
    for (const TXVActiveMonth* m : {m_live->ThisMonth, m_live->NextMonth}) {
        const int32_t first = static_cast<int32_t>(m->firstDay);
        if (m->firstDay != 0 && day >= first && day < first + m->Length())
            return &m->days[static_cast<size_t>(day - first)];
    }
    return nullptr;
}

// The last day the list may show: the end of next month.
int32_t TXDCustomVScheduleItem::LastListedDay() const {
    const TXVActiveMonth& next = *m_live->NextMonth;
    return static_cast<int32_t>(next.firstDay) + next.Length() - 1;
}

// The locale's long date with the weekday's name, which the list's date lines always show.
std::string TXDCustomVScheduleItem::ListDateFormat() const {
    std::string format = m_format->LongDateFormat;
    std::string lower = format;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower.find("dddd") == std::string::npos ? "dddd, " + format : format;
}

void TXDCustomVScheduleItem::PaintFront(TXBitmap& bitmap, const TXRect&, int, TXColor key) {
    m_live->Areas.Clear();
    if (!m_live->ThisMonth || !m_live->NextMonth) return;
    if (Airy()) {
        PaintAiryFront(bitmap, key);
        return;
    }
    const TXCalendarColors& c = *CalendarColors;
    const int32_t b = m_borderPx, L = m_lineH, right = b + m_px.w, limit = b + m_px.h, x = b + 4;
    const int32_t s = m_dayShadowPx;
    std::unique_ptr<TXCanvas> canvas = CreateCanvas(bitmap);
    ShadowText text(canvas.get(), s, c.DayShadowColor);
    const int dpi = m_page && m_page->LayoutDpi() ? m_page->LayoutDpi() : kScreenDpi;
    text.SetFont(CalendarFont(FontHeightFromPoints(10, dpi), 0));
    const bool pictures = !m_page || m_page->ShowPictures;
    // A header band: the calendar's background colour at half opacity.
    auto band = [&](int32_t y) {
        if (!IsRgbColor(c.BgColor) || m_px.w <= 0) return;
        TXBitmap strip(m_px.w, L, 32);
        FillRect(strip, {0, 0, m_px.w, L}, DrawingColor(c.BgColor));
        Blend(bitmap, strip, b, y, 128);
    };
    auto hit = [&](const TXRect& r, const std::string& command, const std::string& args,
                   const std::string& caption) {
        TXHitAreaItem* area = m_live->Areas.Add();
        area->SetHit(xhtCustom);
        area->Command = command;
        area->Args = args;
        area->Caption = caption;
        area->Area = r.Offset(m_x, m_y);
    };
    // Headings in the today colour fall back to the day colour when that is not set.
    const TXColor heading = IsRgbColor(c.TodayColor) ? c.TodayColor : c.DayColor;
    int32_t y = b;

    if (VScheduleParts & (1 << vspQNote)) {
        const int32_t top = y;
        band(y);
        const std::string caption = TXLg::Current().Text(txt::QuickNoteCaption);
        text.InRect({x, y, right - 4, y + L}, caption, heading, dtSingleLine | dtVCenter | dtEndEllipsis);
        hit({b, y, right, y + L}, "quick_note", "", caption);
        y += L;
        if (!m_noteBuffer.Empty()) {
            Blend(bitmap, m_noteBuffer, b, y, NotesAlpha);
            y += m_noteBuffer.Height();
        }
        const TXRect frame =
            OnlyQuickNote() && PaintEmpty ? TXRect{b, b, right, limit} : TXRect{b, top, right, y};
        Frame(bitmap, frame, kBlack);
        y += 5;
    }

    const bool journals = VScheduleParts & (1 << vspJournals);
    const bool single = !journals && (VScheduleParts & (1 << vspJournal));
    if (!journals && !single) return;
    auto record = [&](int32_t day) { return ListedDay(day); };
    const int32_t lastDay = LastListedDay();
    const std::string longFormat = ListDateFormat();
    const int32_t today = Today();

    for (int32_t day = m_firstDay; day <= lastDay && y + L <= limit; ++day) {
        const TXVActiveDay* rec = record(day);
        const bool listed = rec && (rec->journal || !rec->entries.empty());
        if (day != m_firstDay && !listed) continue;
        const int32_t top = y;
        const std::string args = DateArgs(day);
        band(y);
        int32_t textX = x;
        if (pictures && rec && rec->journal && !rec->journal->Image->IsEmpty()) {
            DrawPicture(bitmap, TXRect::FromSize(x, y + (L - m_iconSize) / 2, m_iconSize, m_iconSize),
                        *rec->journal->Image, m_page);
            textX += m_iconSize + 4;
        }
        const std::string date = FormatDate(longFormat, day, *m_format);
        text.InRect({textX, y, right - 4, y + L}, date, day == today ? heading : c.DayColor,
                    dtSingleLine | dtVCenter | dtEndEllipsis);
        hit({b, y, right, y + L}, "calendar_day", args, date);
        y += L;
        if (rec)
            for (const TXVActiveEventObject& entry : rec->entries) {
                const TXCustomVEventObject* event = entry.event;
                if (!event || !event->InheritsFrom(TXVHolidayObject::StaticClass())) continue;
                if (y + L > limit) break;
                int32_t lineX = x;
                if (pictures && !event->Image->IsEmpty()) {
                    DrawPicture(bitmap, TXRect::FromSize(x, y + (L - m_iconSize) / 2, m_iconSize, m_iconSize),
                                *event->Image, m_page);
                    lineX += m_iconSize + 4;
                }
                const std::string summary = event->Summary.empty() ? event->DisplayText() : event->Summary;
                text.InRect({lineX, y, right - 4, y + L}, summary,
                            IsRgbColor(c.HolidayColor) ? c.HolidayColor : c.DayColor,
                            dtSingleLine | dtVCenter | dtEndEllipsis);
                hit({b, y, right, y + L}, "calendar_holiday", args, summary);
                y += L;
            }
        if (rec && rec->journal && y < limit) {
            TXBitmap note;
            bool cut = false;
            if (RenderNote(NoteText(*rec->journal), m_px.w, limit - y, note, cut) > 0) {
                Blend(bitmap, note, b, y, NotesAlpha);
                y += note.Height();
            }
        }
        const int32_t blockBottom = single ? limit : std::min(y, limit);
        const TXRect block{b, top, right, blockBottom};
        if (day == today && IsRgbColor(c.TodayColor)) {
            if (s > 0) Frame(bitmap, block.Offset(s, s), c.DayShadowColor);
            Frame(bitmap, block, c.TodayColor);
        } else if (single) {
            Frame(bitmap, block, kBlack);
        } else {
            Fill(bitmap, {b, top, b + 1, blockBottom}, kBlack);
            Fill(bitmap, {right - 1, top, right, blockBottom}, kBlack);
            Fill(bitmap, {b, blockBottom - 1, right, blockBottom}, kBlack);
        }
        y = blockBottom + 5;
        if (single) break;
    }
}

namespace {
// A note's text without its formatting: the words a list has room for.
std::string PlainNoteText(const std::string& text) {
    std::string plain = text.empty() || text[0] == '<' ? text : ReadRichText(text).PlainText();
    for (char& ch : plain)
        if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
    const size_t first = plain.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : plain.substr(first);
}

std::string ClockTime(int minute) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%d:%02d", minute / 60 % 24, minute % 60);
    return buf;
}
}  // namespace

void TXDCustomVScheduleItem::PaintAiryFront(TXBitmap& bitmap, TXColor key) {
    const TXCalendarColors& c = *CalendarColors;
    const int32_t b = m_borderPx, L = m_lineH, T = m_textH, limit = b + m_px.h;
    const int32_t x = b + std::max(1, T / 4), right = b + m_px.w - std::max(1, T / 4), indent = T;
    std::unique_ptr<TXCanvas> canvas = CreateCanvas(bitmap);
    if (!canvas) return;
    const TXColor panel = PanelBehind(c.DayColor);
    const TXColor accent = IsRgbColor(c.TodayColor) ? Accent(c.TodayColor) : c.DayColor;
    const TXColor quiet = MixColor(c.DayColor, panel, 0.3);
    const TXColor holidayText = IsRgbColor(c.HolidayColor) ? c.HolidayColor : c.DayColor;
    const float sigma = m_dayShadowPx > 0 ? std::max(1.0f, 0.1f * static_cast<float>(T)) : 0.0f;
    ShadowText text(canvas.get(), 0, c.DayShadowColor, sigma, key);
    const TXCanvasFont plainFont = CalendarFont(m_fontPx, 0);
    TXCanvasFont boldFont = plainFont;
    boldFont.Style |= 1u << fsBold;
    const bool pictures = !m_page || m_page->ShowPictures;
    auto hit = [&](const TXRect& r, const std::string& command, const std::string& args,
                   const std::string& caption) {
        TXHitAreaItem* area = m_live->Areas.Add();
        area->SetHit(xhtCustom);
        area->Command = command;
        area->Args = args;
        area->Caption = caption;
        area->Area = r.Offset(m_x, m_y);
    };
    // A wrapped text of at most Lines lines from Y, ending in "…" when cut; returns its height.
    auto excerpt = [&](const std::string& body, int32_t y, int lines, TXColor color) {
        const int32_t room = std::min(limit - y, lines * T);
        if (body.empty() || room < T || right - x - indent <= 0) return 0;
        canvas->SetFont(plainFont);
        const TXRect need = canvas->CalcTextRect(body, {x + indent, y, right, y + room}, dtWordBreak);
        const int32_t h = std::min(need.Height(), room / T * T);
        text.SetFont(plainFont);
        text.InRect({x + indent, y, right, y + h}, body, color, dtWordBreak | dtEndEllipsis);
        return h;
    };
    int32_t y = b;
    if (VScheduleParts & (1 << vspQNote)) {
        // The quick note only when it says something: its caption, then its first lines.
        const std::string note = m_live->Notes ? PlainNoteText(NoteText(*m_live->Notes)) : std::string();
        if (!note.empty() && y + L <= limit) {
            const std::string caption = TXLg::Current().Text(txt::QuickNoteCaption);
            text.SetFont(boldFont);
            text.InRect({x, y, right, y + L}, caption, c.DayColor, dtSingleLine | dtVCenter | dtEndEllipsis);
            hit({b, y, b + m_px.w, y + L}, "quick_note", "", caption);
            y += L;
            y += excerpt(note, y, 4, c.DayColor) + L / 2;
        }
    }
    const bool journals = VScheduleParts & (1 << vspJournals);
    const bool single = !journals && (VScheduleParts & (1 << vspJournal));
    if (!journals && !single) return;
    auto record = [&](int32_t day) { return ListedDay(day); };
    const int32_t lastDay = LastListedDay();
    const std::string longFormat = ListDateFormat();
    const int32_t today = Today();
    const int32_t timeW = [&] {
        canvas->SetFont(plainFont);
        return canvas->TextExtent("88:88").Width + T / 2;
    }();
    bool firstBlock = true;
    for (int32_t day = m_firstDay; day <= lastDay; ++day) {
        const TXVActiveDay* rec = record(day);
        const bool listed = rec && (rec->journal || !rec->entries.empty());
        if (day != m_firstDay && !listed) continue;
        // Days are grouped by the space between them.
        const int32_t top = firstBlock ? y : y + L / 2;
        if (top + L > limit) break;
        y = top;
        firstBlock = false;
        const std::string args = DateArgs(day);
        const std::string date = FormatDate(longFormat, day, *m_format);
        // The date line, today's in the accent with a short accent rule before it.
        int32_t dateX = x;
        if (day == today) {
            const int32_t rule = std::max(2, T / 6);
            FillRounded(bitmap, x, y + (L - T) / 2.0, x + rule, y + (L + T) / 2.0, rule / 2.0, accent, key);
            dateX += rule + T / 3;
        }
        text.SetFont(boldFont);
        text.InRect({dateX, y, right, y + L}, date, day == today ? accent : c.DayColor,
                    dtSingleLine | dtVCenter | dtEndEllipsis);
        hit({b, y, b + m_px.w, y + L}, "calendar_day", args, date);
        y += L;
        if (rec)
            for (const TXVActiveEventObject& entry : rec->entries) {
                const TXCustomVEventObject* event = entry.event;
                if (!event) continue;
                if (y + L > limit) break;
                const bool holiday = event->InheritsFrom(TXVHolidayObject::StaticClass());
                int32_t lineX = x + indent;
                if (pictures && !event->Image->IsEmpty()) {
                    DrawPicture(bitmap,
                                TXRect::FromSize(lineX, y + (L - m_iconSize) / 2, m_iconSize, m_iconSize),
                                *event->Image, m_page);
                    lineX += m_iconSize + T / 3;
                }
                text.SetFont(plainFont);
                if (!holiday && entry.startMinute >= 0 && entry.startMinute < 1440) {
                    text.InRect({lineX, y, lineX + timeW, y + L}, ClockTime(entry.startMinute), quiet,
                                dtSingleLine | dtVCenter | dtNoClip);
                    lineX += timeW;
                } else if (holiday) {
                    const double d = std::max(2, T / 4);
                    FillRounded(bitmap, lineX, y + (L - d) / 2, lineX + d, y + (L + d) / 2, d / 2, accent,
                                key);
                    lineX += static_cast<int32_t>(d) + T / 3;
                }
                const std::string summary = event->Summary.empty() ? event->DisplayText() : event->Summary;
                text.InRect({lineX, y, right, y + L}, summary, holiday ? holidayText : c.DayColor,
                            dtSingleLine | dtVCenter | dtEndEllipsis);
                hit({b, y, b + m_px.w, y + L}, holiday ? "calendar_holiday" : "calendar_event",
                    holiday ? args : event->UID, summary);
                y += L;
            }
        if (rec && rec->journal && y + T <= limit) {
            const int32_t h = excerpt(PlainNoteText(NoteText(*rec->journal)), y + (L - T) / 2, 3, c.DayColor);
            if (h > 0) {
                hit({b, y, b + m_px.w, y + h}, "calendar_day", args, date);
                y += h + (L - T);
            }
        }
        if (single) break;
    }
}

}  // namespace vx
