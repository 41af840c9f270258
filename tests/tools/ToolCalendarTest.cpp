/*
 * Runs the tool's calendar commands end to end against a data folder inside a fresh test folder
 * for each test. Input files are written with Write, and commands run through Tool or, where TZ
 * must be set, through popen. Each result is judged by its exit status, the exact summary on
 * standard output, the notes on standard error, and how many .xevent and .xholiday files the store
 * holds. The "month" answer is searched as plain text, with Day cutting out one day's entry. The
 * import and export tests are built only when VEXA_HAVE_ICS is defined.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ToolRun.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

class ToolICalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestDir();
        // The folder is removed and made again, so no store from an earlier run is read.
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = (dir / "data").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the "\r\n" line ends of the iCalendar texts exactly as written.
        std::ofstream((dir / name).string(), std::ios::binary) << text;
        return (dir / name).string();
    }
    // Every call names the same --data folder, so all commands within one test share one store.
    ToolRun Calendar(const std::string& args) { return Tool("calendar --data " + data + " " + args); }
    // The calendar files of the store.
    int StoredItems() {
        int n = 0;
        // A store that has not been made yet counts as zero items; each comparison's bool adds 0
        // or 1.
        if (fs::exists(data))
            for (const auto& f : fs::recursive_directory_iterator(data))
                n += f.path().extension() == ".xevent" || f.path().extension() == ".xholiday";
        return n;
    }
    // The files of one extension in the store.
    int StoredFiles(const char* extension) {
        int n = 0;
        if (fs::exists(data))
            for (const auto& f : fs::recursive_directory_iterator(data))
                n += f.path().extension() == extension;
        return n;
    }
    // The entry of one day in the answer of "month".
    static std::string Day(const std::string& month, int day) {
        // Matching "{\"day\": N," together with its comma keeps day 1 from matching days 10 to 19.
        const size_t from = month.find("{\"day\": " + std::to_string(day) + ",");
        if (from == std::string::npos) return {};
        // The entry runs up to the start of the next day; for the last day of the month that find
        // gives npos, and substr then takes the rest of the answer.
        return month.substr(from, month.find("{\"day\": " + std::to_string(day + 1) + ",") - from);
    }
    fs::path dir;
    std::string data;
};

// An event added by one run is shown by the next: the month is computed from the stored events too.
TEST_F(ToolICalendarTest, StoredEventShowsInTheMonth) {
    const std::string event = Write("event.json", R"({"kind": "event", "summary": "Dentist",
        "start": "2026-05-04T08:00", "end": "2026-05-04T09:30"})");
    // The add stores the event, and a separate run of month must read it back from the store.
    ToolRun add = Calendar("add " + event);
    ASSERT_EQ(add.status, 0) << add.err;
    ToolRun month = Calendar("month 2026-05");
    ASSERT_EQ(month.status, 0) << month.err;
    const size_t dentist = month.out.find("\"Dentist\"");
    ASSERT_NE(dentist, std::string::npos) << month.out;
    // The search starts at the last "day": 4 entry before "Dentist", so the start time must belong
    // to the fourth; 480 is 08:00 in minutes (8 × 60).
    EXPECT_NE(month.out.find("\"start_minute\": 480", month.out.rfind("\"day\": 4,", dentist)),
              std::string::npos);
    // An event in May must not appear in June.
    EXPECT_EQ(Calendar("month 2026-06").out.find("Dentist"), std::string::npos);
}

// What an event file may not hold is refused with a message that says what to write instead; nothing is
// stored.
TEST_F(ToolICalendarTest, AddRefusesWhatTheEventFormHasNot) {
    // The six rule keys, shared by the three messages that list them.
    const std::string ruleKeys = "frequency, interval, end_type, end_date, by_month_day, by_week_day";
    const struct {
        const char* name;
        const char* json;
        std::string message;
    } cases[] = {
        {"NameForSummary", R"({"kind": "holiday", "name": "Midsummer", "start": "2026-06-24"})",
         "unknown key \"name\" (the field is \"summary\"); the known keys are kind, summary, enabled, start, "
         "end, date_only, color_type, text_color, bg_color, rule"},
        {"UnknownKeyInTheRule",
         R"({"kind": "event", "start": "2026-06-24", "rule": {"frequency": "vfqWeekly", "until": "2026-12-31"}})",
         "unknown key \"until\" in \"rule\" (the field is \"end_date\"); the known keys in \"rule\" are " +
             ruleKeys},
        {"MisspeltRuleKey", R"({"kind": "event", "start": "2026-06-24", "rule": {"intervall": 2}})",
         "unknown key \"intervall\" in \"rule\"; the known keys in \"rule\" are " + ruleKeys},
        {"RuleMemberAtTheTop", R"({"kind": "event", "start": "2026-06-24", "frequency": "vfqYearly"})",
         "unknown key \"frequency\" (it belongs inside \"rule\"); the known keys are kind, summary, enabled, "
         "start, end, date_only, color_type, text_color, bg_color, rule"},
        {"Frequency", R"({"kind": "event", "start": "2026-06-24", "rule": {"frequency": "weekly"}})",
         "\"frequency\" must be one of the TXVFrequency names: vfqSecondly, vfqMinutely, vfqHourly, "
         "vfqDaily, "
         "vfqWeekly, vfqMonthly, vfqYearly, vfqNone"},
        {"EndType",
         R"({"kind": "event", "start": "2026-06-24", "rule": {"frequency": "vfqDaily", "end_type": 2}})",
         "\"end_type\" must be one of the TXVRecurrenceEndType names: vreForever, vreInstances, vreEndDate"},
        {"ColorType", R"({"kind": "holiday", "start": "2026-06-24", "color_type": "red"})",
         "\"color_type\" must be one of the TXVDayColorType names: vdcDay, vdcHoliday, vdcCustom"},
        {"EnabledAsText", R"({"kind": "event", "start": "2026-06-24", "enabled": "no"})",
         "\"enabled\" must be true or false"},
        {"SummaryAsNumber", R"({"kind": "event", "start": "2026-06-24", "summary": 7})",
         "\"summary\" must be a string"},
        {"WeekDaysNoList",
         R"({"kind": "event", "start": "2026-06-24", "rule": {"frequency": "vfqWeekly", "by_week_day": 3}})",
         "\"by_week_day\" must be an array"},
    };
    // Each case overwrites the same event.json and runs its own add.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Write("event.json", c.json);
        ToolRun r = Calendar("add " + file);
        EXPECT_EQ(r.status, 1);
        // The whole of standard error must match: the tool name, the file, the message and code
        // 44.
        EXPECT_EQ(r.err, "vexa-tool: " + file + ": " + c.message + " (code 44)\n");
        // A refused file leaves the store without any event or holiday file.
        EXPECT_EQ(StoredItems(), 0);
    }
}

// A holiday colours its day unless its file says otherwise; an event never does.
TEST_F(ToolICalendarTest, AddedHolidaysHaveTheHolidayColoursByDefault) {
    const struct {
        const char* json;
        int day;
        bool holidayColours;
    } cases[] = {
        {R"({"kind": "holiday", "summary": "Midsummer", "start": "2026-06-24"})", 24, true},
        {R"({"kind": "holiday", "summary": "Name day", "start": "2026-06-10", "color_type": "vdcDay"})", 10,
         false},
        {R"({"kind": "event", "summary": "Picnic", "start": "2026-06-13"})", 13, false},
    };
    // All three items go into one store before a single month is asked for.
    for (const auto& c : cases) ASSERT_EQ(Calendar("add " + Write("event.json", c.json)).status, 0) << c.json;
    ToolRun month = Calendar("month 2026-06");
    ASSERT_EQ(month.status, 0) << month.err;
    for (const auto& c : cases) {
        const std::string day = Day(month.out, c.day);
        // Each of the three days must show at least one entry.
        ASSERT_NE(day.find("\"entries\": [{"), std::string::npos) << c.json << "\n" << month.out;
        // rfind at position 0 tests that the day's entry begins with its number followed by the
        // holiday flag; for the name day, color_type vdcDay turns the flag off.
        EXPECT_EQ(day.rfind("{\"day\": " + std::to_string(c.day) +
                                ", \"holiday\": " + (c.holidayColours ? "true" : "false"),
                            0),
                  0u)
            << c.json << "\n"
            << day;
    }
}

#ifdef VEXA_HAVE_ICS
// Four events: an all-day yearly series from 2020, a timed meeting on 5 May 2026, an all-day
// monthly series on the fifth, and one with no DTSTART, which every import here skips.
const char* const kFile =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:labour@example.com\r\nSUMMARY:Labour Day\r\nDTSTART;VALUE=DATE:20200501\r\n"
    "RRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:team@example.com\r\nSUMMARY:Team meeting\r\nDTSTART:20260505T100000\r\n"
    "DTEND:20260505T110000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:fifth@example.com\r\nSUMMARY:Fifth day\r\nDTSTART;VALUE=DATE:20260105\r\n"
    "RRULE:FREQ=MONTHLY;BYMONTHDAY=5;BYSETPOS=1\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:nostart@example.com\r\nSUMMARY:No start\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

TEST_F(ToolICalendarTest, ImportCountsShowsAndImportsOnce) {
    const std::string file = Write("in.ics", kFile);
    ToolRun r = Calendar("import " + file + " --as holidays --window 2026..2026");
    ASSERT_EQ(r.status, 0) << r.err;
    // The BYSETPOS rule stays one series, kept as the file wrote it.
    EXPECT_EQ(r.out, "added 3, updated 0, moved 0, expanded 0, skipped 1\n");
    // The skipped event is named by its UID and summary, together with the reason.
    EXPECT_NE(r.err.find("nostart@example.com \"No start\": skipped (no DTSTART)"), std::string::npos)
        << r.err;
    ToolRun month = Calendar("month 2026-05");
    ASSERT_EQ(month.status, 0) << month.err;
    for (const char* s : {"Labour Day", "Team meeting", "Fifth day"})
        EXPECT_NE(month.out.find(s), std::string::npos) << s;
    // The first of May has the holiday colours.
    const size_t first = month.out.find("\"day\": 1,"), second = month.out.find("\"day\": 2,");
    ASSERT_NE(first, std::string::npos) << month.out;
    EXPECT_NE(month.out.substr(first, second - first).find("\"holiday\": true"), std::string::npos)
        << month.out;
    // The same file imported again matches the stored items and updates them instead of adding
    // copies, so the store still holds three.
    r = Calendar("import " + file + " --as holidays --window 2026..2026");
    EXPECT_EQ(r.out, "added 0, updated 3, moved 0, expanded 0, skipped 1\n");
    EXPECT_EQ(StoredItems(), 3);
}

// Imported as holidays, the timed meeting is a holiday of its day; importing again with another target
// moves what an earlier import put into the other tab, and says so.
TEST_F(ToolICalendarTest, ImportMovesItemsBetweenHolidaysAndEvents) {
    const std::string file = Write("in.ics", kFile);
    const struct {
        const char* flags;
        std::string out;
        std::vector<std::string> notes;
        int holidays, events;
        bool meetingHoliday;
    } steps[] = {
        {"", "added 3, updated 0, moved 0, expanded 0, skipped 1\n", {}, 2, 1, false},
        {" --as holidays",
         "added 0, updated 2, moved 1, expanded 0, skipped 1\n",
         {"team@example.com \"Team meeting\": moved from the events to the holidays"},
         3,
         0,
         true},
        {" --as events",
         "added 0, updated 0, moved 3, expanded 0, skipped 1\n",
         {"labour@example.com \"Labour Day\": moved from the holidays to the events",
          "team@example.com \"Team meeting\": moved from the holidays to the events"},
         0,
         3,
         false},
    };
    // The steps run in order on one store, so each step's counts depend on what the step before
    // stored: without --as, the two all-day items become holidays and the timed meeting an event
    // (2 and 1); --as holidays then moves only the meeting; --as events moves all three.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.flags);
        ToolRun r = Calendar("import " + file + s.flags + " --window 2026..2026");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, s.out);
        for (const std::string& n : s.notes)
            EXPECT_NE(r.err.find(file + ": " + n + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(StoredFiles(".xholiday"), s.holidays);
        EXPECT_EQ(StoredFiles(".xevent"), s.events);
        // The fifth of May: the meeting as a holiday (all day, with the holiday colours) or as an event.
        ToolRun month = Calendar("month 2026-05");
        ASSERT_EQ(month.status, 0) << month.err;
        const std::string day = Day(month.out, 5);
        EXPECT_EQ(
            day.rfind(std::string("{\"day\": 5, \"holiday\": ") + (s.meetingHoliday ? "true" : "false"), 0),
            0u)
            << day;
        // As a holiday the meeting loses its times (start and end minute -1); as an event it keeps
        // 10:00 to 11:00, which is 600 to 660 minutes.
        EXPECT_NE(
            day.find(
                s.meetingHoliday
                    ? R"({"summary": "Team meeting", "start_minute": -1, "end_minute": -1, "holiday": true})"
                    : R"({"summary": "Team meeting", "start_minute": 600, "end_minute": 660, "holiday": false})"),
            std::string::npos)
            << day;
    }
}

TEST_F(ToolICalendarTest, DamagedFilesAreRefusedAndNothingIsWritten) {
    struct {
        const char* text;
        const char* line;
    } table[] = {
        {"not a calendar at all\n", "line 1: not an iCalendar file"},
        {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:20260101\r\nEND:VCALENDAR\r\n",
         "line 6: damaged file (END:VCALENDAR where END:VEVENT belongs)"},
    };
    for (const auto& t : table) {
        // Both files are refused as a whole: exit status 1, no summary on standard output, and
        // nothing stored.
        ToolRun r = Calendar("import " + Write("bad.ics", t.text));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(t.line), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(StoredItems(), 0);
    }
}

// A damaged value leaves out its event (or its property), said with its line; the rest of the file is read.
TEST_F(ToolICalendarTest, DamagedValuesLeaveOutOnlyTheirEvent) {
    const std::string file = Write(
        "bad.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:2026-13-45\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:y\r\nSUMMARY:Kept\r\nDTSTART;VALUE=DATE:20260302\r\nRRULE:\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n");
    ToolRun r = Calendar("import " + file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "added 1, updated 0, moved 0, expanded 0, skipped 1\n");
    EXPECT_NE(r.err.find(file + ": x \"\": skipped (line 5: damaged DTSTART value)"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(file + ": y \"Kept\": line 11: damaged RRULE value left out"), std::string::npos)
        << r.err;
    EXPECT_NE(Day(Calendar("month 2026-03").out, 2).find("Kept"), std::string::npos);
}

// Through the command line in the computer's zone (TZ): a weekly 18:30 Monday in New York, written with a
// Windows zone name, is on Tuesdays at 00:30 in Berlin; a moved occurrence is on its new day; an import of
// the changed file replaces what the first one made.
TEST_F(ToolICalendarTest, ZonesMovedOccurrencesAndReimportsThroughTheCommandLine) {
    auto calendar = [](const std::string& body) {
        // Wraps the VEVENT text in the calendar's header and footer.
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + body + "END:VCALENDAR\r\n";
    };
    // Eastern Standard Time is five hours behind UTC in January and Berlin is one hour ahead, so
    // 18:30 on Monday 6 January is 00:30 on Tuesday 7 January; the Mondays 6, 13, 20 and 27 show
    // as 7, 14, 21 and 28.
    const std::string series =
        "BEGIN:VEVENT\r\nUID:ny\r\nSUMMARY:Call\r\nDTSTART;TZID=Eastern Standard Time:20250106T183000\r\n"
        "DTEND;TZID=Eastern Standard Time:20250106T190000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nEND:VEVENT\r\n";
    // The RECURRENCE-ID names the occurrence of 13 January (14 January in Berlin) and moves it to
    // 12:00 on 16 January, which is 18:00 in Berlin, start minute 1080.
    const std::string moved =
        "BEGIN:VEVENT\r\nUID:ny\r\nSUMMARY:Call moved\r\n"
        "RECURRENCE-ID;TZID=Eastern Standard Time:20250113T183000\r\n"
        "DTSTART;TZID=Eastern Standard Time:20250116T120000\r\nDTEND;TZID=Eastern Standard "
        "Time:20250116T123000\r\n"
        "END:VEVENT\r\n";
    const std::string file = (dir / "calls.ics").string();
    const std::string tz = "TZ=Europe/Berlin ";
    auto month = [&] {
        // TZ is set for the tool alone, in the environment of the shell that runs it.
        std::string days;
        FILE* p =
            popen((tz + std::string(VEXA_TOOL) + " calendar --data " + data + " month 2025-01").c_str(), "r");
        std::string out;
        char buf[4096];
        // Reads until fread returns 0 at the end of the output.
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
        // Builds a string such as "7 16m 21 28 ": each day that has an entry, "m" where the moved
        // call is, and "(wrong time)" where neither start minute 30 nor 1080 appears.
        for (int d = 1; d <= 31; ++d)
            if (Day(out, d).find("\"summary\"") != std::string::npos) {
                const std::string day = Day(out, d);
                days += std::to_string(d) + (day.find("Call moved") != std::string::npos ? "m" : "") + " ";
                if (day.find("\"start_minute\": 30") == std::string::npos &&
                    day.find("\"start_minute\": 1080") == std::string::npos)
                    days += "(wrong time) ";
            }
        return days;
    };
    auto import = [&](const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
        // "2>&1" folds the notes on standard error into the text that is returned.
        FILE* p = popen(
            (tz + std::string(VEXA_TOOL) + " calendar --data " + data + " import " + file + " 2>&1").c_str(),
            "r");
        std::string out;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        // pclose gives the shell's status, which must be 0.
        EXPECT_EQ(pclose(p), 0) << out;
        return out;
    };
    EXPECT_EQ(import(calendar(series)), "added 1, updated 0, moved 0, expanded 0, skipped 0\n");
    EXPECT_EQ(month(), "7 14 21 28 ");
    // The moved occurrence is stored as an item of its own (added 1), while the series is updated.
    EXPECT_EQ(import(calendar(series + moved)), "added 1, updated 1, moved 0, expanded 0, skipped 0\n");
    EXPECT_EQ(month(), "7 16m 21 28 ");
    // The moved occurrence gone from the file: the series is whole again.
    const std::string out = import(calendar(series));
    EXPECT_NE(out.find("\"Call moved\": removed (no longer made)"), std::string::npos) << out;
    EXPECT_EQ(month(), "7 14 21 28 ");
    // Only the series file remains.
    EXPECT_EQ(StoredItems(), 1);
}

TEST_F(ToolICalendarTest, ExportWritesTheChosenTabs) {
    // Without --as, Labour Day goes to the holidays and the meeting to the events, which the table
    // below relies on.
    ASSERT_EQ(Calendar("import " + Write("in.ics", kFile) + " --window 2026..2026").status, 0);
    const std::string out = (dir / "out.ics").string();
    struct {
        const char* flags;
        bool holiday, event;
    } table[] = {{"", true, true}, {" --holidays", true, false}, {" --events", false, true}};
    for (const auto& t : table) {
        ToolRun r = Calendar("export " + out + t.flags);
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream f(out, std::ios::binary);
        // Reads the whole exported file into text.
        std::string text((std::istreambuf_iterator<char>(f)), {});
        EXPECT_EQ(text.rfind("BEGIN:VCALENDAR", 0), 0u) << t.flags;
        EXPECT_EQ(text.find("UID:labour@example.com") != std::string::npos, t.holiday) << t.flags;
        EXPECT_EQ(text.find("UID:team@example.com") != std::string::npos, t.event) << t.flags;
    }
    // What was written reads back into another store as the same items.
    ASSERT_EQ(Calendar("export " + out).status, 0);
    // A fresh data folder "other" receives all three items as new ones.
    ToolRun again = Tool("calendar --data " + (dir / "other").string() + " import " + out);
    EXPECT_EQ(again.out, "added 3, updated 0, moved 0, expanded 0, skipped 0\n") << again.err;
}
#endif

}  // namespace
}  // namespace vx
