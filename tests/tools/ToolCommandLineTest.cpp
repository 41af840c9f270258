// Mistakes on the command line and files that are not what they should be: each is refused in one plain
// line that names what is wrong and what to do, with its exit status, and nothing is written meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ToolRun.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

class ToolCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestDir();
        fs::remove_all(dir);
        // "folder" is an empty folder that stands where a file is expected, and it must still be
        // empty when the tests that use it finish.
        fs::create_directories(dir / "folder");
        data = (dir / "data").string();
        // A store with one journal page, to read and export.
        ASSERT_EQ(Tool("calendar --data " + data + " journal 2026-02-03 --text page").status, 0);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Gives a path inside the test folder.
    std::string In(const std::string& name) const { return (dir / name).string(); }

    struct Case {
        std::string args;
        int status;
        std::string said;  // the whole first line on standard error
    };
    // Compares only the first line of standard error; for each case it also rejects the tool's
    // name printed twice and any "internal error".
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const ToolRun r = Tool(c.args);
            EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
            // Without a newline, find gives npos and substr takes the whole text.
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.said) << c.args;
            EXPECT_EQ(r.err.find("vexa-tool: vexa-tool"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
        }
    }
    fs::path dir;
    std::string data;
};

TEST_F(ToolCommandLineTest, DatesAndMonthsSayWhatIsWrongWithThem) {
    const std::string journal = "calendar --data " + data + " journal ";
    const std::string month = "calendar --data " + data + " month ";
    // Mistakes in a date or month typed on the command line end with status 2; the February cases
    // show the day count following the year, 28 in 2026 and 29 in the leap year 2024.
    Check({
        {journal + "2026-02-30 --text x", 2,
         "vexa-tool: journal: the day 2026-02-30 does not exist: February 2026 has 28 days"},
        {journal + "2024-02-30 --text x", 2,
         "vexa-tool: journal: the day 2024-02-30 does not exist: February 2024 has 29 days"},
        {journal + "2026-04-31 --text x", 2,
         "vexa-tool: journal: the day 2026-04-31 does not exist: April 2026 has 30 days"},
        {journal + "2026-13-01 --text x", 2,
         "vexa-tool: journal: '2026-13-01' has no month 13: the months are 01 to 12"},
        {journal + "26-02-03 --text x", 2,
         "vexa-tool: journal: '26-02-03' is not written YYYY-MM-DD, with a four-digit year (2026-12-25)"},
        {journal + "2026-2-3 --text x", 2,
         "vexa-tool: journal: '2026-2-3' is not written YYYY-MM-DD, with a four-digit year (2026-12-25)"},
        {journal + "2026-02-03T10:00 --text x", 2,
         "vexa-tool: journal: '2026-02-03T10:00' is not written YYYY-MM-DD, with a four-digit year "
         "(2026-12-25)"},
        {journal + "0000-01-01 --text x", 2,
         "vexa-tool: journal: there is no year 0000: the years start at 0001"},
        {month + "26-01", 2,
         "vexa-tool: the month '26-01' is not written YYYY-MM, with a four-digit year (2026-12)"},
        {month + "2026-1", 2,
         "vexa-tool: the month '2026-1' is not written YYYY-MM, with a four-digit year (2026-12)"},
        {month + "+026-01", 2,
         "vexa-tool: the month '+026-01' is not written YYYY-MM, with a four-digit year (2026-12)"},
        {month + "2026-00", 2, "vexa-tool: the month '2026-00' has no month 00: the months are 01 to 12"},
        {"recur --month 26-01 " + In("x.json"), 2,
         "vexa-tool: the month '26-01' is not written YYYY-MM, with a four-digit year (2026-12)"},
    });
    // The journal of the 29th of February of a leap year is a day like any other.
    EXPECT_EQ(Tool(journal + "2024-02-29 --text leap").status, 0);
}

TEST_F(ToolCommandLineTest, AStoreThatIsNotThereIsNotReadAsAnEmptyOne) {
    std::ofstream(In("file.txt")) << "text";
    // A --data path that is missing, a folder without a "Calendars" folder, and a plain file each
    // end with status 1 and their own code: 31, 31 and 4.
    Check({
        {"calendar --data " + In("mistyped") + " month 2026-02", 1,
         "vexa-tool: " + In("mistyped") +
             ": there is no such folder; --data names the data folder that holds the calendar store (the "
             "folder with \"Calendars\" in it) (code 31)"},
        {"calendar --data " + In("folder") + " month 2026-02", 1,
         "vexa-tool: " + In("folder") +
             ": holds no calendar store (no \"Calendars\" folder in it); check --data, or add an event or a "
             "journal page to start a store there (code 31)"},
        {"calendar --data " + In("file.txt") + " month 2026-02", 1,
         "vexa-tool: " + In("file.txt") +
             ": is not a folder; --data names the data folder that holds the calendar store (code 4)"},
    });
    // Reading made nothing.
    EXPECT_FALSE(fs::exists(In("mistyped")));
    // month made no store inside the folder that lacks one.
    EXPECT_TRUE(fs::is_empty(In("folder")));
    // The store that is there is read.
    const ToolRun r = Tool("calendar --data " + data + " month 2026-02");
    EXPECT_EQ(r.status, 0) << r.err;
    // The journal page written in SetUp shows in its month.
    EXPECT_NE(r.out.find("\"journal\": \"2026-02-03 - "), std::string::npos) << r.out;
}

// Folders, pipes and devices where a file is read are said plainly, and a file is never written into a
// folder that does not exist.
TEST_F(ToolCommandLineTest, FilesThatAreNotFilesAreSaidPlainly) {
    // Each case reads a folder where a file is wanted or writes where a folder is missing; the
    // pack case ends its message with "skipped" and carries no code.
    std::vector<Case> cases = {
        {"recur --month 2026-02 " + In("folder"), 1,
         "vexa-tool: " + In("folder") + ": cannot read the event: it is a folder, not a file (code 4)"},
        {"calendar --data " + data + " add " + In("folder"), 1,
         "vexa-tool: " + In("folder") + ": cannot read the event: it is a folder, not a file (code 4)"},
        {"pack create " + In("x.wfp") + " " + In("folder"), 1,
         "vexa-tool: " + In("folder") + ": cannot read the file: it is a folder, not a file; skipped"},
        {"lg build " + In("folder") + " " + In("x.xlg"), 1,
         "vexa-tool: " + In("folder") +
             ": cannot read the language source: it is a folder, not a file (code 4)"},
        {"container compact " + In("x.wfp") + " " + In("no/such/out.wfp"), 1,
         "vexa-tool: " + In("no/such/out.wfp") + ": the folder " + In("no/such") +
             " does not exist; create it first, or write the file into a folder that exists (code 31)"},
        {"net download --server http://127.0.0.1:9 --data /proc/self/status x", 1,
         "vexa-tool: /proc/self/status: is not a folder; --data names the data folder (it is made when it "
         "does "
         "not exist) (code 4)"},
        {"net toc --server http://127.0.0.1:9 --data /proc/no-such-folder", 1,
         "vexa-tool: /proc/no-such-folder: cannot be made (No such file or directory); --data names the data "
         "folder (code 4)"},
    };
#ifdef VEXA_HAVE_ICS
    // The iCalendar cases are added only when the tool is built with VEXA_HAVE_ICS.
    cases.push_back({"calendar --data " + data + " import /etc", 1,
                     "vexa-tool: /etc: cannot read the iCalendar file: it is a folder, not a file (code 4)"});
    cases.push_back({"calendar --data " + data + " export " + In("missing/dir/out.ics"), 1,
                     "vexa-tool: " + In("missing/dir/out.ics") + ": the folder " + In("missing/dir") +
                         " does not exist; create it first, or write the file into a folder that exists "
                         "(code 31)"});
    // Naming a folder as the export file is refused rather than writing a file inside it.
    cases.push_back({"calendar --data " + data + " export " + In("folder"), 1,
                     "vexa-tool: " + In("folder") +
                         ": is a folder; name the file to write, inside the folder or elsewhere (code 4)"});
#endif
    Check(cases);
    // None of the failed writes made a folder or a file.
    EXPECT_FALSE(fs::exists(In("missing")));
    EXPECT_FALSE(fs::exists(In("no")));
    EXPECT_FALSE(fs::exists(In("x.wfp")));
    EXPECT_TRUE(fs::is_empty(In("folder")));
}

// A pack's photo is named by the pack's file name (with or without ".wfp", or its whole path), its title or
// its id, as well as by the name the pack list gives; a name that matches nothing lists what there is (in the
// list's order: the newest pack first).
TEST_F(ToolCommandLineTest, RenderFindsAPhotoByItsPacksFileTitleOrId) {
    // The pack is created in the Pictures folder of the test store, so render with --data finds it
    // among the installed packs.
    const std::string pictures = (dir / "data" / "Pictures").string();
    fs::create_directories(pictures);
    // --generated 2 gives the pack two photos, named Generated and Generated-2 in the messages
    // below; with --date 2000-01-01 the lists below put Nature.wfp before it.
    ASSERT_EQ(Tool("pack create " + pictures +
                   "/summer.wfp --title Meadows --id meadows-2026 --date 2000-01-01 --generated 2")
                  .status,
              0);
    const std::string render = "render --size 64x48 --data " + data + " --out " + In("out.png") + " --photo ";
    // Each form must find the same pack: the <data> path quoted for the shell, the file name with
    // or without ".wfp", the title, the id, a photo name in another case, and the full path.
    for (const std::string& photo : std::vector<std::string>{
             std::string("'<data>Pictures/summer.wfp!Generated'"), "summer.wfp!Generated", "summer!Generated",
             "Meadows!Generated", "meadows-2026!Generated-2", "summer.wfp!generated",
             pictures + "/summer.wfp!Generated"}) {
        const ToolRun r = Tool(render + photo);
        EXPECT_EQ(r.status, 0) << photo << "\n" << r.err;
    }
    // A known pack with an unknown photo lists that pack's photos; an unknown pack, or a name
    // without "!", lists the installed packs with their titles.
    Check({
        {render + "summer.wfp!Beach", 1,
         "vexa-tool: summer.wfp!Beach: the pack \"summer.wfp\" has no photo \"Beach\"; its photos: "
         "Generated, "
         "Generated-2 (code 4)"},
        {render + "winter!Generated", 1,
         "vexa-tool: winter!Generated: no installed pack is called \"winter\"; the installed packs: "
         "Nature.wfp "
         "(\"Nature\"), summer.wfp (\"Meadows\") (code 4)"},
        {render + "Generated", 1,
         "vexa-tool: Generated: --photo takes PACK!PHOTO: a pack's file name, title or id, \"!\" and a "
         "photo's name (summer.wfp!beach); the installed packs: Nature.wfp (\"Nature\"), summer.wfp "
         "(\"Meadows\") (code 4)"},
    });
}

}  // namespace
}  // namespace vx
