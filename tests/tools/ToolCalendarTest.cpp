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
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = (dir / "data").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream((dir / name).string(), std::ios::binary) << text;
        return (dir / name).string();
    }
    ToolRun Calendar(const std::string& args) { return Tool("calendar --data " + data + " " + args); }
    // The calendar files of the store.
    int StoredItems() {
        int n = 0;
        if (fs::exists(data))
            for (const auto& f : fs::recursive_directory_iterator(data))
                n += f.path().extension() == ".xevent" || f.path().extension() == ".xholiday";
        return n;
    }
    fs::path dir;
    std::string data;
};

// An event added by one run is shown by the next: the month is computed from the stored events too.
TEST_F(ToolICalendarTest, StoredEventShowsInTheMonth) {
    const std::string event = Write("event.json", R"({"kind": "event", "summary": "Dentist",
        "start": "2026-05-04T08:00", "end": "2026-05-04T09:30"})");
    ToolRun add = Calendar("add " + event);
    ASSERT_EQ(add.status, 0) << add.err;
    ToolRun month = Calendar("month 2026-05");
    ASSERT_EQ(month.status, 0) << month.err;
    const size_t dentist = month.out.find("\"Dentist\"");
    ASSERT_NE(dentist, std::string::npos) << month.out;
    EXPECT_NE(month.out.find("\"start_minute\": 480", month.out.rfind("\"day\": 4,", dentist)),
              std::string::npos);
    EXPECT_EQ(Calendar("month 2026-06").out.find("Dentist"), std::string::npos);
}

#ifdef VEXA_HAVE_ICS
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
    EXPECT_EQ(r.out, "added 14, updated 0, expanded 1, skipped 1\n");
    EXPECT_NE(r.err.find("nostart@example.com \"No start\": skipped (no DTSTART)"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("fifth@example.com \"Fifth day\": expanded (BYSETPOS"), std::string::npos) << r.err;
    ToolRun month = Calendar("month 2026-05");
    ASSERT_EQ(month.status, 0) << month.err;
    for (const char* s : {"Labour Day", "Team meeting", "Fifth day"})
        EXPECT_NE(month.out.find(s), std::string::npos) << s;
    // The first of May has the holiday colours.
    const size_t first = month.out.find("\"day\": 1,"), second = month.out.find("\"day\": 2,");
    ASSERT_NE(first, std::string::npos) << month.out;
    EXPECT_NE(month.out.substr(first, second - first).find("\"holiday\": true"), std::string::npos)
        << month.out;
    r = Calendar("import " + file + " --as holidays --window 2026..2026");
    EXPECT_EQ(r.out, "added 0, updated 14, expanded 1, skipped 1\n");
    EXPECT_EQ(StoredItems(), 14);
}

TEST_F(ToolICalendarTest, DamagedFilesAreRefusedAndNothingIsWritten) {
    struct {
        const char* text;
        const char* line;
    } table[] = {
        {"not a calendar at all\n", "line 1: not an iCalendar file"},
        {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:2026-13-45\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n",
         "line 5: damaged DTSTART value"},
    };
    for (const auto& t : table) {
        ToolRun r = Calendar("import " + Write("bad.ics", t.text));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(t.line), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(StoredItems(), 0);
    }
}

TEST_F(ToolICalendarTest, ExportWritesTheChosenTabs) {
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
        std::string text((std::istreambuf_iterator<char>(f)), {});
        EXPECT_EQ(text.rfind("BEGIN:VCALENDAR", 0), 0u) << t.flags;
        EXPECT_EQ(text.find("UID:labour@example.com") != std::string::npos, t.holiday) << t.flags;
        EXPECT_EQ(text.find("UID:team@example.com") != std::string::npos, t.event) << t.flags;
    }
    // What was written reads back into another store as the same items.
    ASSERT_EQ(Calendar("export " + out).status, 0);
    ToolRun again = Tool("calendar --data " + (dir / "other").string() + " import " + out);
    EXPECT_EQ(again.out, "added 14, updated 0, expanded 0, skipped 0\n") << again.err;
}
#endif

}  // namespace
}  // namespace vx
