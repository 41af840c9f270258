#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "mock/ManualLoop.h"
#include "vexa/calendar/XVDataGears.h"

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

}  // namespace
}  // namespace vx
