// vexa-tool serve on a free port of 127.0.0.1, asked with the curl program as any HTTP client would ask it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ToolRun.h"
#include "mock/ServeProcess.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocActions.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/net/XTocRequests.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

struct CurlRun {
    int status;
    std::string out;
};

// curl with its arguments (each one quoted); the body or the headers it prints.
CurlRun Curl(const std::string& args) {
    std::string cmd = "curl -s -S --max-time 30 " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    CurlRun r{-1, {}};
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class ToolServeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("curl --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the curl program is not installed";
        RegisterTocClasses();
        dir = TestDir();
        fs::remove_all(dir);
        content = dir / "content";
        fs::create_directories(content / "packs");
        fs::create_directories(content / "catalogue");
        fs::create_directories(content / "editions" / "nature");
        fs::create_directories(dir / "data" / "Pictures");
        ASSERT_EQ(Tool("pack create " + Q(content / "packs" / "summer.wfp") + " --generated 2 --title Summer")
                      .status,
                  0);
        ASSERT_EQ(
            Tool("pack create " + Q(content / "editions" / "nature" / "nature-1.wfp") + " --generated 1")
                .status,
            0);
        std::ofstream(content / "catalogue" / "summer.txt")
            << "caption: Summer meadows\ncaption.0407: Sommerwiesen\ndate: 2026-05-01\ngroup: Nature\n"
               "description: Two {generated} pictures\nurl: https://vexa.example/summer\n";
        std::ofstream(content / "catalogue" / "Nature.txt")
            << "group: group\ncaption: Nature\ndate: 2026-01-01\n";
        std::ofstream(content / "packs" / "broken.wfp") << "not a pack";
        std::ofstream(content / "servers.txt") << "mirror.vexa.example\nhttp://127.0.0.1:9\nnot a host!\n";
    }
    void TearDown() override {
        Stop();
        fs::remove_all(dir);
    }

    static std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

    // Starts the server on a free port and reads the address it prints.
    void Start() {
        server = std::make_unique<test::TXServeProcess>(VEXA_TOOL, content, dir / "server.log");
        ASSERT_FALSE(server->Base().empty()) << "the server did not start";
        base = server->Base();
    }
    void Stop() { server.reset(); }
    // Posts form parameters to a script and parses the answer.
    bool Post(std::string_view script, const std::string& form, TXNetDataFiler& answer) {
        CurlRun r = Curl("--data '" + form + "' " + base + std::string(script));
        EXPECT_EQ(r.status, 0);
        return answer.ParseText(r.out);
    }

    fs::path dir, content;
    std::unique_ptr<test::TXServeProcess> server;
    std::string base;
};

TEST_F(ToolServeTest, TheServerListRefreshGivesTheValidEntriesOfTheFolder) {
    Start();
    TXNetDataFiler answer;
    ASSERT_TRUE(Post(kServerListScript, "app=vexa&release=r1&cgi=fototoc", answer));
    EXPECT_EQ(answer.Format, cgiEncoded);
    auto list = MakeOwned<TXServerCollection>();
    ASSERT_TRUE(ReadServerListData(answer.Data, *list));
    EXPECT_EQ(list->DomainsText(), "mirror.vexa.example\r\nhttp://127.0.0.1:9\r\n");

    // Without a list of its own the server gives itself.
    fs::remove(content / "servers.txt");
    ASSERT_TRUE(Post(kServerListScript, "cgi=toc", answer));
    ASSERT_TRUE(ReadServerListData(answer.Data, *list));
    EXPECT_EQ(list->DomainsText(), base + "\r\n");
}

TEST_F(ToolServeTest, TheCatalogueOffersEachPackForDownloadByteForByte) {
    Start();
    TXNetDataFiler answer;
    ASSERT_TRUE(Post(kTocScript, "app=vexa&release=r1&ids=&scr=1920x1080&scrr=7&lg=0409", answer));
    TXTocItemTagFiler filer;
    TXTocCollection toc;
    filer.Prepare(&toc, 0);
    ASSERT_TRUE(filer.LoadFromText(answer.Data));
    ASSERT_EQ(toc.Count(), 2);  // the broken pack is not offered
    TXTocItem* summer = toc.FindByName("summer");
    ASSERT_NE(summer, nullptr);
    EXPECT_EQ(summer->Caption.GetText(0x407, false), "Sommerwiesen");
    EXPECT_EQ(summer->GroupName, "Nature");
    EXPECT_FALSE(summer->Data().IsEmpty());  // the pack's thumbnail
    EXPECT_NE(summer->Rtf.GetText(9, false).find("\\{generated\\}"), std::string::npos);
    EXPECT_EQ(toc.FindByName("Nature")->GroupName, "group");
    // Every action it sends passes the client's rules; the download goes to the data folder.
    EXPECT_EQ(RefuseUnsafeTocActions(toc, (dir / "data").string()), 0);
    ASSERT_EQ(summer->Actions.Count(), 2);
    TXDownloadRequest request;
    ASSERT_TRUE(PlanDownloadAction(*summer->FindAction("download"), 9, {}, (dir / "data").string(), request));
    EXPECT_EQ(request.Url, base + "/packs/summer.wfp");
    EXPECT_EQ(fs::path(request.Destination), dir / "data" / "Pictures" / "summer.wfp");

    // The file itself: its length first (HEAD), then its bytes.
    CurlRun head = Curl("-I " + request.Url);
    ASSERT_EQ(head.status, 0);
    const auto size = fs::file_size(content / "packs" / "summer.wfp");
    EXPECT_NE(head.out.find("Content-Length: " + std::to_string(size)), std::string::npos) << head.out;
    ASSERT_EQ(Curl("-f -o " + Q(request.Destination) + " " + request.Url).status, 0);
    std::string served, published;
    ASSERT_TRUE(ReadFileBytes(request.Destination, served));
    ASSERT_TRUE(ReadFileBytes((content / "packs" / "summer.wfp").string(), published));
    EXPECT_EQ(served, published);
}

TEST_F(ToolServeTest, EditionsTellTheirNumbersTheirPacksAndSendThePacks) {
    Start();
    TXNetDataFiler answer;
    ASSERT_TRUE(Post(kEditionsScript, "app=vexa&ids=&test=test", answer));
    EXPECT_EQ(ReadEditionLines(answer.Data), (TXStrings{"nature_1"}));

    ASSERT_TRUE(Post(kEditionsScript, "app=vexa&release=r1&ids=", answer));
    TXTocCollection editions;
    ASSERT_TRUE(LoadObjectFromRaw(editions, FilerOf<TXTocItemTagFiler>(), 0, answer.Data));
    ASSERT_EQ(editions.Count(), 1);
    std::string number;
    EXPECT_TRUE(editions.Item(0)->TocValue("edition", number));
    EXPECT_EQ(number, "1");

    ASSERT_TRUE(Post(kFotoScript, "app=vexa&ids=&edids=nature%3Bother", answer));
    EXPECT_EQ(ReadEditionLines(answer.Data), (TXStrings{"nature-1"}));

    ASSERT_TRUE(Post(kFotoScript, "app=vexa&ids=&idw=nature-1", answer));
    TXWfpItemTagFiler wfp;
    wfp.DataFolder = (dir / "data").string();
    TXWfpCollection files;
    wfp.Prepare(&files, 0);
    ASSERT_TRUE(wfp.LoadFromText(answer.Data));
    EXPECT_TRUE(wfp.Refused.empty());
    std::string written, published;
    ASSERT_TRUE(ReadFileBytes((dir / "data" / "Pictures" / "nature-1.wft").string(), written));
    ASSERT_TRUE(ReadFileBytes((content / "editions" / "nature" / "nature-1.wfp").string(), published));
    EXPECT_EQ(written, published);
    EXPECT_EQ(Curl("-f -o /dev/null " + base + "/editions/nature/nature-1.wfp").status, 0);
}

// Requests that name what is not published, or lie outside the folder, get nothing.
TEST_F(ToolServeTest, NothingOutsideThePublishedFilesIsServed) {
    Start();
    TXNetDataFiler answer;
    ClearError();
    EXPECT_FALSE(Post(kFotoScript, "idw=..%2Fservers", answer));
    EXPECT_EQ(GetErrorCode(), errNetServerRefused);
    EXPECT_FALSE(Post(kFotoScript, "idw=summer.wfp", answer));
    for (const char* path :
         {"/packs/../servers.txt", "/packs/%2e%2e/servers.txt", "/packs/broken.txt",
          "/editions/nature/../../servers.txt", "/servers.txt", "/cgi-bin/vexa/other.cgi"}) {
        CurlRun r = Curl("--path-as-is -o /dev/null -w '%{http_code}' " + base + path);
        EXPECT_EQ(r.out, "404") << path;
    }
    CurlRun r = Curl("-o /dev/null -w '%{http_code}' --data x=1 " + base + "/cgi-bin/vexa/other.cgi");
    EXPECT_EQ(r.out, "404");
}

TEST_F(ToolServeTest, TheDemoContentIsAFolderTheServerPublishes) {
    fs::path demo = dir / "demo";
    ToolRun r = Tool("serve --demo-content " + Q(demo));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(demo / "packs" / "Nature.wfp"));
    EXPECT_TRUE(fs::exists(demo / "editions" / "demo" / "Nature.wfp"));
    content = demo;
    Start();
    TXNetDataFiler answer;
    ASSERT_TRUE(Post(kTocScript, "app=vexa", answer));
    TXTocCollection toc;
    ASSERT_TRUE(LoadObjectFromRaw(toc, FilerOf<TXTocItemTagFiler>(), 0, answer.Data));
    EXPECT_NE(toc.FindByName("Nature"), nullptr);
}

}  // namespace
}  // namespace vx
