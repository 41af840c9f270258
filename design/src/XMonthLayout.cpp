// The month grid's layout: its shape, the font sizes that fit, the cells of the days and their hit areas.
#include <algorithm>
#include <cmath>

#include "XCalendarPainters.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDateFormat.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XLiveObjects.h"

namespace vx {

using namespace calendar_paint;

namespace {

TXRect Shrink(const TXRect& r, int32_t d) {
    return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
}

}  // namespace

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

}  // namespace vx
