/*
 * Tests how ad data is saved to and loaded from bytes and files through the ad filers. They cover
 * a full round trip, the identity stamped into each file, values that loading drops or clears, an
 * ad whose stored parts cannot be read, and the load done at settings time with its fallback,
 * display state and clients update file. Each test gets its own temporary folder with "exe" and
 * "data" subfolders. The fixture deletes that folder after the test and resets the global identity
 * that several tests change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AdvTestUtil.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/storage/XQStream.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

using test::AddAd;
using test::EnvOn;

class AdvFilersTest : public test::AdvTest {
protected:
    void SetUp() override {
        test::AdvTest::SetUp();
        // The folder is named after the current test so tests never share files, and remove_all
        // first clears whatever an earlier aborted run left behind.
        root = fs::temp_directory_path() /
               (std::string("vexa-adv-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "exe");
        fs::create_directories(root / "data");
    }
    void TearDown() override {
        fs::remove_all(root);
        // Several tests assign VarAdvIdentity(); without this reset the next test would save with
        // their identity.
        ResetVarAdvIdentity();
    }
    // Both folders end in '/' because callers append file names directly, as in Exe() +
    // "clients.tmp".
    std::string Data() const { return Utf8FromPath(root / "data") + "/"; }
    std::string Exe() const { return Utf8FromPath(root / "exe") + "/"; }
    fs::path root;
};

// Two billboards, clients, a part list with a map and a web page, and a display time.
void FillData(TXAdvData& data) {
    TXClientItem* client = data.Clients.Add();
    client->SetName("PX");
    client->AboutText.SetText(9, "About PX");
    client->AboutImage->SetBytes("logo");
    data.Ping->Interval = 3;
    data.AppName = "vexa";
    TXBillboardItem* desk = data.Billboards.Ensure("Desktop2");
    desk->AdsData->Width = 300;
    // The third argument is checked after loading as the ad's LgID, 0x407.
    TXAdItem* a = AddAd(desk->Ads, "first", 0x407);
    a->ClientID = "PX";
    a->Update = 4;
    a->Category = adcAlert;
    a->SubCategory = adsLive;
    a->DateStart = EncodeDate(2026, 5, 1);
    a->DateEnds = EncodeDate(2026, 6, 30);
    a->Expires = adeXDays;
    a->XDays = 3;
    a->ShowSeconds = 15;
    a->ExAction = adxClick;
    a->ShowApps.Add()->VersionStart = "1.0";
    TXAdPart* map = a->Parts.Add();
    map->SetFormat(adfMap);
    map->SetName("map");
    // The static_cast relies on SetFormat(adfMap) having made the content a map object; the round
    // trip test checks this with dynamic_cast.
    auto* m = static_cast<TXMapObject*>(map->Content());
    m->ImagesSuffix = "_x";
    auto* image = static_cast<TXImageItem*>(m->Images.Add());
    image->SetName("one");
    image->Data().SetBytes("map picture");
    m->Areas.Add()->SetAreaText("1,2,30,40");
    TXAdPart* page = a->ExParts.Add();
    page->SetFormat(adfHtml);
    static_cast<TXHtmlObject*>(page->Content())->Link = "http://example.org/";
    AddAd(data.Billboards.Ensure("InfoFloat")->Ads, "info");
}

TEST_F(AdvFilersTest, TheDataFileKeepsClientsBillboardsAdsAndTheirParts) {
    TXAdvData data;
    FillData(data);
    std::string bytes;
    ASSERT_TRUE(SaveAdvDataToBytes(data, bytes, FilerOf<TXAdvFiler>()));
    // Saving fills BillboardNames as a side effect, in billboard order.
    EXPECT_EQ(data.BillboardNames, (TXStrings{"Desktop2", "InfoFloat"}));

    std::string mapBytes;
    // SaveAdContent writes one part's content alone. It is read back into a fresh part whose
    // format is set first, so that Content() is a map object before LoadAdContent fills it.
    ASSERT_TRUE(SaveAdContent(*data.Billboards.Item(0)->Ads.Item(0)->Parts.Item(0), mapBytes))
        << GetErrorMessage();
    {
        TXAdPart part;
        part.SetFormat(adfMap);
        ASSERT_TRUE(LoadAdContent(part, mapBytes)) << GetErrorMessage();
        EXPECT_EQ(static_cast<TXMapObject*>(part.Content())->ImagesSuffix, "_x");
    }
    TXAdvData back;
    ASSERT_TRUE(LoadAdvDataFromBytes(back, bytes, FilerOf<TXAdvFiler>()));
    ASSERT_EQ(back.Clients.Count(), 1);
    EXPECT_EQ(back.Clients.Item(0)->AboutText.GetText(9, false), "About PX");
    EXPECT_EQ(back.Ping->Interval, 3);
    ASSERT_EQ(back.Billboards.Count(), 2);
    TXBillboardItem* desk = back.Billboards.FindByName("Desktop2");
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->AdsData->Width, 300);
    // Height is never set by FillData, so 65 is the value the billboard data starts with.
    EXPECT_EQ(desk->AdsData->Height, 65);
    ASSERT_EQ(desk->Ads.Count(), 1);
    const TXAdItem* a = desk->Ads.Item(0);
    EXPECT_EQ(a->Name(), "first");
    EXPECT_EQ(a->LgID(), 0x407u);
    EXPECT_EQ(a->ClientID, "PX");
    EXPECT_EQ(a->Update, 4u);
    EXPECT_EQ(a->Category, adcAlert);
    EXPECT_EQ(a->SubCategory, adsLive);
    EXPECT_EQ(a->DateStart, EncodeDate(2026, 5, 1));
    EXPECT_EQ(a->DateEnds, EncodeDate(2026, 6, 30));
    EXPECT_EQ(a->Expires, adeXDays);
    EXPECT_EQ(a->XDays, 3u);
    EXPECT_EQ(a->ShowSeconds, 15u);
    EXPECT_EQ(a->ExAction, adxClick);
    ASSERT_EQ(a->ShowApps.Count(), 1);
    EXPECT_EQ(a->ShowApps.Item(0)->VersionStart, "1.0");
    ASSERT_TRUE(a->Part->Content());
    // The main part's bytes, hit and width were put there by AddAd, not by FillData, so this
    // checks that the part AddAd creates survives the round trip too.
    EXPECT_EQ(a->Part->Content()->Bytes(), "picture of first");
    auto* simple = dynamic_cast<TXSimpleMapObject*>(a->Part->Content());
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->Hit->Hit(), xhtWeb);
    EXPECT_EQ(simple->Width, 120);
    ASSERT_EQ(a->Parts.Count(), 1);
    auto* map = dynamic_cast<TXMapObject*>(a->Parts.Item(0)->Content());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->ImagesSuffix, "_x");
    ASSERT_EQ(map->Images.Count(), 1);
    EXPECT_EQ(map->Images.Image(0)->Data().Bytes(), "map picture");
    ASSERT_EQ(map->Areas.Count(), 1);
    EXPECT_EQ(map->Areas.Item(0)->AreaText(), "1,2,30,40");
    auto* page = dynamic_cast<TXHtmlObject*>(a->ExParts.Item(0)->Content());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Link, "http://example.org/");
    // The map is the first shown part of the list.
    EXPECT_EQ(a->ActivePartIndex(), 0);
}

TEST_F(AdvFilersTest, TheProgramsFilesCarryTheIdentityItSets) {
    TXAdvData data;
    FillData(data);
    struct Case {
        int32_t version, extra;
    } cases[] = {{kClientsAppVersion, 0}, {kAdvAppVersion, 0}, {kAdvAppVersion, kBuiltInAdvExtra}};
    for (const Case& c : cases) {
        // TXVarAdvFiler stamps this global identity into what it saves. Opening the bytes with a
        // bare TXQStream then shows the header as it was written.
        VarAdvIdentity() = TXQIdentity{900, kAdvAppId, c.version, c.extra, 0, "Ads"};
        std::string bytes;
        ASSERT_TRUE(SaveAdvDataToBytes(data, bytes, FilerOf<TXVarAdvFiler>()));
        TXMemoryStream s(bytes);
        TXQStream q;
        ASSERT_TRUE(q.Open(qfReadable, &s));
        EXPECT_EQ(q.Identity.appId, kAdvAppId);
        EXPECT_EQ(q.Identity.appVersion, c.version);
        EXPECT_EQ(q.Identity.extra1, c.extra);
        EXPECT_EQ(q.Identity.name, "Ads");
        TXAdvData back;
        EXPECT_TRUE(LoadAdvDataFromBytes(back, bytes, FilerOf<TXVarAdvFiler>()));
        // A pack's filer does not take the program's file.
        EXPECT_FALSE(LoadAdvDataFromBytes(back, bytes, FilerOf<TXAdvFiler>()));
    }
}

TEST_F(AdvFilersTest, HitsFromOutsideNeverRunPrograms) {
    TXAdvData data;
    TXAdItem* ad = AddAd(data.Billboards.Ensure("Desktop1")->Ads, "runner");
    auto* simple = static_cast<TXSimpleMapObject*>(ad->Part->Content());
    // The hit is set to run a shell command; after loading, the hit kind is none and the command
    // is empty.
    simple->Hit->SetHit(xhtExe);
    simple->Hit->Command = "/bin/sh";
    simple->Hit->Args = "-c 'touch /tmp/owned'";
    std::string bytes;
    ASSERT_TRUE(SaveAdvDataToBytes(data, bytes, FilerOf<TXAdvFiler>()));
    TXAdvData back;
    ASSERT_TRUE(LoadAdvDataFromBytes(back, bytes, FilerOf<TXAdvFiler>()));
    auto* read = static_cast<TXSimpleMapObject*>(back.Billboards.Item(0)->Ads.Item(0)->Part->Content());
    EXPECT_EQ(read->Hit->Hit(), xhtNone);
    EXPECT_TRUE(read->Hit->Command.empty());
}

TEST_F(AdvFilersTest, BillboardNamesFromAFileCannotTakeTheDataGroup) {
    TXAdvData data;
    AddAd(data.Billboards.Ensure("Desktop1")->Ads, "a");
    // "Data" is also the name of the group that holds the ad data itself (see
    // SpoilingFiler::Prepare). A billboard with that name is left out on loading, so only Desktop1
    // comes back.
    data.Billboards.Ensure("Data");
    std::string bytes;
    ASSERT_TRUE(SaveAdvDataToBytes(data, bytes, FilerOf<TXAdvFiler>()));
    TXAdvData back;
    ASSERT_TRUE(LoadAdvDataFromBytes(back, bytes, FilerOf<TXAdvFiler>()));
    ASSERT_EQ(back.Billboards.Count(), 1);
    EXPECT_EQ(back.Billboards.Item(0)->Name(), "Desktop1");
}

// Writes the parts of the ad named "bad" as bytes that are no container.
class SpoilingGroup : public TXBillboardFilerGroup {
public:
    // The base class registers the entries first. Then, for the ad named "bad" only, every index
    // entry is pointed at the same garbage stream, so its parts are written as plain text instead
    // of a container.
    void RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override {
        TXBillboardFilerGroup::RegisterData(owner, isMain, index);
        auto* ad = dynamic_cast<TXAdItem*>(owner);
        if (!ad || ad->Name() != "bad") return;
        for (int i = 0; i < index.Count(); ++i) index.Item(i)->TargetStream = &m_garbage;
    }

private:
    TXMemoryStream m_garbage{std::string("no container at all")};
};

class SpoilingFiler : public TXRStreamFiler {
public:
    // The later load with TXAdvFiler succeeds, so that filer accepts this identity.
    SpoilingFiler() { Identity = TXQIdentity{900, 900, 0, 0, 0, "Ads"}; }
    // Builds the same groups in the same order as the normal filer, a "Data" group and then one
    // group per billboard named after it, but uses SpoilingGroup for the billboards.
    void Prepare(TXObject* obj, int kind) override {
        TXRStreamFiler::Prepare(obj, kind);
        auto* data = static_cast<TXAdvData*>(obj);
        AddGroup<TXAdvDataFilerGroup>(data, "Data");
        for (int i = 0; i < data->Billboards.Count(); ++i) {
            TXBillboardItem* b = data->Billboards.Item(i);
            data->AddBillboardName(b->Name());
            AddGroup<SpoilingGroup>(b->AdsData.get(), b->Name(), &b->Ads);
        }
    }
};

TEST_F(AdvFilersTest, AnAdWhosePartCannotBeReadIsClearedAndDropped) {
    TXAdvData data;
    TXAdCollection& ads = data.Billboards.Ensure("Desktop1")->Ads;
    AddAd(ads, "good");
    AddAd(ads, "bad");
    AddAd(ads, "after");
    std::string bytes;
    ASSERT_TRUE(SaveAdvDataToBytes(data, bytes, FilerOf<SpoilingFiler>()));
    TXAdvData back;
    ASSERT_TRUE(LoadAdvDataFromBytes(back, bytes, FilerOf<TXAdvFiler>()));
    const TXAdCollection& read = back.Billboards.FindByName("Desktop1")->Ads;
    // Loading still succeeds and keeps the bad ad in its place, but cleared: it has no name and no
    // active part. Only PostProcessAdvData removes it, and the ad after it keeps its content, so
    // one unreadable ad does not spoil the rest.
    ASSERT_EQ(read.Count(), 3);
    EXPECT_TRUE(read.Item(1)->Name().empty());  // cleared
    EXPECT_FALSE(read.Item(1)->ActivePart());
    PostProcessAdvData(back, nullptr, EnvOn(2026, 5, 10));
    const TXAdCollection& kept = back.Billboards.FindByName("Desktop1")->Ads;
    ASSERT_EQ(kept.Count(), 2);
    EXPECT_EQ(kept.Item(0)->Name(), "good");
    EXPECT_EQ(kept.Item(1)->Name(), "after");
    EXPECT_EQ(kept.Item(1)->ActivePart()->Content()->Bytes(), "picture of after");
}

TEST_F(AdvFilersTest, LoadingFallsBackAndAppliesTheDisplayState) {
    TXAdvData data;
    FillData(data);
    VarAdvIdentity() = TXQIdentity{900, kAdvAppId, kAdvAppVersion, 0, 0, "Ads"};
    ASSERT_TRUE(SaveAdvDataToFile(data, AdvDataFileName(Data()), FilerOf<TXVarAdvFiler>()));

    // The display state gives Desktop2 its active ad name and the ad "first" a show count of 7,
    // and loading copies both onto the loaded data.
    TXAdvIni state;
    TXBillboardIniItem* b = state.Billboards.Add();
    b->SetName("Desktop2");
    b->Ads.ActiveName = "first";
    TXAdIniItem* ad = b->Ads.Add();
    ad->SetName("first");
    ad->ShowCount = 7;

    TXAdvData loaded, clients;
    // The clients loaded from the ad file ("PX") do not end up in loaded.Clients; the clients list
    // passed in ("OLD") is used instead.
    clients.Clients.Add()->SetName("OLD");
    TXAdvFolders folders{Data(), Exe()};
    ASSERT_TRUE(LoadAdvAtSettingsLoad(loaded, clients, folders, {}, &state, EnvOn(2026, 5, 10, 0x407)));
    EXPECT_EQ(loaded.AppName, "vexa");
    TXBillboardItem* desk = loaded.Billboards.FindByName("Desktop2");
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->Ads.ActiveName, "first");
    ASSERT_EQ(desk->Ads.Count(), 1);
    EXPECT_EQ(desk->Ads.Item(0)->ShowCount, 7u);
    // The extended web page is gone with the other inactive parts... and the clients come from clients.adv.
    ASSERT_EQ(loaded.Clients.Count(), 1);
    EXPECT_EQ(loaded.Clients.Item(0)->Name(), "OLD");

    // A missing file empties the ads and fails (no built-in data here).
    fs::remove(root / "data" / "vexa.adv");
    EXPECT_FALSE(LoadAdvData(loaded, AdvDataFileName(Data()), {}, &state, EnvOn(2026, 5, 10)));
    EXPECT_EQ(loaded.Billboards.FindByName("Desktop2")->Ads.Count(), 0);
    // The built-in data is read with extra code 2 and the identity is 0 afterwards.
    VarAdvIdentity().extra1 = kBuiltInAdvExtra;
    std::string builtIn;
    ASSERT_TRUE(SaveAdvDataToBytes(data, builtIn, FilerOf<TXVarAdvFiler>()));
    VarAdvIdentity().extra1 = 0;
    EXPECT_TRUE(LoadAdvData(loaded, AdvDataFileName(Data()), builtIn, nullptr, EnvOn(2026, 5, 10, 0x407)));
    EXPECT_EQ(loaded.Billboards.FindByName("Desktop2")->Ads.Count(), 1);
    EXPECT_EQ(VarAdvIdentity().extra1, 0);
}

TEST_F(AdvFilersTest, TheClientsUpdateFileIsMergedAndDeletedOnlyAfterTheSave) {
    TXAdvData update;
    update.Clients.Add()->SetName("NEW");
    update.Clients.Add()->SetName("OLD");
    // The update file in the exe folder holds NEW and OLD. Merging it with the existing OLD gives
    // two clients, not three.
    ASSERT_TRUE(SaveAdvDataToFile(update, Exe() + "clients.tmp", FilerOf<TXAdvFiler>()));
    TXAdvData data, clients;
    clients.Clients.Add()->SetName("OLD");
    TXAdvFolders folders{Data(), Exe()};
    LoadAdvAtSettingsLoad(data, clients, folders, {}, nullptr, EnvOn(2026, 5, 10));
    EXPECT_EQ(clients.Clients.Count(), 2);
    // Once clients.adv has been written to the data folder, the update file is deleted.
    EXPECT_FALSE(fs::exists(root / "exe" / "clients.tmp"));
    EXPECT_TRUE(fs::exists(root / "data" / "clients.adv"));
    EXPECT_EQ(data.Clients.Count(), 2);

    // A data folder that cannot be written keeps the update file.
    ASSERT_TRUE(SaveAdvDataToFile(update, Exe() + "clients.tmp", FilerOf<TXAdvFiler>()));
    TXAdvData data2, clients2;
    // A plain file named "blocker" makes blocker/data impossible to create. Saving clients.adv
    // therefore fails, and the update file must stay for a later attempt.
    std::ofstream(root / "blocker") << "a file where the data folder should be";
    TXAdvFolders nowhere{Utf8FromPath(root / "blocker" / "data") + "/", Exe()};
    LoadAdvAtSettingsLoad(data2, clients2, nowhere, {}, nullptr, EnvOn(2026, 5, 10));
    EXPECT_TRUE(fs::exists(root / "exe" / "clients.tmp"));
}

}  // namespace
}  // namespace vx
