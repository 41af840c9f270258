#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "mock/ManualLoop.h"
#include "vexa/calendar/XVDataGears.h"
#include "vexa/rtf/XRichText.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// The tree of a window: a list of objects and the selected one.
class FakeTree : public IXVTreeView {
public:
    void AddNode(TXCustomVDataObject* o) override { nodes.push_back(o); }
    void RemoveNode(TXCustomVDataObject* o) override {
        nodes.erase(std::find(nodes.begin(), nodes.end(), o));
    }
    void RefreshNode(TXCustomVDataObject* o) override { texts.push_back(o->DisplayText()); }
    bool HasNode(TXCustomVDataObject* o) const override {
        return std::find(nodes.begin(), nodes.end(), o) != nodes.end();
    }
    void SetSelectedNode(TXCustomVDataObject* o) override { selected = o; }
    TXCustomVDataObject* SelectedNode() const override { return selected; }
    void Fill(TXVTabObject* tab) override {
        nodes.clear();
        selected = nullptr;
        for (int i = 0; tab && i < tab->Items.Count(); ++i)
            if (!tab->Items.Node(i)->Has(dsNew)) nodes.push_back(tab->Items.Node(i));
    }
    std::vector<TXCustomVDataObject*> nodes;
    TXCustomVDataObject* selected = nullptr;
    std::vector<std::string> texts;
};

// An editor frame as the windows have it: loading fills its text, and filling it sends the gear a change
// as a text box's signal does.
class FakeEditor : public IXVDataFrame {
public:
    void LoadFrame(TXVTreeGear& gear) override {
        TXCustomVNoteObject* note = gear.SelectedNote();
        text = note ? note->Description->Bytes() : std::string();
        gear.DataChanged();
        ++loads;
    }
    void SaveFrame(TXVTreeGear& gear) override {
        if (TXCustomVNoteObject* note = gear.SelectedNote()) {
            note->Description->SetBytes(text);
            note->DescriptionTitle = text.substr(0, text.find('\n'));
        }
    }
    void Type(TXVTreeGear& gear, const std::string& more) {
        text += more;
        gear.DataChanged();
    }
    std::string text;
    int loads = 0;
};

// The holiday frame's colours.
class FakeHolidayFrame : public IXVDataFrame {
public:
    void LoadFrame(TXVTreeGear&) override {}
    void SaveFrame(TXVTreeGear& gear) override {
        auto* h = dynamic_cast<TXVHolidayObject*>(gear.Event());
        if (!h) return;
        h->ColorType = vdcCustom;
        h->BgColor = bg;
        h->TextColor = text;
    }
    TXColor bg = clNone, text = clNone;
};

class DataGearTest : public test::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        root = fs::temp_directory_path() /
               (std::string("vexa-gear-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        Open();
    }
    void TearDown() override {
        gear.reset();
        engine.reset();
        calendars.reset();
        fs::remove_all(root);
        ManualLoopTest::TearDown();
    }
    void Open() {
        gear.reset();
        engine.reset();
        calendars.reset(New<TXVCalendars>());
        ASSERT_TRUE(calendars->OpenStore(root.string()));
        engine = MakeComponent<TXVActiveCalendarEngine>();
        engine->SetCalendars(calendars.get());
        gear = MakeComponent<TXVTreeGear>();
        gear->Calendars = calendars.get();
        gear->Engine = engine.get();
        gear->Tree = &tree;
        gear->AddFrame(&editor);
        gear->Report = [this](const std::string& m) { reports.push_back(m); };
        tree = FakeTree{};
    }
    std::vector<fs::path> Files(const std::string& ext) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.path().extension() == ext) out.push_back(e.path());
        return out;
    }
    fs::path root;
    std::unique_ptr<TXVCalendars> calendars;
    XComponentPtr<TXVActiveCalendarEngine> engine;
    XComponentPtr<TXVTreeGear> gear;
    FakeTree tree;
    FakeEditor editor;
    std::vector<std::string> reports;
};

TEST_F(DataGearTest, TypingOnADayWithoutAPageStartsItAndTheTextIsSaved) {
    engine->EnsureMonth(2026, 3);
    gear->GoToDate(EncodeDate(2026, 3, 5));
    EXPECT_EQ(gear->Selected(), nullptr);
    EXPECT_TRUE(Files(".xjournal").empty());
    editor.Type(*gear, "D");
    ASSERT_NE(gear->Journal(), nullptr);
    ASSERT_EQ(Files(".xjournal").size(), 1u);  // written at the first key, with that key
    EXPECT_EQ(tree.nodes.size(), 1u);
    EXPECT_EQ(tree.selected, gear->Journal());
    EXPECT_EQ(editor.text, "D") << "the typed text is not replaced by the new page's empty one";
    EXPECT_EQ(engine->EnsureMonth(2026, 3).days[4].journal, gear->Journal());
    editor.Type(*gear, "ear diary\nsecond line");
    gear->GoToDate(EncodeDate(2026, 3, 6));  // leaving the day saves it
    EXPECT_TRUE(engine->Changed);
    Open();
    TXVJournalObject* page = calendars->Journals->FindJournal(EncodeDate(2026, 3, 5));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->LoadFully());
    EXPECT_EQ(page->Description->Bytes(), "Dear diary\nsecond line");
    EXPECT_EQ(page->DescriptionTitle, "Dear diary");
}

// Loading a page into the editor (which tells the gear of a change as typing does) is no change: browsing
// days leaves no empty pages behind, and closing without typing writes nothing.
TEST_F(DataGearTest, BrowsingDaysWithoutTypingWritesNothing) {
    for (int day = 1; day <= 4; ++day) gear->GoToDate(EncodeDate(2026, 4, day));
    EXPECT_FALSE(gear->Modified());
    gear->Close();
    EXPECT_TRUE(Files(".xjournal").empty());
    EXPECT_EQ(calendars->Journals->Items.Count(), 0) << "the pages made in memory were dropped";
    EXPECT_FALSE(engine->Changed);
    EXPECT_GT(editor.loads, 0);
}

TEST_F(DataGearTest, TheQuickNoteIsWrittenOnlyWhenTyped) {
    TXVQuickNoteObject* note = calendars->QuickNotes->DefaultQuickNote();
    gear->Select(note);
    gear->Close();
    EXPECT_TRUE(Files(".xqnote").empty());
    gear->Select(note);
    editor.Type(*gear, "call Anna");
    gear->Close();
    ASSERT_EQ(Files(".xqnote").size(), 1u);
    Open();
    TXVQuickNoteObject* again = calendars->QuickNotes->DefaultQuickNote();
    ASSERT_TRUE(again->LoadFully());
    EXPECT_EQ(again->Description->Bytes(), "call Anna");
}

// A save that fails keeps the text and the modified flag, and says so; the next commit saves it.
TEST_F(DataGearTest, AFailedSaveKeepsTheTextAndSaysSo) {
    TXVQuickNoteObject* note = calendars->QuickNotes->DefaultQuickNote();
    gear->Select(note);
    fs::create_directories(note->FilePath);  // a folder where the file goes: the save cannot replace it
    editor.Type(*gear, "important");
    EXPECT_FALSE(gear->Commit());
    EXPECT_TRUE(gear->Modified());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(note->FilePath), std::string::npos) << reports[0];
    EXPECT_EQ(editor.text, "important");
    fs::remove_all(note->FilePath);
    EXPECT_TRUE(gear->Commit());
    EXPECT_FALSE(gear->Modified());
    EXPECT_TRUE(fs::is_regular_file(note->FilePath));
}

TEST_F(DataGearTest, DeletingAHolidayRemovesItsFileAndItsDaysWithoutWritingItBack) {
    FakeHolidayFrame colours;
    gear->AddFrame(&colours);
    TXVHolidayObject* h = gear->NewHoliday(EncodeDate(2026, 5, 12));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Files(".xholiday").size(), 1u);
    const std::string file = h->FilePath;
    EXPECT_TRUE(engine->EnsureMonth(2026, 5).days[11].holiday);
    // A change not yet saved: deleting must not save it on the way out.
    editor.Type(*gear, "edited");
    gear->Confirm = [](const std::string&) { return false; };
    EXPECT_FALSE(gear->DeleteSelected());
    EXPECT_TRUE(fs::exists(file));
    std::string asked;
    gear->Confirm = [&](const std::string& question) {
        asked = question;
        return true;
    };
    engine->Changed = false;
    EXPECT_TRUE(gear->DeleteSelected());
    EXPECT_NE(asked.find("New holiday"), std::string::npos) << asked;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(tree.nodes.empty());
    EXPECT_TRUE(engine->Changed);
    EXPECT_FALSE(engine->EnsureMonth(2026, 5).days[11].holiday);
    EXPECT_TRUE(engine->EnsureMonth(2026, 5).days[11].entries.empty());
    gear->Close();
    EXPECT_TRUE(Files(".xholiday").empty());
    Open();
    EXPECT_EQ(calendars->Holidays->Items.Count(), 0);
}

TEST_F(DataGearTest, AHolidaysOwnColoursAreSaved) {
    FakeHolidayFrame colours;
    gear->AddFrame(&colours);
    gear->NewHoliday(EncodeDate(2026, 7, 1));
    colours.bg = 0x123456;
    colours.text = 0xABCDEF;
    gear->DataChanged();
    gear->Close();
    Open();
    ASSERT_EQ(calendars->Holidays->Items.Count(), 1);
    auto* h = static_cast<TXVHolidayObject*>(calendars->Holidays->Items.Node(0));
    ASSERT_TRUE(h->LoadFully());
    EXPECT_EQ(h->ColorType, vdcCustom);
    EXPECT_EQ(h->BgColor, 0x123456u);
    EXPECT_EQ(h->TextColor, 0xABCDEFu);
    EXPECT_TRUE(h->DTStart->DateOnly);
    const TXVActiveDay& day = engine->EnsureMonth(2026, 7).days[0];
    EXPECT_TRUE(day.holiday);
    EXPECT_EQ(day.bgColor, 0x123456u);
}

TEST(DayCellColorsTest, EachTypeShowsItsColoursAndCustomFillsWhatIsMissing) {
    TXVDayColors calendar{0xFFFFFF, 0x111111, 0x2222FF, 0x0000AA};
    struct Case {
        TXVDayColorType type;
        TXColor ownBg, ownText, bg, text;
    } cases[] = {
        {vdcDay, 0x1, 0x2, 0xFFFFFF, 0x111111},
        {vdcHoliday, 0x1, 0x2, 0x2222FF, 0x0000AA},
        {vdcCustom, 0x1, 0x2, 0x1, 0x2},
        {vdcCustom, clNone, clNone, 0x2222FF, 0x111111},
    };
    for (const Case& c : cases) {
        TXColor bg = 0, text = 0;
        DayCellColors(calendar, c.type, c.ownBg, c.ownText, bg, text);
        EXPECT_EQ(bg, c.bg) << int(c.type);
        EXPECT_EQ(text, c.text) << int(c.type);
    }
}

// The gears of a store's windows: the store is read anew under them (another program changed its files) and
// the program ends while they hold text.
class StoreGearTest : public test::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root = fs::temp_directory_path() / ("vexa-store-gear-" + name);
        recovered = fs::temp_directory_path() / ("vexa-store-gear-recovered-" + name);
        fs::remove_all(root);
        fs::remove_all(recovered);
        store = std::make_unique<TXVCalendarStore>(root.string());
        ASSERT_TRUE(store->Reload());
        store->RecoveryFolders = {recovered.string()};
        gear = MakeComponent<TXVTreeGear>();
        gear->UseStore(store.get());
        gear->Tree = &tree;
        gear->AddFrame(&editor);
        gear->Report = [this](const std::string& m) { reports.push_back(m); };
    }
    void TearDown() override {
        gear.reset();
        store.reset();
        fs::remove_all(root);
        fs::remove_all(recovered);
        ManualLoopTest::TearDown();
    }
    // Another program with a store of its own on the same folder writes a day's page.
    void WriteElsewhere(TXDateTime day, const std::string& text) {
        TXVCalendarStore other(root.string());
        other.Reload();
        TXVJournalObject* page = other.Calendars().Journals->FindOrCreateJournal(day);
        page->Description->SetBytes(text);
        ASSERT_TRUE(page->Commit());
    }
    // The page's text as a program started now reads it.
    std::string Stored(TXDateTime day) const {
        TXVCalendarStore fresh(root.string());
        fresh.Reload();
        TXVJournalObject* page = fresh.Calendars().Journals->FindJournal(day);
        if (!page || !page->LoadFully()) return "(no page)";
        return ReadRichText(page->Description->Bytes()).PlainText();
    }
    fs::path root, recovered;
    std::unique_ptr<TXVCalendarStore> store;
    XComponentPtr<TXVTreeGear> gear;
    FakeTree tree;
    FakeEditor editor;
    std::vector<std::string> reports;
    const TXDateTime day = EncodeDate(2026, 12, 14);
};

// A reload replaces the tree the gear's objects lived in: the gear takes up the same page in the new tree
// with what was typed, and holidays another program added meanwhile are listed.
TEST_F(StoreGearTest, AReloadKeepsTheOpenPageAndWhatWasTyped) {
    gear->TreeList = vtlJournals;
    gear->FillTree();
    gear->GoToDate(day);
    editor.Type(*gear, "Morning");  // the first key writes the page
    ASSERT_NE(gear->Journal(), nullptr);
    editor.Type(*gear, " run");  // not yet saved
    {
        TXVCalendarStore other(root.string());
        other.Reload();
        auto* h = static_cast<TXVHolidayObject*>(other.Calendars().Holidays->AddNewItem());
        h->Summary = "Team day";
        ASSERT_TRUE(h->Commit());
    }
    TXVJournalObject* before = gear->Journal();
    store->Reload();
    ASSERT_NE(gear->Journal(), nullptr);
    EXPECT_NE(gear->Journal(), before) << "the page is the new tree's";
    EXPECT_EQ(gear->Calendars, &store->Calendars());
    EXPECT_EQ(gear->Engine, &store->Engine());
    EXPECT_EQ(tree.selected, gear->Journal());
    EXPECT_EQ(editor.text, "Morning run");
    EXPECT_EQ(Stored(day), "Morning run") << "what was typed was saved before the old tree went";
    EXPECT_EQ(store->Calendars().Holidays->Items.Count(), 1);
    editor.Type(*gear, " by the river");
    gear->Close();
    EXPECT_EQ(Stored(day), "Morning run by the river");
    EXPECT_TRUE(store->Engine().EnsureMonth(2026, 12).days[13].journal != nullptr);
}

// Another program writes the open page: neither text is lost, whether the gear saves first or the store is
// read anew first; text the gear did not change gives way without a word.
TEST_F(StoreGearTest, TwoWritersOfOnePageLoseNothing) {
    struct Case {
        const char* name;
        bool typed, reloadFirst;
        std::vector<std::string> kept;
        bool said;
    } cases[] = {
        {"saved", true, false, {"ours", "theirs"}, true},
        {"read anew", true, true, {"ours", "theirs"}, true},
        {"not typed", false, true, {"theirs"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        store->Reload();
        reports.clear();
        gear->TreeList = vtlJournals;
        gear->FillTree();
        gear->GoToDate(day);
        editor.Type(*gear, "first");
        if (c.typed) editor.Type(*gear, " ours");
        WriteElsewhere(day, "theirs");
        if (c.reloadFirst) store->Reload();
        EXPECT_TRUE(gear->Commit());
        const std::string stored = Stored(day);
        for (const std::string& part : c.kept) EXPECT_NE(stored.find(part), std::string::npos) << stored;
        if (!c.typed) EXPECT_EQ(stored, "theirs");
        EXPECT_EQ(ReadRichText(editor.text).PlainText(), stored) << "the editor shows what the page holds";
        EXPECT_EQ(reports.size(), c.said ? 1u : 0u);
        if (c.said) {
            EXPECT_NE(stored.find("another program"), std::string::npos) << stored;
            EXPECT_NE(reports[0].find("another program"), std::string::npos) << reports[0];
        }
        gear->Close();
        EXPECT_EQ(Stored(day), stored) << "closing writes nothing more";
    }
}

// The program ends while a save fails: asked from the menu, the end is refused with the text kept; asked
// from outside, a recovery copy keeps it, and the next start puts it back into its page.
TEST_F(StoreGearTest, WhatCannotBeSavedAtTheEndIsKeptAndPutBack) {
    TXVQuickNoteObject* note = store->Calendars().QuickNotes->DefaultQuickNote();
    gear->Select(note);
    editor.Type(*gear, "call Anna");
    ASSERT_TRUE(gear->Commit());
    const std::string file = note->FilePath;
    fs::remove(file);
    fs::create_directories(file);  // a folder where the file goes: the save cannot replace it
    editor.Type(*gear, " at five");
    std::vector<std::string> said;
    EXPECT_FALSE(store->SaveEdits(true, said));
    EXPECT_TRUE(gear->Modified());
    EXPECT_EQ(reports.size(), 1u) << "the failure is said in the window";
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(store->RecoveryCopies().empty());

    reports.clear();
    EXPECT_TRUE(store->SaveEdits(false, said));
    EXPECT_TRUE(reports.empty()) << "nobody is asked at the end";
    ASSERT_EQ(store->RecoveryCopies().size(), 1u);
    const std::string copy = store->RecoveryCopies()[0];
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(copy), std::string::npos) << said[0];
    EXPECT_FALSE(gear->Modified()) << "the program ends without another try";
    gear.reset();

    fs::remove_all(file);
    TXVCalendarStore next(root.string());
    next.RecoveryFolders = store->RecoveryFolders;
    next.Reload();
    ASSERT_EQ(next.RecoveryCopies(), std::vector<std::string>{copy});
    ASSERT_TRUE(next.RestoreRecoveryCopy(copy));
    EXPECT_TRUE(next.RecoveryCopies().empty());
    TXVQuickNoteObject* back = next.Calendars().QuickNotes->DefaultQuickNote();
    ASSERT_TRUE(back->LoadFully());
    EXPECT_EQ(ReadRichText(back->Description->Bytes()).PlainText(), "call Anna at five");
}

// The automatic save says a failure once, not at every change, and again after a success.
TEST_F(StoreGearTest, TheAutomaticSaveSaysAFailureOnce) {
    TXVQuickNoteObject* note = store->Calendars().QuickNotes->DefaultQuickNote();
    gear->Select(note);
    int modified = 0;
    gear->OnModified = [&] { ++modified; };
    fs::create_directories(note->FilePath);
    for (const char* key : {"a", "b", "c"}) {
        editor.Type(*gear, key);
        EXPECT_FALSE(gear->AutoSave());
    }
    EXPECT_EQ(modified, 3);
    EXPECT_EQ(reports.size(), 1u);
    fs::remove_all(note->FilePath);
    editor.Type(*gear, "d");
    EXPECT_TRUE(gear->AutoSave());
    EXPECT_FALSE(gear->Modified());
    fs::remove(note->FilePath);
    fs::create_directories(note->FilePath);
    editor.Type(*gear, "e");
    EXPECT_FALSE(gear->AutoSave());
    EXPECT_EQ(reports.size(), 2u);
}

// The store goes before a window's gear: the gear lets go of everything and is no listener any more.
TEST_F(StoreGearTest, AGearOutlivingItsStoreHoldsNothing) {
    gear->TreeList = vtlHolidays;
    gear->NewHoliday(day);
    ASSERT_NE(gear->Event(), nullptr);
    store.reset();
    EXPECT_EQ(gear->Event(), nullptr);
    EXPECT_EQ(gear->Calendars, nullptr);
    EXPECT_EQ(gear->Store(), nullptr);
    EXPECT_TRUE(tree.nodes.empty());
    gear->Close();
}

}  // namespace
}  // namespace vx
