// The schedule: the quick note, the journals and the holidays listed day by day, in the classic or airy look.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "XCalendarPainters.h"
#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/calendar/XVDataClasses.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDateFormat.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XLiveObjects.h"
#include "vexa/design/XPage.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/media/XBlend.h"
#include "vexa/media/XGradient.h"
#include "vexa/rtf/XRichText.h"

namespace vx {

using namespace calendar_paint;

namespace {

// The window colour the notes are rendered over, and the frames of the schedule.
constexpr TXColor kWindowColor = 0xFFFFFF;
// Used for the frames, the note font and the "more" marker.
constexpr TXColor kBlack = 0x000000;

}  // namespace

// Recomputes the first shown day and the text metrics. A dpi of 0 measures at kScreenDpi and then
// scales the height through ScaledLength, passing and taking it back with the sign flipped.
void TXDCustomVScheduleItem::ScaleTo(int dpi, int sourceDpi) {
    TXDWeekMonthItem::ScaleTo(dpi, sourceDpi);
    ComputeFirstShownDay();
    Measure measure;
    int32_t height = FontHeightFromPoints(10, dpi ? dpi : kScreenDpi);
    // The notes grow with the page's other lengths.
    if (!dpi) height = -ScaledLength(-height);
    m_fontPx = height;
    // The sample has a mark above and a descender, so the measured height covers both; the floor
    // of 1 keeps line heights from reaching zero.
    m_textH = std::max(1, measure.Extent(CalendarFont(height, 0), "Šy").Height);
    // The airy list's lines follow the font itself, so that they keep their proportion at every size.
    m_lineH = Airy() ? RoundPx(1.55 * std::abs(height)) : RoundPx(1.5 * m_textH);
    m_iconSize = m_textH;
}

// Renders rich text into a 32-bit buffer of the window colour, Width wide and the text height plus
// 20 tall. It returns that height, or 0 with an empty buffer, and sets Cut when the text ran past
// maxHeight − 20.
int32_t TXDCustomVScheduleItem::RenderNote(const std::string& text, int32_t width, int32_t maxHeight,
                                           TXBitmap& out, bool& cut) {
    // Margins: 6 left and right, 10 above and below.
    cut = false;
    // Emptying Out first means no earlier note remains after any of the early returns.
    out.SetSize(0, 0, 32);
    // The text needs room beyond the margins: more than 12 pixels of width and 20 of height.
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
    // An empty description falls back to the summary.
    return note.Description->IsEmpty() ? note.Summary : note.Description->Bytes();
}

// Shrinks an item's vertical extent for the time of a call, so that the background and border painting ends
// at Bottom.
class HeightLimit {
public:
    // Both extents shrink by the same amount, and the scaled one never falls below 0; e.g. laid
    // 300, scaled 280 and bottom 200 give scaled 180 and laid 200. The destructor restores both
    // values.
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
    // References into the item's own fields, so the limit must end before the item does.
    int32_t &m_laid, &m_scaled;
    int32_t m_oldLaid, m_oldScaled;
};
}  // namespace

// In the classic look the quick note is rendered here, before the background, so that its height
// can shorten the item. m_backBottom records where the background ends. The note buffer is cleared
// on every paint, so a removed note is not drawn again.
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
        // Only the quick note may use the whole height less its caption line; next to the journals
        // it gets at most two thirds of the height.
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
        // The inner scope restores m_h and m_px.h before the result is copied back.
        HeightLimit limit(m_h, m_px.h, bottom);
        TXDWeekMonthItem::PaintBack(part, TXRect::FromSize(0, 0, m_w, bottom), flags, key);
    }
    Blend(bitmap, part, 0, 0, 255);
}

// The data of a listed day (this month and the next), or null.
const TXVActiveDay* TXDCustomVScheduleItem::ListedDay(int32_t day) const {
    // Looks in this month, then next month; a firstDay of 0 marks a month with no data, and the
    // day is used as an index from the month's first day.
    for (const TXVActiveMonth* m : {m_live->ThisMonth, m_live->NextMonth}) {
        const int32_t first = static_cast<int32_t>(m->firstDay);
        if (m->firstDay != 0 && day >= first && day < first + m->Length())
            return &m->days[static_cast<size_t>(day - first)];
    }
    return nullptr;
}

// The last day the list may show: the end of next month.
int32_t TXDCustomVScheduleItem::LastListedDay() const {
    // Callers must have checked that NextMonth is set, as PaintFront does.
    const TXVActiveMonth& next = *m_live->NextMonth;
    return static_cast<int32_t>(next.firstDay) + next.Length() - 1;
}

// The locale's long date with the weekday's name, which the list's date lines always show.
std::string TXDCustomVScheduleItem::ListDateFormat() const {
    // The test for "dddd" ignores case; e.g. "d MMMM yyyy" becomes "dddd, d MMMM yyyy".
    std::string format = m_format->LongDateFormat;
    std::string lower = format;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower.find("dddd") == std::string::npos ? "dddd, " + format : format;
}

// Hit areas are cleared on each paint so they match what is drawn; without both months nothing is
// painted.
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
    // Areas are measured inside the item and moved by m_x, m_y into page coordinates.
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
        // When only the quick note shows and PaintEmpty is set, the frame takes the whole content
        // area; otherwise it encloses just the caption and the note.
        const TXRect frame =
            OnlyQuickNote() && PaintEmpty ? TXRect{b, b, right, limit} : TXRect{b, top, right, y};
        Frame(bitmap, frame, kBlack);
        y += 5;
    }

    const bool journals = VScheduleParts & (1 << vspJournals);
    // The single journal applies only when the journals part is off, so the journals part takes
    // precedence.
    const bool single = !journals && (VScheduleParts & (1 << vspJournal));
    if (!journals && !single) return;
    auto record = [&](int32_t day) { return ListedDay(day); };
    const int32_t lastDay = LastListedDay();
    const std::string longFormat = ListDateFormat();
    const int32_t today = Today();

    // The first shown day is always drawn, even without data; later days appear only with a
    // journal or entries. The loop stops once a date line no longer fits.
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
        // The journal gets the height left; RenderNote draws its own "more" marker when it is cut.
        if (rec && rec->journal && y < limit) {
            TXBitmap note;
            bool cut = false;
            if (RenderNote(NoteText(*rec->journal), m_px.w, limit - y, note, cut) > 0) {
                Blend(bitmap, note, b, y, NotesAlpha);
                y += note.Height();
            }
        }
        // A single journal's block reaches the bottom of the content area.
        const int32_t blockBottom = single ? limit : std::min(y, limit);
        const TXRect block{b, top, right, blockBottom};
        // Today gets a shadowed frame in the today colour, a single journal a black frame; other
        // blocks get left, right and bottom lines, with no line on top.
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
        // Blocks are 5 pixels apart.
        y = blockBottom + 5;
        if (single) break;
    }
}

namespace {
// A note's text without its formatting: the words a list has room for.
std::string PlainNoteText(const std::string& text) {
    // Text starting with '<' is kept as it is; other text is read as rich text. Line breaks and
    // tabs then become spaces and leading spaces are dropped, so an empty result means nothing to
    // show.
    std::string plain = text.empty() || text[0] == '<' ? text : ReadRichText(text).PlainText();
    for (char& ch : plain)
        if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
    const size_t first = plain.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : plain.substr(first);
}

std::string ClockTime(int minute) {
    char buf[8];
    // Hours wrap at 24 and minutes are zero-padded; e.g. 605 gives "10:05".
    std::snprintf(buf, sizeof buf, "%d:%02d", minute / 60 % 24, minute % 60);
    return buf;
}
}  // namespace

// The airy look draws no bands or frames: bold date lines, entries indented by one text height
// with a time or a holiday dot, journal excerpts, and half a line of space between days.
void TXDCustomVScheduleItem::PaintAiryFront(TXBitmap& bitmap, TXColor key) {
    const TXCalendarColors& c = *CalendarColors;
    const int32_t b = m_borderPx, L = m_lineH, T = m_textH, limit = b + m_px.h;
    // A quarter of the text height, at least 1 pixel, is kept free at each side.
    const int32_t x = b + std::max(1, T / 4), right = b + m_px.w - std::max(1, T / 4), indent = T;
    std::unique_ptr<TXCanvas> canvas = CreateCanvas(bitmap);
    if (!canvas) return;
    const TXColor panel = PanelBehind(c.DayColor);
    const TXColor accent = IsRgbColor(c.TodayColor) ? Accent(c.TodayColor) : c.DayColor;
    const TXColor quiet = MixColor(c.DayColor, panel, 0.3);
    const TXColor holidayText = IsRgbColor(c.HolidayColor) ? c.HolidayColor : c.DayColor;
    // The shadow has no offset and is a blur of a tenth of the text height, at least 1; with no
    // day shadow there is none.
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
        // The quick note appears only when its plain text is not empty and its caption line fits.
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
    // Every time uses one column, as wide as "88:88" plus half the text height.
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
            // The rule is max(2, T/6) wide and one text height tall, centred in the line.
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
                // Only a start minute within the day (0 to 1439) shows a time; a holiday gets a
                // dot of max(2, T/4) instead; other events start straight at lineX.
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
        // Up to three lines, lowered by (L − T)/2 like line text; y then advances by the excerpt's
        // height plus L − T to keep the same spacing.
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
