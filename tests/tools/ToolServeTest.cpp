// vexa-tool serve on a free port of 127.0.0.1, asked with the curl program as any HTTP client would ask it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "ToolRun.h"
#include "mock/ServeProcess.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/net/XAdvFilers.h"
#include "vexa/net/XAdvMerge.h"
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

// A command's exit status and standard output.
CurlRun Shell(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    CurlRun r{-1, {}};
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// curl with its arguments (each one quoted); the body or the headers it prints.
CurlRun Curl(const std::string& args) {
    return Shell("curl -s -S --max-time 30 " + args + " 2>/dev/null");
}

// The value of a header in the headers curl wrote ("" when it is not there).
std::string HeaderValue(const std::string& headers, const std::string& name) {
    std::istringstream in(headers);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0)
            return line.substr(line.find_first_not_of(' ', name.size() + 1));
    }
    return {};
}

// A connection of a client that misbehaves, to the server on this machine.
class RawClient {
public:
    // ReceiveBuffer limits what the system takes in for a client that does not read.
    RawClient(int port, int receiveBuffer = 0) {
        m_sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            setsockopt(m_sock, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_sock, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Close();
    }
    ~RawClient() { Close(); }
    bool Open() const { return m_sock >= 0; }
    bool Send(const std::string& bytes) {
        return m_sock >= 0 && send(m_sock, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Whether the server has ended the connection (the end of the stream or a reset) within the time.
    bool EndedWithin(std::chrono::milliseconds wait) {
        pollfd p{m_sock, POLLIN, 0};
        char c;
        return m_sock < 0 ||
               (poll(&p, 1, static_cast<int>(wait.count())) > 0 && recv(m_sock, &c, 1, MSG_DONTWAIT) <= 0);
    }
    // Reads until the end of the stream, or until nothing has come for the quiet time: the bytes read.
    uint64_t Drain(std::chrono::milliseconds quiet, bool& ended) {
        std::vector<char> buf(256 * 1024);
        uint64_t total = 0;
        ended = false;
        for (pollfd p{m_sock, POLLIN, 0}; poll(&p, 1, static_cast<int>(quiet.count())) > 0;) {
            ssize_t n = recv(m_sock, buf.data(), buf.size(), 0);
            if (n <= 0) {
                ended = true;
                break;
            }
            total += static_cast<uint64_t>(n);
        }
        return total;
    }

private:
    void Close() {
        if (m_sock >= 0) close(m_sock);
        m_sock = -1;
    }
    int m_sock = -1;
};

class ToolServeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("curl --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the curl program is not installed";
        RegisterTocClasses();
        RegisterAdvClasses();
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

// Links are followed: a file is published only when what it leads to lies inside the folder, and a pack only
// when it opens as one.
TEST_F(ToolServeTest, OnlyPacksThatReallyLieInsideTheFolderArePublished) {
    const fs::path outside = dir / "outside";
    fs::create_directories(outside / "edition");
    ASSERT_EQ(Tool("pack create " + Q(outside / "elsewhere.wfp") + " --generated 1").status, 0);
    fs::copy_file(outside / "elsewhere.wfp", outside / "edition" / "far-1.wfp");
    std::ofstream(outside / "secret.txt") << "caption: A secret\n";
    std::ofstream(outside / "servers.txt") << "leak.vexa.example\n";
    fs::create_symlink("/etc/passwd", content / "packs" / "passwd.wfp");
    fs::create_symlink(outside / "elsewhere.wfp", content / "packs" / "elsewhere.wfp");
    fs::create_symlink("../../../outside/elsewhere.wfp", content / "editions" / "nature" / "elsewhere.wfp");
    fs::create_symlink(outside / "edition", content / "editions" / "far");
    fs::create_symlink(outside / "secret.txt", content / "catalogue" / "secret.txt");
    fs::remove(content / "servers.txt");
    fs::create_symlink(outside / "servers.txt", content / "servers.txt");
    // A link that stays inside the folder is as good as the file it leads to.
    fs::create_symlink("summer.wfp", content / "packs" / "again.wfp");
    Start();

    struct Case {
        const char* path;
        const char* idw;
    };
    for (const Case& c : {Case{"/packs/passwd.wfp", "passwd"}, Case{"/packs/elsewhere.wfp", "elsewhere"},
                          Case{"/editions/nature/elsewhere.wfp", "elsewhere"},
                          Case{"/editions/far/far-1.wfp", "far-1"}, Case{"/packs/broken.wfp", "broken"}}) {
        EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' " + base + c.path).out, "404") << c.path;
        TXNetDataFiler answer;
        ClearError();
        EXPECT_FALSE(Post(kFotoScript, std::string("idw=") + c.idw, answer)) << c.idw;
        EXPECT_EQ(GetErrorCode(), errNetServerRefused) << c.idw;
    }
    TXNetDataFiler answer;
    ASSERT_TRUE(Post(kTocScript, "app=vexa", answer));
    TXTocCollection toc;
    ASSERT_TRUE(LoadObjectFromRaw(toc, FilerOf<TXTocItemTagFiler>(), 0, answer.Data));
    for (const char* name : {"passwd", "elsewhere", "broken", "secret"})
        EXPECT_EQ(toc.FindByName(name), nullptr) << name;
    EXPECT_NE(toc.FindByName("again"), nullptr);
    ASSERT_TRUE(Post(kEditionsScript, "test=test", answer));
    EXPECT_EQ(ReadEditionLines(answer.Data), (TXStrings{"nature_1"}));
    ASSERT_TRUE(Post(kFotoScript, "edids=far%3Bnature", answer));
    EXPECT_EQ(ReadEditionLines(answer.Data), (TXStrings{"nature-1"}));
    ASSERT_TRUE(Post(kServerListScript, "cgi=toc", answer));
    auto list = MakeOwned<TXServerCollection>();
    ASSERT_TRUE(ReadServerListData(answer.Data, *list));
    EXPECT_EQ(list->DomainsText(), base + "\r\n");

    std::string served, published;
    ASSERT_EQ(Curl("-f -o " + Q(dir / "again.wfp") + " " + base + "/packs/again.wfp").status, 0);
    ASSERT_TRUE(ReadFileBytes((dir / "again.wfp").string(), served));
    ASSERT_TRUE(ReadFileBytes((content / "packs" / "summer.wfp").string(), published));
    EXPECT_EQ(served, published);
}

// A port another server holds is refused in words; the port of a stopped server is free again at once, even
// while its last connections linger.
TEST_F(ToolServeTest, ASecondServerOnTheSamePortIsRefused) {
    Start();
    const std::string listen = "127.0.0.1:" + std::to_string(server->Port());
    fs::create_directories(dir / "other" / "packs");
    test::TXServeProcess second(VEXA_TOOL, dir / "other", dir / "second.log", listen);
    EXPECT_EQ(second.Base(), "") << "a second server listens on the port of the first";
    EXPECT_EQ(second.ExitStatus(), 1);
    std::string log;
    ReadFileBytes((dir / "second.log").string(), log);
    EXPECT_NE(log.find("in use by another program"), std::string::npos) << log;
    // Every request still reaches the first server's folder.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' " + base + "/packs/summer.wfp").out, "200");

    // The server closes a connection that asks for it, which lingers on the server's side.
    EXPECT_EQ(Curl("-H 'Connection: close' -o /dev/null -w '%{http_code}' " + base + "/packs/summer.wfp").out,
              "200");
    Stop();
    test::TXServeProcess restarted(VEXA_TOOL, content, dir / "restarted.log", listen);
    EXPECT_EQ(restarted.Base(), base);
}

// Many connections at once wait in the system's queue rather than being dropped.
TEST_F(ToolServeTest, TheSystemQueuesManyConnectionsForTheServer) {
    if (std::system("ss -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "the ss program is not installed";
    Start();
    // For a listening socket ss gives the length of its queue as Send-Q.
    CurlRun r = Shell("ss -Hltn 'sport = :" + std::to_string(server->Port()) + "'");
    std::istringstream in(r.out);
    std::string state;
    long waiting = -1, queue = -1;
    in >> state >> waiting >> queue;
    EXPECT_EQ(state, "LISTEN") << r.out;
    EXPECT_GE(queue, 128) << r.out;
}

TEST_F(ToolServeTest, ByteRangesAreAnsweredWithinTheFile) {
    Start();
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes((content / "packs" / "summer.wfp").string(), bytes));
    const uint64_t size = bytes.size();
    const std::string total = "/" + std::to_string(size), last = std::to_string(size - 1);
    struct Case {
        std::string range, status, contentRange;
        uint64_t first, length;
    };
    const Case cases[] = {
        {"", "200", "", 0, size},
        {"bytes=0-9", "206", "bytes 0-9" + total, 0, 10},
        {"bytes=10-", "206", "bytes 10-" + last + total, 10, size - 10},
        {"bytes=-16", "206", "bytes " + std::to_string(size - 16) + "-" + last + total, size - 16, 16},
        {"bytes=100-99999999", "206", "bytes 100-" + last + total, 100, size - 100},  // ends at the end
        {"bytes=99999999-", "416", "bytes */" + std::to_string(size), 0, 0},
        {"bytes=" + std::to_string(size) + "-", "416", "bytes */" + std::to_string(size), 0, 0},
        {"bytes=-0", "416", "bytes */" + std::to_string(size), 0, 0},
        {"bytes=0-0,5-9", "200", "", 0, size},  // several ranges: the whole file
    };
    for (const Case& c : cases) {
        const fs::path body = dir / "body", head = dir / "head";
        fs::remove(body);
        CurlRun r = Curl((c.range.empty() ? "" : "-H 'Range: " + c.range + "' ") + "-D " + Q(head) + " -o " +
                         Q(body) + " -w '%{http_code}' " + base + "/packs/summer.wfp");
        EXPECT_EQ(r.out, c.status) << c.range;
        std::string headers, got;
        ReadFileBytes(head.string(), headers);
        ReadFileBytes(body.string(), got);
        EXPECT_EQ(HeaderValue(headers, "Content-Range"), c.contentRange) << c.range;
        EXPECT_EQ(HeaderValue(headers, "Content-Length"), std::to_string(c.length)) << c.range;
        EXPECT_TRUE(got == bytes.substr(c.first, c.length)) << c.range << ": " << got.size() << " bytes";
    }
    // A script's answer is never cut: ranges are for downloads.
    CurlRun r = Curl("-H 'Range: bytes=0-9' --data idw=summer " + base + std::string(kFotoScript));
    TXNetDataFiler answer;
    EXPECT_TRUE(answer.ParseText(r.out));
}

// Clients that send their request a line at a time, or never read the answer, are cut off after a few
// seconds, and meanwhile the others are answered.
TEST_F(ToolServeTest, SlowAndNonReadingClientsDoNotHoldUpOthers) {
    using namespace std::chrono;
    // The demo pack is larger than what the system buffers for a connection that does not read.
    fs::copy_file(fs::path(VEXA_TOOL).parent_path() / "Pictures" / "Nature.wfp",
                  content / "packs" / "big.wfp");
    const uint64_t bigSize = fs::file_size(content / "packs" / "big.wfp");
    Start();
    const auto start = steady_clock::now();
    std::vector<std::unique_ptr<RawClient>> slow, idle;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<RawClient>(server->Port()));
        ASSERT_TRUE(slow.back()->Send("GET /packs/summer.wfp HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<RawClient>(server->Port(), 4096));
        ASSERT_TRUE(idle.back()->Send("GET /packs/big.wfp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    }
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(Curl("--max-time 10 -o /dev/null -w '%{http_code}' " + base + "/packs/summer.wfp").out, "200");

    // A header line every second does not keep a request open.
    std::vector<bool> cut(slow.size());
    while (steady_clock::now() - start < seconds(15) && std::count(cut.begin(), cut.end(), false) > 0) {
        for (size_t i = 0; i < slow.size(); ++i)
            if (!cut[i]) cut[i] = slow[i]->EndedWithin(milliseconds(0)) || !slow[i]->Send("X-Slow: 1\r\n");
        std::this_thread::sleep_for(seconds(1));
    }
    EXPECT_EQ(std::count(cut.begin(), cut.end(), true), 8) << "slow senders still connected after 15 s";
    // Nor does taking nothing of the answer: what such a client reads later ends before the end of the file.
    std::this_thread::sleep_until(start + seconds(12));
    for (auto& client : idle) {
        bool ended = false;
        EXPECT_LT(client->Drain(milliseconds(3000), ended), bigSize);
        EXPECT_TRUE(ended);
    }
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
    // Its ads for the wallpaper's first place and for the float above the photo thumbnail window.
    TXNetDataFiler ads;
    ASSERT_TRUE(Post(kAdvScript, "capabilities=1&app=vexa&ids=xx", ads));
    TXMLAdvData adv;
    ASSERT_TRUE(ReadAdvAnswerData(adv, ads.Data));
    ASSERT_EQ(adv.Ads.Count(), 2);
    std::set<std::string> billboards;
    for (int i = 0; i < adv.Ads.Count(); ++i) billboards.insert(adv.Ads.Item(i)->Billboard);
    EXPECT_EQ(billboards, (std::set<std::string>{"Desktop1", "UpdatedFloat"}));
}

// ads/BILLBOARD/NAME.png with NAME.txt: the answer lists the ad, its part file carries the picture and its
// web page, and a change of the folder moves its time stamp.
TEST_F(ToolServeTest, AdsArePublishedWithTheirPicturesAndWebPages) {
    fs::create_directories(content / "ads" / "Desktop2");
    fs::create_directories(content / "ads" / "Data");
    fs::create_directories(dir / "outside");
    ASSERT_EQ(Tool("render --size 120x60 --layout 1_s --out " + Q(content / "ads" / "Desktop2" / "sale.png"))
                  .status,
              0);
    std::ofstream(content / "ads" / "Desktop2" / "sale.txt")
        << "category: Alert\nexpires: XTimes\ntimes: 3\nupdate: 4\nlanguage: 0407\nends: 2030-12-31\n"
           "link: https://shop.example/sale\nhint: Sale\n";
    std::ofstream(content / "ads" / "Desktop2" / "runner.txt") << "link: file:///bin/sh\n";
    fs::copy_file(content / "ads" / "Desktop2" / "sale.png", content / "ads" / "Desktop2" / "runner.png");
    fs::copy_file(content / "ads" / "Desktop2" / "sale.png", content / "ads" / "Data" / "clash.png");
    fs::copy_file(content / "ads" / "Desktop2" / "sale.png", dir / "outside" / "secret.png");
    fs::create_symlink(dir / "outside" / "secret.png", content / "ads" / "Desktop2" / "secret.png");
    Start();
    TXNetDataFiler answer;
    ASSERT_TRUE(Post(kAdvScript, "capabilities=1&app=vexa&ids=xx", answer));
    TXMLAdvData adv;
    ASSERT_TRUE(ReadAdvAnswerData(adv, answer.Data));
    ASSERT_EQ(adv.Ads.Count(), 2);  // not the one of "Data", not the link that leads outside
    const TXMLAdItem* sale = adv.Ads.Item(1);
    EXPECT_EQ(sale->Name(), "sale");
    EXPECT_EQ(sale->Billboard, "Desktop2");
    EXPECT_EQ(sale->Category, adcAlert);
    EXPECT_EQ(sale->Expires, adeXTimes);
    EXPECT_EQ(sale->XTimes, 3u);
    EXPECT_EQ(sale->Update, 4u);
    EXPECT_EQ(sale->LgID(), 0x407u);
    EXPECT_EQ(AdDateText(sale->DateEnds), "31.12.2030");
    ASSERT_EQ(sale->Part->URL, "/ads/Desktop2/sale.part");

    struct Case {
        const char* name;
        TXHitType hit;
        const char* command;
    } cases[] = {{"sale", xhtWeb, "https://shop.example/sale"}, {"runner", xhtNone, ""}};
    for (const Case& c : cases) {
        CurlRun part = Curl(base + "/ads/Desktop2/" + c.name + ".part");
        ASSERT_EQ(part.status, 0);
        TXAdPart read;
        read.SetFormat(adfSimpleMap);
        ASSERT_TRUE(LoadAdContent(read, part.out)) << c.name;
        auto* map = static_cast<TXSimpleMapObject*>(read.Content());
        EXPECT_EQ(map->Width, 120);
        EXPECT_EQ(map->Hit->Hit(), c.hit);
        EXPECT_EQ(map->Hit->Command, c.command);
    }
    for (const char* missing : {"/ads/Desktop2/secret.part", "/ads/Data/clash.part",
                                "/ads/Desktop2/none.part", "/ads/../packs/summer.part"})
        EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' " + base + missing).out, "404") << missing;

    TXNetDataFiler stamp;
    ASSERT_TRUE(Post(kAdvScript, "timestamp=timestamp", stamp));
    EXPECT_EQ(stamp.Data.size(), 16u) << stamp.Data;  // "YYYY.MM.DD HH:MM"
}

}  // namespace
}  // namespace vx
