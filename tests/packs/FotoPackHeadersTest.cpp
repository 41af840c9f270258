/*
 * Tests for the ordered list of photo pack headers and for the photo-change schedule.
 * TXFotoPackHeaders keeps packs newest first, steps from photo to photo across packs by
 * "pack!photo" names, and reports installed IDs and advertising publishers. Refresh fills the list
 * by scanning SearchFolders for pack files whose type bit is in Types, and takes titles in LgID.
 * TXFotoPackIniObject::ChangeDue decides from a stored stamp whether a new photo is due.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// Builds a header whose photos are named "f0" to "f<photos-1>", with FotoCount matching. Its title
// in language 9 falls back to the pack name, which makes titles the tie-breaker when dates are
// equal.
std::unique_ptr<TXFotoPackHeader> MakeHeader(const std::string& name, int photos, TXDateTime date = 0,
                                             const std::string& title = {}) {
    auto hp = MakeOwned<TXFotoPackHeader>();
    TXFotoPackHeader& h = *hp;
    h.RelativeName = name;
    h.FileName = "/packs/" + name;
    h.PackDate = date;
    h.Title.SetText(9, title.empty() ? name : title);
    for (int i = 0; i < photos; ++i) h.FotoNames.push_back("f" + std::to_string(i));
    h.FotoCount = photos;
    return hp;
}

// With A(300), B(200) and C(100), stepping past A's last photo skips the empty B and lands on
// C!f0. Stepping back from A!f0 wraps to C!f1. A name from B or an unknown pack steps as if it
// came from A!f0 or B's slot: X!f9 gives A!f1 forward and C!f1 back.
TEST(FotoPackHeadersTest, WalkWrapsAcrossPacksAndPassesEmptyOnes) {
    TXFotoPackHeaders headers;
    // Newest first: A, B, C.
    headers.AddHeader(*MakeHeader("C", 2, 100));
    headers.AddHeader(*MakeHeader("A", 3, 300));
    headers.AddHeader(*MakeHeader("B", 0, 200));
    ASSERT_EQ(headers.Count(), 3);
    EXPECT_EQ(headers.Header(0).RelativeName, "A");

    const struct {
        const char* from;
        const char* next;
        const char* prior;
    } cases[] = {
        {"A!f2", "C!f0", "A!f1"}, {"A!f0", "A!f1", "C!f1"}, {"C!f1", "A!f0", "C!f0"},
        {"C!f0", "C!f1", "A!f2"}, {"B!f0", "C!f0", "A!f2"}, {"X!f9", "A!f1", "C!f1"},  // unknown: A!f0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(headers.NextFotoName(c.from), c.next) << c.from;
        EXPECT_EQ(headers.PriorFotoName(c.from), c.prior) << c.from;
    }

    // A single pack wraps onto itself in both directions.
    TXFotoPackHeaders single;
    single.AddHeader(*MakeHeader("S", 3));
    EXPECT_EQ(single.NextFotoName("S!f2"), "S!f0");
    EXPECT_EQ(single.PriorFotoName("S!f0"), "S!f2");

    // With no packs, or only packs without photos, navigation yields "" and PositionOf yields {0,
    // 0}.
    TXFotoPackHeaders none;
    EXPECT_EQ(none.NextFotoName("S!f2"), "");
    EXPECT_EQ(none.PositionOf("S!f2"), (TXFotoPosition{0, 0}));
    none.AddHeader(*MakeHeader("E", 0));
    EXPECT_EQ(none.PriorFotoName("E!x"), "");
    EXPECT_EQ(headers.NameOf({5, 0}), "");
    EXPECT_EQ(headers.NameOf({0, 1}), "A!f1");
    // A picker that always takes the highest choice lands on the last photo of the last pack,
    // C!f1, which is {2, 1}.
    EXPECT_EQ(headers.RandomPosition([](int n) { return n - 1; }), (TXFotoPosition{2, 1}));
}

// Pack 3 comes first by its later date. Among the two packs dated 10, "Alpha" sorts before "beta".
TEST(FotoPackHeadersTest, OrderByDateThenTitle) {
    TXFotoPackHeaders headers;
    headers.AddHeader(*MakeHeader("1", 1, 10, "beta"));
    headers.AddHeader(*MakeHeader("2", 1, 10, "Alpha"));
    headers.AddHeader(*MakeHeader("3", 1, 20, "zeta"));
    EXPECT_EQ(headers.Header(0).TitleText, "zeta");
    EXPECT_EQ(headers.Header(1).TitleText, "Alpha");
    EXPECT_EQ(headers.Header(2).TitleText, "beta");
}

// Packs without an ID contribute their relative name without the "<data>" prefix and ".wfp"
// extension. Every entry is followed by ';'. The order follows the dates 3, 2, 1, and the
// delivered type fpDFoto is listed too.
TEST(FotoPackHeadersTest, InstalledIdentifiers) {
    TXFotoPackHeaders headers;
    auto a = MakeHeader("<data>Pictures/sub/Nature.wfp", 1, 3);
    auto b = MakeHeader("<exe>Pictures/b.wfp", 1, 2);
    b->ID = "pack-b";
    auto d = MakeHeader("<data>Pictures/d.wfp", 1, 1);
    d->ID = "delivered";
    d->FotoPackType = fpDFoto;
    headers.AddHeader(*a);
    headers.AddHeader(*b);
    headers.AddHeader(*d);
    EXPECT_EQ(headers.InstalledIDs(), "Pictures/sub/Nature;pack-b;delivered;");

    // The catalogue filter goes by the IDs alone: a pack without one matches nothing.
    std::vector<std::string> catalogue = {"pack-b", "new-pack", "", "Pictures/sub/Nature", "delivered"};
    // The lambda supplies each catalogue entry's ID. Entries equal to a real pack ID are erased,
    // so "Pictures/sub/Nature", a derived name, and "" both stay.
    headers.RemoveInstalled(catalogue, [](const std::string& id) { return id; });
    EXPECT_EQ(catalogue, (std::vector<std::string>{"new-pack", "", "Pictures/sub/Nature"}));
}

// Only the client modes count: fpaClient, fpaClientXX, fpaForceClient and fpaForceClientXX. The
// empty publisher is dropped, and PX, which appears twice, is reported once.
TEST(FotoPackHeadersTest, PublisherClientsAreThePacksThatAskForTheirOwnAdvertising) {
    TXFotoPackHeaders headers;
    const struct {
        TXFotoPackUseAdv use;
        std::string publisher;
    } packs[] = {{fpaClient, "PX"},    {fpaNone, "NO"},    {fpaForceClientXX, "QX"}, {fpaClientXX, "PX"},
                 {fpaForceClient, ""}, {fpaDefault, "VX"}, {fpaForceClient, "RX"}};
    for (const auto& p : packs) {
        auto h = MakeHeader("<data>Pictures/" + p.publisher + ".wfp", 1, 1);
        h->UseAdv = p.use;
        h->PublisherID = p.publisher;
        headers.AddHeader(*h);
    }
    EXPECT_EQ(headers.PublisherClients(), (std::vector<std::string>{"PX", "QX", "RX"}));
}

class FotoPackScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the pack classes so that SaveObjectToFile can write packs through the filer.
        RegisterFotoPackClasses();
        // Each test gets its own folder named after the test. remove_all first clears anything
        // left by an earlier run that failed.
        dir = fs::temp_directory_path() /
              ("vexa-pack-scan-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes a one-photo pack, "only", with a thumbnail and titles in languages 9 and 7. Kind 0
    // saves the whole pack.
    void Write(const std::string& rel, const std::string& title, TXDateTime date,
               TXFotoPackType type = fpFoto) {
        TXFotoPack pack;
        pack.Clear();
        pack.Header.FotoPackType = type;
        pack.Header.PackDate = date;
        pack.Header.Title.SetText(9, title);
        pack.Header.Title.SetText(7, title + " (de)");
        TXFotoItem* f = pack.Fotos.AddFoto();
        f->SetName("only");
        f->Thn().SetBytes("thumbnail");
        pack.Header.FotoNames = {"only"};
        pack.Header.FotoCount = 1;
        ASSERT_TRUE(SaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, (dir / rel).string()));
    }
    fs::path dir;
};

TEST_F(FotoPackScanTest, ScansEachFolderOnceFiltersTypesAndSkipsBadFiles) {
    Write("old.wfp", "Old", 10);
    Write("sub/new.wfl", "New", 20);
    Write("folder.wfp", "Folder", 15, fpFolder);
    // The broken file and the .txt file below must be skipped without failing the scan.
    Write("vexa-private.wfp", "Private", 15, fpVexaP);  // not in the default types
    std::ofstream(dir / "broken.wfp") << "not a pack";
    std::ofstream(dir / "notes.txt") << "ignored";

    TXFotoPackHeaders headers;
    const std::string sep(1, PathDelimiter());
    const std::string folder = dir.string() + sep;
    // The same folder is listed twice, but it is scanned once, so the count stays 3 rather than 6.
    headers.SearchFolders = {folder, folder};
    // LgID 7 makes the "(de)" titles the resolved TitleText.
    headers.LgID = 7;
    headers.Refresh();
    ASSERT_EQ(headers.Count(), 3);
    EXPECT_EQ(headers.Header(0).TitleText, "New (de)");
    // A folder given as a plain path, with no macro, leaves RelativeName as the full path.
    // Subfolders are scanned too.
    EXPECT_EQ(headers.Header(0).RelativeName, folder + "sub" + sep + "new.wfl");
    EXPECT_EQ(headers.Header(1).TitleText, "Folder (de)");
    EXPECT_EQ(headers.Header(2).TitleText, "Old (de)");
    // File lookup ignores letter case, so "OLD.wfp" finds old.wfp at index 2.
    EXPECT_EQ(headers.IndexOfFile((dir / "OLD.wfp").string()), 2);

    // Adding fpVexaP's bit to Types lets the next Refresh pick up the private pack, giving 4.
    headers.Types |= FotoPackTypeBit(fpVexaP);
    headers.Refresh();
    EXPECT_EQ(headers.Count(), 4);

    TXThnImageCollection thumbs;
    ASSERT_TRUE(headers.Thumbnails((dir / "old.wfp").string(), thumbs));
    ASSERT_EQ(thumbs.Count(), 1);
    // Thumbnails are named "<relative pack name>!<photo>".
    EXPECT_EQ(thumbs.Item(0)->GetName(), folder + "old.wfp!only");
    EXPECT_EQ(thumbs.Image(0)->Thn().Bytes(), "thumbnail");
}

// The stamp depends on the frequency: minute of day for wf15min (10:14 is 614), day of month for
// daily and weekly, month, hour, or second of day for wfCustom (10:00:44 is 36044). store always
// receives the current stamp, whether due or not. A stamp below the stored one (a new day) or out
// of range (1<<32) counts as due.
TEST(FotoChangeTest, DueByFrequency) {
    const struct {
        TXFotoChangeFrequency frequency;
        uint64_t stored;
        TXDateParts now;
        bool due;
        uint64_t store;
    } cases[] = {
        {wf15min, 600, {2026, 12, 14, 10, 14, 0}, false, 614},
        {wf15min, 600, {2026, 12, 14, 10, 15, 0}, true, 615},
        {wf15min, 600, {2026, 12, 15, 0, 5, 0}, true, 5},  // a new day
        {wf15min, uint64_t{1} << 32, {2026, 12, 14, 10, 1, 0}, true, 601},
        {wfDaily, 14, {2026, 12, 14, 8, 0, 0}, false, 14},
        {wfDaily, 13, {2026, 12, 14, 8, 0, 0}, true, 14},
        {wfMonthly, 11, {2026, 12, 14, 8, 0, 0}, true, 12},
        {wfHourly, 8, {2026, 12, 14, 8, 59, 0}, false, 8},
        // 14 December 2026 is a Monday; the configured day is Monday (1).
        {wfWeekly, 13, {2026, 12, 14, 8, 0, 0}, true, 14},
        {wfWeekly, 14, {2026, 12, 14, 9, 0, 0}, false, 14},
        {wfWeekly, 14, {2026, 12, 15, 8, 0, 0}, false, 15},
        {wfCustom, 36000, {2026, 12, 14, 10, 0, 44}, false, 36044},
        {wfCustom, 36000, {2026, 12, 14, 10, 0, 45}, true, 36045},
    };
    for (const auto& c : cases) {
        TXFotoPackIniObject ini;
        ini.Frequency = c.frequency;
        ini.LastChange = c.stored;
        // Interval 45 is the wfCustom step in seconds: from 36000, 36044 is not due and 36045 is.
        ini.Interval = 45;
        uint64_t store = 0;
        // The argument 1 is the configured weekday, Monday. A weekly change is due only on that
        // day and only when the stored day differs.
        EXPECT_EQ(ini.ChangeDue(c.now, 1, store), c.due)
            << c.frequency << " " << c.stored << " " << c.now.hour << ":" << c.now.minute;
        EXPECT_EQ(store, c.store) << c.frequency;
    }
}

}  // namespace
}  // namespace vx
