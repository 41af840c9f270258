// The content flows against the real content server ("vexa-tool serve" on 127.0.0.1) and against scripted
// answers: the catalogue fitted to the program and the screen, a pack downloaded byte for byte that the pack
// list then shows, editions stored and their packs installed once, and hostile names refused.

#include <fstream>

#include "NetTestUtil.h"
#include "mock/ServeProcess.h"
#include "net/TocTestUtil.h"
#include "tools/ToolRun.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetFlows.h"
#include "vexa/net/XNetThreads.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/net/XTocRequests.h"

namespace vx::test {
namespace {

std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

class NetFlowsTest : public NetEngineTest {
protected:
    void SetUp() override {
        NetEngineTest::SetUp();
        RegisterTocClasses();
        data = dir / "data";
        fs::create_directories(data);
        settings = MakeOwned<TXFotoEditionsIniObject>();
        flows = std::make_unique<TXNetContentFlows>(*engine, *settings);
        flows->DataFolder = data.string() + "/";
        flows->ProviderAddress.clear();
        flows->Client.ScreenWidth = 1920;
        flows->Client.ScreenHeight = 1080;
        flows->Client.Version = "2.1.5.0";
        flows->Client.App = "vexa";
        // Each finished flow appends its name and result code in order, so tests can check how
        // many flows ended and read the latest one with done.back().
        flows->OnFlowDone = [this](const std::string& flow, int32_t code) { done.emplace_back(flow, code); };
    }
    void TearDown() override {
        // flows was built over *engine and *settings, so it is destroyed first, before the base
        // fixture's own teardown runs.
        flows.reset();
        NetEngineTest::TearDown();
    }
    // Clears all three server lists and leaves one entry in each, so the catalogue, edition and
    // pack requests all go to the same base address and no earlier server is asked.
    void UseServer(const std::string& base) {
        for (TXServerCollection* list :
             {&settings->TocServers, &settings->EditionServers, &settings->FotoServers}) {
            list->Clear();
            list->Add()->Domain = base;
        }
    }
    // RunUntil polls this. A test counts as settled only once no flow is running and the engine
    // holds no queued job.
    bool Idle() { return flows->Running() == 0 && engine->JobCount() == 0; }
    // The content folder of the real server: a pack with its texts, a group, an edition of one pack.
    fs::path MakeContent() {
        const fs::path content = dir / "content";
        fs::create_directories(content / "packs");
        fs::create_directories(content / "catalogue");
        fs::create_directories(content / "editions" / "nature");
        // summer is the pack the first test downloads and compares byte for byte. nature-1 is the
        // only pack of the nature edition and lands in Pictures once the edition is subscribed.
        WriteBytes(content / "packs" / "summer.wfp", PackFileBytes("summer", 2, 150000));
        WriteBytes(content / "editions" / "nature" / "nature-1.wfp", PackFileBytes("nature-1", 1, 20000));
        // The caption line is the text the first test reads back from the catalogue entry. The
        // group line puts the pack under Nature.
        std::ofstream(content / "catalogue" / "summer.txt")
            << "caption: Summer meadows\ndate: 2026-05-01\ngroup: Nature\n";
        return content;
    }

    fs::path data;
    std::unique_ptr<TXFotoEditionsIniObject> settings;
    std::unique_ptr<TXNetContentFlows> flows;
    std::vector<std::pair<std::string, int32_t>> done;
};

TEST_F(NetFlowsTest, TheRealServersCatalogueArrivesAndItsPackIsDownloadedByteForByteIntoThePackList) {
    const fs::path content = MakeContent();
    TXServeProcess serve(VEXA_TOOL, content, dir / "serve.log");
    ASSERT_FALSE(serve.Base().empty()) << "vexa-tool serve did not start";
    UseServer(serve.Base());
    // The hidden names must reach the catalogue handed to OnShowCatalogue unchanged, as the
    // callback checks.
    settings->HiddenToc = {"hidden-one"};
    int shown = 0;
    flows->OnShowCatalogue = [&](TXTocCollection& toc, bool automatic) {
        ++shown;
        EXPECT_FALSE(automatic);
        EXPECT_EQ(toc.HiddenNames(), TXStrings{"hidden-one"});
    };
    // Without the chained edition test the toc flow runs alone, so exactly one entry reaches done.
    flows->ChainEditionTest = false;
    // The false argument marks a user-started request, which the callback checks as automatic ==
    // false.
    ASSERT_TRUE(flows->Toc(false));
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], std::make_pair(std::string("toc"), 0));
    EXPECT_EQ(shown, 1);
    TXTocItem* summer = flows->Catalogue().FindByName("summer");
    ASSERT_NE(summer, nullptr);
    EXPECT_EQ(summer->Caption.GetText(9, true), "Summer meadows");
    // A successful catalogue fetch stamps the last-updates date, which starts at zero.
    EXPECT_NE(settings->LastUpdatesDate, 0);

    // The command line fetches the same catalogue and downloads the pack; the pack list shows it.
    const ToolRun toc = Tool("net toc --server " + serve.Base() + " --data " + Q(data));
    ASSERT_EQ(toc.status, 0) << toc.err;
    EXPECT_NE(toc.out.find("\"summer\""), std::string::npos) << toc.out;
    const ToolRun get = Tool("net download --server " + serve.Base() + " --data " + Q(data) + " summer");
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_TRUE(FileBytes(data / "Pictures" / "summer.wfp") == FileBytes(content / "packs" / "summer.wfp"));
    // A finished download leaves no partial or temporary file behind in the data folder.
    EXPECT_TRUE(TempFiles(data).empty());
    const ToolRun list = Tool("pack list --data " + Q(data));
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("Pictures/summer.wfp"), std::string::npos) << list.out;
    // The terminal check runs only where the script command exists, because script gives the tool
    // a pseudo-terminal and so makes it draw its progress bar.
    if (std::system("script --version >/dev/null 2>&1") == 0) {
        // On a terminal the download draws its bar up to the end.
        fs::remove(data / "Pictures" / "summer.wfp");
        // Tool puts the tool path in front, so a harmless -h run comes first. The rest of the
        // shell line then downloads again under script, with output going to the captured stream.
        const ToolRun bar =
            Tool("-h >/dev/null; script -qec \"" + std::string(VEXA_TOOL) + " net download --server " +
                 serve.Base() + " --data " + Q(data) + " summer\" /dev/null");
        EXPECT_NE(bar.out.find("[##############################] 100%"), std::string::npos) << bar.out;
        // The bar must stop at 100%. A percentage over it, such as 200%, must never appear.
        EXPECT_EQ(bar.out.find("(200%)"), std::string::npos) << bar.out;
        EXPECT_TRUE(FileBytes(data / "Pictures" / "summer.wfp") ==
                    FileBytes(content / "packs" / "summer.wfp"));
    }
    // Installed now: the catalogue leaves the pack's entry out.
    const ToolRun after = Tool("net toc --server " + serve.Base() + " --data " + Q(data));
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out.find("\"summer\""), std::string::npos) << after.out;
    // winter is neither in the catalogue nor on the server, so the download command exits with
    // status 1.
    const ToolRun missing = Tool("net download --server " + serve.Base() + " --data " + Q(data) + " winter");
    EXPECT_EQ(missing.status, 1);
}

TEST_F(NetFlowsTest, EditionsAreStoredAndTheSubscribedEditionsPacksInstalledOncePerRun) {
    const fs::path content = MakeContent();
    TXServeProcess serve(VEXA_TOOL, content, dir / "serve.log");
    ASSERT_FALSE(serve.Base().empty());
    UseServer(serve.Base());
    int stored = 0;
    flows->OnEditionsStored = [&](TXTocCollection& toc) {
        ++stored;
        EXPECT_NE(toc.FindByName("nature"), nullptr);
    };
    // No stored edition: the server's lines differ, so the editions catalogue follows the test.
    ASSERT_TRUE(flows->TestEditions());
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(fs::exists(data / "Editions" / "nature.toc"));
    EXPECT_NE(settings->LastUpdateEditionsDate, 0);

    // Checking the "check" action is what subscribes the stored nature edition, so AutoEditions
    // fetches its packs.
    TXTocIniItem* nature = settings->Editions.Add();
    nature->SetName("nature");
    nature->Actions.SetChecked("check", true);
    ASSERT_TRUE(flows->AutoEditions());
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(done.back(), std::make_pair(std::string("auto_editions"), 0));
    // An edition pack is stored under Pictures with the .wft extension, byte for byte as the
    // server's .wfp.
    EXPECT_TRUE(FileBytes(data / "Pictures" / "nature-1.wft") ==
                FileBytes(content / "editions" / "nature" / "nature-1.wfp"));
    // Every pack the edition listed arrived, so nothing is left pending.
    EXPECT_TRUE(flows->Pending().empty());
    EXPECT_NE(settings->LastEditionsDate, 0);
}

// The real server frames every payload of its catalogue and pack-list answers as a tag block.
TEST_F(NetFlowsTest, TheRealServerWritesEveryPayloadAsATagBlock) {
    const fs::path content = MakeContent();
    TXServeProcess serve(VEXA_TOOL, content, dir / "serve.log");
    ASSERT_FALSE(serve.Base().empty()) << "vexa-tool serve did not start";
    TXHttpClient client;
    // Sets a bound of 30000 ms, i.e. 30 seconds, on each whole request, so a server that hangs
    // fails the test instead of blocking it.
    client.SetTotalTimeoutMs(30000);
    std::string body;
    ASSERT_TRUE(client.Post(serve.Base() + std::string(kTocScript), "app=vexa", body).Success());
    TXNetDataFiler toc;
    // ParseText unwraps the CGI answer; Data then holds the tag text, with CRLF line ends around
    // every payload block.
    ASSERT_TRUE(toc.ParseText(body));
    EXPECT_NE(toc.Data.find("<bin>\r\n"), std::string::npos);
    EXPECT_NE(toc.Data.find("\r\n</bin>\r\n</toc_item>"), std::string::npos);
    TXTocItemTagFiler tocFiler;
    TXTocCollection items;
    tocFiler.Prepare(&items, 0);
    ASSERT_TRUE(tocFiler.LoadFromText(toc.Data));
    // The streamed message is only evaluated when the expectation fails, so front() is read only
    // when Refused has at least one entry.
    EXPECT_TRUE(tocFiler.Refused.empty()) << tocFiler.Refused.front();
    EXPECT_NE(items.FindByName("summer"), nullptr);

    ASSERT_TRUE(
        client.Post(serve.Base() + std::string(kFotoScript), "app=vexa&idw=nature-1", body).Success());
    TXNetDataFiler list;
    ASSERT_TRUE(list.ParseText(body));
    EXPECT_NE(list.Data.find("<file>\r\nnature-1\r\n</file>"), std::string::npos);
    EXPECT_NE(list.Data.find("<bin>\r\n"), std::string::npos);
    TXWfpItemTagFiler wfpFiler;
    wfpFiler.DataFolder = data.string();
    // With WriteFiles off, the parser keeps each pack's bytes in the collection and writes nothing
    // into the data folder, which lets the test compare Data directly.
    wfpFiler.WriteFiles = false;
    TXWfpCollection files;
    wfpFiler.Prepare(&files, 0);
    ASSERT_TRUE(wfpFiler.LoadFromText(list.Data));
    EXPECT_TRUE(wfpFiler.Refused.empty()) << wfpFiler.Refused.front();
    ASSERT_EQ(files.Count(), 1);
    EXPECT_TRUE(files.Item(0)->Data == FileBytes(content / "editions" / "nature" / "nature-1.wfp"));
}

// The command line says why no server answered, never only that the download failed.
TEST_F(NetFlowsTest, TheCommandLineSaysWhyNoServerAnswered) {
    TXScriptedServer closed;
    // Stopping the server leaves a port nobody listens on, which yields a refused connection.
    closed.Stop();
    const struct Case {
        std::string server;
        const char* words;
        int status;
    } cases[] = {
        {closed.Base(), "the server refused the connection", 1},
        {"http://vexa-test.invalid:8080", "the host name vexa-test.invalid is unknown", 1},
        {"ftp://127.0.0.1/", "only http:// and https:// addresses are supported", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const ToolRun r = Tool("net toc --server " + c.server + " --data " + Q(data));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// A pack of a subscribed edition that the server refuses fails the command, and says which and why.
TEST_F(NetFlowsTest, TheCommandLineFailsWhenASubscribedPackIsRefused) {
    TXTocCollection editions;
    // An edition entry with no actions is enough for the catalogue answer.
    AddTocItem(editions, "nature")->Actions.Clear();
    server.SetScript(std::string(kEditionsScript), [&](const httplib::Request& req) {
        // A request with the test parameter gets a single line. Any other editions request gets
        // the catalogue holding nature.
        return TXScriptedServer::Body(req.has_param("test")
                                          ? WriteCgiAnswer(cgiData, cgiPlain, "nature_1\r\n")
                                          : WriteCgiAnswer(cgiData, cgiPlain, WriteTocAnswerData(editions)));
    });
    server.SetScript(std::string(kFotoScript), [&](const httplib::Request& req) {
        // The pack-list request (edids) names one pack, ghost. Every request for a pack itself is
        // refused.
        return TXScriptedServer::Body(req.has_param("edids") ? WriteCgiAnswer(cgiData, cgiPlain, "ghost\r\n")
                                                             : WriteCgiAnswer(cgiRefused));
    });
    const ToolRun r =
        Tool("net editions --server " + server.Base() + " --data " + Q(data) + " --subscribe nature");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("refused ghost: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the server refused the request"), std::string::npos) << r.err;
    // A refused pack stays pending and still appears in the command's output.
    EXPECT_NE(r.out.find("\"ghost\""), std::string::npos) << "still pending: " << r.out;
    // Two POSTs mean one for the list and one for ghost. The refused pack is not asked for again.
    EXPECT_EQ(server.Count("POST", std::string(kFotoScript)), 2) << "the list, then the pack once";
    EXPECT_FALSE(fs::exists(data / "Pictures" / "ghost.wft"));
}

// Entries whose download would replace the program's own files are refused by name and reason; nothing is
// fetched and the files stay as they were.
TEST_F(NetFlowsTest, TheCommandLineNeverReplacesTheProgramsOwnFiles) {
    // Existing user files with known contents; any overwrite by a download would change these
    // bytes.
    WriteBytes(data / "vexa.ini", "the user's settings");
    WriteBytes(data / "Calendars" / "Calendar.xvd", "the user's calendar");
    TXTocCollection toc;
    const struct Entry {
        const char* name;
        const char* file;
    } entries[] = {
        {"settings", "<data>vexa.ini"},
        {"calendar", "<data>Calendars\\Calendar.xvd"},
        {"escape", "<data>Pictures\\..\\vexa.ini"},
        {"program", "<data>Pictures\\setup.exe"},
        {"outside", "<data>..\\outside.wfp"},
    };
    std::string names;
    for (const Entry& e : entries) {
        TXTocItem* item = AddTocItem(toc, e.name);
        item->Actions.Clear();
        // Every entry downloads the same payload, "overwritten", so a write that slipped through
        // would show in the files checked below.
        AddDownload(*item, "download", Arg(server.Url("/payload"), e.file));
        item->Action = "download";
        // Each name gets a leading space, so the string can be appended straight after the data
        // folder argument.
        names += std::string(" ") + e.name;
    }
    server.Set(std::string(kTocScript),
               TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, WriteTocAnswerData(toc))));
    server.Set("/payload", TXScriptedServer::Body("overwritten"));
    const ToolRun r = Tool("net download --server " + server.Base() + " --data " + Q(data) + names);
    EXPECT_EQ(r.status, 1) << r.err;
    for (const Entry& e : entries) {
        EXPECT_NE(r.err.find(std::string("refused ") + e.name + "/download: the destination " + e.file +
                             " is refused: "),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(std::string("vexa-tool: ") + e.name + ": "), std::string::npos) << r.err;
    }
    EXPECT_NE(r.err.find("a download may only install photo packs (.wfp, .wft, .wfl) in Pictures"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(FileBytes(data / "vexa.ini"), "the user's settings");
    EXPECT_EQ(FileBytes(data / "Calendars" / "Calendar.xvd"), "the user's calendar");
    EXPECT_FALSE(fs::exists(data / "Pictures" / "setup.exe"));
    EXPECT_FALSE(fs::exists(dir / "outside.wfp"));
    // Destinations are refused before any request is made, so the payload URL sees neither a HEAD
    // nor a GET.
    EXPECT_EQ(server.Count("HEAD", "/payload") + server.Count("GET", "/payload"), 0);
}

TEST_F(NetFlowsTest, TheCatalogueIsFittedToTheProgramAndTheScreenAndUnsafeActionsAreRefused) {
    TXTocCollection toc;
    TXTocItem* pack = AddTocItem(toc, "pack", 46000);
    pack->Actions.Clear();
    auto marked = [](const char* size, int ratio) {
        return std::string("<scr>") + size + "</scr><scrr>" + std::to_string(ratio) + "</scrr>";
    };
    // Three downloads share one destination and differ only in their screen tags. With the client
    // at 1920x1080 the fitted entry keeps full-hd first and drops small.
    AddDownload(*pack, "small", Arg("http://a.example/s.wfp", "<data>Pictures\\pack.wfp"),
                marked("1280x800", 6));
    AddDownload(*pack, "full-hd", Arg("http://a.example/m.wfp", "<data>Pictures\\pack.wfp"),
                marked("1920x1080", 7));
    AddDownload(*pack, "large", Arg("http://a.example/l.wfp", "<data>Pictures\\pack.wfp"),
                marked("2560x1440", 7));
    TXTocItem* old = AddTocItem(toc, "update", 46001);
    old->TocData = "<version>2.0.0.0</version>";
    TXTocItem* evil = AddTocItem(toc, "evil", 46002);
    // Two unsafe actions on one entry: a destination that climbs out of the data folder, and an
    // action marked to run a program. Both are removed while the entry itself stays.
    AddDownload(*evil, "escape", Arg("http://a.example/x", "<data>..\\..\\outside.wfp"));
    evil->Actions.AddAction("run", "Run")->SetHit(xhtExe);
    server.Set("/cgi-bin/vexa/fototoc.cgi",
               TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiEncoded, WriteTocAnswerData(toc))));
    UseServer(server.Base());
    flows->ChainEditionTest = false;
    // Started as automatic. No show callback is set here, so only the fitted catalogue and the
    // request body are checked.
    ASSERT_TRUE(flows->Toc(true));
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    TXTocCollection& got = flows->Catalogue();
    EXPECT_EQ(got.FindByName("update"), nullptr) << "an update for an older version is dropped";
    TXTocItem* fitted = got.FindByName("pack");
    ASSERT_NE(fitted, nullptr);
    ASSERT_GE(fitted->Actions.Count(), 1);
    EXPECT_EQ(fitted->Actions.Item(0)->Name(), "full-hd");
    EXPECT_EQ(fitted->FindAction("small"), nullptr);
    TXTocItem* refused = got.FindByName("evil");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->FindAction("run"), nullptr) << "an action that runs a program is refused";
    EXPECT_EQ(refused->FindAction("escape"), nullptr) << "a destination outside the data folder is refused";
    // At least the two unsafe actions of evil appear among the refusals.
    EXPECT_GE(flows->Refused().size(), 2u);
    const std::string body = server.LastBody("/cgi-bin/vexa/fototoc.cgi");
    EXPECT_NE(body.find("scr=1920x1080"), std::string::npos) << body;
    EXPECT_NE(body.find("version=2.1.5.0"), std::string::npos) << body;
}

TEST_F(NetFlowsTest, AutoEditionsAsksForEachPendingPackOnceAndRefusesHostileNames) {
    int packRequests = 0;
    server.SetScript("/cgi-bin/vexa/ffoto.cgi", [&](const httplib::Request& req) {
        // The edition lists five names. ../evil, CON and a/b are refused by name before any
        // request, so only ghost and sneaky reach the pack counter below.
        if (req.has_param("edids"))
            return TXScriptedServer::Body(
                WriteCgiAnswer(cgiData, cgiPlain, "ghost\r\n../evil\r\nCON\r\na/b\r\nsneaky\r\n"));
        ++packRequests;
        if (req.get_param_value("idw") == "sneaky") {
            // A pack file whose name leaves the data folder.
            TXWfpCollection files;
            TXWfpItem* f = files.Add();
            // The server answers for sneaky with a file whose name climbs two folders up, which
            // must be refused when it is stored.
            f->SetName("../../escaped");
            f->Data = PackFileBytes("sneaky");
            return TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, WriteWfpAnswerData(files)));
        }
        return TXScriptedServer::Body(WriteCgiAnswer(cgiRefused));  // a pack that never arrives
    });
    UseServer(server.Base());
    TXTocIniItem* e = settings->Editions.Add();
    e->SetName("nature");
    e->Actions.SetChecked("check", true);
    ASSERT_TRUE(flows->AutoEditions());
    // A longer wait of 20000 ms, since two packs are asked for and both fail.
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 20000));
    // Packs the edition wants that were refused fail the flow, with the first refusal's code (the unsafe
    // names of the list).
    EXPECT_EQ(done.back(), std::make_pair(std::string("auto_editions"), int32_t{errNetUnsafe}));
    EXPECT_NE(flows->Message().find("ghost, sneaky"), std::string::npos) << flows->Message();
    EXPECT_EQ(packRequests, 2) << "ghost and sneaky, each once";
    // Only names that were actually requested stay pending. The names refused by shape are not
    // added.
    EXPECT_EQ(flows->Pending(), (TXStrings{"ghost", "sneaky"}));
    EXPECT_TRUE(flows->Installed().empty());
    EXPECT_GE(flows->Refused().size(), 5u) << "../evil, CON, a/b, ghost and the escaping file";
    const auto said = [&](const std::string& start, const std::string& words) {
        for (const std::string& r : flows->Refused())
            if (r.starts_with(start) && r.find(words) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said("ghost: ", "the server refused the request"));
    EXPECT_TRUE(said("../evil: ", "no safe file name"));
    EXPECT_TRUE(said("../../escaped: ", "no safe file name"));
    // No file landed outside the data folder, under either name, and no temporary file was left
    // behind.
    EXPECT_FALSE(fs::exists(dir / "escaped.wft"));
    EXPECT_FALSE(fs::exists(dir / "escaped"));
    EXPECT_FALSE(fs::exists(dir / "evil.wft"));
    EXPECT_TRUE(TempFiles(dir).empty());
}

}  // namespace
}  // namespace vx::test
