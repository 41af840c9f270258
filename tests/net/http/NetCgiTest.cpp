// CGI jobs against scripted servers: fail-over through the server list, the refresh of the list after a
// pause, the time-stamp check, the answer envelope's codes and the files an answer lists.
#include "NetTestUtil.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetThreads.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocRequests.h"

namespace vx::test {
namespace {

using Reply = TXScriptedServer::Reply;
using Clock = std::chrono::steady_clock;

// The script path every job of this fixture posts to; each test decides what the scripted server
// answers there.
constexpr char kScript[] = "/cgi-bin/test.cgi";

// Fixture for CGI jobs: it empties the process-wide default server list for each test and puts it
// back afterwards, so the fail-over and list-refresh tests see only the servers they add.
class NetCgiTest : public NetEngineTest {
protected:
    void SetUp() override {
        NetEngineTest::SetUp();
        // The copy is taken before clearing because DefaultServers() is shared state that later
        // tests would otherwise inherit.
        savedDefaults.Assign(&DefaultServers());
        DefaultServers().Clear();
        // Stopping this server at once leaves its base address on a port nothing listens on,
        // giving the lists a server that refuses connections.
        closed.Stop();  // a port that refuses connections
    }
    void TearDown() override {
        DefaultServers().Assign(&savedDefaults);
        NetEngineTest::TearDown();
    }
    // Replaces the list's items with one server per entry, in the given order, which is the order
    // the job tries them.
    static void SetServers(TXServerCollection& list, const std::vector<std::string>& entries) {
        list.Clear();
        for (const std::string& e : entries) list.Add()->Domain = e;
    }
    // A CGI job that reads the answer's data into Answer.
    TXNetWrapper* Job(uint8_t options = joToMemory | joCgi) {
        // joToMemory keeps the answer in memory and joCgi makes the job post to ScriptPath;
        // MainParams go to the script, RefreshParams to the server-list script when the list is
        // refreshed.
        TXNetWrapper* w = engine->CreateJob(CgiNetThread(), nullptr, 0, options, "cgi", "", Record());
        w->Data().ScriptPath = kScript;
        // The second value holds an "&", so the first test can see that values are percent-encoded
        // and cannot add a parameter of their own.
        w->Data().MainParams = {"app=test", "ids=a&b"};
        w->Data().RefreshParams = {"app=test", "cgi=fototoc"};
        // The reader takes the answer's data, copies it for the assertions, and returns true to
        // accept it.
        w->Data().Reader = [this](const std::string& data) {
            answer = data;
            return true;
        };
        // The job reads this list and, after a refresh, replaces its items, so the test sees the
        // refreshed list through callerServers.
        w->Data().CallerServers = &callerServers;
        return w;
    }
    // Starts the job and pumps the loop until Record() adds a code; -999 stands for a job that
    // gave no code within RunUntil's wait.
    int32_t Run(TXNetWrapper* w) {
        const size_t before = codes.size();
        engine->Start(w);
        EXPECT_TRUE(RunUntil([&] { return codes.size() > before; }));
        return codes.size() > before ? codes.back() : -999;
    }

    TXServerCollection savedDefaults, callerServers;
    TXScriptedServer closed;
    std::string answer;
};

TEST_F(NetCgiTest, TheFirstServerThatAnswersEndsTheSearch) {
    server.Set(kScript, TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, "the catalogue")));
    // The refusing server comes first, so a result of 0 with exactly one POST at the live server
    // shows the job moved on after the refused connection.
    SetServers(callerServers, {closed.Base(), server.Base()});
    EXPECT_EQ(Run(Job()), 0);
    EXPECT_EQ(answer, "the catalogue");
    EXPECT_EQ(server.Count("POST", kScript), 1);
    // %26 is the encoded "&" inside "ids=a&b".
    EXPECT_EQ(server.LastBody(kScript), "app=test&ids=a%26b") << "values travel encoded";
    EXPECT_EQ(server.LastHeader(kScript, "User-Agent"), kHttpUserAgent);
}

TEST_F(NetCgiTest, WhenNoServerAnswersTheListIsRefreshedAfterAPauseAndItsServersAreTried) {
    Clock::time_point refreshedAt{};
    TXServerCollection fresh;
    SetServers(fresh, {server.Base()});
    // The handler notes when the refresh arrived; the list it returns holds only the live server,
    // which also answers the main script.
    server.SetScript(std::string(kServerListScript), [&](const httplib::Request&) {
        refreshedAt = Clock::now();
        return TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, WriteServerListData(fresh)));
    });
    server.Set(kScript, TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, "after the refresh")));
    // The refresh is sent to the default list, not to the caller's servers, once every caller
    // server has failed.
    DefaultServers().Add()->Domain = server.Base();
    TXScriptedServer other;
    const std::string otherBase = other.Base();
    // Taking a base from a started server and then stopping it yields a second address that
    // refuses connections.
    other.Stop();
    SetServers(callerServers, {closed.Base(), otherBase});
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Run(Job()), 0);
    EXPECT_EQ(answer, "after the refresh");
    EXPECT_GE(refreshedAt - start, std::chrono::milliseconds(200)) << "the refresh waits 200 ms";
    EXPECT_EQ(server.LastBody(std::string(kServerListScript)), "app=test&cgi=fototoc");
    ASSERT_EQ(callerServers.Count(), 1) << "the refreshed list replaces the caller's";
    EXPECT_EQ(callerServers.Item(0)->Domain, server.Base());
}

// The refresh answer is a valid envelope whose data is not a server list, so the caller's list
// must stay as it was and the job ends in errNetFailure with a message.
TEST_F(NetCgiTest, AnUnusableRefreshKeepsTheListAndTheJobFails) {
    server.Set(std::string(kServerListScript),
               TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, "<objects>not a list</objects>")));
    DefaultServers().Add()->Domain = server.Base();
    SetServers(callerServers, {closed.Base()});
    EXPECT_EQ(Run(Job()), errNetFailure);
    ASSERT_EQ(callerServers.Count(), 1);
    EXPECT_EQ(callerServers.Item(0)->Domain, closed.Base());
    EXPECT_FALSE(messages.back().empty());
}

// No server answered: the message names each server with what went wrong there.
TEST_F(NetCgiTest, WhenNoServerAnswersTheMessageSaysWhatWentWrongWithEachServer) {
    server.Set(kScript, TXScriptedServer::Body(WriteCgiAnswer(cgiRefused)));
    // The four servers fail in four ways: a refused connection, a host under .invalid that is
    // never resolved, a scheme that is not http or https, and an envelope that refuses the
    // request; the result is the refused code.
    SetServers(callerServers, {closed.Base(), "http://vexa-test.invalid", "ftp://127.0.0.1/", server.Base()});
    EXPECT_EQ(Run(Job()), errNetServerRefused);
    const std::string& message = messages.back();
    EXPECT_TRUE(message.starts_with(NetResultMessage(errNetServerRefused))) << message;
    for (const std::string& words :
         {closed.Base() + kScript + ": the server refused the connection",
          std::string("http://vexa-test.invalid") + kScript + ": the host name vexa-test.invalid is unknown",
          std::string("ftp://127.0.0.1/: only http:// and https:// addresses are supported"),
          server.Base() + kScript + ": the server refused the request"})
        EXPECT_NE(message.find(words), std::string::npos) << message;
}

// With joTimeStamp the job first asks for the server's stamps and sends the main request only if
// one is at least as late as the job's own stamp.
TEST_F(NetCgiTest, ATimeStampCheckWithOnlyOlderStampsEndsQuietlyWithNothingNew) {
    int mainRequests = 0;
    std::string stamps;
    server.SetScript(kScript, [&](const httplib::Request& req) {
        // Requests carrying the stamp parameter get the stamp lines; every other request is the
        // main one and is counted.
        if (req.has_param("stamp")) return TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, stamps));
        ++mainRequests;
        return TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, "news"));
    });
    SetServers(callerServers, {server.Base()});
    struct Case {
        const char* stamps;
        int32_t code;
        int mainRequests;
    };
    // The job's stamp is 2026.12.01 10:00. In the first row both stamps are older, so no main
    // request is sent and the code is errNetNothingNew; the second row's stamp equals it (its
    // leading empty line is skipped) and the third is later, each adding one main request, so the
    // count goes 0, 1, 2 across the rows.
    const Case cases[] = {
        {"2026.12.01 09:59\r\n2025.01.01 00:00\r\n", errNetNothingNew, 0},
        {"\r\n2026.12.01 10:00\r\n", 0, 1},  // equal counts as new
        {"2026.12.24 18:00", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamps);
        stamps = c.stamps;
        TXNetWrapper* w = Job(joToMemory | joCgi | joTimeStamp);
        w->Data().TimeStampParams = {"stamp=1"};
        w->Data().TimeStamp = EncodeDateTime(TXDateParts{2026, 12, 1, 10, 0, 0, 0});
        EXPECT_EQ(Run(w), c.code);
        // Nothing new, like success, leaves an empty message.
        EXPECT_EQ(messages.back(), "");
        EXPECT_EQ(mainRequests, c.mainRequests);
    }
}

TEST_F(NetCgiTest, TheEnvelopeDecidesTheCode) {
    struct Case {
        const char* name;
        std::string body;
        int32_t code;
    };
    // A page without an envelope and an envelope whose closing data tag comes before its opening
    // one both count as unreadable (errRead); the row with an empty body is answered by a redirect
    // instead.
    const Case cases[] = {
        {"nothing new", WriteCgiAnswer(cgiNothingNew), errNetNothingNew},
        {"refused", WriteCgiAnswer(cgiRefused), errNetServerRefused},
        {"no envelope", "<html>a proxy's page</html>", errRead},
        {"reversed data tags", "<cgi_status><code>1</code></cgi_status></cgi_data>x<cgi_data>", errRead},
        {"a redirect", "", errNetRedirect},
    };
    SetServers(callerServers, {server.Base()});
    server.Set("/elsewhere.cgi", TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, "moved")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty body selects a 302 to /elsewhere.cgi, which would itself answer with valid data
        // if the job followed it.
        server.Set(kScript, c.body.empty() ? TXScriptedServer::Redirect(302, "/elsewhere.cgi")
                                           : TXScriptedServer::Body(c.body));
        EXPECT_EQ(Run(Job()), c.code);
    }
    EXPECT_EQ(server.Count("POST", "/elsewhere.cgi"), 0) << "a script's redirect is not followed";
    // messages holds one entry per row in order: index 0 is the nothing-new row, index 1 the
    // refused one.
    EXPECT_EQ(messages[0], "") << "nothing new is no failure";
    EXPECT_FALSE(messages[1].empty());
}

// The handler given to CreateJob runs after the answer has been read and before any listed file is
// fetched; it checks that it runs on the loop's owner thread and adds the one file the answer
// names.
TEST_F(NetCgiTest, TheFilesAnAnswerListsAreFetchedAfterThePrepareFilesHandlerOnTheMainThread) {
    const std::string pack = PackFileBytes("listed", 1, 40000);
    server.Set("/packs/listed.wfp", TXScriptedServer::Body(pack));
    server.Set(kScript, TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, "listed")));
    SetServers(callerServers, {server.Base()});
    TXNetWrapper* w =
        engine->CreateJob(CgiNetThread(), nullptr, 0, joCgi | joDownloadList, "files", "", Record(),
                          TXNetWrapperEvent::Bind(this, [this](TXNetWrapper* job) {
                              EXPECT_EQ(std::this_thread::get_id(), Loop().OwnerThread());
                              job->Data().Files.AddOrReuse(server.Url("/packs/" + answer + ".wfp"),
                                                           (dir / "Pictures" / (answer + ".wft")).string());
                          }));
    w->Data().ScriptPath = kScript;
    w->Data().Reader = [this](const std::string& data) {
        answer = data;
        return true;
    };
    // Clearing the job's own list leaves CallerServers as the only source of addresses.
    w->Data().Servers.Clear();
    w->Data().CallerServers = &callerServers;
    EXPECT_EQ(Run(w), 0);
    EXPECT_TRUE(FileBytes(dir / "Pictures" / "listed.wft") == pack);
    // One HEAD at the pack shows its size was asked before the file was fetched.
    EXPECT_EQ(server.Count("HEAD", "/packs/listed.wfp"), 1);
}

TEST_F(NetCgiTest, AnAnswerThatListsNoFileEndsQuietly) {
    server.Set(kScript, TXScriptedServer::Body(WriteCgiAnswer(cgiData, cgiPlain, "")));
    SetServers(callerServers, {server.Base()});
    TXNetWrapper* w = Job(joCgi | joDownloadList);
    // An answer that lists no file ends with errNetNothingNew, a code with an empty message,
    // rather than a failure.
    EXPECT_EQ(Run(w), errNetNothingNew);
}

}  // namespace
}  // namespace vx::test
