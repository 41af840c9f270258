/*
 * Tests the edition helpers: turning stored items into edition lines, comparing them with a
 * server's lines, listing checked names, adding per-item actions to a catalogue and storing the
 * user's choices back, and finding packs not yet present. Stored builds one stored item whose
 * TocData wraps the edition in an edition tag and, when asked, sets its "check" action checked.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TocTestUtil.h"
#include "vexa/net/XTocEditions.h"

namespace vx {
namespace {

using test::NetDataFolderTest;

TXTocIniItem* Stored(TXTocIniCollection& editions, const std::string& name, const std::string& edition,
                     bool check) {
    TXTocIniItem* e = editions.Add();
    e->SetName(name);
    e->TocData = "<edition>" + edition + "</edition>";
    if (check) e->Actions.SetChecked("check", true);
    return e;
}

TEST(TocEditionsTest, TheEditionTestComparesStoredEditionsWithTheServersLines) {
    TXTocIniCollection editions;
    Stored(editions, "nature", "3", true);
    Stored(editions, "cities", "1", false);
    Stored(editions, "animals", "12", true);
    // Lines are name_edition pairs sorted by name, not by insertion order: "animals_12",
    // "cities_1", "nature_3".
    EXPECT_EQ(ExpectedEditionLines(editions), (TXStrings{"animals_12", "cities_1", "nature_3"}));
    // Order differs and "group_x" and "mygroup_2" are extra, yet the lines still compare equal, so
    // those two lines are left out of the comparison.
    EXPECT_EQ(ServerEditionLines({"nature_3", "group_x", "cities_1", "animals_12", "mygroup_2"}),
              ExpectedEditionLines(editions));
    // One changed edition, 4 against the stored 3, makes the lines differ.
    EXPECT_NE(ServerEditionLines({"nature_4", "cities_1", "animals_12"}), ExpectedEditionLines(editions));
    // Checked names keep insertion order and are joined by ";"; unchecked "cities" is left out,
    // and an empty collection gives "".
    EXPECT_EQ(CheckedEditionNames(editions), "nature;animals");
    EXPECT_EQ(CheckedEditionNames(TXTocIniCollection()), "");
}

TEST(TocEditionsTest, TheEditionsCatalogueShowsAndStoresTheChoices) {
    RegisterTocClasses();
    TXTocIniCollection editions;
    Stored(editions, "nature", "3", true);
    TXTocCollection toc;
    test::AddTocItem(toc, "nature")->TocData = "<edition>4</edition>";
    test::AddTocItem(toc, "cities")->TocData = "<edition>1</edition>";
    AddEditionActions(toc, editions);
    // The second call adds nothing, so the count below is still 4.
    AddEditionActions(toc, editions);  // once is enough
    TXTocItem* nature = toc.FindByName("nature");
    ASSERT_EQ(nature->Actions.Count(), 4);  // its download, then check, info, read
    EXPECT_TRUE(nature->FindAction("check")->Checked);
    EXPECT_EQ(nature->FindAction("check")->ControlType, 1);
    EXPECT_NE(nature->FindAction("info"), nullptr);
    EXPECT_NE(nature->FindAction("read"), nullptr);
    EXPECT_FALSE(toc.FindByName("cities")->FindAction("check")->Checked);

    toc.FindByName("cities")->FindAction("check")->Checked = true;
    nature->FindAction("check")->Checked = false;
    // Storing takes each item's edition from the catalogue, so "nature" becomes 4, adds "cities",
    // and takes the checked state from the "check" actions.
    StoreEditionChoices(toc, editions);
    ASSERT_EQ(editions.Count(), 2);
    EXPECT_EQ(editions.FindByName("nature")->TocData, "<edition>4</edition>");
    EXPECT_EQ(CheckedEditionNames(editions), "cities");
}

TEST_F(NetDataFolderTest, OnlyPacksThatAreNotThereArePending) {
    std::ofstream(data / "Pictures" / "have.wfp") << "x";
    std::ofstream(data / "Pictures" / "coming.wft") << "x";
    const std::string pictures = Utf8FromPath(data / "Pictures");
    // Only "new1" and "new2" are pending: "have" has a .wfp and "coming" a .wft, the second "new1"
    // is dropped, and "../escape", "con" and the empty name are refused.
    EXPECT_EQ(PendingPacks({"have", "new1", "coming", "new2", "new1", "../escape", "con", ""}, pictures),
              (TXStrings{"new1", "new2"}));
}

}  // namespace
}  // namespace vx
