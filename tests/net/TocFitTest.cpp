/*
 * Tests how a catalogue is fitted to the program and the screen: version parsing, keeping the item
 * named "update" only for matching program versions, keeping one screen-fitted download per item,
 * date ordering, grouping items by group name or by group-definition items, and hidden names and
 * action logs.
 */
#include <gtest/gtest.h>

#include "TocTestUtil.h"
#include "vexa/net/XTocFit.h"

namespace vx {
namespace {

TEST(TocFitTest, VersionsHaveFourPartsWithZerosForTheMissing) {
    // Missing parts become 0, a non-numeric part such as "x" reads as 0, and parts past the fourth
    // are ignored.
    EXPECT_EQ(ParseTocVersion("1.2.3.4"), (TXTocVersion{1, 2, 3, 4}));
    EXPECT_EQ(ParseTocVersion("1.0"), (TXTocVersion{1, 0, 0, 0}));
    EXPECT_EQ(ParseTocVersion("2.x.7"), (TXTocVersion{2, 0, 7, 0}));
    EXPECT_EQ(ParseTocVersion(""), (TXTocVersion{0, 0, 0, 0}));
    EXPECT_EQ(ParseTocVersion("1.2.3.4.5"), (TXTocVersion{1, 2, 3, 4}));
}

TEST(TocFitTest, AnUpdateStaysOnlyForTheVersionsItIsMadeFor) {
    RegisterTocClasses();
    struct Case {
        std::string tocData, program;
        bool kept;
    } cases[] = {
        // A lower bound alone: every version from it on (its third part taken from the program).
        {"<fversion>1.0.0.0</fversion>", "1.0.5.0", true},
        {"<fversion>1.0.0.0</fversion>", "0.9.9.9", false},
        {"<fversion>1.0.0.0</fversion>", "7.3.1.2", true},
        {"<fversion>1.0.9.0</fversion>", "1.0.0.0", true},  // the third part does not count
        // A range, and open sides.
        {"<fversion>1.0</fversion><tversion>1.5</tversion>", "1.5.3.0", true},
        {"<fversion>1.0</fversion><tversion>1.5</tversion>", "1.5.3.1", false},
        {"<fversion></fversion><tversion>2.0</tversion>", "0.1.0.0", true},
        {"<fversion></fversion><tversion></tversion>", "99.0.0.0", true},
        {"<tversion>2.0</tversion>", "2.1.0.0", false},
        // "version": the update is for programs older than it.
        {"<version>1.2.0.0</version>", "1.1.9.9", true},
        {"<version>1.2.0.0</version>", "1.2.7.0", false},
        {"<version>1.2.0.0</version>", "1.3.0.0", false},
        {"", "1.0.0.0", true},
    };
    // Each case builds a fresh catalogue, so one case cannot affect the next. "summer" carries the
    // same TocData and must survive every case.
    for (const Case& c : cases) {
        TXTocCollection toc;
        TXTocItem* update = toc.Add();
        update->SetName("update");
        update->TocData = c.tocData;
        TXTocItem* other = toc.Add();  // only items named "update" are fitted
        other->SetName("summer");
        other->TocData = c.tocData;
        FitTocToProgram(toc, c.program);
        EXPECT_EQ(toc.FindByName("update") != nullptr, c.kept) << c.tocData << " for " << c.program;
        EXPECT_NE(toc.FindByName("summer"), nullptr);
    }
}

TEST(TocFitTest, TheDownloadMadeForTheScreenIsKept) {
    RegisterTocClasses();
    // Builds the ActionData that marks a download with a size and a ratio code.
    auto marked = [](const char* size, int ratio) {
        return std::string("<scr>") + size + "</scr><scrr>" + std::to_string(ratio) + "</scrr>";
    };
    struct Case {
        int w, h;
        std::string kept;
    } cases[] = {
        {1920, 1080, "1920x1080"},  // the smallest of the right ratio that covers the screen
        {1280, 800, "1280x800"},   {1280, 1024, "1920x1080"},  // no ratio 2: the first size that covers it
        {3840, 2160, "1280x800"},  // larger than every marked size: the first action
        {1600, 900, "1920x1080"},
    };
    // For 1920x1080, the ratio-7 sizes are 1920x1080 and 2560x1440, and the smallest that covers
    // the screen wins. For 1280x1024, 1280x800 is too short, so 1920x1080 is the first that covers
    // it. For 3840x2160 nothing covers, so the first action, 1280x800, stays.
    for (const Case& c : cases) {
        TXTocCollection toc;
        TXTocItem* item = toc.Add();
        item->SetName("pack");
        test::AddDownload(*item, "1280x800", test::Arg("http://a.example/s"), marked("1280x800", 6));
        test::AddDownload(*item, "1920x1080", test::Arg("http://a.example/m"), marked("1920x1080", 7));
        test::AddDownload(*item, "2560x1440", test::Arg("http://a.example/l"), marked("2560x1440", 7));
        item->Actions.AddAction("info", "More")->SetHit(xhtWeb);
        FitTocToScreen(toc, c.w, c.h);
        // Two downloads are removed; the chosen one and the "info" action stay, in their order.
        ASSERT_EQ(item->Actions.Count(), 2) << c.w << "x" << c.h;
        EXPECT_EQ(item->Actions.Item(0)->Name(), c.kept) << c.w << "x" << c.h;
        EXPECT_EQ(item->Actions.Item(1)->Name(), "info");
    }
    // Items without marked actions keep them all.
    TXTocCollection toc;
    TXTocItem* plain = toc.Add();
    test::AddDownload(*plain, "a", test::Arg("http://a.example/a"));
    // Neither action carries a size mark, and one has ratio 0, so fitting removes nothing.
    test::AddDownload(*plain, "b", test::Arg("http://a.example/b"), "<scrr>0</scrr>");
    FitTocToScreen(toc, 1920, 1080);
    EXPECT_EQ(plain->Actions.Count(), 2);
}

TEST(TocFitTest, UndatedItemsComeFirstThenTheNewest) {
    RegisterTocClasses();
    TXTocCollection toc;
    for (auto [name, date] :
         {std::pair{"old", 100.0}, {"undated1", 0.0}, {"new", 300.0}, {"undated2", 0.0}, {"mid", 200.5}})
        test::AddTocItem(toc, name, date);
    // Items with date 0 come first, in insertion order, then the rest from newest to oldest.
    toc.SortByDate();
    std::vector<std::string> order;
    for (int i = 0; i < toc.Count(); ++i) order.push_back(toc.Item(i)->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"undated1", "undated2", "new", "mid", "old"}));
    TXTocDateDescComparer cmp;
    // The comparer treats two undated items as equal.
    EXPECT_EQ(cmp(toc.Item(0), toc.Item(1)), 0);
}

std::vector<std::string> Names(const TXTocGroupItem& g) {
    std::vector<std::string> names;
    for (const TXTocItem* i : g.Items) names.push_back(i->GetName());
    return names;
}

TEST(TocFitTest, GroupsWithoutDefinitionsAreMadeFromTheGroupNames) {
    RegisterTocClasses();
    TXTocCollection toc;
    test::AddTocItem(toc, "a", 100, "Nature");
    test::AddTocItem(toc, "b", 300, "Cities");
    test::AddTocItem(toc, "c", 200, "Nature");
    test::AddTocItem(toc, "hidden", 400, "Animals");
    // A hidden item stays in the catalogue with Visible false. With true, GroupToc leaves it out,
    // so "Animals", holding only that item, gets no group.
    toc.Hide("hidden");
    TXTocGroupCollection groups;
    GroupToc(toc, groups, true);
    // In the order the newest items show them; "Animals" holds only a hidden item.
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.Item(0)->Caption.GetText(0, false), "Cities");
    EXPECT_EQ(Names(*groups.Item(0)), (std::vector<std::string>{"b"}));
    EXPECT_EQ(groups.Item(1)->Caption.GetText(0, false), "Nature");
    EXPECT_EQ(Names(*groups.Item(1)), (std::vector<std::string>{"c", "a"}));
    EXPECT_FALSE(toc.FindByName("hidden")->Visible);

    // With false, all visible items fall into one group, newest first.
    GroupToc(toc, groups, false);
    ASSERT_EQ(groups.Count(), 1);
    EXPECT_EQ(Names(*groups.Item(0)), (std::vector<std::string>{"b", "c", "a"}));
}

TEST(TocFitTest, GroupDefinitionsGiveDatesAndCaptionsAndLeaveTheItems) {
    RegisterTocClasses();
    TXTocCollection toc;
    // Items whose GroupName is "group" define groups. They are removed from the catalogue (6 items
    // become 3) and give their group its date and caption.
    test::AddTocItem(toc, "Nature", 100, "group");
    test::AddTocItem(toc, "Cities", 500, "group");
    test::AddTocItem(toc, "Empty", 900, "group");
    test::AddTocItem(toc, "a", 100, "Nature");
    test::AddTocItem(toc, "b", 0, "Cities");
    test::AddTocItem(toc, "c", 50, "Other");
    TXTocGroupCollection groups;
    GroupToc(toc, groups, true);
    EXPECT_EQ(toc.Count(), 3);
    // "Empty" is dropped; "Other" is made for its item and, undated, comes first.
    ASSERT_EQ(groups.Count(), 3);
    EXPECT_EQ(groups.Item(0)->Name(), "Other");
    EXPECT_EQ(groups.Item(1)->Name(), "Cities");
    EXPECT_EQ(groups.Item(1)->GroupDate, 500);
    EXPECT_EQ(groups.Item(1)->Caption.GetText(9, false), "Caption of Cities");
    EXPECT_EQ(Names(*groups.Item(1)), (std::vector<std::string>{"b"}));
    EXPECT_EQ(groups.Item(2)->Name(), "Nature");
}

TEST(TocFitTest, HiddenNamesAndActionLogs) {
    RegisterTocClasses();
    TXTocCollection toc;
    // SetHiddenNames sorts and drops duplicates. Hide inserts in sorted order and ignores names
    // already hidden, and ShowHidden clears the list.
    toc.SetHiddenNames({"b", "a", "b"});
    EXPECT_EQ(toc.HiddenNames(), (TXStrings{"a", "b"}));
    toc.Hide("c");
    toc.Hide("a");
    EXPECT_EQ(toc.HiddenNames(), (TXStrings{"a", "b", "c"}));
    toc.ShowHidden();
    EXPECT_TRUE(toc.HiddenNames().empty());

    TXTocItem* item = test::AddTocItem(toc, "pack");
    TXTocActionItem* def = item->Actions.Item(0);
    def->Log = def->Default = true;
    TXTocActionItem* web = item->Actions.AddAction("info", "More");
    web->Log = true;
    TXTocActionItem* quiet = item->Actions.AddAction("quiet", "");
    // Nothing is logged while LogActions is false. After that, the Default action goes to
    // DefaultActionLog, the Log action to ActionLog, and "quiet", with neither flag, to no log.
    // Entries read item=action.
    toc.LogAction(*item, *def);  // logging is off
    toc.LogActions = true;
    toc.LogAction(*item, *def);
    toc.LogAction(*item, *web);
    toc.LogAction(*item, *quiet);
    EXPECT_EQ(toc.DefaultActionLog, (TXStrings{"pack=download"}));
    EXPECT_EQ(toc.ActionLog, (TXStrings{"pack=info"}));

    item->Actions.AddAction("Alpha", "");
    // After sorting, "Alpha" is first and "quiet" is last of the four.
    item->Actions.SortByName();
    EXPECT_EQ(item->Actions.Item(0)->Name(), "Alpha");
    EXPECT_EQ(item->Actions.Item(3)->Name(), "quiet");
    // SetChecked returns whether an action of that name was found.
    EXPECT_TRUE(item->Actions.SetChecked("info", true));
    EXPECT_TRUE(item->FindAction("info")->Checked);
    EXPECT_FALSE(item->Actions.SetChecked("missing", true));
}

}  // namespace
}  // namespace vx
