/*
 * Tests how design defaults reach page items and how page data defaults drive a month grid's live
 * days. Each default kind changes, or is read back from, only items that carry its properties, and
 * a month style copies just the font's name. The page's data defaults keep a changed mark, and
 * photo-pack defaults pick their colours from the photo, the pack or the user. A calendar engine
 * over a temporary store turns holidays, journals and pictures into day marks, hints and click
 * areas. DisplayedMonth's month and year encoding and a day's hand-over of its areas are traced
 * case by case.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DesignTestUtil.h"
#include "mock/ManualLoop.h"
#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/design/XLiveObjects.h"
#include "vexa/lang/XLg.h"
#include "vexa/packs/XFotoPack.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// In the cases, m 1..12 is a fixed month and 0 is today's month; m above 100 counts m - 100 months
// ahead and m below -100 counts -m - 100 months back. For example, 124 in 12/2026 is 24 months
// ahead of December, which lands on December 2028.
TEST(DisplayedMonthTest, FixedAndRelativeMonths) {
    struct Case {
        // m and y are the encoded inputs, todayM and todayY the current date, and month and year
        // the result the case expects.
        int m, y, todayM, todayY, month, year;
    } cases[] = {
        {0, 0, 7, 2026, 7, 2026},      // today's month
        {3, 0, 7, 2026, 3, 2026},      // fixed month of this year
        {3, 2024, 7, 2026, 3, 2024},   // fixed year
        {3, 101, 7, 2026, 3, 2027},    // 1..200: relative year, 100 = this year
        {3, -1, 7, 2026, 3, 2125},     // y < 0: Y + y + 100
        {101, 0, 12, 2026, 1, 2027},   // next month in December
        {101, 0, 7, 2026, 8, 2026},    //
        {111, 0, 1, 2026, 12, 2026},   // eleven ahead in January stays in the year
        {112, 0, 1, 2026, 1, 2027},    // twelve ahead
        {124, 0, 12, 2026, 12, 2028},  // two years ahead
        {-101, 0, 1, 2026, 12, 2025},  // previous month in January
        {-101, 0, 7, 2026, 6, 2026},   //
        {-112, 0, 5, 2026, 5, 2025},   // a year back
        {-100, 0, 5, 2026, 5, 2026},   // no months back
    };
    for (const Case& c : cases) {
        // Every expected month and year is nonzero, so a call that left these outputs untouched
        // would fail both checks.
        int month = 0, year = 0;
        DisplayedMonth(c.m, c.y, c.todayM, c.todayY, month, year);
        EXPECT_EQ(month, c.month) << c.m << "/" << c.y << " in " << c.todayM << "/" << c.todayY;
        EXPECT_EQ(year, c.year) << c.m << "/" << c.y << " in " << c.todayM << "/" << c.todayY;
    }
}

// Registers the design classes before each test and gives each test a fresh 800 × 600 page with no
// margins.
class DefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDesignClasses(); }
    std::unique_ptr<TXPageObject> page = test::MakePage(800, 600);
};

// ApplyDefaultTo returns whether the item carries the default's properties. The month colour
// default is applied all or nothing: a shape has a border but no calendar colours, so it is
// refused and its border colour stays 0.
TEST_F(DefaultsTest, EachDefaultReachesOnlyItsKindOfItem) {
    auto* grid = page->AddItem<TXDMonthItem>();
    auto* text = page->AddItem<TXDTextItem>();
    auto* shape = page->AddItem<TXDShapeItem>();
    auto* schedule = page->AddItem<TXDVScheduleItem>();
    TXDDefaultNotesAlpha notes;
    notes.NotesAlpha = 40;
    EXPECT_FALSE(ApplyDefaultTo(notes, *grid));
    EXPECT_TRUE(ApplyDefaultTo(notes, *schedule));
    EXPECT_EQ(schedule->NotesAlpha, 40);
    TXDDefaultBlendContrast contrast;
    contrast.BlendContrast = 63;
    EXPECT_TRUE(ApplyDefaultTo(contrast, *text));
    EXPECT_FALSE(ApplyDefaultTo(contrast, *shape));
    EXPECT_EQ(text->BlendContrast, 63);
    TXDDefaultMonthColor colors;
    // Eleven colours are set in order, and GridColor is the eleventh, as the grid's value of 11
    // below shows.
    colors.CalendarColors->Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    colors.BorderColor = 0x123456;
    EXPECT_FALSE(ApplyDefaultTo(colors, *shape));  // a border item, but no calendar colours
    EXPECT_EQ(shape->BorderColor, 0);
    EXPECT_TRUE(ApplyDefaultTo(colors, *grid));
    EXPECT_EQ(grid->CalendarColors->GridColor, 11);
    EXPECT_EQ(grid->BorderColor, 0x123456);
    TXDDefaultBorderColor border;
    border.BorderColor = 0x654321;
    EXPECT_TRUE(ApplyDefaultTo(border, *shape));
    EXPECT_EQ(shape->BorderColor, 0x654321);
    TXDDefaultAlpha alpha;
    alpha.UseBgAlpha = true;
    alpha.BgAlpha = 63;
    // The alpha default reaches all three item kinds, unlike the narrower defaults above.
    for (TXDesignItem* it : std::initializer_list<TXDesignItem*>{grid, text, shape}) {
        EXPECT_TRUE(ApplyDefaultTo(alpha, *it));
        EXPECT_TRUE(it->UseBgAlpha);
        EXPECT_EQ(it->BgAlpha, 63);
    }
}

// ApplyDefaults finds the list entry named by the item's DefaultName. From the style's font it
// copies only the name, so the template's size 31, colour and bold style survive. The other style
// fields are copied whole, and the item is marked dirty.
TEST_F(DefaultsTest, FontsAreAppliedByNameOnly) {
    auto* grid = page->AddItem<TXDMonthItem>();
    grid->Font->Name = "Template Face";
    grid->Font->Size = 31;
    grid->Font->Color = 0x0000FF;
    grid->Font->Style = 1 << fsBold;
    grid->DefaultName = "DefaultCalendar";
    TXDDefaultList list;
    auto* style = list.Add<TXDDefaultMonthStyle>("DefaultCalendar");
    style->Font->Name = "User Face";
    style->Font->Size = 8;
    style->DayShadow = 3;
    style->DaySpace = 7;
    style->BorderWidth = 2;
    page->ApplyDefaults(list);
    EXPECT_EQ(grid->Font->Name, "User Face");
    EXPECT_EQ(grid->Font->Size, 31);
    EXPECT_EQ(grid->Font->Color, 0x0000FF);
    EXPECT_EQ(grid->Font->Style, 1 << fsBold);
    EXPECT_EQ(grid->DayShadow, 3);
    EXPECT_EQ(grid->DaySpace, 7);
    EXPECT_EQ(grid->BorderWidth, 2);
    EXPECT_TRUE(grid->Dirty());
}

// Capture is the reverse of apply: it fills the default from the item and returns false, as for
// notes alpha on a month grid, when the item lacks those properties.
TEST_F(DefaultsTest, CaptureReadsAnItemsLook) {
    auto* grid = page->AddItem<TXDMonthItem>();
    grid->Alpha = 99;
    grid->UseBgAlpha = true;
    grid->CalendarColors->TodayColor = 0x00FFFF;
    grid->Font->Name = "Face";
    grid->DayShadow = 2;
    TXDDefaultAlpha alpha;
    EXPECT_TRUE(CaptureDefaultFrom(alpha, *grid));
    EXPECT_EQ(alpha.Alpha, 99);
    EXPECT_TRUE(alpha.UseBgAlpha);
    TXDDefaultMonthColor colors;
    EXPECT_TRUE(CaptureDefaultFrom(colors, *grid));
    EXPECT_EQ(colors.CalendarColors->TodayColor, 0x00FFFF);
    TXDDefaultMonthStyle style;
    EXPECT_TRUE(CaptureDefaultFrom(style, *grid));
    EXPECT_EQ(style.Font->Name, "Face");
    EXPECT_EQ(style.DayShadow, 2);
    TXDDefaultNotesAlpha notes;
    EXPECT_FALSE(CaptureDefaultFrom(notes, *grid));
}

// A page's data defaults start with "Date" and "Format" entries and gain "VCalendar" only through
// SetCalendar, even when it is given a null engine. Layout leaves the changed mark cleared, and
// SetCalendar raises it again.
TEST_F(DefaultsTest, PageListsAndTheChangedMark) {
    TXDDefaultList& data = page->DataDefaults();
    ASSERT_NE(data.Find("Date"), nullptr);
    ASSERT_NE(data.Find("Format"), nullptr);
    EXPECT_EQ(data.Find("VCalendar"), nullptr);
    page->Layout(0, 0);
    EXPECT_FALSE(data.Changed());
    data.SetCalendar(nullptr);
    EXPECT_NE(data.Find("VCalendar"), nullptr);
    EXPECT_TRUE(data.Changed());
    TXDDefaultList empty;
    empty.SetDate(1, 2, 2003);  // no "Date": nothing happens
    EXPECT_FALSE(empty.Changed());
}

// The colour values tell the sources apart: 1 is the pack's display colours, 2 the photo's and 3
// the user's. A missing colour is modelled by setting a grid colour to clNone.
TEST_F(DefaultsTest, PhotoDefaultsChooseTheirColours) {
    TXFotoPack pack;
    pack.Display.Colors->Set({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    TXFotoDisplayObject* display = pack.Foto().CreateDisplay();
    display->Colors->Set({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    display->Copyright.SetText(9, "Photo: somebody");
    TXCalendarColors user;
    user.Set({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
    struct Case {
        bool useDefault;
        int version;
        bool photoComplete;
        TXColor expected;
    } cases[] = {
        {true, 3, true, 2},   // the photo's colours
        {true, 3, false, 1},  // one of the photo's colours is missing: the pack's
        {false, 3, true, 3},  // the user's
        {false, 2, true, 2},  // an old pack: the pack's choice even against the user's
        {true, 3, false, 3},  // neither photo nor pack colours complete: the user's rather than none
    };
    for (const Case& c : cases) {
        // A photo without all of its colours has its grid colour set to clNone.
        display->Colors->GridColor = c.photoComplete ? 2 : clNone;
        // Only the fifth case clears the pack's grid colour as well; it is picked out by comparing
        // the case's address.
        pack.Display.Colors->GridColor = &c == &cases[4] ? clNone : 1;
        TXPhotoDefaultsInput input;
        input.UseDefaultColors = c.useDefault;
        input.PackHeaderVersion = c.version;
        input.UserColors = &user;
        input.ImagePosition = ipBestFit;
        TXDDefaultList list;
        BuildPhotoDefaults(pack, input, list);
        // The count of 6 after two builds checks that the second build replaces the six entries
        // instead of adding six more.
        BuildPhotoDefaults(pack, input, list);  // a rebuild replaces the entries
        EXPECT_EQ(list.Count(), 6);
        auto* month = dynamic_cast<TXDDefaultMonthColor*>(list.Find("DefaultMonth"));
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->CalendarColors->BgColor, c.expected);
        EXPECT_EQ(month->BorderColor, c.expected);
        auto* photo = dynamic_cast<TXDDefaultImage*>(list.Find("DefaultFoto"));
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->ImagePosition, ipBestFit);
        EXPECT_EQ(photo->Copyright, "Photo: somebody");
        // The ad entry is built hidden.
        auto* ad = dynamic_cast<TXDDefaultLiveImage*>(list.Find("DefaultAd3"));
        ASSERT_NE(ad, nullptr);
        EXPECT_FALSE(ad->Visible);
    }
}

// The calendar default on a month grid, with calendar data in a temporary store.
class CalendarDefaultTest : public test::ManualLoopTest {
protected:
    // Each test gets its own store directory, named after the test, so tests share no calendar
    // data. The directory is removed first so that files left by an earlier run cannot leak in.
    // The format turns the short date into "07.05.2026", with the "/" of the pattern shown as the
    // "." separator. The engine is handed to the page last, after the store and the grid exist.
    void SetUp() override {
        ManualLoopTest::SetUp();
        RegisterDesignClasses();
        root = fs::temp_directory_path() / (std::string("vexa-design-") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        calendars.reset(New<TXVCalendars>());
        calendars->OpenStore(root.string());
        engine = MakeComponent<TXVActiveCalendarEngine>();
        engine->SetCalendars(calendars.get());
        page = test::MakePage(800, 600);
        grid = page->AddItem<TXDMonthItem>();
        grid->Month = 5;
        grid->Year = 2026;
        TXFormatSettingsObject format;
        format.ShortDateFormat = "dd/mm/yyyy";
        format.DateSeparator = ".";
        page->DataDefaults().SetFormat(format);
        page->DataDefaults().SetCalendar(engine.get());
    }
    // The objects are released in reverse order: the page's data defaults hold the engine's raw
    // pointer and the engine holds the store's, so each holder goes before what it points to. The
    // directory is deleted last.
    void TearDown() override {
        page.reset();
        engine.reset();
        calendars.reset();
        fs::remove_all(root);
        ManualLoopTest::TearDown();
    }
    // Adds a date-only holiday lasting one day with the given colour kind and colours. The caller
    // must still Commit it.
    TXVHolidayObject* Holiday(int y, int m, int d, TXVDayColorType type, TXColor bg, TXColor text) {
        auto* h = static_cast<TXVHolidayObject*>(calendars->Holidays->AddNewItem());
        h->DTStart->DDate = h->DTEnd->DDate = EncodeDate(y, m, d);
        h->DTStart->DateOnly = h->DTEnd->DateOnly = true;
        h->ColorType = type;
        h->BgColor = bg;
        h->TextColor = text;
        return h;
    }
    // Picture bytes for journals and holidays: a 4 × 4, 24-bit bitmap encoded as kBitmapClass.
    static std::string Picture() {
        TXBitmap b(4, 4, 24);
        std::string bytes;
        EncodeImage(kBitmapClass, b, bytes);
        return bytes;
    }
    fs::path root;
    std::unique_ptr<TXVCalendars> calendars;
    XComponentPtr<TXVActiveCalendarEngine> engine;
    std::unique_ptr<TXPageObject> page;
    TXDMonthItem* grid = nullptr;
};

// Day 1 is a custom holiday with colours, a summary and a picture, and day 14 a plain holiday. Day
// 7 has a journal with a picture and no summary, day 8 a titled journal without a picture, and day
// 9 nothing. Days with a picture get one click area each: calendar_holiday with the holiday's UID,
// or calendar_day with the date as yyyymmdd.
TEST_F(CalendarDefaultTest, MarksColoursHintsAndPictures) {
    TXVJournalObject* j = calendars->Journals->FindOrCreateJournal(EncodeDate(2026, 5, 7));
    j->Image->SetBytes(Picture());
    j->Image->DataClass = kBitmapClass;
    ASSERT_TRUE(j->Commit());
    TXVJournalObject* titled = calendars->Journals->FindOrCreateJournal(EncodeDate(2026, 5, 8));
    titled->Summary = "Trip";
    ASSERT_TRUE(titled->Commit());
    TXVHolidayObject* custom = Holiday(2026, 5, 1, vdcCustom, 0x0000FF, 0xFFFFFF);
    custom->Summary = "Labour Day";
    custom->Image->SetBytes(Picture());
    custom->Image->DataClass = kBitmapClass;
    ASSERT_TRUE(custom->Commit());
    ASSERT_TRUE(Holiday(2026, 5, 14, vdcHoliday, clNone, clNone)->Commit());
    // Only the custom holiday is passed to the engine as a new event.
    engine->EventAdded(custom);

    // Laying the page out fills the grid's live days from the engine.
    page->Layout(0, 0);
    TXDMonthLive& live = grid->Live();
    EXPECT_TRUE(live.Day(1).Holiday);
    EXPECT_EQ(live.Day(1).BgColor, 0x0000FF);
    EXPECT_EQ(live.Day(1).TextColor, 0xFFFFFF);
    ASSERT_EQ(live.Day(1).Areas.Count(), 1);
    EXPECT_EQ(live.Day(1).Areas.Item(0)->Command, "calendar_holiday");
    EXPECT_EQ(live.Day(1).Areas.Item(0)->Args, custom->UID);
    EXPECT_EQ(live.Day(1).Areas.Item(0)->Caption, "Labour Day");
    EXPECT_TRUE(live.Day(14).Holiday);  // a plain holiday: the mark only
    EXPECT_EQ(live.Day(14).BgColor, clNone);
    EXPECT_EQ(live.Day(7).Hint, "07.05.2026");  // empty summary: the short date
    ASSERT_EQ(live.Day(7).Areas.Count(), 1);
    EXPECT_EQ(live.Day(7).Areas.Item(0)->Command, "calendar_day");
    EXPECT_EQ(live.Day(7).Areas.Item(0)->Args, "20260507");
    EXPECT_EQ(live.Day(7).Areas.Item(0)->Hit(), xhtCustom);
    EXPECT_EQ(live.Day(8).Hint, "Trip");
    EXPECT_EQ(live.Day(9).Hint, TXLg::Current().Text(txt::DayWithoutJournal));
    EXPECT_FALSE(live.Day(9).Holiday);
    EXPECT_EQ(live.MaxAreas(), 1);

    // Without the pictures switch (printing) the marks stay and the pictures go.
    page->ShowPictures = false;
    // The data defaults are marked changed before laying out again, so the days are filled anew
    // with pictures switched off.
    page->DataDefaults().SetChanged(true);
    page->Layout(0, 0);
    EXPECT_TRUE(live.Day(1).Holiday);
    EXPECT_EQ(live.MaxAreas(), 0);
}

// With a null engine the days keep no holiday marks or areas, and the grid still shows its fixed
// month 5.
TEST_F(CalendarDefaultTest, WithoutAnEngineTheDaysStayReset) {
    page->DataDefaults().SetCalendar(nullptr);
    page->Layout(0, 0);
    EXPECT_FALSE(grid->Live().Day(1).Holiday);
    EXPECT_EQ(grid->Live().MaxAreas(), 0);
    EXPECT_EQ(grid->ShownMonth(), 5);
}

// ExportHits copies a day's areas one by one when there are no more of them than the limit. Past
// the limit it adds a single TXHitImageAreasItem that holds all the copies and covers the given
// rectangle. Here 3 areas with a limit of 3 give 3 entries, and with a limit of 2 they give one
// entry holding 3.
TEST(LiveObjectsTest, DaysHandOverTheirAreas) {
    RegisterDesignClasses();
    TXDDayLiveObject day;
    for (int i = 0; i < 3; ++i) {
        day.Areas.Add()->Command = "c" + std::to_string(i);
        day.Areas.Item(i)->Area = {i, 0, i + 1, 1};
    }
    TXAreaCollection few, many;
    day.ExportHits(3, few);
    EXPECT_EQ(few.Count(), 3);
    day.ExportHits(2, many, TXRect{1, 2, 3, 4});
    ASSERT_EQ(many.Count(), 1);
    auto* all = dynamic_cast<TXHitImageAreasItem*>(many.Item(0));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->Areas.Count(), 3);
    EXPECT_EQ(all->Areas.Item(2)->Area, (TXRect{2, 0, 3, 1}));  // copies keep their rectangles
    EXPECT_EQ(few.Item(1)->Area, (TXRect{1, 0, 2, 1}));
    EXPECT_EQ(all->Area, (TXRect{1, 2, 3, 4}));
    day.Clear();
    EXPECT_EQ(day.Areas.Count(), 0);
}

}  // namespace
}  // namespace vx
