#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "mock/ManualLoop.h"
#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/calendar/XVICalendar.h"
#include "vexa/calendar/XVRecurrence.h"
#include "vexa/storage/XFiler.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// Every test reads and writes in the same local zone, whatever the machine's is.
const char* const kZone = "Europe/Berlin";

std::string Calendar(const std::string& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + body + "END:VCALENDAR\r\n";
}
std::string Event(const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:case@example.com\r\nSUMMARY:Case\r\n" + lines + "END:VEVENT\r\n";
}

// The days of the month any of the items touches.
std::vector<int> Days(const std::vector<std::unique_ptr<TXCustomVEventObject>>& items, int year, int month) {
    std::vector<int> days;
    for (int d = 1; d <= DaysInMonth(year, month); ++d)
        for (const auto& item : items)
            if (EvaluateMonth(*item, year, month).days[static_cast<size_t>(d - 1)]) {
                days.push_back(d);
                break;
            }
    return days;
}

struct MonthCheck {
    int year, month;
    std::vector<int> days;
};

struct ImportCase {
    const char* name;
    std::string ics;
    std::vector<MonthCheck> months;
    bool expanded = false;
    TXDateTime firstStart = 0, firstEnd = 0;  // local; 0 when not checked
};

// The zone of the United States' east coast as a file carries it, daylight saving from March 2007 on.
const std::string kEastern =
    "BEGIN:VTIMEZONE\r\nTZID:Custom/Eastern\r\n"
    "BEGIN:STANDARD\r\nDTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
    "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
    "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

const std::string kNewYork = "DTSTART;TZID=America/New_York:";

std::vector<ImportCase> Cases() {
    return {
        {"DailyForTenOccurrences",
         Calendar(Event(kNewYork + "19970902T090000\r\nRRULE:FREQ=DAILY;COUNT=10\r\n")),
         {{1997, 9, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {1997, 10, {}}}},
        {"EveryOtherDayForever",
         Calendar(Event(kNewYork + "19970902T090000\r\nRRULE:FREQ=DAILY;INTERVAL=2\r\n")),
         {{1997, 10, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}}}},
        {"WeeklyForTenOccurrences",
         Calendar(Event(kNewYork + "19970902T090000\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\n")),
         {{1997, 10, {7, 14, 21, 28}}, {1997, 11, {4}}, {1997, 12, {}}}},
        {"TuesdayAndThursdayForFiveWeeks",
         Calendar(Event(kNewYork + "19970902T090000\r\n"
                                   "RRULE:FREQ=WEEKLY;UNTIL=19971007T000000Z;WKST=SU;BYDAY=TU,TH\r\n")),
         {{1997, 9, {2, 4, 9, 11, 16, 18, 23, 25, 30}}, {1997, 10, {2}}}},
        {"EveryOtherWeekMondayWednesdayFriday",
         Calendar(Event(kNewYork +
                        "19970901T090000\r\n"
                        "RRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=19971224T000000Z;WKST=SU;BYDAY=MO,WE,FR\r\n")),
         {{1997, 9, {1, 3, 5, 15, 17, 19, 29}}, {1997, 12, {8, 10, 12, 22}}}},
        {"FirstFridayForTenOccurrences",
         Calendar(Event(kNewYork + "19970905T090000\r\nRRULE:FREQ=MONTHLY;COUNT=10;BYDAY=1FR\r\n")),
         {{1997, 10, {3}}, {1998, 6, {5}}, {1998, 7, {}}}},
        {"ThirdToLastDayOfTheMonth",
         Calendar(Event(kNewYork + "19970928T090000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-3\r\n")),
         {{1997, 10, {29}}, {1998, 2, {26}}}},
        {"SecondAndFifteenthForTenOccurrences",
         Calendar(Event(kNewYork + "19970902T090000\r\nRRULE:FREQ=MONTHLY;COUNT=10;BYMONTHDAY=2,15\r\n")),
         {{1998, 1, {2, 15}}, {1998, 2, {}}}},
        {"EveryTuesdayEveryOtherMonth",
         Calendar(Event(kNewYork + "19970902T090000\r\nRRULE:FREQ=MONTHLY;INTERVAL=2;BYDAY=TU\r\n")),
         {{1997, 10, {}}, {1997, 11, {4, 11, 18, 25}}}},
        {"LastFridayOfOctober",
         Calendar(Event("DTSTART;VALUE=DATE:20241025\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1FR\r\n")),
         {{2025, 10, {31}}, {2026, 10, {30}}, {2026, 9, {}}}},
        {"FourthThursdayOfNovember",
         Calendar(Event("DTSTART;VALUE=DATE:20241128\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH\r\n")),
         {{2025, 11, {27}}, {2026, 11, {26}}}},
        {"EveryFourYearsOnTheDay",
         Calendar(Event("DTSTART;VALUE=DATE:19961105\r\nRRULE:FREQ=YEARLY;INTERVAL=4;BYMONTH=11\r\n")),
         {{2000, 11, {5}}, {2001, 11, {}}, {2004, 11, {5}}}},
        // Several BYMONTH values and a second-to-last weekday have no rule here: kept as the file wrote them.
        {"YearlyInJuneAndJuly",
         Calendar(Event(kNewYork + "19970610T090000\r\nRRULE:FREQ=YEARLY;COUNT=10;BYMONTH=6,7\r\n")),
         {{1998, 7, {10}}, {1999, 6, {10}}, {1999, 8, {}}}},
        {"SecondToLastMonday",
         Calendar(Event(kNewYork + "19970922T090000\r\nRRULE:FREQ=MONTHLY;COUNT=6;BYDAY=-2MO\r\n")),
         {{1997, 12, {22}}, {1998, 2, {16}}, {1998, 3, {}}}},
        // A left-out date keeps the series a series.
        {"DailyWithExceptions",
         Calendar(Event("DTSTART;VALUE=DATE:19980101\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                        "EXDATE;VALUE=DATE:19980103\r\n")),
         {{1998, 1, {1, 2, 4, 5}}}},
        {"AllDayOverSeveralDays",
         Calendar(Event("DTSTART;VALUE=DATE:19980728\r\nDTEND;VALUE=DATE:19980802\r\n")),
         {{1998, 7, {28, 29, 30, 31}}, {1998, 8, {1}}}},
        {"UtcTimeMovesToTheNextLocalDay",
         Calendar(Event("DTSTART:19980310T233000Z\r\nDTEND:19980311T003000Z\r\n")),
         {{1998, 3, {11}}},
         false,
         EncodeDateTime({1998, 3, 11, 0, 30}),
         EncodeDateTime({1998, 3, 11, 1, 30})},
        {"FloatingTimeStaysLocal",
         Calendar(Event("DTSTART:19980310T233000\r\nDTEND:19980311T003000\r\n")),
         {{1998, 3, {10, 11}}},
         false,
         EncodeDateTime({1998, 3, 10, 23, 30}),
         EncodeDateTime({1998, 3, 11, 0, 30})},
        {"DurationInsteadOfAnEnd",
         Calendar(Event("DTSTART:19980601T220000Z\r\nDURATION:PT4H\r\n")),
         {{1998, 6, {2}}},
         false,
         EncodeDateTime({1998, 6, 2, 0, 0}),
         EncodeDateTime({1998, 6, 2, 4, 0})},
        // 8 March 20:00 standard time to 9 March 19:30 daylight time in the file's own zone.
        {"ZoneOfTheFileAcrossDaylightSaving",
         Calendar(kEastern + Event("DTSTART;TZID=Custom/Eastern:20250308T200000\r\n"
                                   "DTEND;TZID=Custom/Eastern:20250309T193000\r\n")),
         {{2025, 3, {9, 10}}},
         false,
         EncodeDateTime({2025, 3, 9, 2, 0}),
         EncodeDateTime({2025, 3, 10, 0, 30})},
    };
}

TXVICalendarImportOptions Options(int from = 1997, int to = 1999) {
    TXVICalendarImportOptions o;
    o.localZone = kZone;
    o.windowFrom = from;
    o.windowTo = to;
    return o;
}

TEST(ICalendarImport, HandWrittenFilesGiveTheirDays) {
    for (const ImportCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<TXCustomVEventObject>> items;
        TXVICalendarImportReport r = ReadICalendar(c.ics, Options(), items);
        ASSERT_FALSE(r.refused) << r.line << ": " << r.error;
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(r.expanded, c.expanded ? 1 : 0);
        EXPECT_EQ(r.skipped, 0);
        for (const MonthCheck& m : c.months)
            EXPECT_EQ(Days(items, m.year, m.month), m.days) << m.year << "-" << m.month;
        if (c.firstStart) {
            EXPECT_NEAR(items[0]->DTStart->DDate, c.firstStart, 1e-6);
            EXPECT_NEAR(items[0]->DTEnd->DDate, c.firstEnd, 1e-6);
        }
        if (!c.expanded) {
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0]->UID, "case@example.com");
        }
    }
}

TEST(ICalendarImport, TextIsUnfoldedAndUnescaped) {
    const std::string ics = Calendar(
        "BEGIN:VEVENT\r\nUID:text@example.com\r\nDTSTART;VALUE=DATE:20251003\r\n"
        "SUMMARY:Tag der Deutschen Einheit – ein Feiertag\\, an dem fast alles geschlossen ist; Grüße aus "
        "Kö\r\n"
        " ln und München\r\n"
        "DESCRIPTION:Erste Zeile\\nZweite Zeile mit \\\\ und \\; Zeichen\r\n"
        "CATEGORIES:public holiday,Feier\r\nEND:VEVENT\r\n");
    std::vector<std::unique_ptr<TXCustomVEventObject>> items;
    TXStrings holidayCategories{"Public holiday", "School holiday"};
    ASSERT_FALSE(ReadICalendar(ics, Options(), items, &holidayCategories).refused);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(
        items[0]->Summary,
        "Tag der Deutschen Einheit – ein Feiertag, an dem fast alles geschlossen ist; Grüße aus Köln und "
        "München");
    EXPECT_EQ(items[0]->Description->Bytes(), "Erste Zeile\nZweite Zeile mit \\ und ; Zeichen");
    EXPECT_EQ(items[0]->Category, "Public holiday");
    EXPECT_NE(dynamic_cast<TXVHolidayObject*>(items[0].get()), nullptr);
}

TEST(ICalendarImport, TargetDecidesHolidaysAndEvents) {
    const std::string ics = Calendar(
        "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20250101\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20250101T100000\r\nEND:VEVENT\r\n");
    struct {
        TXVICalendarTarget target;
        bool allDayHoliday, timedHoliday;
        TXVDayColorType colour;
    } table[] = {{vitAuto, true, false, vdcDay},
                 {vitHolidays, true, true, vdcHoliday},
                 {vitEvents, false, false, vdcDay}};
    for (const auto& t : table) {
        SCOPED_TRACE(t.target);
        TXVICalendarImportOptions o = Options();
        o.target = t.target;
        std::vector<std::unique_ptr<TXCustomVEventObject>> items;
        ASSERT_FALSE(ReadICalendar(ics, o, items).refused);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(dynamic_cast<TXVHolidayObject*>(items[0].get()) != nullptr, t.allDayHoliday);
        EXPECT_EQ(items[0]->ColorType, t.colour);
        EXPECT_EQ(dynamic_cast<TXVHolidayObject*>(items[1].get()) != nullptr, t.timedHoliday);
        EXPECT_EQ(items[1]->ColorType, t.colour);
        EXPECT_EQ(items[1]->DTStart->DateOnly, t.timedHoliday);
    }
}

// Read as holidays, a timed item becomes a date-only holiday from its first to its last local day (the end
// inclusive), with a rule that gives the same days.
TEST(ICalendarImport, TimedItemsBecomeHolidaysOfTheirDays) {
    struct {
        const char* name;
        std::string lines;
        TXDateTime firstStart, firstEnd;
        MonthCheck month;
        size_t items = 1;
    } table[] = {
        {"WithinADay",
         "DTSTART:20250505T100000\r\nDTEND:20250505T110000\r\n",
         EncodeDate(2025, 5, 5),
         EncodeDate(2025, 5, 5),
         {2025, 5, {5}}},
        {"OverMidnight",
         "DTSTART:20250505T220000\r\nDTEND:20250506T020000\r\n",
         EncodeDate(2025, 5, 5),
         EncodeDate(2025, 5, 6),
         {2025, 5, {5, 6}}},
        {"EndingAtMidnight",
         "DTSTART:20250505T220000\r\nDTEND:20250506T000000\r\n",
         EncodeDate(2025, 5, 5),
         EncodeDate(2025, 5, 5),
         {2025, 5, {5}}},
        {"UtcMovesToTheNextLocalDay",
         "DTSTART:20250505T223000Z\r\nDTEND:20250505T233000Z\r\n",
         EncodeDate(2025, 5, 6),
         EncodeDate(2025, 5, 6),
         {2025, 5, {6}}},
        {"WeeklyOnTwoDays",
         "DTSTART:20250505T180000\r\nDTEND:20250505T190000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH;COUNT=4\r\n",
         EncodeDate(2025, 5, 5),
         EncodeDate(2025, 5, 5),
         {2025, 5, {5, 8, 12, 15}}},
        {"EveryFewHoursIsEveryDay",
         "DTSTART:20250529T100000\r\nDTEND:20250529T110000\r\nRRULE:FREQ=HOURLY;INTERVAL=20\r\n",
         EncodeDate(2025, 5, 29),
         EncodeDate(2025, 5, 29),
         {2025, 5, {29, 30, 31}}},
        // BYHOUR has no rule here: single occurrences, one holiday a day however often the day has one.
        {"SeveralTimesADayExpanded",
         "DTSTART:20250505T080000\r\nDTEND:20250505T083000\r\nRRULE:FREQ=DAILY;BYHOUR=8,12,18;COUNT=6\r\n",
         EncodeDate(2025, 5, 5),
         EncodeDate(2025, 5, 5),
         {2025, 5, {5, 6}},
         2},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        TXVICalendarImportOptions o = Options(2025, 2025);
        o.target = vitHolidays;
        std::vector<std::unique_ptr<TXCustomVEventObject>> items;
        TXVICalendarImportReport r = ReadICalendar(Calendar(Event(t.lines)), o, items);
        ASSERT_FALSE(r.refused) << r.line << ": " << r.error;
        ASSERT_EQ(items.size(), t.items);
        for (const auto& item : items) {
            EXPECT_NE(dynamic_cast<TXVHolidayObject*>(item.get()), nullptr);
            EXPECT_TRUE(item->DTStart->DateOnly);
            EXPECT_TRUE(item->DTEnd->DateOnly);
            EXPECT_EQ(item->ColorType, vdcHoliday);
        }
        EXPECT_EQ(items[0]->DTStart->DDate, t.firstStart);
        EXPECT_EQ(items[0]->DTEnd->DDate, t.firstEnd);
        EXPECT_EQ(Days(items, t.month.year, t.month.month), t.month.days);
    }
}

TEST(ICalendarImport, DamagedFilesAreRefusedWithTheirLine) {
    struct {
        const char* name;
        std::string bytes;
        int line;
    } table[] = {
        {"NotICalendar", "Subject: hello\r\n\r\nJust a mail.\r\n", 1},
        {"Binary", std::string("BEGIN:VCALENDAR\r\n\0\x01\x02", 20), 1},
        {"WrongEnd", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", 3},
        {"NeverClosed", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20250101T100000Z\r\n", 3},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        std::vector<std::unique_ptr<TXCustomVEventObject>> items;
        TXVICalendarImportReport r = ReadICalendar(t.bytes, Options(), items);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.line, t.line) << r.error;
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(items.empty());
    }
}

class ICalendarStoreTest : public test::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        root = fs::temp_directory_path() /
               (std::string("vexa-ics-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        calendars.reset(New<TXVCalendars>());
        calendars->OpenStore((root / "a").string());
    }
    void TearDown() override {
        calendars.reset();
        fs::remove_all(root);
        ManualLoopTest::TearDown();
    }
    TXCustomVEventObject* Add(bool holiday, TXDateTime start, TXDateTime end, bool dateOnly, TXVFrequency f,
                              uint32_t interval = 1) {
        TXVTabObject* tab = holiday ? static_cast<TXVTabObject*>(calendars->Holidays)
                                    : static_cast<TXVTabObject*>(calendars->Events);
        auto* e = static_cast<TXCustomVEventObject*>(tab->AddNewItem());
        e->Summary = "Item " + std::to_string(tab->Items.Count());
        e->DTStart->DDate = start;
        e->DTEnd->DDate = end;
        e->DTStart->DateOnly = e->DTEnd->DateOnly = dateOnly;
        TXVRecurrenceItem* r = e->RRule.Add();
        r->Frequency = f;
        r->Interval = interval;
        return e;
    }
    static std::map<std::string, TXCustomVEventObject*> ByUid(TXVCalendars& c) {
        std::map<std::string, TXCustomVEventObject*> out;
        for (TXVTabObject* tab :
             {static_cast<TXVTabObject*>(c.Holidays), static_cast<TXVTabObject*>(c.Events)})
            for (int i = 0; i < tab->Items.Count(); ++i) {
                auto* e = static_cast<TXCustomVEventObject*>(tab->Items.Item(i));
                out[e->UID] = e;
            }
        return out;
    }
    fs::path root;
    std::unique_ptr<TXVCalendars> calendars;
};

TEST_F(ICalendarStoreTest, ExportThenImportGivesTheSameDaysAndAgainAddsNothing) {
    Add(true, EncodeDate(2020, 12, 25), EncodeDate(2020, 12, 26), true, vfqYearly);
    Add(true, EncodeDate(2024, 2, 29), EncodeDate(2024, 2, 29), true, vfqYearly);
    Add(true, EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 1), true, vfqNone);
    TXCustomVEventObject* e = Add(true, EncodeDate(2025, 5, 1), EncodeDate(2025, 5, 1), true, vfqMonthly, 12);
    e->RRule.Item(0)->ByWeekDay.AddDay(-1, 1);  // last Monday of May
    e = Add(false, EncodeDateTime({2025, 1, 31, 18, 0}), EncodeDateTime({2025, 1, 31, 19, 0}), false,
            vfqMonthly);
    e->RRule.Item(0)->ByMonthDay.AddValue(-1);
    e->RRule.Item(0)->ByMonthDay.AddValue(15);
    e = Add(false, EncodeDateTime({2025, 1, 3, 9, 0}), EncodeDateTime({2025, 1, 3, 10, 0}), false, vfqMonthly,
            2);
    e->RRule.Item(0)->ByWeekDay.AddDay(1, 5);
    e->RRule.Item(0)->ByWeekDay.AddDay(3, 2);
    // Wednesday start, Monday in the list: the Monday of the first week counts here.
    e = Add(false, EncodeDateTime({2025, 3, 5, 22, 0}), EncodeDateTime({2025, 3, 6, 2, 0}), false, vfqWeekly,
            2);
    for (uint16_t d : {1, 3, 5}) e->RRule.Item(0)->ByWeekDay.AddDay(0, d);
    e = Add(false, EncodeDateTime({2025, 4, 1, 7, 30}), EncodeDateTime({2025, 4, 1, 8, 0}), false, vfqDaily,
            3);
    e->RRule.Item(0)->EndType = vreEndDate;
    e->RRule.Item(0)->EndDate = EncodeDate(2026, 8, 20);
    e = Add(false, EncodeDate(2025, 6, 2), EncodeDate(2025, 6, 4), true, vfqWeekly);
    e->RRule.Item(0)->EndType = vreEndDate;
    e->RRule.Item(0)->EndDate = EncodeDate(2026, 1, 10);
    Add(false, EncodeDateTime({2025, 10, 25, 23, 0}), EncodeDateTime({2025, 10, 26, 4, 0}), false, vfqNone);
    Add(false, EncodeDateTime({2026, 2, 1, 10, 0}), EncodeDateTime({2026, 2, 1, 11, 0}), false, vfqHourly, 5);
    Add(false, EncodeDate(2025, 9, 9), EncodeDate(2025, 9, 9), true, vfqYearly)->Summary =
        "Geburtstag Jürgen";
    for (TXVTabObject* tab :
         {static_cast<TXVTabObject*>(calendars->Holidays), static_cast<TXVTabObject*>(calendars->Events)})
        for (int i = 0; i < tab->Items.Count(); ++i)
            ASSERT_TRUE(static_cast<TXCustomVDataObject*>(tab->Items.Item(i))->Commit());

    TXVICalendarExportOptions out;
    out.localZone = kZone;
    const std::string file = (root / "out.ics").string();
    ASSERT_TRUE(ExportICalendarFile(*calendars, file, out));
    std::string text;
    ASSERT_TRUE(ReadFileBytes(file, text));
    EXPECT_NE(text.find("PRODID:"), std::string::npos);
    EXPECT_NE(text.find("VERSION:2.0"), std::string::npos);
    EXPECT_NE(text.find("BEGIN:VTIMEZONE"), std::string::npos);

    auto other = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
    other->OpenStore((root / "b").string());
    TXVICalendarImportReport r = ImportICalendar(*other, text, Options(2025, 2027));
    ASSERT_FALSE(r.refused) << r.line << ": " << r.error;
    EXPECT_EQ(r.expanded, 0);
    for (const TXVICalendarItemNote& n : r.expandedItems) ADD_FAILURE() << n.summary << ": " << n.reason;
    EXPECT_EQ(r.skipped, 0);
    const auto before = ByUid(*calendars), after = ByUid(*other);
    EXPECT_EQ(r.added, static_cast<int>(before.size()));
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [uid, original] : before) {
        SCOPED_TRACE(original->Summary);
        ASSERT_TRUE(after.count(uid));
        EXPECT_EQ(after.at(uid)->Summary, original->Summary);
        // Timed items stay events.
        if (!original->DTStart->DateOnly) EXPECT_EQ(dynamic_cast<TXVHolidayObject*>(after.at(uid)), nullptr);
        for (int y = 2025; y <= 2027; ++y)
            for (int m = 1; m <= 12; ++m)
                EXPECT_EQ(EvaluateMonth(*after.at(uid), y, m).days, EvaluateMonth(*original, y, m).days)
                    << y << "-" << m;
    }

    // The same file again, into a store opened afresh: every item updated, nothing added.
    other.reset(New<TXVCalendars>());
    other->OpenStore((root / "b").string());
    r = ImportICalendar(*other, text, Options(2025, 2027));
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.updated, static_cast<int>(before.size()));
    EXPECT_EQ(ByUid(*other).size(), before.size());
}

TEST_F(ICalendarStoreTest, ExpandedOccurrencesAreUpdatedOnASecondImport) {
    // Holidays of timed occurrences are single days: a rule kept otherwise is spread out for them.
    const std::string ics =
        Calendar(Event("DTSTART:20250601T090000\r\nRRULE:FREQ=YEARLY;BYMONTH=6,12;BYMONTHDAY=1\r\n"));
    TXVICalendarImportOptions holidays = Options(2025, 2026);
    holidays.target = vitHolidays;
    TXVICalendarImportReport r = ImportICalendar(*calendars, ics, holidays);
    EXPECT_EQ(r.expanded, 1);
    EXPECT_EQ(r.added, 4);  // June and December of both years
    r = ImportICalendar(*calendars, ics, holidays);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.updated, 4);
}

TEST_F(ICalendarStoreTest, AKeptRuleIsOneSeriesUpdatedOnASecondImport) {
    const std::string ics =
        Calendar(Event("DTSTART;VALUE=DATE:20250601\r\nRRULE:FREQ=YEARLY;BYMONTH=6,12;BYMONTHDAY=1\r\n"));
    TXVICalendarImportReport r = ImportICalendar(*calendars, ics, Options(2025, 2026));
    EXPECT_EQ(r.expanded, 0);
    EXPECT_EQ(r.added, 1);
    r = ImportICalendar(*calendars, ics, Options(2025, 2026));
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.updated, 1);
    ASSERT_EQ(calendars->Holidays->Items.Count(), 1);
    auto* e = static_cast<TXCustomVEventObject*>(calendars->Holidays->Items.Item(0));
    EXPECT_EQ(e->RuleText, "FREQ=YEARLY;BYMONTH=6,12;BYMONTHDAY=1");
    // June and December of the two years, for builds without the library.
    EXPECT_EQ(e->RuleStarts.Count(), 4);
}

// An item stored before in the other tab moves to the tab the import chose: one item of its UID, its file
// gone from the other tab's folder; a moved holiday gets the colours of a new one.
TEST_F(ICalendarStoreTest, AnItemOfTheOtherTabMovesToTheChosenOne) {
    const std::string ics = Calendar(
        "BEGIN:VEVENT\r\nUID:day\r\nSUMMARY:Day\r\nDTSTART;VALUE=DATE:20250101\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:timed\r\nSUMMARY:Timed\r\nDTSTART:20250102T100000\r\nEND:VEVENT\r\n");
    auto files = [&](const char* extension) {
        int n = 0;
        for (const auto& f : fs::recursive_directory_iterator(root / "a"))
            n += f.path().extension() == extension;
        return n;
    };
    struct {
        TXVICalendarTarget target;
        int added, updated, moved;
        std::vector<std::string> notes;
        std::map<std::string, TXVDayColorType> holidays;  // the others are events
    } steps[] = {
        {vitAuto, 2, 0, 0, {}, {{"day", vdcDay}}},
        {vitHolidays,
         0,
         1,
         1,
         {"timed: moved from the events to the holidays"},
         {{"day", vdcDay}, {"timed", vdcHoliday}}},
        {vitHolidays, 0, 2, 0, {}, {{"day", vdcDay}, {"timed", vdcHoliday}}},
        {vitEvents,
         0,
         0,
         2,
         {"day: moved from the holidays to the events", "timed: moved from the holidays to the events"},
         {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.target);
        TXVICalendarImportOptions o = Options(2025, 2025);
        o.target = s.target;
        TXVICalendarImportReport r = ImportICalendar(*calendars, ics, o);
        ASSERT_FALSE(r.refused);
        EXPECT_FALSE(r.failedSave);
        EXPECT_EQ(r.added, s.added);
        EXPECT_EQ(r.updated, s.updated);
        EXPECT_EQ(r.moved, s.moved);
        std::vector<std::string> notes;
        for (const TXVICalendarItemNote& n : r.movedItems) notes.push_back(n.uid + ": " + n.reason);
        EXPECT_EQ(notes, s.notes);
        const int holidays = static_cast<int>(s.holidays.size());
        EXPECT_EQ(calendars->Holidays->Items.Count(), holidays);
        EXPECT_EQ(calendars->Events->Items.Count(), 2 - holidays);
        EXPECT_EQ(files(".xholiday"), holidays);
        EXPECT_EQ(files(".xevent"), 2 - holidays);
        // A store opened afresh finds each UID once, in its tab.
        auto again = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
        again->OpenStore((root / "a").string());
        const auto stored = ByUid(*again);
        ASSERT_EQ(stored.size(), 2u);
        for (const auto& [uid, item] : stored) {
            const auto holiday = s.holidays.find(uid);
            EXPECT_EQ(dynamic_cast<TXVHolidayObject*>(item) != nullptr, holiday != s.holidays.end()) << uid;
            if (holiday != s.holidays.end()) {
                ASSERT_TRUE(item->LoadFully());
                EXPECT_EQ(item->ColorType, holiday->second) << uid;
            }
        }
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

std::string V(const std::string& uid, const std::string& summary, const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + lines + "END:VEVENT\r\n";
}

// The evaluator converts zoned events through the library's zones into one local zone while it lives, and
// makes kept rules through the library.
class LocalZoneScope {
public:
    explicit LocalZoneScope(const std::string& local) {
        TXVClocks::Instance().ZoneToLocal = [local](const std::string& zone, TXDateTime wall,
                                                    TXDateTime& out) {
            return ICalendarZoneToLocal(zone, wall, local, out);
        };
        UseICalendarEvaluation([local] { return local; });
    }
    ~LocalZoneScope() {
        TXVClocks& clocks = TXVClocks::Instance();
        clocks.ZoneToLocal = nullptr;
        clocks.KeptRuleStarts = nullptr;
        clocks.DefinedZoneToLocal = nullptr;
    }
};

std::string Clock(int minute) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minute / 60, minute % 60);
    return minute < 0 ? "" : minute > 1440 ? "+" : buf;
}

// A month as the active calendar shows it (what "vexa-tool calendar month" prints): the days with entries,
// and each entry as "day summary start-end" (start empty from the day's beginning, end "+" past its end).
struct ShownMonth {
    std::vector<int> days;
    std::vector<std::string> entries;
    bool operator==(const ShownMonth&) const = default;
};
ShownMonth Show(TXVCalendars& calendars, int year, int month) {
    auto engine = MakeComponent<TXVActiveCalendarEngine>();
    engine->SetCalendars(&calendars);
    const TXVActiveMonth& m = engine->EnsureMonth(year, month);
    ShownMonth out;
    for (int d = 1; d <= m.Length(); ++d) {
        const TXVActiveDay& day = m.days[static_cast<size_t>(d - 1)];
        if (!day.entries.empty()) out.days.push_back(d);
        for (const TXVActiveEventObject& e : day.entries)
            out.entries.push_back(std::to_string(d) + " " + e.event->Summary + " " + Clock(e.startMinute) +
                                  "-" + Clock(e.endMinute));
    }
    return out;
}

struct DaysCase {
    const char* name;
    std::string ics;
    const char* zone;
    std::vector<MonthCheck> months;
    // The entries of the first month, when they are checked.
    std::vector<std::string> entries = {};
    // A text the notes or the reasons for skipping hold.
    const char* note = nullptr;
};

const std::string kWeeklyNewYork =
    "DTSTART;TZID=America/New_York:20250106T183000\r\nDTEND;TZID=America/New_York:20250106T184500\r\n"
    "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n";

std::vector<DaysCase> BasicDaysCases();

// Rules the rule items cannot hold, kept as the files wrote them; the days worked out by hand.
std::vector<DaysCase> KeptRuleCases() {
    return {
        // The second-to-last Monday: 20 January, 17 February, 24 March 2025 (March has five Mondays), 17
        // June 2030.
        {"SecondToLastMondayOfEveryMonth",
         Calendar(V("m2", "Second-to-last Monday",
                    "DTSTART;VALUE=DATE:20250120\r\nRRULE:FREQ=MONTHLY;BYDAY=-2MO\r\n")),
         "UTC",
         {{2025, 1, {20}}, {2025, 2, {17}}, {2025, 3, {24}}, {2030, 6, {17}}}},
        // The last weekday of the month: Friday 28 February, Friday 30 May (the 31st is a Saturday),
        // Friday 29 August (the 31st a Sunday), Friday 30 May 2031.
        {"LastWeekdayOfTheMonth",
         Calendar(V("lw", "Last weekday",
                    "DTSTART:20250131T170000\r\nDTEND:20250131T180000\r\n"
                    "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\r\n")),
         "Europe/Berlin",
         {{2025, 2, {28}}, {2025, 5, {30}}, {2025, 8, {29}}, {2031, 5, {30}}},
         {"28 Last weekday 17:00-18:00"}},
        // Sunday of week 20. Weeks from Sunday: 2025's first one begins on 29 December 2024 (four days of
        // 2025), so its 20th Sunday is 11 May; weeks from Monday (ISO): 18 May. In 2026 both give 17 May.
        {"WeekNumberWithWeeksFromSunday",
         Calendar(V("wsu", "Week 20 from Sunday",
                    "DTSTART;VALUE=DATE:20250511\r\nRRULE:FREQ=YEARLY;BYWEEKNO=20;BYDAY=SU;WKST=SU\r\n")),
         "UTC",
         {{2025, 5, {11}}, {2026, 5, {17}}, {2026, 6, {}}}},
        {"WeekNumberWithWeeksFromMonday",
         Calendar(V("wmo", "Week 20 from Monday",
                    "DTSTART;VALUE=DATE:20250518\r\nRRULE:FREQ=YEARLY;BYWEEKNO=20;BYDAY=SU;WKST=MO\r\n")),
         "UTC",
         {{2025, 5, {18}}, {2026, 5, {17}}}},
        // The last day of the year and the 365th from its end: 1 January, but 2 January in the leap year
        // 2028.
        {"DaysOfTheYearFromItsEnd",
         Calendar(
             V("yd", "Year days", "DTSTART;VALUE=DATE:20250101\r\nRRULE:FREQ=YEARLY;BYYEARDAY=-1,-365\r\n")),
         "UTC",
         {{2025, 1, {1}}, {2025, 12, {31}}, {2028, 1, {2}}, {2028, 12, {31}}, {2028, 2, {}}}},
        // Three times a day from Monday 3 March, seven times: 3 and 4 March three times, the 5th once.
        {"SeveralTimesADay",
         Calendar(V("hours", "Pills",
                    "DTSTART:20250303T090000\r\nDTEND:20250303T093000\r\n"
                    "RRULE:FREQ=DAILY;BYHOUR=9,13,17;COUNT=7\r\n")),
         "UTC",
         {{2025, 3, {3, 4, 5}}, {2025, 4, {}}},
         {"3 Pills 09:00-09:30", "4 Pills 09:00-09:30", "5 Pills 09:00-09:30"}},
        // 15 January and 15 July every year, 2029 too.
        {"SeveralMonthsOfTheYear",
         Calendar(V("jj", "January and July",
                    "DTSTART;VALUE=DATE:20250115\r\nRRULE:FREQ=YEARLY;BYMONTH=1,7;BYMONTHDAY=15\r\n")),
         "UTC",
         {{2025, 7, {15}}, {2029, 1, {15}}, {2029, 7, {15}}, {2029, 6, {}}}},
        // Second-to-last Monday 19:00 in New York until 17 March 22:00 UTC: 19:00 on 17 March is 23:00 UTC
        // (summer time from the 9th), after the end. In Berlin 19:00 in New York is 01:00 the next day.
        {"KeptRuleInAnotherZoneEndingInUtc",
         Calendar(V("nyk", "New York",
                    "DTSTART;TZID=America/New_York:20250120T190000\r\n"
                    "DTEND;TZID=America/New_York:20250120T200000\r\n"
                    "RRULE:FREQ=MONTHLY;BYDAY=-2MO;UNTIL=20250317T220000Z\r\n")),
         "Europe/Berlin",
         {{2025, 1, {21}}, {2025, 2, {18}}, {2025, 3, {}}},
         {"21 New York 01:00-02:00"}},
        // The last weekday at 20:00 in a zone only the file defines (New York's rules) is 02:00 the next
        // day in Berlin: 31 January on 1 February, 28 February on 1 March, Monday 31 March on 1 April (both
        // in summer time), 30 April on 1 May, 30 May on the 31st.
        {"KeptRuleInAZoneOnlyTheFileDefines",
         Calendar(kEastern + V("east", "Eastern",
                               "DTSTART;TZID=Custom/Eastern:20250131T200000\r\n"
                               "DTEND;TZID=Custom/Eastern:20250131T210000\r\n"
                               "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\r\n")),
         "Europe/Berlin",
         {{2025, 2, {1}}, {2025, 3, {1}}, {2025, 4, {1}}, {2025, 5, {1, 31}}},
         {"1 Eastern 02:00-03:00"}},
        // A kept rule beside one of ours, with a left-out date: the first Friday (ours) and the last weekday
        // (kept) of every month from January 2025, without 31 January.
        {"KeptRuleBesideOurs",
         Calendar(V("both", "Both",
                    "DTSTART;VALUE=DATE:20250103\r\nRRULE:FREQ=MONTHLY;BYDAY=1FR\r\n"
                    "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\r\nEXDATE;VALUE=DATE:20250131\r\n")),
         "UTC",
         {{2025, 1, {3}}, {2025, 2, {7, 28}}, {2027, 12, {3, 31}}}},
    };
}

// Small files, one per thing other programs write, with the days worked out by hand.
std::vector<DaysCase> DaysCases() {
    std::vector<DaysCase> cases = BasicDaysCases();
    for (DaysCase& c : KeptRuleCases()) cases.push_back(std::move(c));
    return cases;
}

std::vector<DaysCase> BasicDaysCases() {
    return {
        // Thursdays 6 March to 10 April; the 27th moved to Tuesday the 25th, the 13th renamed.
        {"MovedAndEditedOccurrences",
         Calendar(
             V("karaoke", "Karaoke",
               "DTSTART;TZID=Europe/Berlin:20250306T190000\r\nDTEND;TZID=Europe/Berlin:20250306T220000\r\n"
               "RRULE:FREQ=WEEKLY;BYDAY=TH;COUNT=6\r\n") +
             V("karaoke", "Karaoke (moved)",
               "RECURRENCE-ID;TZID=Europe/Berlin:20250327T190000\r\n"
               "DTSTART;TZID=Europe/Berlin:20250325T190000\r\nDTEND;TZID=Europe/Berlin:20250325T220000\r\n") +
             V("karaoke", "Karaoke night",
               "RECURRENCE-ID;TZID=Europe/Berlin:20250313T190000\r\n"
               "DTSTART;TZID=Europe/Berlin:20250313T190000\r\nDTEND;TZID=Europe/Berlin:20250313T230000\r\n")),
         "Europe/Berlin",
         {{2025, 3, {6, 13, 20, 25}}, {2025, 4, {3, 10}}, {2025, 5, {}}},
         {"6 Karaoke 19:00-22:00", "13 Karaoke night 19:00-23:00", "20 Karaoke 19:00-22:00",
          "25 Karaoke (moved) 19:00-22:00"}},
        // The 3rd cancelled in the same file.
        {"CancelledOccurrence",
         Calendar(V("daily", "Daily", "DTSTART;VALUE=DATE:20250501\r\nRRULE:FREQ=DAILY;COUNT=5\r\n") +
                  V("daily", "Daily",
                    "RECURRENCE-ID;VALUE=DATE:20250503\r\nDTSTART;VALUE=DATE:20250503\r\n"
                    "STATUS:CANCELLED\r\n")),
         "UTC",
         {{2025, 5, {1, 2, 4, 5}}}},
        // Wednesdays from 2019 without end, one left out: still there ten years later.
        {"OpenEndedWithALeftOutDate",
         Calendar(
             V("class", "Class",
               "DTSTART;TZID=Europe/Berlin:20190102T180000\r\nDTEND;TZID=Europe/Berlin:20190102T193000\r\n"
               "RRULE:FREQ=WEEKLY\r\nEXDATE;TZID=Europe/Berlin:20190109T180000\r\n")),
         "Europe/Berlin",
         {{2019, 1, {2, 16, 23, 30}}, {2029, 1, {3, 10, 17, 24, 31}}}},
        {"TwoRules",
         Calendar(V("two", "Two rules",
                    "DTSTART;VALUE=DATE:20250101\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1\r\n"
                    "RRULE:FREQ=MONTHLY;BYMONTHDAY=15\r\n")),
         "UTC",
         {{2025, 1, {1, 15}}, {2031, 6, {1, 15}}}},
        {"ExtraAndLeftOutDatesOfASingleEvent",
         Calendar(V("once", "Once",
                    "DTSTART;VALUE=DATE:20250610\r\nRDATE;VALUE=DATE:20250612,20250620\r\n"
                    "EXDATE;VALUE=DATE:20250612\r\n")),
         "UTC",
         {{2025, 6, {10, 20}}}},
        {"SingleEventWithAnUnrelatedLeftOutDate",
         Calendar(V("once", "Once", "DTSTART;VALUE=DATE:20250610\r\nEXDATE;VALUE=DATE:20250611\r\n")),
         "UTC",
         {{2025, 6, {10}}}},
        // Mondays 18:30 in New York are Tuesdays 00:30 in Berlin, except while only America has summer
        // time (10 to 29 March): Mondays 23:30.
        {"SeriesInAnotherZone",
         Calendar(V("ny", "New York", kWeeklyNewYork)),
         "Europe/Berlin",
         {{2025, 1, {7, 14, 21, 28}}, {2025, 3, {4, 10, 17, 24}}, {2025, 4, {1, 8, 15, 22, 29}}},
         {"7 New York 00:30-00:45", "14 New York 00:30-00:45", "21 New York 00:30-00:45",
          "28 New York 00:30-00:45"}},
        // The same in a zone only the file defines (its VTIMEZONE has no name a zone database knows): kept
        // in that zone, every occurrence converted on its own day.
        {"SeriesInAZoneOnlyTheFileDefines",
         Calendar(kEastern +
                  V("east", "Eastern",
                    "DTSTART;TZID=Custom/Eastern:20250106T183000\r\n"
                    "DTEND;TZID=Custom/Eastern:20250106T184500\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n")),
         "Europe/Berlin",
         {{2025, 1, {7, 14, 21, 28}}, {2025, 3, {4, 10, 17, 24}}, {2025, 4, {1, 8, 15, 22, 29}}},
         {"7 Eastern 00:30-00:45", "14 Eastern 00:30-00:45", "21 Eastern 00:30-00:45",
          "28 Eastern 00:30-00:45"}},
        {"PrefixedZoneName",
         Calendar(V("ny", "New York",
                    "DTSTART;TZID=/mozilla.org/20070129_1/America/New_York:20250106T183000\r\n"
                    "DTEND;TZID=/mozilla.org/20070129_1/America/New_York:20250106T184500\r\n"
                    "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n")),
         "Europe/Berlin",
         {{2025, 1, {7, 14, 21, 28}}}},
        // 17:00 in Los Angeles is 02:00 the next day in Berlin.
        {"WindowsZoneName",
         Calendar(V("la", "Los Angeles",
                    "DTSTART;TZID=Pacific Standard Time:20250106T170000\r\n"
                    "DTEND;TZID=Pacific Standard Time:20250106T173000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n")),
         "Europe/Berlin",
         {{2025, 1, {7, 14, 21, 28}}},
         {"7 Los Angeles 02:00-02:30", "14 Los Angeles 02:00-02:30", "21 Los Angeles 02:00-02:30",
          "28 Los Angeles 02:00-02:30"}},
        {"UnknownZoneTakesTheCalendarZone",
         Calendar("X-WR-TIMEZONE:America/New_York\r\n" +
                  V("ny", "New York",
                    "DTSTART;TZID=Nowhere/Special:20250106T183000\r\nDTEND;TZID=Nowhere/"
                    "Special:20250106T184500\r\n"
                    "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n")),
         "Europe/Berlin",
         {{2025, 1, {7, 14, 21, 28}}},
         {},
         "unknown time zone \"Nowhere/Special\": taken as the calendar's zone America/New_York"},
        {"FloatingTimesInTheCalendarZone",
         Calendar("X-WR-TIMEZONE:America/New_York\r\n" +
                  V("ny", "New York",
                    "DTSTART:20250106T183000\r\nDTEND:20250106T184500\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n")),
         "Europe/Berlin",
         {{2025, 1, {7, 14, 21, 28}}}},
        {"UnknownZoneIsFloating",
         Calendar(V(
             "x", "Somewhere",
             "DTSTART;TZID=Nowhere/Special:20250106T183000\r\nDTEND;TZID=Nowhere/Special:20250106T184500\r\n"
             "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n")),
         "Europe/Berlin",
         {{2025, 1, {6, 13, 20, 27}}},
         {},
         "unknown time zone \"Nowhere/Special\": taken as local time"},
        // A zone block of the file that begins in 2007 says nothing about 1998: New York's own rules do.
        {"ZoneBlockBeginningAfterTheEvent",
         Calendar("BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"
                  "BEGIN:STANDARD\r\nDTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
                  "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
                  "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
                  "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n" +
                  V("old", "Old", "DTSTART;TZID=America/New_York:19980601T200000\r\n")),
         "Europe/Berlin",
         {{1998, 6, {2}}},
         {"2 Old 02:00-02:00"}},
        // A UTC series in Sydney: 22:00 UTC is 09:00 the next day in summer, 08:00 in winter.
        {"UtcSeriesInSydney",
         Calendar(
             V("utc", "UTC", "DTSTART:20250106T220000Z\r\nDTEND:20250106T230000Z\r\nRRULE:FREQ=WEEKLY\r\n")),
         "Australia/Sydney",
         {{2025, 1, {7, 14, 21, 28}}, {2025, 7, {1, 8, 15, 22, 29}}},
         {"7 UTC 09:00-10:00", "14 UTC 09:00-10:00", "21 UTC 09:00-10:00", "28 UTC 09:00-10:00"}},
        {"RepeatingOverMidnight",
         Calendar(V("late", "Late",
                    "DTSTART:20250105T230000\r\nDTEND:20250106T020000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n")),
         "UTC",
         {{2025, 1, {5, 6, 12, 13, 19, 20}}},
         {"5 Late 23:00-+", "6 Late -02:00", "12 Late 23:00-+", "13 Late -02:00", "19 Late 23:00-+",
          "20 Late -02:00"}},
        // Four days from 28 January weekly until 4 February: the second occurrence is shown whole.
        {"LastOccurrenceOfABoundedSeries",
         Calendar(V("four", "Four days",
                    "DTSTART;VALUE=DATE:20250128\r\nDTEND;VALUE=DATE:20250201\r\n"
                    "RRULE:FREQ=WEEKLY;UNTIL=20250204\r\n")),
         "UTC",
         {{2025, 1, {28, 29, 30, 31}}, {2025, 2, {4, 5, 6, 7}}}},
        {"WholeDayStartWithATimedEnd",
         Calendar(V("summer", "Summer", "DTSTART;VALUE=DATE:20250724\r\nDTEND:20250816T120000\r\n")),
         "UTC",
         {{2025, 7, {24, 25, 26, 27, 28, 29, 30, 31}},
          {2025, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}}},
        // 24 April 2026 is the last Friday of the month, before the start on the 25th.
        {"LastFridayBeforeTheStart",
         Calendar(
             V("fri", "Last Friday", "DTSTART;VALUE=DATE:20260425\r\nRRULE:FREQ=MONTHLY;BYDAY=-1FR\r\n")),
         "UTC",
         {{2026, 4, {}}, {2026, 5, {29}}}},
        {"MonthDaysBeforeTheStart",
         Calendar(V("days", "1st and 15th",
                    "DTSTART;VALUE=DATE:20250620\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1,15\r\n")),
         "UTC",
         {{2025, 6, {}}, {2025, 7, {1, 15}}}},
        {"WeekDayBeforeTheStartInItsWeek",
         Calendar(V("mo", "Monday and Friday",
                    "DTSTART;VALUE=DATE:20250702\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,FR\r\n")),
         "UTC",
         {{2025, 7, {4, 7, 11, 14, 18, 21, 25, 28}}}},
        // An empty rule in every event: each event is a single one.
        {"EmptyRuleLines",
         Calendar(V("a", "A", "DTSTART;VALUE=DATE:20250301\r\nRRULE:\r\n") +
                  V("b", "B", "DTSTART;VALUE=DATE:20250302\r\nRRULE:\r\n")),
         "UTC",
         {{2025, 3, {1, 2}}, {2025, 4, {}}},
         {},
         "line 8: damaged RRULE value left out"},
        {"DamagedRuleIsLeftOut",
         Calendar(V("a", "A", "DTSTART;VALUE=DATE:20250301\r\nRRULE:FREQ=SOMETIMES\r\n")),
         "UTC",
         {{2025, 3, {1}}},
         {},
         "line 8: damaged RRULE value left out"},
        {"DamagedStartLeavesOutOnlyItsEvent",
         Calendar(V("a", "A", "DTSTART:2025-13-45\r\n") + V("b", "B", "DTSTART;VALUE=DATE:20250302\r\n")),
         "UTC",
         {{2025, 3, {2}}},
         {},
         "line 7: damaged DTSTART value"},
        {"LineWithoutAValueIsLeftOut",
         Calendar(V("a", "A", "DTSTART;VALUE=DATE:20250301\r\nthis is not a property\r\n")),
         "UTC",
         {{2025, 3, {1}}},
         {},
         "line 8: damaged line (no property name and value) left out"},
        {"ByteOrderMark",
         "\xEF\xBB\xBF" + Calendar(V("a", "A", "DTSTART;VALUE=DATE:20250301\r\n")),
         "UTC",
         {{2025, 3, {1}}}},
        // Renamed from 20 January on: the rest of the series is the renamed one.
        {"ThisAndFutureRenamed",
         Calendar(
             V("class", "Class", "DTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n") +
             V("class", "Class (new room)",
               "RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20250120\r\nDTSTART;VALUE=DATE:20250120\r\n")),
         "UTC",
         {{2025, 1, {6, 13, 20, 27}}, {2027, 2, {1, 8, 15, 22}}},
         {"6 Class -", "13 Class -", "20 Class (new room) -", "27 Class (new room) -"}},
        // Six Thursdays from 6 March, an hour later from the 20th on: 20 and 27 March, 3 and 10 April.
        {"ThisAndFutureAnHourLater",
         Calendar(
             V("k", "Karaoke",
               "DTSTART;TZID=Europe/Berlin:20250306T190000\r\nDTEND;TZID=Europe/Berlin:20250306T220000\r\n"
               "RRULE:FREQ=WEEKLY;BYDAY=TH;COUNT=6\r\n") +
             V("k", "Karaoke late",
               "RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20250320T190000\r\n"
               "DTSTART;TZID=Europe/Berlin:20250320T200000\r\nDTEND;TZID=Europe/Berlin:20250320T230000\r\n")),
         "Europe/Berlin",
         {{2025, 3, {6, 13, 20, 27}}, {2025, 4, {3, 10}}, {2025, 5, {}}},
         {"6 Karaoke 19:00-22:00", "13 Karaoke 19:00-22:00", "20 Karaoke late 20:00-23:00",
          "27 Karaoke late 20:00-23:00"}},
        // A kept rule of four second-to-last Mondays (20 January, 17 February, 24 March, 21 April), renamed
        // from February on.
        {"ThisAndFutureOfAKeptRule",
         Calendar(
             V("m", "Before", "DTSTART;VALUE=DATE:20250120\r\nRRULE:FREQ=MONTHLY;BYDAY=-2MO;COUNT=4\r\n") +
             V("m", "After",
               "RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20250217\r\nDTSTART;VALUE=DATE:20250217\r\n")),
         "UTC",
         {{2025, 2, {17}}, {2025, 1, {20}}, {2025, 3, {24}}, {2025, 4, {21}}, {2025, 5, {}}},
         {"17 After -"}},
        {"TwoEventsWithOneUid",
         Calendar(V("same", "First", "DTSTART;VALUE=DATE:20250301\r\n") +
                  V("same", "Second", "DTSTART;VALUE=DATE:20250310\r\n")),
         "UTC",
         {{2025, 3, {1, 10}}}},
    };
}

class ICalendarDaysTest : public ICalendarStoreTest {
protected:
    std::unique_ptr<TXVCalendars> Store(const std::string& name) {
        auto store = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
        store->OpenStore((root / name).string());
        return store;
    }
    static TXVICalendarImportOptions In(const std::string& zone) {
        TXVICalendarImportOptions o;
        o.localZone = zone;
        o.windowFrom = o.windowTo = 2025;  // series must not depend on it
        o.zoneResolver = [](const std::string& name) {
            return name == "Pacific Standard Time" ? std::string("America/Los_Angeles") : std::string();
        };
        return o;
    }
};

TEST_F(ICalendarDaysTest, FilesOfOtherProgramsLandOnTheirDays) {
    int n = 0;
    for (const DaysCase& c : DaysCases()) {
        SCOPED_TRACE(c.name);
        LocalZoneScope zone(c.zone);
        auto store = Store("days" + std::to_string(n++));
        TXVICalendarImportReport r = ImportICalendar(*store, c.ics, In(c.zone));
        ASSERT_FALSE(r.refused) << r.line << ": " << r.error;
        EXPECT_EQ(r.expanded, 0);
        std::string notes;
        for (const auto* list : {&r.notes, &r.skippedItems})
            for (const TXVICalendarItemNote& note : *list) notes += note.reason + "\n";
        if (c.note) {
            EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
        } else {
            EXPECT_EQ(notes, "");
        }
        for (const MonthCheck& m : c.months)
            EXPECT_EQ(Show(*store, m.year, m.month).days, m.days) << m.year << "-" << m.month;
        if (!c.entries.empty()) {
            EXPECT_EQ(Show(*store, c.months[0].year, c.months[0].month).entries, c.entries);
        }
    }
}

// Written out and read into a fresh store, every file gives the same months, wherever the computer is.
TEST_F(ICalendarDaysTest, ExportThenImportGivesTheSameMonthsInThreeZones) {
    int n = 0;
    for (const char* local : {"UTC", "Europe/Berlin", "Australia/Sydney"})
        for (const DaysCase& c : DaysCases()) {
            SCOPED_TRACE(std::string(c.name) + " in " + local);
            LocalZoneScope zone(local);
            auto first = Store("first" + std::to_string(n));
            ASSERT_FALSE(ImportICalendar(*first, c.ics, In(local)).refused);
            TXVICalendarExportOptions out;
            out.localZone = local;
            const std::string text = ExportICalendar(*first, out);
            auto second = Store("second" + std::to_string(n++));
            TXVICalendarImportReport r = ImportICalendar(*second, text, In(local));
            ASSERT_FALSE(r.refused) << r.line << ": " << r.error << "\n" << text;
            EXPECT_EQ(r.expanded, 0);
            for (const MonthCheck& m : c.months) {
                const ShownMonth a = Show(*first, m.year, m.month), b = Show(*second, m.year, m.month);
                EXPECT_EQ(b.entries, a.entries) << m.year << "-" << m.month << "\n" << text;
            }
        }
}

// Calendars written by other programs, as Python's icalendar library keeps them for its own tests
// (Debian's python3-icalendar): each is read or refused with its line, gives the same months after an
// export and an import in three zones, and two of them land on the days worked out by hand.
TEST_F(ICalendarDaysTest, FilesOfPythonsICalendarLibrary) {
    const fs::path folder = "/usr/lib/python3/dist-packages/icalendar/tests";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << folder.string() << " is missing: install python3-icalendar (scripts/setup.sh does)";
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(folder))
        if (f.path().extension() == ".ics") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 10u);
    int n = 0, read = 0;
    for (const fs::path& file : files)
        for (const char* local : {"UTC", "Europe/Berlin", "Australia/Sydney"}) {
            SCOPED_TRACE(file.filename().string() + " in " + local);
            std::string bytes;
            ASSERT_TRUE(ReadFileBytes(file.string(), bytes));
            LocalZoneScope zone(local);
            auto first = Store("real" + std::to_string(n));
            TXVICalendarImportReport r = ImportICalendar(*first, bytes, In(local));
            if (r.refused) {
                EXPECT_GT(r.line, 0);
                EXPECT_FALSE(r.error.empty());
                continue;
            }
            ++read;
            TXVICalendarExportOptions out;
            out.localZone = local;
            auto second = Store("again" + std::to_string(n++));
            ASSERT_FALSE(ImportICalendar(*second, ExportICalendar(*first, out), In(local)).refused);
            std::set<int> months;  // as year * 12 + month - 1
            for (TXVTabObject* tab :
                 {static_cast<TXVTabObject*>(first->Holidays), static_cast<TXVTabObject*>(first->Events)})
                for (int i = 0; i < tab->Items.Count(); ++i) {
                    const TXDateParts p = DecodeDateTime(
                        static_cast<TXCustomVEventObject*>(tab->Items.Item(i))->DTStart->DDate);
                    for (int k = -1; k < 4; ++k) months.insert(p.year * 12 + p.month - 1 + k);
                }
            for (int index : months)
                EXPECT_EQ(Show(*second, index / 12, index % 12 + 1), Show(*first, index / 12, index % 12 + 1))
                    << index / 12 << "-" << index % 12 + 1;
        }
    EXPECT_GE(read, 30);

    struct {
        const char* file;
        const char* zone;
        std::vector<MonthCheck> months;
    } byHand[] = {
        // Fridays and Saturdays 12:00 to 17:00 in New York from 7 September 2013 until 25 October 03:59:59
        // UTC, without 11 and 12 October: 18:00 to 23:00 in Berlin.
        {"issue_112_missing_tzinfo_on_exdate.ics",
         "Europe/Berlin",
         {{2013, 9, {7, 13, 14, 20, 21, 27, 28}}, {2013, 10, {4, 5, 18, 19}}, {2013, 11, {}}}},
        // Tuesdays in Vienna from 27 March 2012 until 3 July, five of them left out; and a daily event of
        // 1996 whose left-out days are given in UTC.
        {"recurrence.ics",
         "UTC",
         {{2012, 3, {27}},
          {2012, 4, {24}},
          {2012, 5, {8, 15, 22}},
          {2012, 6, {5, 12, 19, 26}},
          {2012, 7, {3}},
          {1996, 4, {1,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                     18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}}}},
    };
    for (const auto& h : byHand) {
        SCOPED_TRACE(h.file);
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes((folder / h.file).string(), bytes));
        LocalZoneScope zone(h.zone);
        auto store = Store(std::string("hand-") + h.file);
        ASSERT_FALSE(ImportICalendar(*store, bytes, In(h.zone)).refused);
        for (const MonthCheck& m : h.months)
            EXPECT_EQ(Show(*store, m.year, m.month).days, m.days) << m.year << "-" << m.month;
    }
}

// A rule the rule items cannot hold stays one series with the rule as the file wrote it; it is written out
// as it stands. The starts kept at the import (over its years) show the same days as the library: a store
// imported with a window of one year shown through the library, and one imported with seven years shown
// without it (the Windows build).
TEST_F(ICalendarDaysTest, KeptRulesStaySeriesAndAreWrittenBackAsTheyStand) {
    int n = 0;
    for (const DaysCase& c : KeptRuleCases()) {
        SCOPED_TRACE(c.name);
        LocalZoneScope zone(c.zone);
        auto library = Store("library" + std::to_string(n));
        TXVICalendarImportReport r = ImportICalendar(*library, c.ics, In(c.zone));
        ASSERT_FALSE(r.refused);
        EXPECT_EQ(r.expanded, 0);
        EXPECT_EQ(r.added, 1);
        TXVICalendarExportOptions out;
        out.localZone = c.zone;
        const std::string text = ExportICalendar(*library, out);
        // The file's last RRULE line, the one that is not ours, comes back as it stands.
        const size_t rule = c.ics.rfind("RRULE:");
        const std::string line = c.ics.substr(rule, c.ics.find("\r\n", rule) - rule);
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << text;

        TXVICalendarImportOptions years = In(c.zone);
        years.windowTo = 2031;
        auto kept = Store("kept" + std::to_string(n++));
        ASSERT_FALSE(ImportICalendar(*kept, c.ics, years).refused);
        std::vector<ShownMonth> withLibrary;
        for (const MonthCheck& m : c.months) withLibrary.push_back(Show(*library, m.year, m.month));
        TXVClocks::Instance().KeptRuleStarts = nullptr;
        for (size_t i = 0; i < c.months.size(); ++i)
            if (c.months[i].year <= 2031)
                EXPECT_EQ(Show(*kept, c.months[i].year, c.months[i].month), withLibrary[i])
                    << c.months[i].year << "-" << c.months[i].month;
    }
}

// The library's starts of a month are those of its year that fall in it: its jump to the month finds what
// going from the first occurrence finds (at a year's end week numbers once did not, nor numbered days in a
// rule of weeks, which RFC 5545 does not allow but files have: they never jump).
TEST(ICalendarKeptRules, AMonthsStartsAreThoseOfItsYear) {
    std::vector<std::string> files;
    for (const DaysCase& c : KeptRuleCases()) files.push_back(c.ics);
    for (const char* rule :
         {"FREQ=YEARLY;BYWEEKNO=1;WKST=SU;BYDAY=SU", "FREQ=YEARLY;BYWEEKNO=1,52,53;BYDAY=MO,SU",
          "FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,MO;WKST=SU", "FREQ=MONTHLY;BYMONTHDAY=31,-31;BYSETPOS=2",
          "FREQ=WEEKLY;INTERVAL=2;WKST=SU;BYDAY=4MO,WE;UNTIL=20260101T000000Z",
          "FREQ=DAILY;INTERVAL=3;BYDAY=-1FR,2TU"})
        files.push_back(
            Calendar(V("x", "X", std::string("DTSTART:20250101T090000\r\nRRULE:") + rule + "\r\n")));
    for (const std::string& file : files) {
        std::vector<std::unique_ptr<TXCustomVEventObject>> items;
        ASSERT_FALSE(ReadICalendar(file, Options(2025, 2025), items).refused);
        ASSERT_EQ(items.size(), 1u);
        const TXCustomVEventObject& e = *items[0];
        SCOPED_TRACE(e.Summary + " " + e.RuleText);
        ASSERT_FALSE(e.RuleText.empty());
        for (int year = 2025; year <= 2031; ++year) {
            std::vector<TXDateTime> whole, months;
            ASSERT_TRUE(
                ICalendarKeptRuleStarts(e, EncodeDate(year, 1, 1), EncodeDate(year + 1, 1, 1), kZone, whole));
            for (int m = 1; m <= 12; ++m)
                ASSERT_TRUE(ICalendarKeptRuleStarts(
                    e, EncodeDate(year, m, 1),
                    m == 12 ? EncodeDate(year + 1, 1, 1) : EncodeDate(year, m + 1, 1), kZone, months));
            std::sort(months.begin(), months.end());
            EXPECT_EQ(months, whole) << year;
        }
    }
}

// A moved occurrence goes out as a member of its series: the series' UID and its start in the series
// (RECURRENCE-ID), not a left-out date of the series beside an event of its own.
TEST_F(ICalendarDaysTest, MovedOccurrencesAreWrittenAsMembersOfTheirSeries) {
    const DaysCase c = DaysCases()[0];
    ASSERT_STREQ(c.name, "MovedAndEditedOccurrences");
    LocalZoneScope zone(c.zone);
    ASSERT_FALSE(ImportICalendar(*calendars, c.ics, In(c.zone)).refused);
    TXVICalendarExportOptions out;
    out.localZone = c.zone;
    const std::string text = ExportICalendar(*calendars, out);
    size_t members = 0;
    for (size_t at = text.find("UID:karaoke\r\n"); at != std::string::npos;
         at = text.find("UID:karaoke\r\n", at + 1))
        ++members;
    EXPECT_EQ(members, 3u) << text;
    EXPECT_EQ(text.find("UID:karaoke/"), std::string::npos) << text;
    // The starts in the series, in the series' zone (the library's name of Berlin).
    std::string unfolded = text;
    for (size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;) unfolded.erase(at, 3);
    std::vector<std::string> ids;
    for (size_t at = unfolded.find("\nRECURRENCE-ID"); at != std::string::npos;
         at = unfolded.find("\nRECURRENCE-ID", at + 1)) {
        const std::string line = unfolded.substr(at + 1, unfolded.find('\r', at) - at - 1);
        ids.push_back(line.substr(0, line.find('=')) + " " + line.substr(line.rfind('/') + 1));
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"RECURRENCE-ID;TZID Berlin:20250313T190000",
                                             "RECURRENCE-ID;TZID Berlin:20250327T190000"}))
        << text;
    EXPECT_EQ(text.find("EXDATE"), std::string::npos) << text;
    // Read again: the same items, the moved ones with their starts in the series.
    auto again = Store("again");
    ASSERT_FALSE(ImportICalendar(*again, text, In(c.zone)).refused);
    const auto before = ByUid(*calendars), after = ByUid(*again);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [uid, e] : before) {
        ASSERT_TRUE(after.count(uid)) << uid;
        EXPECT_EQ(after.at(uid)->RecurrenceID, e->RecurrenceID) << uid;
        EXPECT_EQ(after.at(uid)->Summary, e->Summary) << uid;
    }
}

// A change of an occurrence and all later ones to another day cannot be a series anchored at the change:
// the later occurrences are spread over the import's years, on their new days.
TEST_F(ICalendarDaysTest, ThisAndFutureToAnotherDayIsSpreadOut) {
    const std::string ics = Calendar(
        V("class", "Class", "DTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n") +
        V("class", "Class on Tuesdays",
          "RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20250120\r\nDTSTART;VALUE=DATE:20250121\r\n"));
    LocalZoneScope zone("UTC");
    TXVICalendarImportReport r = ImportICalendar(*calendars, ics, In("UTC"));
    ASSERT_FALSE(r.refused);
    EXPECT_EQ(r.expanded, 1);
    ASSERT_EQ(r.expandedItems.size(), 1u);
    EXPECT_EQ(r.expandedItems[0].reason,
              "RANGE=THISANDFUTURE moves the later occurrences to other days: single occurrences 2025..2025");
    EXPECT_EQ(Show(*calendars, 2025, 1).days, (std::vector<int>{6, 13, 21, 28}));
    EXPECT_EQ(Show(*calendars, 2025, 2).days, (std::vector<int>{4, 11, 18, 25}));
    EXPECT_EQ(Show(*calendars, 2025, 12).days, (std::vector<int>{2, 9, 16, 23, 30}));
    TXVICalendarExportOptions out;
    out.localZone = "UTC";
    auto again = Store("again");
    ASSERT_FALSE(ImportICalendar(*again, ExportICalendar(*calendars, out), In("UTC")).refused);
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(Show(*again, 2025, m), Show(*calendars, 2025, m)) << m;
}

TEST_F(ICalendarDaysTest, LocationIsKeptAndWrittenOut) {
    const std::string ics =
        Calendar(V("loc", "Meeting", "DTSTART:20250301T100000\r\nLOCATION:Room 4\\, Town Hall\r\n"));
    ASSERT_FALSE(ImportICalendar(*calendars, ics, In("UTC")).refused);
    ASSERT_EQ(calendars->Events->Items.Count(), 1);
    auto* e = static_cast<TXCustomVEventObject*>(calendars->Events->Items.Item(0));
    EXPECT_EQ(e->Location, "Room 4, Town Hall");
    // Stored: a store opened afresh reads it.
    auto again = Store("a");
    auto* read = static_cast<TXCustomVEventObject*>(again->Events->Items.Item(0));
    ASSERT_TRUE(read->LoadFully());
    EXPECT_EQ(read->Location, "Room 4, Town Hall");
    TXVICalendarExportOptions out;
    out.localZone = "UTC";
    EXPECT_NE(ExportICalendar(*again, out).find("LOCATION:Room 4\\, Town Hall"), std::string::npos);
}

// The store after importing a changed file again holds exactly what a fresh import of the changed file
// gives: nothing doubled, nothing left behind.
TEST_F(ICalendarDaysTest, ImportingAChangedFileAgainEqualsAFreshImport) {
    const std::string series =
        V("class", "Class", "DTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n");
    const std::string other = V("other", "Other", "DTSTART;VALUE=DATE:20250115\r\n");
    const std::vector<std::pair<const char*, std::string>> versions = {
        {"first", Calendar(series + other)},
        {"an exception added", Calendar(V("class", "Class",
                                          "DTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=WEEKLY;BYDAY="
                                          "MO\r\nEXDATE;VALUE=DATE:20250113\r\n") +
                                        other)},
        {"an occurrence moved",
         Calendar(series +
                  V("class", "Class moved",
                    "RECURRENCE-ID;VALUE=DATE:20250120\r\nDTSTART;VALUE=DATE:20250122\r\n") +
                  other)},
        {"an event deleted", Calendar(series)},
        {"a rule we spread out",
         Calendar(V("class", "Class",
                    "DTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=2\r\n"))},
        {"a series again", Calendar(series + other)},
    };
    auto stored = [](TXVCalendars& c) {
        std::vector<std::string> out;
        for (TXVTabObject* tab :
             {static_cast<TXVTabObject*>(c.Holidays), static_cast<TXVTabObject*>(c.Events)})
            for (int i = 0; i < tab->Items.Count(); ++i) {
                auto* e = static_cast<TXCustomVEventObject*>(tab->Items.Item(i));
                e->LoadFully();
                std::string text = e->UID + " " + e->Summary;
                for (int m = 1; m <= 3; ++m)
                    for (uint8_t d : EvaluateMonth(*e, 2025, m).days) text += std::to_string(d);
                out.push_back(text);
            }
        std::sort(out.begin(), out.end());
        return out;
    };
    TXVICalendarImportOptions o = In("UTC");
    o.sourceFile = "/home/someone/class.ics";
    int n = 0;
    for (const auto& [name, ics] : versions) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(ImportICalendar(*calendars, ics, o).refused);
        auto fresh = Store("fresh" + std::to_string(n++));
        ASSERT_FALSE(ImportICalendar(*fresh, ics, o).refused);
        // Also as it is stored: a store opened afresh.
        auto reopened = Store("a");
        EXPECT_EQ(stored(*reopened), stored(*fresh));
        EXPECT_EQ(Show(*reopened, 2025, 1), Show(*fresh, 2025, 1));
    }
}

}  // namespace
}  // namespace vx
