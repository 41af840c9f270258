// Painting of the calendar items: the month caption, the look they share and the month grid in its box, row
// and column shapes. Fills, lines and pictures go straight into the item buffers; texts go through the canvas
// and are left out when no canvas is installed.
#include <algorithm>
#include <cmath>

#include "XCalendarPainters.h"
#include "XPaintOps.h"
#include "vexa/core/XClock.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XDateFormat.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XLiveObjects.h"
#include "vexa/design/XPage.h"

namespace vx {

using namespace calendar_paint;

namespace {

// A holiday's second mark besides its colour: a bar under its day number (X, Y and Size are the number's
// box), so that it shows to people who cannot tell the colours apart and over any cell colour.
void HolidayBar(TXBitmap& bitmap, int32_t x, int32_t y, TXSize size, TXColor color) {
    // Returns without drawing when the number's box has no width, as when no canvas measured it
    // and the size stayed {}, or when the colour is not a plain RGB colour such as clNone.
    if (size.Width <= 0 || !IsRgbColor(color)) return;
    // The bar is a twelfth of the number's height, at least one pixel, and lies on its last rows:
    // a box 24 high at y 100 gives a 2-pixel bar from 122 to 124; a box 10 high still gets 1
    // pixel.
    const int32_t thick = std::max(1, size.Height / 12), top = y + size.Height - thick;
    Fill(bitmap, {x, top, x + size.Width, top + thick}, color);
}

// Tints a rectangle with Color at Opacity (0–255) over what is there.
void Tint(TXBitmap& bitmap, const TXRect& rect, TXColor color, int opacity, TXColor key) {
    // An empty rectangle or a colour that is not RGB leaves the bitmap untouched.
    if (!IsRgbColor(color) || rect.IsEmpty()) return;
    // The rectangle is clipped to the bitmap first, so callers may pass cells that reach past its
    // edges.
    const TXRect r = rect.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
    const TXColor c = DrawingColor(color);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (!paint::IsKeyPixel(bitmap, x, y, key)) paint::MixPixel(bitmap, x, y, c, opacity, key);
}

}  // namespace

// ---- month caption ----

std::string TXDMonthTextItem::CaptionText() const {
    // A shown month outside 1..12 gives an empty caption, which ScaleTo takes as "keep the current
    // Text".
    if (m_shownMonth < 1 || m_shownMonth > 12) return {};
    return m_format->LongMonthNames[m_shownMonth - 1] + " " + std::to_string(m_shownYear);
}

void TXDMonthTextItem::ScaleTo(int dpi, int sourceDpi) {
    // Text changes, and the item is marked dirty, only when the caption differs. Repeated scaling
    // of an unchanged month therefore causes no repaint. The text item's own ScaleTo runs after
    // Text is set.
    if (std::string caption = CaptionText(); !caption.empty() && caption != Text) {
        Text = caption;
        m_dirty = true;
    }
    TXDTextItem::ScaleTo(dpi, sourceDpi);
}

// ---- common calendar look ----

void TXDWeekMonthItem::FollowCalendarColors() {
    // A clear shape gets no background at all; otherwise the item takes the calendar's background.
    // A background is needed when that is none or the image has transparency.
    const TXColor bg = ClearShape() ? clNone : CalendarColors->BgColor;
    if (BgColor != bg) {
        BgColor = bg;
        m_needsBackground = BgColor == clNone || Image->HasTransparency();
        m_dirty = true;
    }
    // Only the blended border styles follow the calendar background; other border colours are kept
    // as set.
    if ((BorderStyle == bsBlendLowered || BorderStyle == bsBlendRaised) &&
        BorderColor != CalendarColors->BgColor) {
        BorderColor = CalendarColors->BgColor;
        m_dirty = true;
    }
}

void TXDWeekMonthItem::Paint(TXBitmap& target, const TXRect& rect, int flags) {
    // SkipToday clears TodayColor in the shared CalendarColors itself, so DayTextColor and the
    // today frames see no today colour afterwards.
    if (SkipToday && CalendarColors->TodayColor != clNone) {
        CalendarColors->TodayColor = clNone;
        m_dirty = true;
    }
    // The colours are brought up to date before the border item paints, so it paints with the
    // current calendar background.
    FollowCalendarColors();
    TXDBorderItem::Paint(target, rect, flags);
}

// Name and style come from the item's font, height and colour from the caller; the colour goes
// through DrawingColor.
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
    // The page's "Date" default counts only as a real date: year 1–9999, month 1–12, and a day
    // within the month. A stored 30 February falls back to the clock.
    if (m_page)
        if (auto* date = dynamic_cast<TXDDefaultDate*>(m_page->DataDefaults().Find("Date"));
            date && date->Year >= 1 && date->Year <= 9999 && date->Month >= 1 && date->Month <= 12 &&
            date->Day >= 1 && date->Day <= DaysInMonth(date->Year, date->Month))
            return static_cast<int32_t>(EncodeDate(date->Year, date->Month, date->Day));
    // The local time's whole days; floor drops the time of day, giving the same serial as
    // EncodeDate.
    return static_cast<int32_t>(std::floor(TXSystemTimeSource::Instance().LocalNow()));
}

// ---- month grid ----

TXColor TXDMonthItem::DayTextColor(int day, bool today) const {
    // Order of precedence: today (when its colour is RGB), then the holiday's own text colour or
    // the common holiday colour, then Saturday (ISO 6), Sunday (7), then the day colour.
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
    // The cells are computed before DayCell and the cell sizes are read below.
    UpdateCells();
    if (GridShape() == Shape::Box)
        PaintBoxBack(bitmap, key);
    else
        PaintLineBack(bitmap, key);
}

void TXDMonthItem::PaintBoxBack(TXBitmap& bitmap, TXColor key) {
    const TXCalendarColors& c = *CalendarColors;
    // In the airy look only holiday cells are filled, as rounded boxes inset by a fourteenth of
    // the cell height: cells 42 high get a 3-pixel inset.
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
        // Each line is g pixels wide, centred on the boundary: with g 3 at y 200 it covers rows
        // 199 to 201. Rows get only the lines between week rows; columns get the six inner lines
        // down to the last used row.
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
    // The fills overlap on purpose. First the two top rows take the Saturday background. Then the
    // weekend columns cover the whole height. Then the title row is painted again in the Sunday
    // background.
    const int32_t b = m_borderPx, cw = m_cellW, rh = m_cellH, right = b + m_px.w, bottom = b + m_px.h;
    // Title and weekday rows, the weekend columns over the whole height, the title row again.
    Fill(bitmap, {b, b, right, b + 2 * rh + 1}, c.SaturdayBgColor);
    for (const auto& [weekday, color] : {std::pair{6, c.SaturdayBgColor}, std::pair{7, c.SundayBgColor}}) {
        const int col = ColumnOf(weekday);
        // The last column reaches the right edge, so a width that 7 does not divide leaves no gap:
        // w 705 with cw 100 gives column 6 a width of 105.
        Fill(bitmap, {b + col * cw, b, col == 6 ? right : b + (col + 1) * cw, bottom}, color);
    }
    Fill(bitmap, {b, b, right, b + rh + 1}, c.SundayBgColor);
    // Holiday cells are filled after the weekend columns, so a holiday's colour wins over the
    // weekend's.
    for (int d = 1; d <= ShownDays(); ++d) {
        const TXDDayLiveObject& live = m_live->Day(d);
        if (live.Holiday)
            Fill(bitmap, DayCell(d), IsRgbColor(live.BgColor) ? live.BgColor : c.HolidayBgColor);
    }
    // Vertical lines start below the title row. Horizontal lines fall at the bottoms of the first
    // seven rows: the title, the weekday names and five week rows.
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
            // Here the inset follows the cell's shorter side, since row and column cells need not
            // be square.
            const int32_t inset = std::max(1, std::min(r.Width(), r.Height()) / 14);
            FillRounded(bitmap, r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset,
                        TodayRadius(), IsRgbColor(live.BgColor) ? live.BgColor : c.HolidayBgColor, key);
            continue;
        }
        // A weekday that is no holiday keeps clNone and is handed to Fill as such.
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
    // The canvas may be null; each front painter then skips or sizes its texts accordingly while
    // fills and frames still go into the bitmap.
    std::unique_ptr<TXCanvas> canvas = CreateCanvas(bitmap);
    if (Airy())
        PaintAiryFront(bitmap, canvas.get(), key);
    else if (GridShape() == Shape::Box)
        PaintBoxFront(bitmap, canvas.get());
    else
        PaintLineFront(bitmap, canvas.get());
    // Pictures are drawn only when the layout reserved icon rows and the page, if any, shows
    // pictures.
    if (m_iconRows > 0 && (!m_page || m_page->ShowPictures))
        for (int d = 1; d <= ShownDays(); ++d) PaintIcons(bitmap, d);
}

void TXDMonthItem::PaintIcons(TXBitmap& bitmap, int day) {
    const TXImageAreaCollection& areas = m_live->Day(day).Areas;
    // A day shows at most m_iconRows of its pictures; the rest stay in its areas without being
    // drawn here.
    for (int i = 0; i < std::min(areas.Count(), m_iconRows); ++i)
        DrawPicture(bitmap, IconSquare(day, i), *areas.Item(i)->Image, m_page);
}

void TXDMonthItem::PaintBoxFront(TXBitmap& bitmap, TXCanvas* canvas) {
    const TXCalendarColors& c = *CalendarColors;
    const int32_t b = m_borderPx, cw = m_cellW, rh = m_cellH, s = m_dayShadowPx;
    ShadowText text(canvas, s, c.DayShadowColor);
    const int days = ShownDays();
    // With no days to show, nothing is drawn, not even the title.
    if (days == 0) return;
    // The title: month name and year.
    text.SetFont(CalendarFont(m_fontH, 0));
    // The month names are indexed by the shown month, so this relies on it being 1..12.
    const std::string& month = MonthLength == mtShort ? m_format->ShortMonthNames[m_shownMonth - 1]
                                                      : m_format->LongMonthNames[m_shownMonth - 1];
    text.InRect({b + rh / 4, b, b + m_px.w, b + rh}, month + " " + std::to_string(m_shownYear), c.SundayColor,
                dtSingleLine | dtVCenter | dtNoClip);
    // The weekday names, in a font that lets the widest fit its column.
    int32_t nameFont = m_fontH;
    // Font sizes are searched only when there is a canvas to measure with. The weekday-name font
    // is the largest height from 6 up to the day font that LargestFitting accepts. The test is
    // that the widest of the seven names fits a column less the grid width. A result under 6
    // becomes 5, and fonts of 5 or less are kept unchanged.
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
    // A FirstDay outside 1..7 counts as Monday. Each column maps to an ISO weekday cyclically:
    // FirstDay 7 puts Sunday in column 0 and Monday in column 1.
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
    // Only the centred position keeps the full font; the others take half of it, at least 1 pixel.
    text.SetFont(CalendarFont(centred ? m_fontH : std::max(1, m_fontH / 2), 0));
    // A DatePos outside 1..9 counts as 1. Row and column of the keypad follow from it: 6 gives
    // vert 1 and horz 2, vertically centred and right-aligned with margin m.
    const int pos = DatePos >= 1 && DatePos <= 9 ? DatePos : 1;
    const int vert = (pos - 1) / 3, horz = (pos - 1) % 3;
    // The margin is a tenth of the row height: 5 pixels in 50-pixel rows.
    const int32_t m = rh / 10, todayDay = Today();
    for (int d = 1; d <= days; ++d) {
        const TXRect cell = DayCell(d);
        // Today is matched by comparing date serials, so a "Date" default in another month marks
        // no day here.
        const bool today = static_cast<int32_t>(EncodeDate(m_shownYear, m_shownMonth, d)) == todayDay;
        const std::string number = std::to_string(d);
        // Without a canvas the size is zero: figures are placed as if they had no extent and
        // HolidayBar draws nothing.
        const TXSize size = canvas ? text.Extent(number) : TXSize{};
        const int32_t x = horz == 0   ? cell.Left + m
                          : horz == 1 ? cell.Left + (cw - size.Width) / 2
                                      : cell.Left + cw - m - size.Width;
        const int32_t y = vert == 0   ? cell.Top + m
                          : vert == 1 ? cell.Top + (rh - size.Height) / 2
                                      : cell.Top + rh - m - size.Height;
        text.Out(x, y, number, DayTextColor(d, today));
        // The bar takes the day's colour as if it were not today, so it keeps the holiday colour
        // on today as well.
        if (m_live->Day(d).Holiday) HolidayBar(bitmap, x, y, size, DayTextColor(d, false));
        if (today && IsRgbColor(c.TodayColor)) {
            const TXRect frame = TXRect::FromSize(cell.Left, cell.Top, cw, rh);
            // The shadow frame is drawn first, offset by the shadow distance, so the today frame
            // lies over it.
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
    // In rows the name sits above the figure. With gap 2, text height 12 and one icon row of 16,
    // the name starts 18 pixels down and the figure 34.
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
            // In columns the name starts a digit in from the border and the figure follows after
            // the widest name and a second digit.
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
    // A fifth of the cell's shorter side, at least 1: cells of 40 by 30 give 6.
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
    // Without an RGB today colour the holiday colour serves as the accent. Text on the accent is
    // near-black or white, chosen by the accent's luminance.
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
    // This writer has no offset shadow, only the halo whose sigma HaloSigma gives.
    ShadowText text(canvas, 0, c.DayShadowColor, HaloSigma(), key);
    if (shape == Shape::Box) {
        // The caption: month and year, left-aligned with the figures of the first column.
        TXCanvasFont captionFont = CalendarFont(m_captionFontH, 0);
        captionFont.Style |= 1u << fsBold;
        text.SetFont(captionFont);
        const std::string& month = MonthLength == mtShort ? m_format->ShortMonthNames[m_shownMonth - 1]
                                                          : m_format->LongMonthNames[m_shownMonth - 1];
        // The caption starts where a two-digit figure centred in the first column starts: with cw
        // 60 and digits 10 wide, 20 pixels in.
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
    // Dots are 0.11 of the row height in a box, 0.15 of the text height otherwise, at least 3:
    // rows of 100 give 11.
    const int32_t dot = std::max(3, RoundPx((shape == Shape::Box ? 0.11 * rh : 0.15 * m_textH)));
    struct TodayText {
        TXRect rect;
        std::string text;
        uint32_t flags;
    };
    // Today's texts are collected here and drawn only after text.Finish(), with a second writer.
    std::vector<TodayText> todays;
    // A day gets a dot for entries and one for a plain holiday, centred on cx. The step is 1.7
    // dots: two 6-pixel dots sit 5.1 pixels either side of cx. With neither, nothing is drawn.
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
        // Unlike the boxed front, a day counts as today here only when the today colour is RGB,
        // since the accent and the on-accent colour depend on it.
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
            // The figure's box is text-high, centred at 45% of the cell height.
            const TXRect r{cell.Left, RoundPx(cy - m_textH / 2.0), cell.Right, RoundPx(cy + m_textH / 2.0)};
            if (today) {
                // Today's rounded square is 0.92 of the cell's shorter side, centred in the cell.
                const double side = 0.92 * std::min(cw, rh);
                FillRounded(bitmap, cx - side / 2, cell.Top + (rh - side) / 2, cx + side / 2,
                            cell.Top + (rh + side) / 2, TodayRadius(), accent, key);
                todays.push_back({r, number, dtSingleLine | dtCenter | dtNoClip});
            } else {
                text.InRect(r, number, color, dtSingleLine | dtCenter | dtNoClip);
            }
            // The bar takes the figure's colour, so on today it is drawn in the on-accent colour
            // over the accent.
            if (holiday) HolidayBar(bitmap, RoundPx(cx - size.Width / 2.0), r.Top, size, color);
            marks(d, cx, cell.Top + 0.85 * rh, today);
        } else if (shape == Shape::Row) {
            // Name, figures and marks down the line: at 0.06, 0.44 and 0.88 of its height (after the
            // pictures).
            const int32_t lineTop = cell.Top + m_iconRows * m_iconSize,
                          lineH = cell.Height() - m_iconRows * m_iconSize;
            // The gap is 6% of the line height, at least 1: a 100-pixel line puts the name at 6
            // and the figure at 44.
            const int32_t q = std::max(1, RoundPx(0.06 * lineH));
            const int32_t nameTop = lineTop + q;
            const int32_t numberTop = lineTop + RoundPx(0.44 * lineH);
            const TXRect nameRect{cell.Left, nameTop, cell.Right, nameTop + m_textH};
            const TXRect numberRect{cell.Left, numberTop, cell.Right, numberTop + m_textH};
            if (today) {
                // Today's panel runs from a gap above the name to a gap below the figure, inset by
                // a twelfth of the cell width on each side.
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
                // Today's bar reaches 2.6 digits past the figures, so it also covers the marks
                // centred 1.4 digits past them.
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
        // A writer with no shadow and no halo.
        ShadowText plain(canvas, 0, clNone);
        for (const TodayText& t : todays) {
            // The font is set for each text before it is drawn.
            plain.SetFont(CalendarFont(m_fontH, 0));
            plain.InRect(t.rect, t.text, onAccent, t.flags);
        }
    }
}

}  // namespace vx
