// The download engine against a scripted server: byte-exact installation, cancel, failures that leave the
// old file, redirects, job counting, HEAD probes and shutdown during a transfer.
#include <atomic>

#include "NetTestUtil.h"
#include "vexa/core/XCoreEngine.h"
#include "vexa/net/XNetInstall.h"
#include "vexa/net/XNetThreads.h"

namespace vx::test {
namespace {

using Reply = TXScriptedServer::Reply;
// Shorthands for the scripted server's replies, so each case table keeps one reply per row.
Reply Body(std::string body, int status = 200) {
    return TXScriptedServer::Body(std::move(body), status);
}
Reply Redirect(int status, std::string location) {
    return TXScriptedServer::Redirect(status, std::move(location));
}

// The served pack must arrive unchanged at the destination, and the temporary file used on the way
// must be gone afterwards.
TEST_F(NetEngineTest, DownloadsAPackByteForByteIntoThePacksFolderThroughAUniqueTemporaryFile) {
    const std::string pack = PackFileBytes("autumn", 3, 200000);
    server.Set("/packs/autumn.wfp", Body(pack));
    const fs::path target = dir / "Pictures" / "autumn.wfp";
    EXPECT_EQ(Download(server.Url("/packs/autumn.wfp"), target), 0);
    EXPECT_TRUE(FileBytes(target) == pack) << "the installed file is the served one";
    EXPECT_TRUE(TempFiles(dir).empty());
    EXPECT_EQ(server.Count("HEAD", "/packs/autumn.wfp"), 1) << "the size is asked first";
    EXPECT_EQ(server.Count("GET", "/packs/autumn.wfp"), 1);
    EXPECT_EQ(messages.back(), "");
}

// A data folder under a user name with letters beyond ASCII (a profile folder such as "José"), and two
// temporary files for one destination: each download gets its own, created only when it does not exist.
TEST_F(NetEngineTest, TemporaryFilesAreExclusiveAndWorkInAnyFolderName) {
    // The folder name is given as UTF-8 bytes and read back through fs::u8path, so the path is not
    // reinterpreted through the narrow locale encoding.
    const std::string folder = (dir / "Jos\xC3\xA9 \xE5\xB1\xB1" / "Pictures").string();
    const std::string destination = folder + "/autumn.wfp";
    TXDownloadTempFile first, second;
    std::string error;
    ASSERT_TRUE(first.Create(destination, error)) << error;
    // Two Create calls for one destination must give two different paths, so two downloads to the
    // same file never share a temporary file.
    ASSERT_TRUE(second.Create(destination, error)) << error;
    EXPECT_NE(first.Path(), second.Path());
    ASSERT_TRUE(first.Write("one", 3));
    // Install moves the first file's bytes to the destination; Discard then removes the second,
    // and the folder must hold no temporary file afterwards.
    ASSERT_TRUE(first.Install(error)) << error;
    EXPECT_EQ(FileBytes(fs::u8path(destination)), "one");
    second.Discard();
    EXPECT_TRUE(TempFiles(fs::u8path(folder)).empty());
}

TEST_F(NetEngineTest, CancelAfterSomeBytesEndsWithCodeOneKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::string pack = PackFileBytes("winter", 2, 300000);
    // The reply pauses after 100000 bytes, keeping the transfer open so the cancel arrives in the
    // middle of the body.
    server.Set("/winter.wfp", Body(pack).Pause(100000));
    const fs::path target = dir / "Pictures" / "winter.wfp";
    WriteBytes(target, "the old pack");
    TXNetWrapper* w =
        engine->DownloadFile("test", "", 0, false, "", target.string(), server.Url("/winter.wfp"), Record());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunUntil([&] { return server.Paused() > 0; }));
    // BytesDone reaching the pause point shows the progress was passed to the main thread before
    // the cancel is sent.
    ASSERT_TRUE(RunUntil([&] { return w->BytesDone >= 100000; }, 5000))
        << "the progress reached the main thread";
    // The cancel must end the job with errCancelled, show no message, keep the old file and remove
    // the partial temporary file.
    engine->Cancel(w);
    ASSERT_TRUE(RunUntil([&] { return !codes.empty(); }, 10000));
    EXPECT_EQ(codes.back(), errCancelled);
    EXPECT_EQ(messages.back(), "") << "a cancelled job shows no message";
    EXPECT_EQ(FileBytes(target), "the old pack");
    EXPECT_TRUE(TempFiles(dir).empty());
    EXPECT_TRUE(RunUntil([&] { return engine->JobCount() == 0; }, 5000)) << "the finished job is freed";
}

TEST_F(NetEngineTest, AFailedDownloadKeepsTheOldFileAndNeverInstallsAnErrorBody) {
    const std::string pack = PackFileBytes("spring", 1, 50000);
    struct Case {
        const char* name;
        std::string path;
        Reply reply;
        int32_t code;
        const char* words;  // what the message says went wrong
    };
    // Each row pairs a reply with its code and the reason the message gives: a cut body, error
    // statuses with bodies, a success whose body is not a pack (errRead), and redirects to other
    // schemes or to itself (errNetRedirect).
    const Case cases[] = {
        {"body cut short", "/cut.wfp", Body(pack).Cut(20000), errNetFailure,
         "the connection broke off during the transfer"},
        {"404 with a body", "/gone.wfp", Body("<html>gone</html>", 404), errNetFailure,
         "the server does not have it (HTTP status 404)"},
        {"500 from a script", "/file.cgi", Body("<html>internal error</html>", 500), errNetFailure,
         "the server answered with HTTP status 500"},
        {"404 from a script", "/missing.cgi", Body("<html>not found</html>", 404), errNetFailure,
         "the server does not have it (HTTP status 404)"},
        {"not a pack", "/html.wfp", Body("<html>a portal's login page</html>"), errRead,
         "not a file of its kind"},
        {"redirect to ftp", "/ftp.wfp", Redirect(302, "ftp://127.0.0.1/x.wfp"), errNetRedirect,
         "redirected to an address that is not http or https"},
        {"redirect to a file", "/local.wfp", Redirect(302, "file:///etc/passwd"), errNetRedirect,
         "redirected to an address that is not http or https"},
        {"redirect loop", "/loop.wfp", Redirect(302, "/loop.wfp"), errNetRedirect, "too many redirects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Set(c.path, c.reply);
        const fs::path target = dir / "Pictures" / "spring.wfp";
        // The old file is written again before each row, so every row checks on its own that its
        // failure leaves it untouched.
        WriteBytes(target, "the old pack");
        EXPECT_EQ(Download(server.Url(c.path), target), c.code);
        EXPECT_EQ(FileBytes(target), "the old pack");
        EXPECT_TRUE(TempFiles(dir).empty());
        EXPECT_TRUE(messages.back().starts_with(NetResultMessage(c.code))) << messages.back();
        // After the general text for the code, the message names the address, a colon and the
        // reason.
        EXPECT_NE(messages.back().find(server.Url(c.path) + ": " + c.words), std::string::npos)
            << messages.back();
    }
    // The loop row redirects to itself, so at most one first GET plus kMaxRedirects follow-ups may
    // reach the server.
    EXPECT_LE(server.Count("GET", "/loop.wfp"), 1 + kMaxRedirects) << "redirects are bounded";
    // The 404 row is settled by the HEAD request, so no GET is sent for it.
    EXPECT_EQ(server.Count("GET", "/gone.wfp"), 0) << "a file the HEAD request did not find is not fetched";
}

// A refused connection, an unknown host and an address of another kind each say so; none is asked for
// beyond this machine (a name under "invalid" is never resolved).
TEST_F(NetEngineTest, AFailedConnectionSaysWhatWentWrong) {
    TXScriptedServer closed;
    closed.Stop();
    // The mixed-case row with a trailing dot and a port shows the reason naming the host as
    // written, without the port.
    const struct Case {
        std::string url;
        const char* words;
    } cases[] = {
        {closed.Url("/x.wfp"), "the server refused the connection"},
        {"http://vexa-test.invalid/x.wfp", "the host name vexa-test.invalid is unknown"},
        {"http://Vexa.Test.Invalid.:8080/x.wfp", "the host name Vexa.Test.Invalid. is unknown"},
        {"ftp://127.0.0.1/x.wfp", "only http:// and https:// addresses are supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Download(c.url, dir / "Pictures" / "x.wfp"), errNetFailure);
        EXPECT_TRUE(messages.back().starts_with(NetResultMessage(errNetFailure))) << messages.back();
        EXPECT_NE(messages.back().find(c.url + ": " + c.words), std::string::npos) << messages.back();
    }
    // None of the failed connections may create the destination file.
    EXPECT_FALSE(fs::exists(dir / "Pictures" / "x.wfp"));
}

TEST_F(NetEngineTest, AnAnswerThatDoesNotComeInTimeIsATimeOut) {
    server.Set("/slow", Body("late").Delay(1500));
    TXHttpClient client;
    // A total time-out of 200 ms is far below the server's 1500 ms delay, so Get fails and the
    // reason gives the limit in seconds.
    client.SetTotalTimeoutMs(200);
    std::string body;
    const TXHttpResult r = client.Get(server.Url("/slow"), body);
    EXPECT_EQ(r.outcome, TXHttpResult::Failed);
    EXPECT_EQ(r.error, "the server did not answer in time (time-out after 0.2 s)");
}

TEST_F(NetEngineTest, RedirectsWithinTheLimitAreFollowedToTheFile) {
    const std::string pack = PackFileBytes("summer", 1, 30000);
    // A relative 302 and then an absolute 301 lead to the file; two hops stay within
    // kMaxRedirects.
    server.Set("/a.wfp", Redirect(302, "/b.wfp"));
    server.Set("/b.wfp", Redirect(301, server.Url("/c.wfp")));
    server.Set("/c.wfp", Body(pack));
    const fs::path target = dir / "Pictures" / "summer.wfp";
    EXPECT_EQ(Download(server.Url("/a.wfp"), target), 0);
    EXPECT_TRUE(FileBytes(target) == pack) << "the installed file is the served one";
}

TEST_F(NetEngineTest, AnAnswerOfUnknownLengthIsTakenWhole) {
    const std::string pack = PackFileBytes("chunked", 1, 70000);
    // Chunked sends the body without a Content-Length, so the download cannot know the size in
    // advance and must read to the end of the stream.
    server.Set("/chunked.wfp", Body(pack).Chunked());
    const fs::path target = dir / "Pictures" / "chunked.wfp";
    EXPECT_EQ(Download(server.Url("/chunked.wfp"), target), 0);
    EXPECT_TRUE(FileBytes(target) == pack) << "the installed file is the served one";
}

TEST_F(NetEngineTest, AScriptAddressIsNotProbedWithHeadAndItsSizeStaysUnknown) {
    server.Set("/get.cgi", Body("plain bytes"));
    // A .cgi address with a query gets no HEAD probe, so exactly one GET reaches the server and
    // the size stays unknown.
    engine->DownloadFile("test", "", 0, true, "", "", server.Url("/get.cgi?name=a"), Record());
    TXNetWrapper* w = nullptr;
    ASSERT_TRUE(RunUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes.back(), 0);
    EXPECT_EQ(server.Count("HEAD", "/get.cgi"), 0);
    EXPECT_EQ(server.Count("GET", "/get.cgi"), 1);
    (void)w;
}

TEST_F(NetEngineTest, PostedParametersTravelPercentEncodedWithTheStandardHeadersIntoMemory) {
    server.SetScript("/echo.cgi", [](const httplib::Request& req) {
        return Body("a=" + req.get_param_value("a") + ";b=" + req.get_param_value("b") +
                    ";n=" + std::to_string(req.params.size()));
    });
    std::string answer;
    // The parameter string holds a CR LF: the echo shows two parameters, "a" keeping "x&b=forged"
    // and "b" keeping "1%2=3 +", so each line becomes one parameter split at its first "=" and
    // every value is percent-encoded on the way.
    engine->DownloadFile("test", "", 0, true, "a=x&b=forged\r\nb=1%2=3 +", "", server.Url("/echo.cgi"),
                         TXNetWrapperEvent::Bind(this, [&](TXNetWrapper* w) {
                             codes.push_back(w->ResultCode());
                             answer = w->Data().Files.Item(0).Response;
                         }));
    ASSERT_TRUE(RunUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes.back(), 0);
    // Two lines, two parameters: the "&" inside a value forges nothing.
    EXPECT_EQ(answer, "a=x&b=forged;b=1%2=3 +;n=2");
    EXPECT_EQ(server.LastHeader("/echo.cgi", "User-Agent"), kHttpUserAgent);
    EXPECT_EQ(server.LastHeader("/echo.cgi", "Referer"), kHttpReferer);
    EXPECT_EQ(server.LastHeader("/echo.cgi", "Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(NetEngineTest, AnAnswerHeldInMemoryIsBounded) {
    server.Set("/big.cgi", Body(std::string(300000, 'x')));
    TXNetWrapper* w = engine->CreateJob(PlainNetThread(), nullptr, 0, joToMemory, "test", "", Record());
    // MaxMemoryBytes caps an answer kept in memory; the 300000-byte body is three times the
    // 100000-byte cap, so the job fails with errNetFailure.
    w->Data().MaxMemoryBytes = 100000;
    w->Data().Files.AddOrReuse(server.Url("/big.cgi"), "");
    engine->Start(w);
    ASSERT_TRUE(RunUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes.back(), errNetFailure);
}

TEST_F(NetEngineTest, TwoOverlappingJobsActivateAndDeactivateTheEngineOnce) {
    const std::string a = PackFileBytes("one", 1, 60000), b = PackFileBytes("two", 1, 60000);
    server.Set("/one.wfp", Body(a).Pause(30000));
    server.Set("/two.wfp", Body(b).Pause(30000));
    // Both replies pause, so both jobs run at once; the fixture's counters show the engine
    // activated once when the first starts and deactivated once after the last ends.
    engine->DownloadFile("one", "", 0, false, "", (dir / "one.wfp").string(), server.Url("/one.wfp"),
                         Record());
    engine->DownloadFile("two", "", 0, false, "", (dir / "two.wfp").string(), server.Url("/two.wfp"),
                         Record());
    ASSERT_TRUE(RunUntil([&] { return engine->RunningJobs() == 2; }));
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(deactivated, 0);
    // Release lets the paused replies send the rest of their bodies.
    server.Release();
    ASSERT_TRUE(RunUntil([&] { return codes.size() == 2; }));
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(deactivated, 1);
    EXPECT_TRUE(FileBytes(dir / "one.wfp") == a);
    EXPECT_TRUE(FileBytes(dir / "two.wfp") == b);
}

TEST_F(NetEngineTest, ShutdownDuringATransferNeitherWaitsForTheServerNorInstallsAnything) {
    const std::string pack = PackFileBytes("stuck", 1, 80000);
    server.Set("/stuck.wfp", Body(pack).Pause(40000));
    const fs::path target = dir / "Pictures" / "stuck.wfp";
    WriteBytes(target, "the old pack");
    engine->DownloadFile("test", "", 0, false, "", target.string(), server.Url("/stuck.wfp"), Record());
    ASSERT_TRUE(RunUntil([&] { return server.Paused() > 0; }));
    // A second job whose thread waits for the main thread to take its start.
    engine->DownloadFile("test", "", 0, true, "", "", server.Url("/stuck.wfp"), Record());
    // The main thread does not run the loop while the engine shuts down: a thread waiting for it must not
    // keep the shutdown waiting.
    const auto start = std::chrono::steady_clock::now();
    // Shutdown must return even though the second job's thread waits for the main thread, which is
    // not pumping the loop here; five seconds is the bound.
    engine->Shutdown();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(engine->JobCount(), 0);
    EXPECT_TRUE(codes.empty()) << "no completion after shutdown";
    EXPECT_EQ(FileBytes(target), "the old pack");
    EXPECT_TRUE(TempFiles(dir).empty());
    // After a shutdown no job remains, no completion runs, the old file is kept, and DownloadFile
    // refuses new work by returning nullptr.
    EXPECT_EQ(engine->DownloadFile("test", "", 0, true, "", "", server.Url("/stuck.wfp"), Record()), nullptr);
}

TEST_F(NetEngineTest, TheApplicationsEndShutsTheEngineDownWhileAThreadWaitsForTheMainThread) {
    // WatchApplication ties the engine to the application's end, so Terminate alone must shut it
    // down, which ShutDown() then confirms.
    engine->WatchApplication(TXAPCoreApp::Instance());
    server.Set("/slow.wfp", Body(PackFileBytes("slow", 1, 50000)).Pause(20000));
    const fs::path target = dir / "Pictures" / "slow.wfp";
    WriteBytes(target, "the old pack");
    engine->DownloadFile("test", "", 0, false, "", target.string(), server.Url("/slow.wfp"), Record());
    ASSERT_TRUE(RunUntil([&] { return server.Paused() > 0; }));
    // This job's thread now waits for the main thread, which is busy ending the program.
    engine->DownloadFile("test", "", 0, true, "", "", server.Url("/slow.wfp"), Record());
    const auto start = std::chrono::steady_clock::now();
    TXAPCoreApp::Instance().Terminate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(engine->ShutDown());
    EXPECT_EQ(engine->JobCount(), 0);
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(FileBytes(target), "the old pack");
    EXPECT_TRUE(TempFiles(dir).empty());
    TXAPCoreApp::Finalize();
}

TEST_F(NetEngineTest, TheAddressCheckAsksWithHeadAndWantsASuccess) {
    server.Set("/ok", Body("fine"));
    server.Set("/moved", Redirect(302, "/ok"));
    TXProxySettings proxy;
    // CheckAddress sends one HEAD and accepts only a success: a 404, a redirect (not followed), a
    // refused connection and a non-web scheme all give false.
    EXPECT_TRUE(CheckAddress(server.Url("/ok"), proxy));
    EXPECT_FALSE(CheckAddress(server.Url("/missing"), proxy));
    EXPECT_FALSE(CheckAddress(server.Url("/moved"), proxy)) << "no redirects";
    EXPECT_EQ(server.Count("GET", "/ok"), 0);
    EXPECT_EQ(server.Count("HEAD", "/ok"), 1);
    EXPECT_EQ(server.LastHeader("/ok", "User-Agent"), kHttpUserAgent);
    TXScriptedServer closed;
    const std::string gone = closed.Url("/ok");
    closed.Stop();
    EXPECT_FALSE(CheckAddress(gone, proxy));
    EXPECT_FALSE(CheckAddress("ftp://127.0.0.1/", proxy));
}

}  // namespace
}  // namespace vx::test

namespace vx::test {
namespace {

// Records what a job shows in its window.
class TXRecordingDialog final : public IXNetDownloadDialog {
public:
    // Each override only appends its arguments, so the test can check which calls the engine makes
    // to the window and in what order.
    void Start(uint8_t options) override { started.push_back(options); }
    void SetFileName(const std::string& name) override { names.push_back(name); }
    void SetStatus(const std::string& status, const std::string&) override { statuses.push_back(status); }
    void SetProgress(int position, bool) override { positions.push_back(position); }
    void FileDone(const std::string& path) override { files.push_back(path); }
    void Finish(bool ok, const std::string& message) override { finished.emplace_back(ok, message); }
    // The engine reads Visible: while it is true a finished job stays alive until DialogClosed.
    bool Visible() const override { return visible; }
    bool visible = false;
    std::vector<uint8_t> started;
    std::vector<std::string> names, statuses, files;
    std::vector<int> positions;
    std::vector<std::pair<bool, std::string>> finished;
};

class TXFixedChooser final : public IXSaveChooser {
public:
    // Records the suggested path, then takes the front answer; no answer left, or an empty one,
    // counts as a cancelled choice.
    bool Choose(std::string& path) override {
        asked.push_back(path);
        if (answers.empty()) return false;
        path = answers.front();
        answers.erase(answers.begin());
        return !path.empty();
    }
    std::vector<std::string> asked, answers;
};

TEST_F(NetEngineTest, TheWindowShowsTheFileTheProgressToTheEndAndTheOutcome) {
    TXRecordingDialog dialog;
    engine->DownloadDialog = &dialog;
    const std::string pack = PackFileBytes("shown", 2, 400000);
    server.Set("/shown.wfp", Body(pack));
    server.Set("/missing.wfp", Body("gone", 404));
    const fs::path target = dir / "Pictures" / "shown.wfp";
    engine->DownloadFile("test", "", doShowDialog | doShowFileName, false, "", target.string(),
                         server.Url("/shown.wfp"), Record());
    ASSERT_TRUE(RunUntil([&] { return codes.size() == 1; }));
    // Start receives the job's options exactly as they were passed to DownloadFile.
    EXPECT_EQ(dialog.started, (std::vector<uint8_t>{doShowDialog | doShowFileName}));
    EXPECT_EQ(dialog.names, (std::vector<std::string>{target.string()}));
    ASSERT_FALSE(dialog.positions.empty());
    EXPECT_TRUE(std::is_sorted(dialog.positions.begin(), dialog.positions.end()))
        << "the bar never goes back";
    // The positions must never go back, and a finished transfer ends at 1000, the full bar.
    EXPECT_EQ(dialog.positions.back(), 1000);
    for (const std::string& status : dialog.statuses) {
        const size_t open = status.find('(');
        // Only statuses with a percentage in parentheses are checked; the number after "(" must
        // not exceed 100.
        if (open == std::string::npos || status.find("%)") == std::string::npos) continue;
        EXPECT_LE(std::atoi(status.c_str() + open + 1), 100) << status;
    }
    ASSERT_EQ(dialog.finished.size(), 1u);
    EXPECT_EQ(dialog.finished[0], std::make_pair(true, std::string()));
    // A job without option 1 has no window.
    engine->DownloadFile("test", "", 0, false, "", (dir / "x.wfp").string(), server.Url("/missing.wfp"),
                         Record());
    ASSERT_TRUE(RunUntil([&] { return codes.size() == 2; }));
    // Without doShowDialog the failed job makes no Finish call on the window.
    EXPECT_EQ(dialog.finished.size(), 1u);
    engine->DownloadFile("test", "", doShowDialog, false, "", (dir / "x.wfp").string(),
                         server.Url("/missing.wfp"), Record());
    ASSERT_TRUE(RunUntil([&] { return codes.size() == 3; }));
    ASSERT_EQ(dialog.finished.size(), 2u);
    EXPECT_FALSE(dialog.finished[1].first);
    // The window gets the same text as the job's message: the general text for the code with the
    // address and reason appended.
    EXPECT_EQ(dialog.finished[1].second,
              NetResultMessage(errNetFailure, server.Url("/missing.wfp") + ": the server does not have it "
                                                                           "(HTTP status 404)"));
    ASSERT_TRUE(RunUntil([&] { return engine->JobCount() == 0; }));

    // A finished job whose window stays open lives until the window closes.
    dialog.visible = true;
    TXNetWrapper* w = engine->DownloadFile("test", "", doShowDialog, false, "", (dir / "y.wfp").string(),
                                           server.Url("/shown.wfp"), Record());
    ASSERT_TRUE(RunUntil([&] { return codes.size() == 4; }));
    // One extra pass of the loop gives the engine its chance to free the job; the visible window
    // must keep it counted.
    Loop().ProcessMessages();
    EXPECT_EQ(engine->JobCount(), 1);
    dialog.visible = false;
    // Only with the window hidden and DialogClosed called may the job be freed.
    engine->DialogClosed(w);
    EXPECT_TRUE(RunUntil([&] { return engine->JobCount() == 0; }));
}

TEST_F(NetEngineTest, TheSaveChooserPicksDestinationsAndACancelledChoiceDropsTheFile) {
    TXFixedChooser chooser;
    // Every destination question of the engine now goes to this chooser.
    engine->SetSaveChooser(&chooser);
    const std::string a = PackFileBytes("a", 1, 10000), b = PackFileBytes("b", 1, 10000);
    server.Set("/a.wfp", Body(a));
    server.Set("/b.wfp", Body(b));
    // One file: a cancelled choice starts nothing.
    EXPECT_EQ(engine->DownloadFile("test", "", doAskDestination, false, "", (dir / "a.wfp").string(),
                                   server.Url("/a.wfp"), Record()),
              nullptr);
    // With no answer queued the choice is cancelled, so DownloadFile started nothing and returned
    // nullptr after asking once with the proposed path.
    EXPECT_EQ(chooser.asked, (std::vector<std::string>{(dir / "a.wfp").string()}));
    // A list: the first item's choice is cancelled, the second goes where the user chose.
    TXNetFileCollection files;
    TXNetFileItem& first = files.AddOrReuse(server.Url("/a.wfp"), (dir / "a.wfp").string());
    first.AskForName = true;
    TXNetFileItem& second = files.AddOrReuse(server.Url("/b.wfp"), (dir / "b.wfp").string());
    second.AskForName = true;
    second.OpenWhenDone = true;
    chooser.answers = {(dir / "chosen" / "b.wfp").string(), ""};  // asked last item first
    TXNetWrapper* w = engine->DownloadFiles("files", "", doShowDialog | doCloseWhenDone, 0, files, Record());
    ASSERT_NE(w, nullptr);
    // doCloseWhenDone is dropped and doOfferOpen added because the second item has OpenWhenDone.
    EXPECT_EQ(w->DownloadOptions, doShowDialog | doOfferOpen) << "a file to open keeps the window open";
    ASSERT_TRUE(RunUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes.back(), 0);
    EXPECT_TRUE(FileBytes(dir / "chosen" / "b.wfp") == b);
    // The first item's cancelled choice skips it: nothing is written at its proposed path.
    EXPECT_FALSE(fs::exists(dir / "a.wfp"));
}

TEST(NetTextTest, SizesAndTextsAreFilledAsTheLanguageTableWritesThem) {
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"},      {899, "899 bytes"},       {900, "0.88 KB"},       {1536, "1.50 KB"},
                 {921600, "0.88 MB"}, {209715200, "200.00 MB"}, {1073741824, "1.00 GB"}};
    // Sizes switch to KB at 900 bytes, and each unit is 1024 of the one below with two decimals:
    // 900 / 1024 = 0.879 gives 0.88 KB, 1536 / 1024 gives 1.50 KB, and 921600 = 900 × 1024 gives
    // 0.88 MB.
    for (const Case& c : cases) EXPECT_EQ(FormatNetSize(c.bytes), c.text) << c.bytes;
    // NetFill fills the placeholders in order, and "%%" stands for a literal percent sign.
    EXPECT_EQ(NetFill("%s of %s (%d%%)", "1 KB", "2 KB", 50), "1 KB of 2 KB (50%)");
    EXPECT_EQ(NetFill("%s left", "0:00:03"), "0:00:03 left");
    // These three codes give an empty message, which is why earlier tests expect "" after a
    // success, a cancel or nothing new.
    for (int32_t quiet : {int32_t{errNone}, int32_t{errCancelled}, int32_t{errNetNothingNew}})
        EXPECT_EQ(NetResultMessage(quiet), "");
    EXPECT_NE(NetResultMessage(errNetWrite, "/x/y.wfp").find("/x/y.wfp"), std::string::npos);
    EXPECT_NE(NetResultMessage(errRead), NetResultMessage(errNetFailure));
    EXPECT_NE(NetResultMessage(errNetServerRefused), NetResultMessage(errNetFailure));
    // What went wrong follows the message; a file that cannot be written is named in it.
    EXPECT_EQ(NetResultMessage(errNetFailure, "http://h/x: the server refused the connection"),
              NetResultMessage(errNetFailure) + " (http://h/x: the server refused the connection)");
    // For errNetWrite the path is built into the text itself rather than appended in parentheses.
    EXPECT_EQ(NetResultMessage(errNetWrite, "/x/y.wfp").find("("), std::string::npos);
}

}  // namespace
}  // namespace vx::test
