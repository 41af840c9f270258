/*
 * Tests the importer that carries the old program's diary pages, holidays and quick note into a
 * calendar store. Each test writes old files with the OldFiles.h writers into a folder of its own,
 * runs ImportOldData through the fixture's Run with fixed clocks, then reopens the store and
 * checks what was written. It also checks the report's per-kind counts and problem lines. Answer
 * records the question put to the user and returns a fixed reply, so both accepting and declining
 * can be tested.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cmath>
#include <filesystem>
#include <fstream>

#include "OldFiles.h"
#include "vexa/calendar/XVDataFiler.h"
#include "vexa/calendar/XVTree.h"
#include "vexa/core/XTime.h"
#include "vexa/importer/XImport.h"
#include "vexa/importer/XOldFormats.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

using test::OldItem;

// The fixture gives each test a temporary folder with "old" for the old files and "data/Calendars"
// as the store root; TearDown removes it again.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the current test, so two tests never share files. The
        // remove_all below clears anything a run that stopped early left behind.
        dir = fs::temp_directory_path() /
              (std::string("vexa-import-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "old");
        root = (dir / "data" / "Calendars").string();
        // Calendar classes are registered in SetUp, before any test opens a store or imports into
        // one.
        RegisterCalendarClasses();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode lets "\r\n" and 8-bit bytes reach the file exactly as the writers built them.
    void Put(const char* name, const std::string& bytes) {
        std::ofstream(dir / "old" / name, std::ios::binary) << bytes;
    }
    // Both clocks are fixed: local time is kNow and UTC is one hour (1/24 day) earlier, so stamps
    // written by the import can be compared exactly. A null question passes no question object to
    // the import.
    TXImportReport Run(IXImportQuestion* question = nullptr) {
        TXImportRequest r;
        r.OldFolder = (dir / "old").string();
        r.CalendarRoot = root;
        r.LocalNow = [] { return kNow; };
        r.UtcNow = [] { return kNow - 1.0 / 24; };
        r.Question = question;
        return ImportOldData(r);
    }
    // Each call builds a fresh store object over the same root, so what it shows is what was saved
    // on disk.
    std::unique_ptr<TXVCalendars> Open() {
        auto c = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
        c->OpenStore(root);
        return c;
    }
    // Linear search of the loaded holidays by summary; the first match is returned, or null when
    // no holiday has that summary.
    static TXVHolidayObject* Holiday(TXVCalendars& c, const std::string& summary) {
        for (int i = 0; i < c.Holidays->Items.Count(); ++i)
            if (auto* h = static_cast<TXVHolidayObject*>(c.Holidays->Items.Node(i)); h->Summary == summary)
                return h;
        return nullptr;
    }
    // The integer part counts days and the fraction is the time of day, so .5 is noon and 1.0 / 24
    // below is one hour.
    static constexpr TXDateTime kNow = 45361.5;  // 10 March 2024, noon
    fs::path dir;
    std::string root;
};

// Keeps the last message asked and always answers with the reply it was built with.
struct Answer : IXImportQuestion {
    explicit Answer(bool yes) : yes(yes) {}
    bool Ask(const std::string& message) override {
        asked = message;
        return yes;
    }
    bool yes;
    std::string asked;
};

// On an empty store the import asks first and then writes one journal per page, one holiday per
// item and the old note lines into the default quick note.
TEST_F(ImportTest, AFreshStoreGetsThePagesHolidaysAndQuickNoteTheMainProgramFinds) {
    Put("wdiary.dat", test::DiaryText({{"2013/05/12", "Dear diary,\r\ncaf\xE9 with 'friends'", "Sunday"},
                                       {"2013/05/13", "Monday text", "Monday"}}));
    std::vector<OldItem> holidays;
    // s doubles as the schedule index, so each of the eight schedules in the writer's table
    // appears once, on 20 + s December.
    for (int s = 0; s < 8; ++s)
        holidays.push_back(
            {"2020/12/" + std::to_string(20 + s), "not carried", "Day " + std::to_string(s), s});
    Put("wholiday.dat", test::HolidayXml(holidays));
    Put("wnotes.dat", test::NotesText({"first", "second \xE9", "third"}));
    Answer yes(true);
    TXImportReport report = Run(&yes);
    // The question's text must name the old program that was found.
    EXPECT_NE(yes.asked.find("Tarvel Desk Almanac 5 was found"), std::string::npos);
    // gtest evaluates the streamed message only on failure, so front() is reached only when
    // problems is not empty.
    EXPECT_TRUE(report.Ok()) << report.problems.front();
    EXPECT_EQ(report.pages.imported, 2);
    EXPECT_EQ(report.holidays.imported, 8);
    EXPECT_EQ(report.notes.imported, 1);
    EXPECT_EQ(
        report.Summary(),
        "diary pages: 2 imported, 0 skipped, 0 failed; holidays: 8 imported, 0 skipped, 0 failed; quick "
        "notes: 1 imported, 0 skipped, 0 failed");

    EXPECT_TRUE(fs::exists(fs::path(root) / "Default" / "Folder.xcalendar"));
    EXPECT_EQ(ReadLabelClass((fs::path(root) / "Default" / "Folder.xcalendar").string()),
              "TXVCalendarObject");
    auto c = Open();
    EXPECT_TRUE(c->DamagedFiles().empty());
    // Journals are looked up by date alone; the page key "2013/05/12" must become that day.
    TXVJournalObject* j = c->Journals->FindJournal(EncodeDate(2013, 5, 12));
    ASSERT_NE(j, nullptr);
    // A journal's file goes under its year as yyyymmdd.xjournal: 12 May 2013 gives
    // 2013/20130512.xjournal.
    EXPECT_EQ(fs::path(j->FilePath), fs::path(root) / "Default" / "Journals" / "2013" / "20130512.xjournal");
    ASSERT_TRUE(j->LoadFully());
    EXPECT_EQ(j->Description->Bytes(), "Dear diary,\r\ncaf\xE9 with 'friends'");  // 8-bit, as it was
    EXPECT_EQ(j->DescriptionTitle, "Sunday");
    EXPECT_TRUE(j->DTStart->DateOnly);
    // The creation stamp comes from UtcNow, not from LocalNow.
    EXPECT_DOUBLE_EQ(j->Created, kNow - 1.0 / 24);
    EXPECT_EQ(j->UID.size(), 36u);

    ASSERT_EQ(c->Holidays->Items.Count(), 8);
    for (int s = 0; s < 8; ++s) {
        TXVHolidayObject* h = Holiday(*c, "Day " + std::to_string(s));
        ASSERT_NE(h, nullptr) << s;
        EXPECT_EQ(h->ColorType, vdcHoliday);
        EXPECT_TRUE(h->Enabled);
        EXPECT_TRUE(h->DTStart->DateOnly && h->DTEnd->DateOnly);
        EXPECT_DOUBLE_EQ(h->DTStart->DDate, EncodeDate(2020, 12, 20 + s));
        EXPECT_DOUBLE_EQ(h->DTEnd->DDate, EncodeDate(2020, 12, 20 + s));
        // Each holiday file is named after the holiday's own UID.
        EXPECT_EQ(fs::path(h->FilePath).filename().string(), h->UID + ".xholiday");
        // Only a yearly schedule repeats: a monthly one, like every other, gives a one-time holiday.
        if (s == schYearly) {
            // A yearly schedule becomes one rule: yearly, every 1 year, without end.
            ASSERT_EQ(h->RRule.Count(), 1);
            EXPECT_EQ(h->Rule()->Frequency, vfqYearly);
            EXPECT_EQ(h->Rule()->Interval, 1u);
            EXPECT_EQ(h->Rule()->EndType, vreForever);
        } else {
            EXPECT_EQ(h->RRule.Count(), 0) << s;
        }
    }
    // The three old lines become one text in which every line ends in "\r\n", the last included.
    EXPECT_EQ(c->QuickNotes->DefaultQuickNote()->Description->Bytes(), "first\r\nsecond \xE9\r\nthird\r\n");
}

// Existing journals are merged rather than replaced, and importing the same files again must add
// nothing.
TEST_F(ImportTest, AnExistingJournalKeepsItsIdentityPictureAndTextAndASecondRunAddsNothing) {
    {
        auto c = Open();
        TXVJournalObject* j = c->Journals->FindOrCreateJournal(EncodeDate(2013, 5, 12));
        j->Description->SetBytes("What I wrote in Vexa");
        j->DescriptionTitle = "Mine";
        j->Image->SetBytes("picture bytes");
        ASSERT_TRUE(j->Commit());
        TXVJournalObject* rich = c->Journals->FindOrCreateJournal(EncodeDate(2013, 5, 13));
        rich->Description->SetBytes("{\\rtf1\\ansi Rich}");
        ASSERT_TRUE(rich->Commit());
        TXVJournalObject* blank = c->Journals->FindOrCreateJournal(EncodeDate(2013, 5, 14));
        blank->Image->SetBytes("only a picture");
        ASSERT_TRUE(blank->Commit());
    }
    // The UID is read through a separate store opening, so it is the one saved on disk before the
    // import.
    std::string uid;
    {
        auto c = Open();
        uid = c->Journals->FindJournal(EncodeDate(2013, 5, 12))->UID;
    }
    Put("wdiary.dat", test::DiaryText({{"2013/05/12", "Old page", "Old title"},
                                       {"2013/05/13", "Old {rich} \xE9", "T"},
                                       {"2013/05/14", "Into the blank", "Blank"}}));
    // The first two items are identical; the counts below show both are imported.
    Put("wholiday.dat", test::HolidayText({{"2021/07/04", "", "Same", schYearly},
                                           {"2021/07/04", "", "Same", schYearly},
                                           {"2021/07/05", "", "Other", schOnce}}));
    // The first run imports all three pages and all three holidays. The second finds every one
    // already there and counts it as skipped.
    for (int run = 0; run < 2; ++run) {
        TXImportReport report = Run();
        EXPECT_TRUE(report.Ok()) << run;
        EXPECT_EQ(report.pages.imported, run ? 0 : 3) << run;
        EXPECT_EQ(report.pages.skipped, run ? 3 : 0) << run;
        // Two holidays of one title on one day are two files; on the second run all three were there before.
        EXPECT_EQ(report.holidays.imported, run ? 0 : 3) << run;
        EXPECT_EQ(report.holidays.skipped, run ? 3 : 0) << run;
    }
    auto c = Open();
    EXPECT_EQ(c->Holidays->Items.Count(), 3);
    TXVJournalObject* j = c->Journals->FindJournal(EncodeDate(2013, 5, 12));
    ASSERT_TRUE(j->LoadFully());
    EXPECT_EQ(j->UID, uid);
    EXPECT_EQ(j->Image->Bytes(), "picture bytes");
    EXPECT_EQ(j->DescriptionTitle, "Mine");
    // A page that already has text keeps that text, its title and its picture. The old text
    // follows after a blank line and a marker line.
    EXPECT_EQ(j->Description->Bytes(),
              "What I wrote in Vexa\r\n\r\n---- Imported from Tarvel Desk Almanac 5 ----\r\nOld page");
    TXVJournalObject* rich = c->Journals->FindJournal(EncodeDate(2013, 5, 13));
    ASSERT_TRUE(rich->LoadFully());
    // In an RTF text the old text goes in before the closing brace. Line breaks become "\par",
    // braces are escaped and byte 0xE9 is written as "\'e9".
    EXPECT_EQ(
        rich->Description->Bytes(),
        "{\\rtf1\\ansi Rich\\par \\par ---- Imported from Tarvel Desk Almanac 5 ----\\par Old \\{rich\\} "
        "\\'e9}");
    TXVJournalObject* blank = c->Journals->FindJournal(EncodeDate(2013, 5, 14));
    ASSERT_TRUE(blank->LoadFully());
    // A journal with a picture but no text takes the old page's text and title and keeps its
    // picture.
    EXPECT_EQ(blank->Description->Bytes(), "Into the blank");
    EXPECT_EQ(blank->DescriptionTitle, "Blank");
    EXPECT_EQ(blank->Image->Bytes(), "only a picture");
}

// With no wnotes.dat the quick note is left alone, and answering no to the question leaves the
// store unwritten.
TEST_F(ImportTest, WithoutANotesFileTheQuickNoteIsLeftAndACancelWritesNothing) {
    {
        auto c = Open();
        TXVQuickNoteObject* q = c->QuickNotes->DefaultQuickNote();
        q->Description->SetBytes("keep me");
        q->Set(dsModified, true);
        ASSERT_TRUE(q->Save());
    }
    // The note file's time is kept so the check below can show the import never rewrote it.
    const auto stamp = fs::last_write_time(fs::path(root) / "Default" / "QNotes" / "default.xqnote");
    Put("wdiary.dat", test::DiaryXml({{"2010/01/02", "x", "y"}}));
    Answer no(false);
    // After a decline the report says so, and no journal folder for the page's year is made.
    TXImportReport declined = Run(&no);
    EXPECT_TRUE(declined.declined);
    EXPECT_FALSE(fs::exists(fs::path(root) / "Default" / "Journals" / "2010"));

    // Without a question object the import runs without asking.
    TXImportReport report = Run();
    EXPECT_EQ(report.pages.imported, 1);
    // A missing notes file counts as nothing at all, not as skipped or failed.
    EXPECT_EQ(report.notes.imported + report.notes.skipped + report.notes.failed, 0);
    EXPECT_EQ(fs::last_write_time(fs::path(root) / "Default" / "QNotes" / "default.xqnote"), stamp);
    EXPECT_EQ(Open()->QuickNotes->DefaultQuickNote()->Description->Bytes(), "keep me");
}

// Unreadable store files stay byte for byte as they were, and both bad old keys and unreadable
// files are counted and reported.
TEST_F(ImportTest, DamagedFilesAreNeverWrittenOverAndAreCountedAndReported) {
    // A journal of the page's day that cannot be read, and a holiday file that cannot be read.
    fs::create_directories(fs::path(root) / "Default" / "Journals" / "2013");
    fs::create_directories(fs::path(root) / "Default" / "Holidays");
    const fs::path badJournal = fs::path(root) / "Default" / "Journals" / "2013" / "20130512.xjournal";
    const fs::path badHoliday = fs::path(root) / "Default" / "Holidays" / "X.xholiday";
    std::ofstream(badJournal, std::ios::binary) << "not a container";
    std::ofstream(badHoliday, std::ios::binary) << "not a container either";
    // The first page's journal exists but cannot be read, so it fails. The next three keys are not
    // days and are skipped, and only the last page is imported: 1 imported, 1 failed, 3 skipped.
    Put("wdiary.dat", test::DiaryText({{"2013/05/12", "would replace the damaged page", "t"},
                                       {"2013/13/40", "no such day", "t"},
                                       {"20x3/05/12", "no year", "t"},
                                       {"", "no key", "t"},
                                       {"2013/05/15", "fine", "t"}}));
    // 30 February is not a day, so that holiday is skipped. The other two fall back to today's
    // parts and are imported.
    Put("wholiday.dat", test::HolidayText({{"2021/02/30", "", "No such day", schOnce},
                                           {"xxxx/12/25", "", "Every year", schYearly},
                                           {"1", "", "Short key", schOnce}}));
    // The quote opened on the file's third line is never closed, so the notes file is skipped and
    // reported with that line.
    Put("wnotes.dat", "object N: TWNotes\r\n  QuickNote.Strings = (\r\n    'unterminated\r\n  )\r\nend\r\n");
    TXImportReport report = Run();
    EXPECT_FALSE(report.Ok());
    EXPECT_EQ(report.pages.imported, 1);
    EXPECT_EQ(report.pages.failed, 1);
    EXPECT_EQ(report.pages.skipped, 3);
    // Parts that are not numbers fall back to today's (10 March 2024); a key too short for a part does too.
    EXPECT_EQ(report.holidays.imported, 2);
    EXPECT_EQ(report.holidays.skipped, 1);
    EXPECT_EQ(report.notes.skipped, 1);
    std::string all;
    for (const std::string& p : report.problems) all += p + "\n";
    EXPECT_NE(all.find("20130512.xjournal"), std::string::npos) << all;
    EXPECT_NE(all.find("X.xholiday: cannot be read"), std::string::npos) << all;
    EXPECT_NE(all.find("wnotes.dat: damaged (an unterminated string at line 3)"), std::string::npos) << all;
    std::string bytes;
    // Extraction stops at the first blank, so only "not" is read; the file sizes below show
    // nothing was added either.
    std::ifstream(badJournal, std::ios::binary) >> bytes;
    EXPECT_EQ(bytes, "not");
    EXPECT_EQ(fs::file_size(badJournal), std::string("not a container").size());
    EXPECT_EQ(fs::file_size(badHoliday), std::string("not a container either").size());
    auto c = Open();
    TXVHolidayObject* yearly = Holiday(*c, "Every year");
    ASSERT_NE(yearly, nullptr);
    // Only the year is not a number, so it comes from LocalNow (2024) while month and day stay: 25
    // December 2024.
    EXPECT_DOUBLE_EQ(yearly->DTStart->DDate, EncodeDate(2024, 12, 25));
    TXVHolidayObject* shortKey = Holiday(*c, "Short key");
    ASSERT_NE(shortKey, nullptr);
    // "1" is too short for any part, so every part comes from today: 10 March 2024.
    EXPECT_DOUBLE_EQ(shortKey->DTStart->DDate, EncodeDate(2024, 3, 10));
}

// Checks which old day keys and holiday dates the importer accepts and which day it gives for
// them.
TEST_F(ImportTest, DayKeysAndHolidayDatesAreBoundsChecked) {
    // "day" says whether the key is accepted; y, m and d matter only when it is.
    struct Key {
        const char* idx;
        bool day;
        int y, m, d;
    } keys[] = {
        {"2013/11/12", true, 2013, 11, 12},
        {"20131112T083000", true, 2013, 11, 12},
        {"2013/02/29", false, 0, 0, 0},
        {"2012/02/29", true, 2012, 2, 29},
        {"0000/01/01", false, 0, 0, 0},
        {"99999/01/01", false, 0, 0, 0},
        {"-2013/01/01", false, 0, 0, 0},
        {"2147483648/01/01", false, 0, 0, 0},
        {"12", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Key& k : keys) {
        // A day is compared only for accepted keys, so a rejected key's output is never checked.
        TXDateTime day = 0;
        EXPECT_EQ(OldDiaryDay(k.idx, day), k.day) << k.idx;
        if (k.day) {
            EXPECT_DOUBLE_EQ(day, EncodeDate(k.y, k.m, k.d)) << k.idx;
        }
    }
    const TXDateTime today = EncodeDate(2024, 3, 10);
    TXDateTime date = 0;
    EXPECT_TRUE(OldHolidayDate("2020/01/31", today, date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2020, 1, 31));
    // The year and day are not numbers, so they come from today: 2024 and 10, with month 7, give
    // 10 July 2024.
    EXPECT_TRUE(OldHolidayDate("xxxx/07/xx", today, date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2024, 7, 10));
    // Numeric parts that make no day are rejected rather than replaced by today's: month 0, and
    // April 31.
    EXPECT_FALSE(OldHolidayDate("2020/00/10", today, date));
    EXPECT_FALSE(OldHolidayDate("2020/04/31", today, date));
}

// The three files as the framework's XML filer writes them, each inside its wrapper.
TEST_F(ImportTest, FilesInTheXmlFilersWrapperAreImported) {
    // Wrapped puts the properties under "Obj" beside the class name, as the framework's XML filer
    // does.
    Put("wdiary.dat",
        test::Wrapped(test::DiaryXml({{"2013/05/12", "Sunday text", "Sunday"}}), "TAPXSkinDiary"));
    Put("wholiday.dat", test::Wrapped(test::HolidayXml({{"2020/12/25", "", "Christmas", schYearly},
                                                        {"2020/05/01", "", "May Day", schOnce}}),
                                      "TAPXSkinHoliday"));
    Put("wnotes.dat", test::Wrapped(test::NotesXml({"first", "second"}), "TWNotes"));
    TXImportReport report = Run();
    EXPECT_TRUE(report.Ok()) << report.problems.front();
    EXPECT_EQ(
        report.Summary(),
        "diary pages: 1 imported, 0 skipped, 0 failed; holidays: 2 imported, 0 skipped, 0 failed; quick "
        "notes: 1 imported, 0 skipped, 0 failed");
    auto c = Open();
    ASSERT_NE(Holiday(*c, "Christmas"), nullptr);
    EXPECT_EQ(Holiday(*c, "Christmas")->Rule()->Frequency, vfqYearly);
    // The XML note joins its lines with "\r\n", and the imported note ends with one more.
    EXPECT_EQ(c->QuickNotes->DefaultQuickNote()->Description->Bytes(), "first\r\nsecond\r\n");
}

// A file that is there but gives nothing is never passed over as empty: one that cannot be read (a folder,
// a pipe) and one with text that holds nothing the readers know are each said, and the run fails.
TEST_F(ImportTest, OldFilesThatCannotBeReadOrGiveNothingAreSaid) {
    // What an unknown writer could have made: a wrapper of another shape, a root of another kind.
    const std::string strangeXml =
        "<?xml version=\"1.0\"?>\r\n<objects><o name=\"\"><o name=\"Object\"><o name=\"Data\"><i>"
        "<p name=\"idx\">2020/01/01</p></i></o></o></o></objects>\r\n";
    // Each case gives the diary file's content and a piece of the one problem line the run must
    // report.
    struct Case {
        const char* what;
        std::string diary;  // empty: a folder in the file's place
        const char* said;
    } cases[] = {
        {"a folder", "", "wdiary.dat: cannot be read: it is a folder, not a file; no page read (code 4)"},
        {"XML of another shape", strangeXml,
         "wdiary.dat: not empty, but no diary page could be read from it; nothing was imported from it (code "
         "44)"},
        {"another object", "object Form1: TForm1\r\n  Caption = 'x'\r\nend\r\n",
         "wdiary.dat: not empty, but no diary page could be read from it"},
    };
    // The old folder is made anew for each case, so only the diary file is present.
    for (const Case& c : cases) {
        fs::remove_all(dir / "old");
        fs::create_directories(dir / "old");
        if (c.diary.empty())
            fs::create_directories(dir / "old" / "wdiary.dat");
        else
            Put("wdiary.dat", c.diary);
        TXImportReport report = Run();
        EXPECT_FALSE(report.Ok()) << c.what;
        // A diary file that is there but yields no page counts as one skipped page and makes the
        // run fail.
        EXPECT_EQ(report.pages.skipped, 1) << c.what;
        ASSERT_EQ(report.problems.size(), 1u) << c.what;
        EXPECT_NE(report.problems[0].find(c.said), std::string::npos) << report.problems[0];
    }
    // Files without any text are empty, not damaged.
    fs::remove_all(dir / "old");
    fs::create_directories(dir / "old");
    // An empty file and a file of blanks and a line break are taken as empty, so the run succeeds.
    Put("wdiary.dat", "");
    Put("wholiday.dat", " \r\n");
    EXPECT_TRUE(Run().Ok());
#ifndef _WIN32
    // A pipe in a file's place is not opened: the run would wait for a writer that never comes.
    ASSERT_EQ(mkfifo((dir / "old" / "wnotes.dat").c_str(), 0600), 0);
    TXImportReport report = Run();
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("wnotes.dat: cannot be read: it is not a plain file"),
              std::string::npos)
        << report.problems[0];
    // The pipe counts as one skipped notes file.
    EXPECT_EQ(report.notes.skipped, 1);
#endif
}

}  // namespace
}  // namespace vx
