// The advertising refresh against the real content server (vexa-tool serve on 127.0.0.1): new, updated and
// removed ads, the time stamp that finds nothing newer, and the refreshes that cannot or must not finish.
#include <gtest/gtest.h>

#include <fstream>

#include "NetTestUtil.h"
#include "mock/ServeProcess.h"
#include "vexa/core/XTime.h"
#include "vexa/media/XBitmap.h"
#include "vexa/net/XAdvRefresh.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetThreads.h"

namespace vx {
namespace {

using test::TXServeProcess;
namespace fs = std::filesystem;

class AdvRefreshTest : public test::NetEngineTest {
protected:
    void SetUp() override {
        NetEngineTest::SetUp();
        RegisterAdvClasses();
        RegisterShownAdFormat(adfSimpleMap);
        ResetVarAdvIdentity();
        VarAdvIdentity().appId = kAdvAppId;
        VarAdvIdentity().appVersion = kAdvAppVersion;
        content = dir / "content";
        fs::create_directories(content / "ads" / "Desktop1");
        fs::create_directories(dir / "data");
        adv = MakeComponent<TXAdv>();
        adv->Data().AppName = "vexa";
        adv->OnDownloadComplete = [this] { ++completed; };
        request.Engine = engine.get();
        request.FileName = (dir / "data" / "vexa.adv").string();
        request.State = &state;
        request.Client.App = "vexa";
        request.Client.ScreenWidth = 1920;
        request.Client.ScreenHeight = 1080;
        env.Now = TXSystemTimeSource::Instance().LocalNow();
    }
    void TearDown() override {
        adv.reset();
        ResetVarAdvIdentity();
        NetEngineTest::TearDown();
    }
    // An ad of the folder: a picture (the rendered wallpaper of a layout) and its texts.
    void PublishAd(const std::string& name, const std::string& texts, int width = 120) {
        const fs::path picture = content / "ads" / "Desktop1" / (name + ".png");
        TXBitmap bitmap(width, 40, 24);
        std::string png;
        ASSERT_TRUE(EncodePng(bitmap, png));
        test::WriteBytes(picture, png);
        std::ofstream(content / "ads" / "Desktop1" / (name + ".txt")) << texts;
    }
    void UseServer(const std::string& base) {
        state.Servers.Clear();
        state.Servers.Add()->Domain = base;
    }
    // Runs a refresh to its end and loads the data again.
    bool Refresh() {
        const int before = completed;
        if (!adv->StartRefresh(request)) return false;
        EXPECT_TRUE(RunUntil([&] { return completed > before && engine->JobCount() == 0; }));
        EXPECT_FALSE(adv->Running());
        adv->Load(request.FileName, {}, &state, env);
        return true;
    }
    const TXAdItem* Ad(const std::string& name) {
        TXBillboardItem* b = adv->Data().Billboards.FindByName("Desktop1");
        return b ? b->Ads.Find(name, 0) : nullptr;
    }

    fs::path content;
    XComponentPtr<TXAdv> adv;
    TXAdvRefreshRequest request;
    TXAdvIni state;
    TXAdEnvironment env;
    int completed = 0;
};

TEST_F(AdvRefreshTest, NewUpdatedAndRemovedAdsReachTheDataFile) {
    PublishAd("sale", "update: 3\nlink: https://shop.example/sale\n");
    PublishAd("gone", "update: 1\n");
    TXServeProcess serve(VEXA_TOOL, content, dir / "serve.log");
    ASSERT_FALSE(serve.Base().empty());
    UseServer(serve.Base());

    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(fs::exists(request.FileName));
    EXPECT_GT(adv->LastRefresh, 0);
    ASSERT_TRUE(Ad("sale"));
    ASSERT_TRUE(Ad("sale")->ActivePart());
    auto* map = static_cast<TXSimpleMapObject*>(Ad("sale")->ActivePart()->Content());
    EXPECT_EQ(map->Width, 120);
    EXPECT_EQ(map->Hit->Command, "https://shop.example/sale");
    ASSERT_TRUE(Ad("gone"));

    // Update 3 against 4: fetched and overwritten (the new picture is wider); the other ad is removed.
    PublishAd("sale", "update: 4\nlink: https://shop.example/sale\n", 200);
    fs::remove(content / "ads" / "Desktop1" / "gone.png");
    adv->LastRefresh = 0;
    ASSERT_TRUE(Refresh());
    EXPECT_TRUE(adv->Changed());
    ASSERT_TRUE(Ad("sale"));
    EXPECT_EQ(static_cast<TXSimpleMapObject*>(Ad("sale")->ActivePart()->Content())->Width, 200);
    EXPECT_FALSE(Ad("gone"));

    // Update 4 against 4: nothing fetched, nothing written.
    PublishAd("sale", "update: 4\nlink: https://shop.example/sale\n", 300);
    const auto written = fs::last_write_time(request.FileName);
    adv->LastRefresh = 0;
    ASSERT_TRUE(Refresh());
    EXPECT_FALSE(adv->Changed());
    EXPECT_EQ(fs::last_write_time(request.FileName), written);
    EXPECT_EQ(static_cast<TXSimpleMapObject*>(Ad("sale")->ActivePart()->Content())->Width, 200);
}

TEST_F(AdvRefreshTest, NothingNewerOnTheServerWritesNoFileButCountsAsARefresh) {
    PublishAd("sale", "update: 3\n");
    TXServeProcess serve(VEXA_TOOL, content, dir / "serve.log");
    ASSERT_FALSE(serve.Base().empty());
    UseServer(serve.Base());
    adv->LastRefresh = EncodeDate(2100, 1, 1);  // later than anything the server has
    ASSERT_TRUE(Refresh());
    EXPECT_FALSE(fs::exists(request.FileName));
    EXPECT_FALSE(adv->Changed());
    EXPECT_LT(adv->LastRefresh, EncodeDate(2100, 1, 1));  // the clock's time
    EXPECT_FALSE(adv->RefreshDue(env.Now));
    EXPECT_TRUE(adv->RefreshDue(env.Now + 7));
}

TEST_F(AdvRefreshTest, WithoutAServerOfTheUsersNoRequestLeavesAndTheRefreshEnds) {
    struct Case {
        const char* what;
        bool placeholders;
    } cases[] = {{"no server", false}, {"the placeholders the settings start with", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.Servers.Clear();
        if (c.placeholders) state.Servers.Reset();
        const int before = completed;
        EXPECT_FALSE(adv->StartRefresh(request));
        EXPECT_FALSE(adv->Running());
        EXPECT_EQ(completed, before + 1);
        EXPECT_EQ(engine->JobCount(), 0);
        EXPECT_EQ(adv->LastRefresh, 0);
        EXPECT_TRUE(adv->RefreshDue(env.Now));
    }
}

TEST_F(AdvRefreshTest, ARefreshPastItsTimeLimitEndsAndItsLateAnswerIsIgnored) {
    // A server that answers late.
    server.Set(std::string(kAdvScript), test::TXScriptedServer::Body("late", 500).Delay(2000));
    UseServer(server.Base());
    adv->TimeLimit = std::chrono::milliseconds(0);
    ASSERT_TRUE(adv->StartRefresh(request));
    EXPECT_TRUE(adv->Running());
    EXPECT_FALSE(adv->StartRefresh(request));  // one at a time
    EXPECT_TRUE(adv->CheckTimeLimit());
    EXPECT_FALSE(adv->Running());
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(RunUntil([&] { return engine->JobCount() == 0; }, 30000));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(fs::exists(request.FileName));
    EXPECT_EQ(adv->LastRefresh, 0);
}

// A hostile server: odd billboard names, parts at addresses of other schemes or outside its own, a part that
// would start a program, a part that is no container, and a part the answer lists twice. Nothing is written
// but the data file, nothing runs, and what is kept opens web pages only.
TEST_F(AdvRefreshTest, AHostileAnswerWritesNothingElseAndRunsNothing) {
    TXMLAdvData answer;
    auto add = [&](const std::string& billboard, const std::string& name, const std::string& url) {
        TXMLAdItem* ad = answer.Ads.Add();
        ad->SetName(name);
        ad->Billboard = billboard;
        ad->Update = 1;
        ad->Part->SetFormat(adfSimpleMap);
        ad->Part->URL = url;
        return ad;
    };
    add("Desktop1", "runner", "/ads/runner.part");
    add("../../outside", "escape", "/ads/plain.part");
    add("Data", "clash", "/ads/plain.part");
    add("Desktop2", "local file", "file:///etc/passwd");
    add("Desktop2", "garbage", "/ads/garbage.part");
    add("Desktop2", "twice", "/ads/plain.part");
    add("Desktop3", "twice", "/ads/plain.part");
    TXAdPart part;
    part.SetFormat(adfSimpleMap);
    ASSERT_TRUE(
        static_cast<TXSimpleMapObject*>(part.Content())->LoadFromBitmap(TXBitmap(8, 4, 24), kPngClass));
    auto* hit = static_cast<TXSimpleMapObject*>(part.Content())->Hit.get();
    hit->SetHit(xhtExe);
    hit->Command = "/bin/sh";
    std::string runner, plain;
    ASSERT_TRUE(SaveAdContent(part, runner));
    hit->SetHit(xhtWeb);
    hit->Command = "https://shop.example/";
    ASSERT_TRUE(SaveAdContent(part, plain));
    server.Set(std::string(kAdvScript),
               test::TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, WriteAdvAnswerData(answer))));
    server.Set("/ads/runner.part", test::TXScriptedServer::Body(runner));
    server.Set("/ads/plain.part", test::TXScriptedServer::Body(plain));
    server.Set("/ads/garbage.part", test::TXScriptedServer::Body(std::string(5000, 'x')));
    UseServer(server.Base());
    ASSERT_TRUE(Refresh());
    // Only the data file was written.
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir).string());
    EXPECT_EQ(files, std::vector<std::string>{"data/vexa.adv"});
    EXPECT_EQ(adv->LastRefresh, 0);  // a part could not be read: not a complete refresh
    // What was kept: the runner without its program, "twice" on both billboards, nothing in "Data" (a
    // billboard name is only a group of the data file, never a path).
    TXAdvData stored;
    ASSERT_TRUE(LoadAdvDataFromFile(stored, request.FileName, FilerOf<TXVarAdvFiler>()));
    TXStrings names;
    for (int b = 0; b < stored.Billboards.Count(); ++b) {
        const TXBillboardItem* billboard = stored.Billboards.Item(b);
        for (int i = 0; i < billboard->Ads.Count(); ++i) {
            const TXAdItem* ad = billboard->Ads.Item(i);
            names.push_back(billboard->Name() + "/" + ad->Name());
            for (TXAdPart* p : ad->AllParts())
                if (auto* map = dynamic_cast<TXSimpleMapObject*>(p->Content()))
                    EXPECT_NE(map->Hit->Hit(), xhtExe) << ad->Name();
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (TXStrings{"../../outside/escape", "Desktop1/runner", "Desktop2/local file",
                                "Desktop2/twice", "Desktop3/twice"}));
}

// Answers that cannot be read, or that hold what the program refuses, after a refresh that wrote the data
// file: no crash, the refresh ends (not counted as done), no file but the data file, and the data file stays
// byte for byte as it was: broken, cut or deeply nested XML, an empty answer, a part of an unreachable
// address, a part that is a huge or a picture of absurd size, and a part that names a program.
TEST_F(AdvRefreshTest, AnAnswerThatCannotBeUsedLeavesTheDataFileAsItWas) {
    TXMLAdvData answer;
    TXMLAdItem* ad = answer.Ads.Add();
    ad->SetName("sale");
    ad->Billboard = "Desktop1";
    ad->Update = 1;
    ad->Part->SetFormat(adfSimpleMap);
    ad->Part->URL = "/ads/sale.part";
    TXAdPart part;
    part.SetFormat(adfSimpleMap);
    auto* map = static_cast<TXSimpleMapObject*>(part.Content());
    TXBitmap banner(60, 20, 24);
    ASSERT_TRUE(map->LoadFromBitmap(banner, kPngClass));
    map->Hit->SetHit(xhtWeb);
    map->Hit->Command = "https://shop.example/";
    std::string good;
    ASSERT_TRUE(SaveAdContent(part, good));
    const std::string xml = WriteAdvAnswerData(answer);
    server.Set(std::string(kAdvScript), test::TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, xml)));
    server.Set("/ads/sale.part", test::TXScriptedServer::Body(good));
    UseServer(server.Base());
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(Ad("sale"));
    const std::string before = test::FileBytes(request.FileName);
    ASSERT_FALSE(before.empty());

    // The same ad at a higher revision, whose part then cannot be used.
    ad->Update = 2;
    const std::string newer = WriteAdvAnswerData(answer);
    TXAdPart hugePicture;  // a PNG that says it is 60000 x 60000
    hugePicture.SetFormat(adfSimpleMap);
    std::string png;
    ASSERT_TRUE(EncodePng(banner, png));
    png[16] = png[20] = 0;
    png[17] = png[21] = 0;
    png[18] = png[22] = static_cast<char>(0xEA);
    png[19] = png[23] = 0x60;
    uint32_t crc = 0xFFFFFFFFu;  // the header's check sum, so that only the size is absurd
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<uint8_t>(png[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k) png[29 + k] = static_cast<char>(crc >> (24 - 8 * k));
    hugePicture.Content()->DataClass = kPngClass;
    hugePicture.Content()->SetBytes(png);
    std::string huge;
    ASSERT_TRUE(SaveAdContent(hugePicture, huge));
    map->Hit->SetHit(xhtExe);
    map->Hit->Command = "/bin/sh";
    std::string runner;
    ASSERT_TRUE(SaveAdContent(part, runner));
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "<Ads>";
    struct Case {
        const char* what;
        std::string answer, part;
        bool kept;  // the refresh keeps the old ad (otherwise the ad changes, but never to run a program)
    } cases[] = {
        {"not XML", std::string(3000, '\x01'), good, true},
        {"cut XML", newer.substr(0, newer.size() / 2), good, true},
        {"deeply nested XML", nested, good, true},
        {"a part at no address that answers", newer, "", true},
        {"a part that is no container", newer, std::string(70000, 'x'), true},
        {"a picture of absurd size", newer, huge, true},
        {"a part that starts a program", newer, runner, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Something newer, and then the answer.
        const std::string body = c.answer;
        server.SetScript(std::string(kAdvScript), [body](const httplib::Request& req) {
            return test::TXScriptedServer::Body(WriteCgiAnswer(
                cgiData, cgiPlain,
                req.body.find("timestamp=timestamp") != std::string::npos ? "2100.01.01 00:00" : body));
        });
        if (c.part.empty())
            server.Set("/ads/sale.part", test::TXScriptedServer::Body("not here", 404));
        else
            server.Set("/ads/sale.part", test::TXScriptedServer::Body(c.part));
        adv->LastRefresh = 0;
        ASSERT_TRUE(Refresh());
        EXPECT_FALSE(adv->Running());
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir).string());
        EXPECT_EQ(files, std::vector<std::string>{"data/vexa.adv"});
        if (c.kept) {
            const std::string after = test::FileBytes(request.FileName);
            EXPECT_TRUE(after == before)
                << "the data file changed: " << before.size() << " bytes, now " << after.size();
            EXPECT_EQ(adv->LastRefresh, 0);
        }
        ASSERT_TRUE(Ad("sale"));
        for (TXAdPart* p : Ad("sale")->AllParts())
            if (auto* shown = dynamic_cast<TXSimpleMapObject*>(p->Content()))
                EXPECT_NE(shown->Hit->Hit(), xhtExe);
    }
}

}  // namespace
}  // namespace vx
