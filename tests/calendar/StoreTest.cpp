/*
 * Exercises the calendar store against real folders under the system temp directory: each test
 * opens a TXVCalendars on its own root, adds or commits items, and often opens the store a second
 * time to see what comes back from the files. The fixture wipes the root around every test, and
 * its helpers open a store, count files and build a yearly holiday ready to commit.
 * DamagedItemTest reuses the fixture with a table of offsets at which a stored holiday file is cut
 * or has a byte flipped, then checks that the item is flagged and its file left untouched. The
 * last two tests check display text with no store at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "vexa/calendar/XVTree.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/lang/XLg.h"
#include "vexa/storage/XObjectForm.h"
#include "vexa/storage/XQStream.h"
#include "vexa/storage/XStreamFiler.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root is named after the running test, so tests never share a folder; remove_all
        // clears anything an earlier run left behind.
        root = fs::temp_directory_path() /
               (std::string("vexa-store-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // Called before any test body runs, so every later New and OpenStore happens after it.
        RegisterCalendarClasses();
    }
    void TearDown() override { fs::remove_all(root); }
    // Each call gives a new store on the same root; tests scope the first store in a block so it
    // is destroyed before the second one reads the files.
    std::unique_ptr<TXVCalendars> Open() {
        auto c = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
        c->OpenStore(root.string());
        return c;
    }
    // Only regular files are counted, so a tree of empty folders gives 0;
    // recursive_directory_iterator throws if the folder does not exist.
    static int FileCount(const fs::path& dir) {
        int n = 0;
        for (auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) ++n;
        return n;
    }
    // The holiday is only added, not written: it stays new until the caller commits it.
    TXVHolidayObject* AddHoliday(TXVCalendars& c, const std::string& summary) {
        auto* h = static_cast<TXVHolidayObject*>(c.Holidays->AddNewItem());
        h->Summary = summary;
        // Start and end are the same date, so this is a one-day, date-only holiday that repeats
        // yearly from 25 December 2020.
        h->DTStart->DDate = h->DTEnd->DDate = EncodeDate(2020, 12, 25);
        h->DTStart->DateOnly = h->DTEnd->DateOnly = true;
        h->RRule.Add()->Frequency = vfqYearly;
        // A body is set so that tests can tell a header-only load, which leaves it empty, from a
        // full load.
        h->Description->SetBytes("<p>body</p>");
        return h;
    }
    fs::path root;
};

TEST_F(StoreTest, AnEmptyRootGetsItsFoldersButNoFiles) {
    auto c = Open();
    for (const char* f :
         {"Default", "Default/QNotes", "Default/Journals", "Default/Holidays", "Default/Events"})
        EXPECT_TRUE(fs::is_directory(root / f)) << f;
    EXPECT_EQ(FileCount(root), 0);
    ASSERT_NE(c->QuickNotes->DefaultQuickNote(), nullptr);
    // The default quick note already has its path, yet FileCount above is 0, so opening the store
    // does not write it.
    EXPECT_EQ(fs::path(c->QuickNotes->DefaultQuickNote()->FilePath).filename(), "default.xqnote");
    EXPECT_EQ(c->QuickNotes->DisplayText(), "QNotes");  // no caption: the folder name
}

TEST_F(StoreTest, CommittedItemsComeBackAtTheNextStart) {
    std::string uid;
    {
        auto c = Open();
        TXVHolidayObject* h = AddHoliday(*c, "Christmas");
        uid = h->UID;
        EXPECT_TRUE(h->Has(dsNew));
        ASSERT_TRUE(h->Commit());
        EXPECT_FALSE(h->Has(dsNew));
        // The file name is the item's UID plus the holiday extension, so a later open can find the
        // item by UID.
        EXPECT_EQ(fs::path(h->FilePath).filename(), uid + ".xholiday");
        auto* uncommitted = static_cast<TXVHolidayObject*>(c->Holidays->AddNewItem());
        (void)uncommitted;
        // Only the second item was never committed, so it is the one dropped and the count falls
        // from 2 to 1.
        c->Holidays->DropUncommitted();
        EXPECT_EQ(c->Holidays->Items.Count(), 1);
    }
    auto c = Open();
    ASSERT_EQ(c->Holidays->Items.Count(), 1);
    auto* h = static_cast<TXVHolidayObject*>(c->Holidays->Items.Item(0));
    // A fresh open reads only headers: summary and rule are there, the body is not.
    EXPECT_TRUE(h->Has(dsHeaderLoaded));
    EXPECT_EQ(h->UID, uid);
    EXPECT_EQ(h->Summary, "Christmas");
    ASSERT_NE(h->Rule(), nullptr);
    EXPECT_EQ(h->Rule()->Frequency, vfqYearly);
    EXPECT_TRUE(h->Description->IsEmpty());  // a header load leaves the body unread
    h->Set(dsHeaderLoaded, false);
    ASSERT_TRUE(h->LoadFully());
    EXPECT_EQ(h->Description->Bytes(), "<p>body</p>");
    EXPECT_EQ(h->Label().Info.GetValue("Class"), "TXVHolidayObject");
}

// A words stream giving every category number the text Prefix + number.
TXMemoryStream CategoryWords(const std::string& prefix) {
    std::string lines;
    // Sixteen bytes hold the eight digits, the '=' and the terminating NUL.
    char key[16];
    for (uint32_t n = txt::EventAnniversary; n <= txt::HolidaySchool; ++n) {
        std::snprintf(key, sizeof key, "%08X=", n);
        lines += key + EncodeLgValue(prefix + std::to_string(n)) + "\r\n";
    }
    return TXMemoryStream(lines);
}

TEST_F(StoreTest, CategoryChoicesComeFromTheLanguageAndFollowItsChanges) {
    TXMemoryStream english = CategoryWords("en ");
    TXLg::Current().LoadWords(english);
    {
        auto c = Open();
        // "en 623" equals a text the language gives, so it adds no choice; "Family" matches none
        // and becomes one extra choice.
        AddHoliday(*c, "x")->Category = "en 623";  // a holiday of a built-in category
        AddHoliday(*c, "y")->Category = "Family";
        c->FillCategories();
        EXPECT_EQ(c->EventCategories.size(), 7u);
        EXPECT_EQ(c->HolidayCategories.size(), 7u);  // six of the language, "Family"; duplicates disappear
        EXPECT_NE(std::find(c->HolidayCategories.begin(), c->HolidayCategories.end(), "Family"),
                  c->HolidayCategories.end());
        EXPECT_EQ(c->Holidays->LocalizedTabKindName(), "");  // no text of that number in this language

        // The choices are not filled again by hand: loading the second language alone must replace
        // the "en" texts with "de" ones in the open store.
        TXLg::Current().ClearLanguage();
        TXMemoryStream german = CategoryWords("de ");
        TXLg::Current().LoadWords(german);  // a change of language refills the choices
        EXPECT_NE(std::find(c->EventCategories.begin(), c->EventCategories.end(), "de 612"),
                  c->EventCategories.end());
        EXPECT_EQ(std::find(c->EventCategories.begin(), c->EventCategories.end(), "en 612"),
                  c->EventCategories.end());
    }
    // Cleared after the store is destroyed, so later tests start with no words loaded.
    TXLg::Current().ClearLanguage();  // the store is gone: nobody is told any more
}

TEST_F(StoreTest, TabsAreDiscoveredByLabelOrByTheirFiles) {
    {
        auto c = Open();
        // One committed holiday gives a file to copy into the two new folders.
        AddHoliday(*c, "x")->Commit();
    }
    // A folder of only holiday files, and one whose label says journals while it holds holidays.
    fs::create_directories(root / "Default" / "Feiertage");
    fs::create_directories(root / "Default" / "Diary");
    for (auto& e : fs::directory_iterator(root / "Default" / "Holidays")) {
        fs::copy_file(e.path(), root / "Default" / "Feiertage" / e.path().filename());
        fs::copy_file(e.path(), root / "Default" / "Diary" / e.path().filename());
    }
    {
        // Label the folder as a journals tab.
        auto journals = std::unique_ptr<TXVJournalTabObject>(New<TXVJournalTabObject>());
        // A tab object bound to the folder with no parent, used only to write that folder's label.
        journals->Bind(nullptr, (root / "Default" / "Diary").string());
        // A folder without a label file still loads, as an empty object, so it can be committed.
        ASSERT_TRUE(journals->LoadFully());  // no file yet: an empty, loaded object
        ASSERT_TRUE(journals->Commit());
        ASSERT_TRUE(fs::exists(root / "Default" / "Diary" / "Folder.xtab"));
    }
    fs::create_directories(root / "Default" / "Empty");
    auto c = Open();
    ASSERT_NE(c->DefaultNotebook->FindTab("Feiertage"), nullptr);
    // Feiertage has no label, so its kind comes from the holiday files it holds.
    EXPECT_EQ(c->DefaultNotebook->FindTab("Feiertage")->ClassName(), "TXVHolidayTabObject");
    ASSERT_NE(c->DefaultNotebook->FindTab("Diary"), nullptr);
    // Diary holds holiday files too, but its label wins and makes it a journals tab.
    EXPECT_EQ(c->DefaultNotebook->FindTab("Diary")->ClassName(), "TXVJournalTabObject");
    EXPECT_EQ(c->DefaultNotebook->FindTab("Empty"), nullptr);  // no kind: ignored
}

TEST_F(StoreTest, JournalsLiveInYearFoldersAndOnePerDay) {
    {
        auto c = Open();
        TXVJournalObject* j = c->Journals->FindOrCreateJournal(EncodeDate(2014, 3, 5));
        // A date-time on the same day gives back the same object: there is one journal per day,
        // whatever the time.
        EXPECT_EQ(j, c->Journals->FindOrCreateJournal(EncodeDateTime({2014, 3, 5, 18, 0})));
        j->DescriptionTitle = "Spring";
        ASSERT_TRUE(j->Commit());
        EXPECT_TRUE(fs::exists(root / "Default" / "Journals" / "2014" / "20140305.xjournal"));
        EXPECT_EQ(j->DisplayText(), "2014-03-05 - Spring");
    }
    auto c = Open();
    ASSERT_EQ(c->Journals->Items.Count(), 1);
    // A key of the form yyyymmdd finds the stored journal; the unchanged count below shows nothing
    // new was added.
    TXVJournalObject* j = c->Journals->FindOrCreateJournal("20140305");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->DescriptionTitle, "Spring");
    EXPECT_EQ(c->Journals->Items.Count(), 1);
    // A key with a time creates a journal whose start carries that time.
    TXVJournalObject* timed = c->Journals->FindOrCreateJournal("20131112T083000");
    ASSERT_NE(timed, nullptr);
    EXPECT_DOUBLE_EQ(timed->DTStart->DDate, EncodeDateTime({2013, 11, 12, 8, 30, 0}));
    // A key that does not parse as a date gives null and adds nothing.
    EXPECT_EQ(c->Journals->FindOrCreateJournal("nonsense"), nullptr);
}

// The wallpaper shows stored events: their headers are read at start-up like the holidays'.
TEST_F(StoreTest, EventsAreReadAtStartUp) {
    std::string uid;
    {
        auto c = Open();
        auto* e = c->Events->AddNewItem();
        uid = e->UID;
        ASSERT_TRUE(e->Commit());
    }
    auto c = Open();
    ASSERT_EQ(c->Events->Items.Count(), 1);
    EXPECT_EQ(c->Events->Items.Node(0)->UID, uid);
    EXPECT_TRUE(c->Events->Items.Node(0)->Has(dsHeaderLoaded));
}

// The properties events gained later (left-out and extra dates, zone, location, where they were read from,
// kept rules and their starts, the start in a series, a zone's definition) are written only when set: an
// event without them is stored byte for byte as before and reads as before, and one with them gets them back.
TEST_F(StoreTest, PropertiesAddedLaterAreStoredOnlyWhenSet) {
    std::string fullFile;
    {
        auto c = Open();
        auto* plain = static_cast<TXCustomVEventObject*>(c->Events->AddNewItem());
        plain->Summary = "Plain";
        plain->RRule.Add()->Frequency = vfqWeekly;
        ASSERT_TRUE(plain->Commit());
        auto* full = static_cast<TXCustomVEventObject*>(c->Events->AddNewItem());
        full->Summary = "Full";
        full->RRule.Add()->Frequency = vfqWeekly;
        // The second argument is the date-only flag, checked after reload: false for the excluded
        // date-time, true for the extra date.
        full->ExDates.AddDate(EncodeDateTime({2026, 3, 9, 18, 30}), false);
        full->RDates.AddDate(EncodeDate(2026, 3, 12), true);
        full->TimeZone = "America/New_York";
        full->Location = "Town hall";
        full->SourceUID = "series@example.com";
        full->SourceFile = "/home/someone/club.ics";
        full->RuleText = "FREQ=MONTHLY;BYDAY=-2MO";
        full->RuleStarts.AddDate(EncodeDateTime({2026, 3, 23, 18, 30}), false);
        full->RuleStartsFrom = EncodeDate(2026, 1, 1);
        full->RuleStartsTo = EncodeDate(2029, 1, 1);
        full->RecurrenceID = EncodeDateTime({2026, 3, 2, 18, 30});
        full->TimeZoneDefinition = "BEGIN:VTIMEZONE\nTZID:Club\nEND:VTIMEZONE\n";
        ASSERT_TRUE(full->Commit());
        // The path tells the two events apart after reload, since the order they are read back in
        // is not relied on.
        fullFile = full->FilePath;
    }
    auto c = Open();
    for (int i = 0; i < c->Events->Items.Count(); ++i) {
        auto* e = static_cast<TXCustomVEventObject*>(c->Events->Items.Node(i));
        ASSERT_TRUE(e->LoadFully());
        SCOPED_TRACE(e->Summary);
        const bool full = e->FilePath == fullFile;
        EXPECT_EQ(e->ExDates.Count(), full ? 1 : 0);
        EXPECT_EQ(e->RDates.Count(), full ? 1 : 0);
        if (full) {
            EXPECT_EQ(e->ExDates.Item(0)->DDate, EncodeDateTime({2026, 3, 9, 18, 30}));
            EXPECT_FALSE(e->ExDates.Item(0)->DateOnly);
            EXPECT_EQ(e->RDates.Item(0)->DDate, EncodeDate(2026, 3, 12));
            EXPECT_TRUE(e->RDates.Item(0)->DateOnly);
        }
        EXPECT_EQ(e->TimeZone, full ? "America/New_York" : "");
        EXPECT_EQ(e->Location, full ? "Town hall" : "");
        EXPECT_EQ(e->SourceUID, full ? "series@example.com" : "");
        EXPECT_EQ(e->SourceFile, full ? "/home/someone/club.ics" : "");
        EXPECT_EQ(e->RuleText, full ? "FREQ=MONTHLY;BYDAY=-2MO" : "");
        ASSERT_EQ(e->RuleStarts.Count(), full ? 1 : 0);
        if (full) EXPECT_EQ(e->RuleStarts.Item(0)->DDate, EncodeDateTime({2026, 3, 23, 18, 30}));
        // Unset date fields read back as 0.0 and unset strings as empty.
        EXPECT_EQ(e->RecurrenceID, full ? EncodeDateTime({2026, 3, 2, 18, 30}) : 0.0);
        EXPECT_EQ(e->RuleStartsFrom, full ? EncodeDate(2026, 1, 1) : 0.0);
        EXPECT_EQ(e->RuleStartsTo, full ? EncodeDate(2029, 1, 1) : 0.0);
        EXPECT_EQ(e->TimeZoneDefinition, full ? "BEGIN:VTIMEZONE\nTZID:Club\nEND:VTIMEZONE\n" : "");
        // The written form names them only when set.
        const std::string form = WriteObjectText(*e);
        for (const char* name :
             {"ExDates", "RDates", "TimeZone", "Location", "SourceUID", "SourceFile", "RuleText",
              "RuleStarts", "RuleStartsFrom", "RuleStartsTo", "RecurrenceID", "TimeZoneDefinition"})
            EXPECT_EQ(form.find(name) != std::string::npos, full) << name << "\n" << form;
    }
}

// Where the damage sits in a holiday's file: the byte offset and the new length (the file is cut there when
// Truncate is set, else that one byte is flipped).
struct Damage {
    const char* what;
    // Computes the damage offset from the parsed container of the intact file.
    std::function<int64_t(TXQStream&, const TXRGroupObject&)> offset;
    bool truncate;
};
// Gives gtest the case name for messages instead of a dump of the struct's bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.what;
}

class DamagedItemTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedItemTest, IsReportedKeptAsItIsAndNeverWrittenOver) {
    std::string uid;
    {
        auto c = Open();
        // An intact second holiday shows that damage to one file spoils only that item.
        AddHoliday(*c, "kept")->Commit();
        TXVHolidayObject* victim = AddHoliday(*c, "victim");
        ASSERT_TRUE(victim->Commit());
        uid = victim->UID;
    }
    const fs::path file = root / "Default" / "Holidays" / (uid + ".xholiday");
    int64_t at = 0;
    {
        // The intact file is parsed once to find where the records sit; the stream goes out of
        // scope before the file is rewritten.
        TXQStream q;
        ASSERT_TRUE(q.OpenFile(qfReadable, file.string()));
        const TXRGroupObject* g = q.FindGroup("Holiday");
        ASSERT_NE(g, nullptr);
        at = GetParam().offset(q, *g);
    }
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The offset must fall inside the file, both to cut there and to flip that byte.
    ASSERT_LT(at, static_cast<int64_t>(bytes.size()));
    if (GetParam().truncate)
        bytes.resize(static_cast<size_t>(at));
    else
        bytes[static_cast<size_t>(at)] ^= 0x20;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    auto c = Open();
    // The damaged item is still listed, so both items are there.
    ASSERT_EQ(c->Holidays->Items.Count(), 2);
    TXVHolidayObject* damaged = nullptr;
    for (int i = 0; i < 2; ++i) {
        auto* h = static_cast<TXVHolidayObject*>(c->Holidays->Items.Item(i));
        if (h->FilePath == file.string())
            damaged = h;
        else
            EXPECT_EQ(h->Summary, "kept");
    }
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(damaged->Has(dsLoadFailed));
    // A failed item stays failed: a full load is refused and an error code is set.
    EXPECT_FALSE(damaged->LoadFully());
    EXPECT_NE(GetErrorCode(), 0);
    EXPECT_EQ(c->DamagedFiles(), std::vector<std::string>{file.string()});
    damaged->Summary = "edited";
    damaged->Set(dsModified, true);
    // Save reports success while writing nothing; the comparison below checks the damaged bytes
    // are still there unchanged.
    EXPECT_TRUE(damaged->Save());  // nothing is written over a file that failed to load
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

// Base of the stream plus the position of the first item of the first header plus half that item's
// size lands inside its bytes: for example base 0, position 100 and size 40 give 120.
int64_t MainItem(TXQStream& q, const TXRGroupObject& g) {
    const TXRHeaderObject& h = *g.Header(0);
    return q.Base() + h.ItemPosition(0) + h.Entries[0].size / 2;
}

// Each case is named by its what text; offset 0 with truncate leaves an empty file, while the last
// two flip one byte at fixed offsets inside the header and group records.
INSTANTIATE_TEST_SUITE_P(
    Store, DamagedItemTest,
    ::testing::Values(
        Damage{"NotAContainer", [](TXQStream&, const TXRGroupObject&) { return int64_t{0}; }, true},
        Damage{"FlippedByteInTheMainItem", MainItem, false},
        Damage{"TruncatedInsideTheMainItem", MainItem, true},
        Damage{"FlippedByteInTheHeaderRecord",
               [](TXQStream& q, const TXRGroupObject& g) { return q.Base() + g.Header(0)->Position + 12; },
               false},
        Damage{"FlippedByteInTheGroupRecord",
               [](TXQStream& q, const TXRGroupObject& g) { return q.Base() + g.Position + 20; }, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(StoreTest, RemovingAnItemWhoseFileIsGone) {
    auto c = Open();
    TXVHolidayObject* h = AddHoliday(*c, "x");
    ASSERT_TRUE(h->Commit());
    // The file is gone before removal, yet RemoveItem still succeeds and the item leaves the list.
    fs::remove(h->FilePath);
    EXPECT_TRUE(c->Holidays->RemoveItem(h));
    EXPECT_EQ(c->Holidays->Items.Count(), 0);
}

TEST_F(StoreTest, SortOrdersAndUserCreatedFolders) {
    auto c = Open();
    TXVTabObject* tab = c->AddNewTab(*c->DefaultNotebook, TXVQuickNoteTabObject::StaticClass(), "Ideas");
    // A second tab with the same name gets a numbered folder, Ideas1, instead of sharing Ideas.
    TXVTabObject* again = c->AddNewTab(*c->DefaultNotebook, TXVQuickNoteTabObject::StaticClass(), "Ideas");
    EXPECT_TRUE(fs::exists(root / "Default" / "Ideas" / "Folder.xtab"));  // committed at once
    EXPECT_EQ(fs::path(again->Folder).parent_path().filename(), "Ideas1");
    auto add = [&](const char* summary) {
        auto* n = static_cast<TXVQuickNoteObject*>(tab->AddNewItem());
        n->Summary = summary;
        return n;
    };
    for (TXVOrderType order : {vorDateAsc, vorAlphaAsc, vorAlphaDesc}) {
        // Each round starts from an empty list with the order already applied.
        tab->Items.Clear();
        tab->Order->OrderType = order;
        tab->ApplyOrder();
        // The summary is set after insertion, so sort once more the way an editor's commit would.
        add("b");
        add("C");
        add("a");
        tab->ApplyOrder();
        std::string seen;
        for (int i = 0; i < tab->Items.Count(); ++i)
            seen += static_cast<TXVQuickNoteObject*>(tab->Items.Item(i))->Summary;
        // By date the insertion order b, C, a stays; "abC" shows the alphabetical order ignores
        // case, since a byte order would put 'C' (67) before 'a' (97) and give "Cab".
        EXPECT_EQ(seen, order == vorDateAsc ? "bCa" : order == vorAlphaAsc ? "abC" : "Cba") << int(order);
    }
    // The notebook goes into the first volume, whose folder here is the root, so its label is
    // written at root/Work.
    TXVNotebookObject* nb = c->AddNotebook(*static_cast<TXVVolumeObject*>(c->Volumes.Item(0)), "Work");
    EXPECT_TRUE(fs::exists(root / "Work" / "Folder.xnotebook"));
    EXPECT_EQ(nb->DisplayText(), "Work");
    TXCustomVDataObject* item = tab->Items.Node(0);
    // Removing through the notebook takes the item out of the tab that holds it: three items
    // become two.
    c->DefaultNotebook->RemoveFromTabs(item);
    EXPECT_EQ(tab->Items.Count(), 2);
}

TEST(CalendarDisplayTest, HolidaysShowTheirDateInTheLocalesFormat) {
    auto h = MakeOwned<TXVHolidayObject>();
    h->DTStart->DDate = EncodeDateTime({2026, 12, 25, 10, 0});
    h->Summary = "Christmas";
    EXPECT_EQ(h->DisplayText(), "2026-12-25 - Christmas");
    TXVClocks::Instance().LongDate = [](TXDateTime d) {
        // The hook is matched against the date alone while the start is 10:00, so the text shown
        // depends on DisplayText passing only the day to it.
        return d == EncodeDate(2026, 12, 25) ? std::string("25. Dezember 2026") : "?";
    };
    EXPECT_EQ(h->DisplayText(), "25. Dezember 2026 - Christmas");
    // The hook is global; it is reset so that later tests get the default format again.
    TXVClocks::Instance().LongDate = nullptr;
}

TEST(CalendarDisplayTest, BlankSummariesShowTheTitle) {
    auto n = MakeOwned<TXVQuickNoteObject>();
    // A summary of only spaces counts as blank and the title is shown instead.
    n->Summary = "   ";
    n->DescriptionTitle = "Title";
    EXPECT_EQ(n->DisplayText(), "Title");
    n->Summary = " x ";
    // A summary with any other character is shown as it stands, spaces included.
    EXPECT_EQ(n->DisplayText(), " x ");
}

}  // namespace
}  // namespace vx
