// The calendar items painted through the fixed-metrics canvas: a character is a box as high as the font and
// half as wide, so the places of texts can be found by their colour.
#include <gtest/gtest.h>

#include <set>

#include "DesignTestUtil.h"
#include "mock/PixelProbe.h"
#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/calendar/XVDataClasses.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XFixedMetricsCanvas.h"
#include "vexa/design/XLiveObjects.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"

namespace vx {
namespace {

using test::At;
using test::MakePage;
using test::RenderPage;

constexpr TXColor kPage = 0x00FF00, kBg = 0x101010, kSatBg = 0x202020, kSunBg = 0x303030, kHolBg = 0x404040,
                  kDay = 0x505050, kSat = 0x606060, kSun = 0x707070, kHol = 0x808080, kToday = 0x0000FF,
                  kShadow = 0x909090, kGrid = 0xA0A0A0, kPicture = 0xFF0000;

// A grid whose icon-row count can be set again after its days got pictures in the test.
class TestGrid : public TXDMonthItem {
    VX_CLASS(TestGrid, TXDMonthItem)
public:
    using TXDMonthItem::UpdateIconRows;
};

// The bounding box of Color within Area of B (empty when it does not occur there).
TXRect BoxIn(const TXBitmap& b, const TXRect& area, TXColor color) {
    TXRect r{area.Right, area.Bottom, area.Left, area.Top};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (At(b, x, y) == color)
                r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                     std::max(r.Bottom, y + 1)};
    return r.IsEmpty() ? TXRect{} : r;
}

TXRect Shrink(const TXRect& r, int d = 2) {
    return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
}

std::string Picture(TXColor color) {
    TXBitmap b(4, 4, 24);
    FillRect(b, {0, 0, 4, 4}, color);
    TXImageObject image;
    image.LoadFromBitmap(b);
    return image.Bytes();
}

class CalendarItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDesignClasses();
        SetCanvasFactory([](TXBitmap& b) { return std::make_unique<TXFixedMetricsCanvas>(b, 8, 0); });
        page->BgColor = kPage;
        page->BackgroundItem()->BgColor = kPage;
        format->FirstDay = 1;
        page->DataDefaults().SetFormat(*format);
        page->DataDefaults().SetDate(13, 5, 2026);  // a Wednesday
    }
    void TearDown() override { SetCanvasFactory(nullptr); }

    // A 280 × 320 box grid: cells of 40 × 40, a font of 21 pixels (its "888!" fits 40), digits 10 wide.
    TestGrid* Grid(int month, int year, TXDMonthType type = mtBox) {
        auto* g = page->AddItem<TestGrid>();
        g->Width = 280;
        g->Height = 320;
        g->Month = month;
        g->Year = year;
        g->MonthType = type;
        g->CalendarColors->Set({kBg, kSatBg, kSunBg, kHolBg, kDay, kSat, kSun, kHol, kToday, kShadow, kGrid});
        page->DataDefaults().SetChanged(true);
        return g;
    }
    void SetFirstDay(int first) {
        format->FirstDay = first;
        page->DataDefaults().SetFormat(*format);
    }

    std::unique_ptr<TXPageObject> page = MakePage(700, 400);
    std::unique_ptr<TXFormatSettingsObject> format = MakeOwned<TXFormatSettingsObject>();  // English
};

TEST_F(CalendarItemsTest, BoxCellsFollowTheFirstDayOfTheWeekAndTheLengthOfTheMonth) {
    struct Case {
        int month, year, firstDay;
        int column;   // of day 1
        int days;     // cells drawn
        int lastRow;  // week row of the last day
    } cases[] = {
        {5, 2026, 1, 4, 31, 4},  // Friday the 1st, Monday first
        {5, 2026, 7, 5, 31, 5},  // Sunday first: the 31st in a sixth row
        {5, 2026, 0, 4, 31, 4},  // 0: the default, Monday
        {2, 2026, 7, 0, 28, 3},  // starts on a Sunday with Sunday first: first column
        {2, 2024, 1, 3, 29, 4},  // leap year: a 29th cell
        {8, 2026, 1, 5, 31, 5},  // 31 days from a Saturday with Monday first: six week rows
    };
    for (const Case& c : cases) {
        page->Clear();
        page->ResizePage(700, 400, 0, 0, 0, 0);
        TestGrid* g = Grid(c.month, c.year);
        SetFirstDay(c.firstDay);
        TXBitmap out = RenderPage(*page);
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.year << " first " << c.firstDay);
        EXPECT_EQ(g->CellWidth(), 40);
        EXPECT_EQ(g->CellHeight(), 40);
        EXPECT_EQ(g->DayCell(1), TXRect::FromSize(c.column * 40, 80, 40, 40));
        EXPECT_FALSE(g->DayCell(c.days).IsEmpty());
        EXPECT_TRUE(g->DayCell(c.days + 1).IsEmpty());
        EXPECT_EQ(g->DayCell(c.days).Top, 80 + 40 * c.lastRow);
        EXPECT_LE(g->DayCell(c.days).Bottom, 320);
        // Every day's number is drawn in its own cell.
        for (int d : {1, c.days})
            EXPECT_FALSE(BoxIn(out, g->DayCell(d), kDay).IsEmpty() &&
                         BoxIn(out, g->DayCell(d), kSat).IsEmpty() &&
                         BoxIn(out, g->DayCell(d), kSun).IsEmpty())
                << d;
        TXAreaCollection hits;
        page->CollectHits(hits);
        EXPECT_EQ(hits.Count(), c.days);
    }
}

TEST_F(CalendarItemsTest, WeekendHolidayAndCustomDayFills) {
    TestGrid* g = Grid(5, 2026);
    page->Layout(0, 0);
    g->Live().Day(16).Holiday = true;  // a Saturday
    g->Live().Day(20).Holiday = true;  // a Wednesday with its own colours
    g->Live().Day(20).BgColor = 0x00FFFF;
    g->Live().Day(20).TextColor = 0xFFFF00;
    g->MarkDirty();
    TXBitmap out = RenderPage(*page);
    auto corner = [&](int d) { return At(out, g->DayCell(d).Left + 1, g->DayCell(d).Top + 1); };
    EXPECT_EQ(corner(9), kSatBg);   // Saturday
    EXPECT_EQ(corner(10), kSunBg);  // Sunday
    EXPECT_EQ(corner(16), kHolBg);  // the holiday wins over the Saturday
    EXPECT_FALSE(BoxIn(out, g->DayCell(16), kHol).IsEmpty());
    EXPECT_TRUE(BoxIn(out, g->DayCell(16), kSat).IsEmpty());
    EXPECT_EQ(corner(20), 0x00FFFFu);
    EXPECT_FALSE(BoxIn(out, g->DayCell(20), 0xFFFF00).IsEmpty());
    EXPECT_EQ(corner(19), kBg);
    EXPECT_EQ(At(out, 2, 2), kSunBg);     // the title row
    EXPECT_EQ(At(out, 2, 42), kSatBg);    // the weekday row
    EXPECT_EQ(At(out, 278, 42), kSunBg);  // the Sunday column reaches up to the title row
}

TEST_F(CalendarItemsTest, DatePosPlacesTheNumberLikeATelephoneKeypad) {
    // Day 12 (a Tuesday): "12" is two characters; the half font is 10 high and 5 wide per character.
    struct Case {
        int pos;
        TXRect box;  // relative to the cell; the last column of each character stays empty
    } cases[] = {
        {1, {4, 4, 13, 14}},
        {9, {26, 26, 35, 36}},
        {3, {26, 4, 35, 14}},
        {5, {10, 9, 29, 30}},  // full font, centred
    };
    TestGrid* g = Grid(5, 2026);
    for (const Case& c : cases) {
        g->SetIntValue(202, c.pos);
        TXBitmap out = RenderPage(*page);
        const TXRect cell = g->DayCell(12);
        EXPECT_EQ(BoxIn(out, cell, kDay), c.box.Offset(cell.Left, cell.Top)) << c.pos;
    }
}

TEST_F(CalendarItemsTest, TodayIsFramedOnlyWithATodayColour) {
    TestGrid* g = Grid(5, 2026);
    g->SetIntValue(150, 2);  // text shadow 2 pixels
    TXBitmap out = RenderPage(*page);
    const TXRect cell = g->DayCell(13);
    EXPECT_EQ(At(out, cell.Left, cell.Top), kToday);
    EXPECT_EQ(At(out, cell.Right - 1, cell.Bottom - 1), kToday);
    EXPECT_EQ(At(out, cell.Right + 1, cell.Bottom + 1), kShadow);  // the frame's shadow
    EXPECT_FALSE(BoxIn(out, Shrink(cell), kToday).IsEmpty());      // the number
    EXPECT_FALSE(BoxIn(out, Shrink(cell), kShadow).IsEmpty());     // its shadow

    g->CalendarColors->TodayColor = clNone;
    g->MarkDirty();
    out = RenderPage(*page);
    EXPECT_EQ(test::Count(out, kToday), 0);
    EXPECT_FALSE(BoxIn(out, Shrink(cell), kDay).IsEmpty());

    g->CalendarColors->TodayColor = kToday;
    g->SetBoolValue(150, true);  // SkipToday clears the colour for good
    out = RenderPage(*page);
    EXPECT_EQ(test::Count(out, kToday), 0);
    EXPECT_EQ(g->CalendarColors->TodayColor, clNone);
}

TEST_F(CalendarItemsTest, GridLinesBetweenTheCells) {
    TestGrid* g = Grid(5, 2026);
    g->SetIntValue(151, 2);
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(At(out, 39, 300), kGrid);  // vertical line 1 covers 39 and 40
    EXPECT_EQ(At(out, 40, 300), kGrid);
    EXPECT_NE(At(out, 41, 300), kGrid);
    EXPECT_EQ(At(out, 140, 160), kGrid);  // horizontal line 4
    EXPECT_NE(At(out, 39, 2), kGrid);     // none through the title row
    g->SetIntValue(151, 0);
    out = RenderPage(*page);
    EXPECT_EQ(test::Count(out, kGrid), 0);
}

TEST_F(CalendarItemsTest, RowAndColumnShapes) {
    // Row: 31 columns of 25 pixels (the fixed metrics' three digits); the height follows the text.
    page->ResizePage(800, 400, 0, 0, 0, 0);
    TestGrid* row = Grid(5, 2026, mtHorzLine);
    row->Width = 775;
    row->Height = 60;
    TXBitmap out = RenderPage(*page);
    ASSERT_GT(row->TextHeight(), 0);
    EXPECT_EQ(row->LaidHeight(), static_cast<int>(2.5 * row->TextHeight()));
    EXPECT_EQ(row->CellWidth(), 25);
    EXPECT_EQ(row->DayCell(1), TXRect::FromSize(0, 0, 25, row->LaidHeight()));
    EXPECT_EQ(row->DayCell(2).Left, 25);
    EXPECT_EQ(At(out, row->DayCell(2).Left + 1, row->LaidHeight() - 1), kSatBg);  // the 2nd is a Saturday
    EXPECT_EQ(At(out, row->DayCell(3).Left + 1, row->LaidHeight() - 1), kSunBg);
    EXPECT_EQ(At(out, row->DayCell(4).Left + 1, row->LaidHeight() - 1), kBg);
    EXPECT_EQ(At(out, row->DayCell(13).Left, 0), kToday);  // today's column framed
    // February of a leap year divides the width by 29.
    row->SetIntValue(200, 2);
    row->SetIntValue(201, 2024);
    out = RenderPage(*page);
    EXPECT_EQ(row->CellWidth(), 775 / 29);
    EXPECT_FALSE(row->DayCell(29).IsEmpty());

    // Column: one row per day, as wide as its texts.
    page->Clear();
    page->ResizePage(700, 400, 0, 0, 0, 0);
    page->BackgroundItem()->BgColor = kPage;
    TestGrid* col = Grid(5, 2026, mtClearVertLine);
    col->Height = 31 * 12;
    out = RenderPage(*page);
    EXPECT_EQ(col->BgColor, clNone);  // the clear shapes have no background
    EXPECT_GT(col->CellHeight(), col->TextHeight());
    EXPECT_EQ(col->DayCell(2).Top - col->DayCell(1).Top, col->CellHeight());
    EXPECT_LE(col->DayCell(31).Bottom, 31 * 12);
    EXPECT_EQ(At(out, 1, col->DayCell(4).Top + 1), kPage);  // a plain day: the page shows through
    EXPECT_EQ(At(out, 1, col->DayCell(2).Top + 1), kSatBg);
    EXPECT_LT(col->LaidWidth(), 280);  // the width follows the texts
}

// The fixed-metrics canvas, counting the texts measured through it.
class CountingCanvas : public TXFixedMetricsCanvas {
public:
    using TXFixedMetricsCanvas::TXFixedMetricsCanvas;
    static inline int measured = 0;
    TXSize TextExtent(const std::string& text) override {
        ++measured;
        return TXFixedMetricsCanvas::TextExtent(text);
    }
};

// Fonts are fitted to cells by bisection: a row or a box grid 100 000 pixels high gets the font its width
// allows after a few hundred measurements (stepping down a pixel at a time took hundreds of thousands).
TEST_F(CalendarItemsTest, HugeGridsFitTheirFontsWithFewMeasurements) {
    SetCanvasFactory([](TXBitmap& b) { return std::make_unique<CountingCanvas>(b, 8, 0); });
    const struct {
        TXDMonthType type;
        int32_t width;
        int32_t font;  // a character is half the font wide
    } cases[] = {
        // Box: "888!" in a cell of 280 / 7 = 40 pixels.
        {mtBox, 280, 21},
        // Row: three digits in 775 / 16 = 48 pixels (two lines of 16 days: the figures are a quarter larger
        // than in one line of 31).
        {mtHorzLine, 775, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        page->Clear();
        page->ResizePage(1000, 100000, 0, 0, 0, 0);
        TestGrid* g = Grid(5, 2026, c.type);
        g->Width = c.width;
        g->Height = 100000;
        CountingCanvas::measured = 0;
        page->Layout(0, 0);
        EXPECT_EQ(g->FontHeight(), c.font);
        EXPECT_LT(CountingCanvas::measured, 3000);
    }
}

TEST_F(CalendarItemsTest, OneHitPerDayWithItsDateAndHint) {
    TestGrid* g = Grid(2, 2024);
    g->Left = 10;
    g->Top = 20;
    page->Layout(0, 0);
    g->Live().Day(29).Hint = "Leap day";
    RenderPage(*page);
    TXAreaCollection hits;
    page->CollectHits(hits);
    ASSERT_EQ(hits.Count(), 29);
    const TXRect bounds = g->GetBoundsRect();
    for (int i = 0; i < hits.Count(); ++i) {
        const TXHitAreaItem& h = *hits.Item(i);
        EXPECT_EQ(h.Command, "calendar_day");
        EXPECT_EQ(h.Hit(), xhtCustom);
        char args[24];
        std::snprintf(args, sizeof args, "202402%02d", i + 1);
        EXPECT_EQ(h.Args, args);
        EXPECT_EQ(h.Area.Intersect(bounds), h.Area) << args;
        EXPECT_EQ(h.Area, Shrink(g->DayCell(i + 1)).Offset(10, 20));
    }
    EXPECT_EQ(hits.Item(28)->Caption, "Leap day");
}

TEST_F(CalendarItemsTest, PicturesAreDrawnAsIconsAndBecomeHits) {
    TestGrid* g = Grid(5, 2026);
    page->ResampleQuality = 1;
    page->Layout(0, 0);
    for (int i = 0; i < 3; ++i) {  // day 19: three pictures, day 20: one
        TXHitImageAreaItem* a = g->Live().Day(i < 2 ? 19 : 20).Areas.Add();
        a->Command = "calendar_event";
        a->Image->SetBytes(Picture(kPicture));
        a->Image->DataClass = kBitmapClass;
    }
    g->Live().Day(19).Areas.Add()->Image->Assign(g->Live().Day(19).Areas.Item(0)->Image.get());
    g->UpdateIconRows();
    EXPECT_EQ(g->IconRows(), 2);
    page->MarkAllDirty();
    TXBitmap out = RenderPage(*page);
    ASSERT_GT(g->IconSize(), 0);
    EXPECT_EQ(BoxIn(out, g->DayCell(20), kPicture), g->IconSquare(20, 0));
    EXPECT_EQ(BoxIn(out, g->DayCell(19), kPicture).Bottom, g->IconSquare(19, 1).Bottom);
    TXAreaCollection hits;
    page->CollectHits(hits);
    ASSERT_EQ(hits.Count(), 31 + 1 + 1);  // the days, day 20's picture, day 19's three behind one area
    const TXRect first = g->IconSquare(19, 0), second = g->IconSquare(19, 1);
    EXPECT_EQ(second.Top, first.Bottom);  // the second picture directly below the first
    EXPECT_EQ(hits.Item(31)->Area, (TXRect{first.Left, first.Top, second.Right, second.Bottom}));
    EXPECT_EQ(dynamic_cast<TXHitImageAreasItem*>(hits.Item(31))->Areas.Count(), 3);
    EXPECT_EQ(hits.Item(32)->Area, g->IconSquare(20, 0));
    // A day's own area starts after the icon column.
    EXPECT_EQ(hits.Item(19)->Area.Left, g->DayCell(20).Left + g->IconSize() + 2);

    // Without pictures (printing) neither icons nor picture areas.
    page->ShowPictures = false;
    g->UpdateIconRows();
    page->MarkAllDirty();
    out = RenderPage(*page);
    EXPECT_EQ(test::Count(out, kPicture), 0);
    page->CollectHits(hits);
    EXPECT_EQ(hits.Count(), 31);
}

TEST_F(CalendarItemsTest, WithoutACanvasFillsAndFramesButNoText) {
    SetCanvasFactory(nullptr);
    TestGrid* g = Grid(5, 2026);
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(At(out, g->DayCell(9).Left + 1, g->DayCell(9).Top + 1), kSatBg);
    EXPECT_EQ(At(out, g->DayCell(13).Left, g->DayCell(13).Top), kToday);
    EXPECT_EQ(test::Count(out, kDay), 0);
}

TEST_F(CalendarItemsTest, CaptionShowsTheMonthAndYear) {
    auto* caption = page->AddItem<TXDMonthTextItem>();
    caption->Width = 300;
    caption->Height = 30;
    caption->Month = 101;  // next month
    caption->TextColor = kDay;
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(caption->Text, "June 2026");
    // The text item draws the caption at the height of its box, left-aligned in its proportions.
    const TXRect ink = BoxIn(out, {0, 0, 300, 30}, kDay);
    EXPECT_EQ(ink.Left, 0);
    EXPECT_EQ(ink.Top, 0);
    EXPECT_GT(ink.Height(), 11);
    EXPECT_GT(ink.Width(), 9 * 5);
    EXPECT_LT(ink.Right, 300);
}

// ---- schedule ----

// The airy box: a caption row of 1.55 cells, a weekday row of 0.85 and the weeks the month has, so a panel
// anchored to the grid ends after the last used week; SixWeeks keeps six rows for months side by side.
TEST_F(CalendarItemsTest, AiryBoxHasTheRowsOfItsMonthAndAClearTypeScale) {
    const struct {
        int month, year;
        bool sixWeeks;
        int rows;
        int lastBottom;  // of the month's last day
    } cases[] = {
        {2, 2027, false, 4, 96 + 4 * 40},   // 28 days from a Monday
        {12, 2026, false, 5, 96 + 5 * 40},  // from a Tuesday
        {11, 2026, false, 6, 96 + 6 * 40},  // from a Sunday
        {2, 2027, true, 6, 96 + 4 * 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.year << (c.sixWeeks ? " six weeks" : ""));
        page->Clear();
        page->ResizePage(700, 400, 0, 0, 0, 0);
        TestGrid* g = Grid(c.month, c.year);
        g->Look = lkAiry;
        g->SixWeeks = c.sixWeeks;
        g->Width = 420;   // cells 60 wide: room for a caption of twice the figures in the fixed metrics
        g->Height = 336;  // 8.4 cells of 40
        TXBitmap out = RenderPage(*page);
        EXPECT_EQ(g->CellHeight(), 40);
        EXPECT_EQ(g->LaidHeight(), 62 + 34 + 40 * c.rows);
        const int days = DaysInMonth(c.year, c.month);
        EXPECT_EQ(g->DayCell(1).Top, 62 + 34);
        EXPECT_EQ(g->DayCell(days).Bottom, c.lastBottom);
        // Nothing of the grid below its last row.
        for (int x = 0; x < 420; x += 7) EXPECT_EQ(At(out, x, g->LaidHeight() + 1), At(out, x, 399)) << x;
        // The caption near twice the figures, the weekday names near 0.7 of them.
        EXPECT_NEAR(double(g->CaptionFontHeight()) / g->FontHeight(), 1.9, 0.15);
        EXPECT_NEAR(double(g->HeaderFontHeight()) / g->FontHeight(), 0.7, 0.1);
    }
}

// Besides their colours, the days tell what they hold: a neutral dot under a day with an event or a journal,
// a dot in the accent under a day with a holiday that keeps the day colours, and today a filled mark in the
// accent.
TEST_F(CalendarItemsTest, AiryDaysMarkTheirEntriesHolidaysAndToday) {
    for (TXDMonthType type : {mtClearBox, mtClearHorzLine, mtClearVertLine}) {
        SCOPED_TRACE(static_cast<int>(type));
        page->Clear();
        page->ResizePage(700, 400, 0, 0, 0, 0);
        TestGrid* g = Grid(5, 2026, type);
        g->Look = lkAiry;
        if (type == mtClearHorzLine) g->Width = 690;
        if (type == mtClearVertLine) g->Height = 390;
        page->Layout(0, 0);
        g->Live().Day(4).HasEntries = true;  // a Monday
        g->Live().Day(5).PlainHoliday = true;
        g->MarkDirty();
        TXBitmap out = RenderPage(*page);
        const TXColor ground = At(out, 699, 399);
        auto marks = [&](int day) {
            // The part of the cell beside (column) or under (box, row) the figure's line.
            TXRect r = g->DayCell(day);
            if (type == mtClearVertLine)
                r.Left = r.Right - 2 * g->DigitWidth();  // after the name and the figures
            else if (type == mtClearHorzLine)
                r.Top += (r.Height() * 5) / 6;
            else
                r.Top += (r.Height() * 4) / 5;
            std::set<TXColor> colors;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    if (At(out, x, y) != ground) colors.insert(At(out, x, y));
            return colors;
        };
        const TXRect c6 = g->DayCell(6);
        EXPECT_TRUE(marks(6).empty()) << c6.Left << "," << c6.Top << "," << c6.Right << "," << c6.Bottom
                                      << " " << (marks(6).empty() ? 0 : *marks(6).begin());
        const std::set<TXColor> entry = marks(4), holiday = marks(5);
        EXPECT_FALSE(entry.empty());
        EXPECT_FALSE(entry.contains(kToday));
        EXPECT_TRUE(holiday.contains(kToday));  // the accent is the today colour
        // Today (the 13th) on a filled mark in the accent.
        const TXRect today = g->DayCell(13);
        int accent = 0;
        for (int y = today.Top; y < today.Bottom; ++y)
            for (int x = today.Left; x < today.Right; ++x) accent += At(out, x, y) == kToday;
        EXPECT_GT(accent, today.Width() * today.Height() / 4);
    }
}

class ScheduleTest : public CalendarItemsTest {
protected:
    void SetUp() override {
        CalendarItemsTest::SetUp();
        schedule = page->AddItem<TXDVScheduleItem>();
        schedule->Left = 20;
        schedule->Top = 10;
        schedule->Width = 200;
        schedule->Height = 300;
        schedule->CalendarColors->Set(
            {kBg, kSatBg, kSunBg, kHolBg, kDay, kSat, kSun, kHol, kToday, kShadow, kGrid});
        for (auto [m, month] : {std::pair{&may, 5}, std::pair{&june, 6}}) {
            m->computed = true;
            m->year = 2026;
            m->month = static_cast<uint16_t>(month);
            m->firstDay = EncodeDate(2026, month, 1);
            for (int d = 1; d <= m->Length(); ++d) {
                m->days[d - 1].date = EncodeDate(2026, month, d);
                m->days[d - 1].day = static_cast<uint16_t>(d);
            }
        }
    }
    // Lays out (which resets the live object) and hands the schedule its months and note.
    void Bind() {
        page->Layout(0, 0);
        schedule->Live().ThisMonth = &may;
        schedule->Live().NextMonth = &june;
        schedule->Live().Notes = note.get();
        schedule->MarkDirty();
    }
    struct Hit {
        std::string Args, Caption;
        TXRect Area;
    };
    std::vector<Hit> Hits(const std::string& command) {
        TXAreaCollection hits;
        page->CollectHits(hits);
        std::vector<Hit> found;
        for (int i = 0; i < hits.Count(); ++i)
            if (hits.Item(i)->Command == command)
                found.push_back({hits.Item(i)->Args, hits.Item(i)->Caption, hits.Item(i)->Area});
        return found;
    }
    TXDVScheduleItem* schedule = nullptr;
    TXVActiveMonth may, june;
    std::unique_ptr<TXVQuickNoteObject> note = MakeOwned<TXVQuickNoteObject>();
};

TEST_F(ScheduleTest, AQuickNoteAloneEndsItsBackgroundBelowTheNote) {
    schedule->VScheduleParts = 1 << vspQNote;
    note->Summary = "Call the garage";
    Bind();
    TXBitmap out = RenderPage(*page);
    // 10 points at 96 DPI: 13 pixels; a line is 20; the note one line of 13 with margins 10 and 10.
    EXPECT_EQ(schedule->LineHeight(), 20);
    EXPECT_EQ(schedule->BackgroundBottom(), 20 + 33 + 5);
    EXPECT_EQ(At(out, 25, 10 + 20 + 33 + 2), kBg);        // the 5 pixels below the note
    EXPECT_EQ(At(out, 25, 10 + 58), kPage);               // and nothing further down
    EXPECT_EQ(At(out, 20, 10), 0x000000u);                // the black frame around band and note
    EXPECT_EQ(At(out, 26, 10 + 20 + 10 + 1), 0x000000u);  // the note's text, black over white
    EXPECT_EQ(At(out, 24, 10 + 20 + 2), 0xFFFFFFu);
    auto quick = Hits("quick_note");
    ASSERT_EQ(quick.size(), 1u);
    EXPECT_EQ(quick[0].Area, (TXRect{20, 10, 220, 30}));

    schedule->SetBoolValue(200, true);  // PaintEmpty: the whole item
    out = RenderPage(*page);
    EXPECT_EQ(At(out, 25, 300), kBg);
    EXPECT_EQ(At(out, 20, 309), 0x000000u);
}

TEST_F(ScheduleTest, ACutNoteShowsTheMoreMarker) {
    schedule->VScheduleParts = 1 << vspQNote;
    schedule->Height = 100;
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word ";
    note->Summary = text;
    Bind();
    TXBitmap out = RenderPage(*page);
    const int noteBottom = 10 + schedule->BackgroundBottom() - 5;
    // At most the item height less one line: 80, so 4 lines of 13 and the margins.
    EXPECT_EQ(schedule->BackgroundBottom(), 20 + 4 * 13 + 20 + 5);
    // (The frame's bottom line is the note's last row.)
    const TXRect marker =
        BoxIn(out, {20 + 200 - 16, noteBottom - 10, 20 + 200 - 6, noteBottom - 1}, 0x000000);
    EXPECT_EQ(marker, (TXRect{20 + 200 - 15, noteBottom - 9, 20 + 200 - 6, noteBottom - 4}));

    note->Summary = "short";
    schedule->MarkDirty();
    out = RenderPage(*page);
    const int shortBottom = 10 + schedule->BackgroundBottom() - 5;
    EXPECT_TRUE(
        BoxIn(out, {20 + 200 - 16, shortBottom - 10, 20 + 200 - 6, shortBottom - 1}, 0x000000).IsEmpty());
}

TEST_F(ScheduleTest, WeekDaySevenOnAWednesdayShowsTheSundayBeforeTheWeek) {
    schedule->VScheduleParts = 1 << vspJournal;
    schedule->SetIntValue(200, 7);
    Bind();
    EXPECT_EQ(schedule->FirstShownDay(), static_cast<int32_t>(EncodeDate(2026, 5, 10)));
    TXBitmap out = RenderPage(*page);
    auto days = Hits("calendar_day");
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].Args, "20260510");
    EXPECT_EQ(days[0].Area, (TXRect{20, 10, 220, 30}));
    // Not today: a closed black block down to the bottom of the item.
    EXPECT_EQ(At(out, 100, 309), 0x000000u);
    EXPECT_EQ(At(out, 219, 200), 0x000000u);
}

TEST_F(ScheduleTest, JournalsListTheDaysWithEntriesAndTheirHolidays) {
    schedule->VScheduleParts = 1 << vspJournals;
    auto holiday = MakeOwned<TXVHolidayObject>();
    holiday->Summary = "Whit Monday";
    may.days[24].entries.push_back({static_cast<int32_t>(EncodeDate(2026, 5, 25)), -1, -1, holiday.get()});
    auto journal = MakeOwned<TXVJournalObject>();
    journal->Summary = "Trip notes";
    june.days[2].journal = journal.get();
    Bind();
    TXBitmap out = RenderPage(*page);
    auto days = Hits("calendar_day");
    ASSERT_EQ(days.size(), 3u);  // today, the holiday's day, the journal's day
    EXPECT_EQ(days[0].Args, "20260513");
    EXPECT_EQ(days[1].Args, "20260525");
    EXPECT_EQ(days[2].Args, "20260603");
    auto holidays = Hits("calendar_holiday");
    ASSERT_EQ(holidays.size(), 1u);
    EXPECT_EQ(holidays[0].Args, "20260525");
    EXPECT_EQ(holidays[0].Caption, "Whit Monday");
    EXPECT_EQ(holidays[0].Area.Top, days[1].Area.Bottom);
    // Today's block is framed in the today colour, the others open at the top in black.
    EXPECT_EQ(At(out, 20, 11), kToday);
    EXPECT_EQ(At(out, 20, days[1].Area.Top + 1), 0x000000u);
    EXPECT_FALSE(BoxIn(out, holidays[0].Area, kHol).IsEmpty());  // the holiday's summary
}

// The fixed-metrics canvas, keeping every text drawn with its rectangle.
class RecordingCanvas : public TXFixedMetricsCanvas {
public:
    using TXFixedMetricsCanvas::TXFixedMetricsCanvas;
    struct Text {
        std::string text;
        TXRect rect;
        TXColor color;
        uint32_t flags;
    };
    static inline std::vector<Text> drawn;

protected:
    int32_t DoDrawText(const std::string& text, TXRect& rect, uint32_t flags) override {
        if (!(flags & dtCalcRect)) drawn.push_back({text, rect, Font().Color, flags});
        return TXFixedMetricsCanvas::DoDrawText(text, rect, flags);
    }
};

// The airy list: per day its date line, its holidays and events with titles and start times (today's timed
// event included, an all-day event by its title), the journal's first lines; no quick-note bar while the
// note is empty, no boxes, cut text ending in "…".
TEST_F(ScheduleTest, AiryListShowsTitlesTimesAndJournalsWithoutBoxes) {
    SetCanvasFactory([](TXBitmap& b) { return std::make_unique<RecordingCanvas>(b, 8, 0); });
    schedule->Look = lkAiry;
    schedule->VScheduleParts = (1 << vspQNote) | (1 << vspJournals);
    schedule->Height = 200;
    auto dentist = MakeOwned<TXVEventObject>();
    dentist->Summary = "Dentist";
    auto offsite = MakeOwned<TXVEventObject>();
    offsite->Summary = "Offsite";
    auto holiday = MakeOwned<TXVHolidayObject>();
    holiday->Summary = "Whit Monday";
    const int32_t today = static_cast<int32_t>(EncodeDate(2026, 5, 13));
    may.days[12].entries.push_back({today, 16 * 60 + 30, 17 * 60, dentist.get()});
    may.days[12].entries.push_back({today, -1, -1, offsite.get()});
    may.days[24].entries.push_back({today + 12, -1, -1, holiday.get()});
    auto journal = MakeOwned<TXVJournalObject>();
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    journal->Summary = words;
    may.days[12].journal = journal.get();
    Bind();
    RecordingCanvas::drawn.clear();
    TXBitmap out = RenderPage(*page);
    auto find = [](const std::string& text) -> const RecordingCanvas::Text* {
        for (const auto& t : RecordingCanvas::drawn)
            if (t.text == text) return &t;
        return nullptr;
    };
    const auto* time = find("16:30");
    const auto* title = find("Dentist");
    ASSERT_NE(time, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(time->rect.Top, title->rect.Top);  // one line: the time, then the title
    EXPECT_LT(time->rect.Left, title->rect.Left);
    ASSERT_NE(find("Offsite"), nullptr);
    ASSERT_NE(find("Whit Monday"), nullptr);
    EXPECT_EQ(find(TXLg::Current().Text(txt::QuickNoteCaption)), nullptr);  // the note is empty
    auto events = Hits("calendar_event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Caption, "Dentist");
    // The journal in the day colour, at most three lines, cut with "…" by the canvas.
    const RecordingCanvas::Text* excerpt = nullptr;
    for (const auto& t : RecordingCanvas::drawn)
        if (t.text.starts_with("word word")) excerpt = &t;
    ASSERT_NE(excerpt, nullptr);
    EXPECT_EQ(excerpt->color, kDay);
    EXPECT_EQ(excerpt->flags & (dtWordBreak | dtEndEllipsis), uint32_t{dtWordBreak | dtEndEllipsis});
    EXPECT_LE(excerpt->rect.Height(), 3 * schedule->TextHeight());
    // No frames: nothing black anywhere in the item.
    for (int y = 10; y < 210; ++y)
        for (int x = 20; x < 220; ++x) ASSERT_NE(At(out, x, y), 0x000000u) << x << "," << y;
}

}  // namespace
}  // namespace vx
