#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XGears.h"
#include "vexa/platform/XDeskSurface.h"
#include "vexa/platform/XPlatform.h"
#include "vexa/platform/XPlatformServices.h"

namespace vx {
namespace {

class QtLoopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        driver = CreateLoopDriver();
        Loop().SetDriver(driver.get());
        app = &TXApplication::Instance();
        app->SetTitle("Vexa platform test " + std::to_string(QCoreApplication::applicationPid()));
    }
    void TearDown() override {
        TXApplication::Finalize();
        TXAPCoreApp::Finalize();
        Loop().SetDriver(nullptr);
    }
    TXMessageLoop& Loop() { return TXMessageLoop::Main(); }
    // A safety net: no test may hang the suite.
    void QuitAfter(uint32_t ms) {
        Loop().SetTimer(ms, [this] { Loop().PostQuitMessage(99); });
    }

    std::unique_ptr<IXLoopDriver> driver;
    TXApplication* app = nullptr;
};

TEST_F(QtLoopTest, TimersFireInOrderAndQuitEndsTheLoopWithItsCode) {
    std::vector<int> fired;
    Loop().SetTimer(30, [&] { fired.push_back(30); });
    Loop().SetTimer(10, [&] { fired.push_back(10); });
    Loop().SetTimer(50, [&] { Loop().PostQuitMessage(5); });
    QuitAfter(5000);
    EXPECT_EQ(app->Run(), 5);
    EXPECT_EQ(fired, (std::vector<int>{10, 30}));
}

TEST_F(QtLoopTest, WorkerPostsWakeTheMainThread) {
    auto obs = MakeOwned<TXObservable>(&TXAPCoreApp::Instance().Engine());
    int delivered = 0;
    std::thread::id deliveredOn;
    struct Sink {
        int* n;
        std::thread::id* on;
        void Handle(IXNotification*) {
            ++*n;
            *on = std::this_thread::get_id();
            if (*n == 1000) TXApplication::Instance().Terminate(0);
        }
    } sink{&delivered, &deliveredOn};
    obs->AddAnyObserver(TXObserverHandler::Of<&Sink::Handle>(&sink));
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) obs->PostNotification(MakeNotification<TXChangedAspect>(nullptr));
    });
    QuitAfter(5000);
    EXPECT_EQ(app->Run(), 0);
    worker.join();
    EXPECT_EQ(delivered, 1000);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST_F(QtLoopTest, InstanceChannelDeliversTerminateAndCopyData) {
    auto window = MakeComponent<TXMsgWindow>(nullptr, *app);
    struct Events {
        std::vector<std::string> log;
        void Terminate(TXObject*) {
            log.push_back("terminate");
            TXApplication::Instance().Terminate(0);
        }
        void Open(TXMessage& m, bool& handled) {
            log.push_back("activate " + std::to_string(m.wParam));
            handled = true;
        }
        intptr_t Copy(TXObject*, intptr_t source, const std::string& text, uintptr_t code) {
            log.push_back("copy " + std::to_string(source) + " " + text + " " + std::to_string(code));
            // A receiver's own answers come back to the sender; 0 refuses.
            if (text == "refuse") return 0;
            return text == "three" ? 3 : 1;
        }
    } ev;
    window->OnTerminate = TXNotifyEvent::Of<&Events::Terminate>(&ev);
    window->OnXMessage = TXMsgWindow::XMessageEvent::Of<&Events::Open>(&ev);
    window->OnWMCopyData = TXMsgWindow::CopyDataEvent::Of<&Events::Copy>(&ev);
    auto channel = CreateInstanceChannel(Loop());
    ASSERT_TRUE(channel->Listen(app->Title()));

    std::string title = app->Title();
    std::thread sender([title] {
        TXInstanceRequest open{TXInstanceRequest::Activate, 1, 0, {}};
        TXInstanceRequest copy{TXInstanceRequest::CopyData, 1, 33, "Grüße 😀"};
        TXInstanceRequest quit{TXInstanceRequest::Activate, 2, 0, {}};
        EXPECT_TRUE(SendInstanceRequest(title, open));
        EXPECT_TRUE(SendInstanceRequest(title, copy));
        // The receiver's answer comes back: a refusal, and a code of its own.
        EXPECT_EQ(SendInstanceRequestAnswer(title, {TXInstanceRequest::CopyData, 0, 0, "refuse"}), 0);
        EXPECT_EQ(SendInstanceRequestAnswer(title, {TXInstanceRequest::CopyData, 0, 0, "three"}), 3);
        EXPECT_TRUE(SendInstanceRequest(title, quit));
    });
    QuitAfter(10000);
    EXPECT_EQ(app->Run(), 0);
    sender.join();
    EXPECT_EQ(ev.log, (std::vector<std::string>{"activate 1", "copy 33 Grüße 😀 1", "copy 0 refuse 0",
                                                "copy 0 three 0", "terminate"}));
}

TEST_F(QtLoopTest, ChannelRefusesASecondListenerAndRecoversAStaleSocket) {
    auto first = CreateInstanceChannel(Loop());
    ASSERT_TRUE(first->Listen(app->Title()));
    auto second = CreateInstanceChannel(Loop());
    EXPECT_FALSE(second->Listen(app->Title()));
    first->Close();
    // A socket file left behind by a crashed instance does not block a new start.
    std::string path = InstanceAddress(app->Title());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ::unlink(path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);  // the socket file stays, with nobody behind it
    EXPECT_TRUE(second->Listen(app->Title()));
}

// A sender tells an instance that is not there from one that does not answer in time (its loop is busy: here
// it is not run at all while the sender waits).
TEST_F(QtLoopTest, ASenderTellsNoInstanceFromABusyOne) {
    const TXInstanceRequest ping{TXInstanceRequest::CopyData, 0, 0, "refresh"};
    EXPECT_EQ(SendInstanceRequestAnswer(app->Title(), ping, 300), kInstanceNotRunning);
    auto channel = CreateInstanceChannel(Loop());
    ASSERT_TRUE(channel->Listen(app->Title()));
    EXPECT_EQ(SendInstanceRequestAnswer(app->Title(), ping, 300), kInstanceNoAnswer);
}

// Sets environment variables for one scope and restores them after it.
class ScopedEnv {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Each session of a user (a display of its own) and each user (a runtime folder of its own) reaches only its
// own instance; the socket lives in a folder no one else may enter.
TEST_F(QtLoopTest, ChannelIsPrivateToTheUsersSession) {
    const std::string base = QDir::tempPath().toStdString() + "/vexa-sessions-" + std::to_string(::getpid());
    const std::string runA = base + "/a", runB = base + "/b", open = base + "/open";
    for (const std::string& d : {base, runA, runB, open}) ::mkdir(d.c_str(), 0700);
    ::chmod(open.c_str(), 0755);
    ScopedEnv env;
    env.Set("WAYLAND_DISPLAY", "");
    env.Set("XDG_RUNTIME_DIR", runA);
    env.Set("DISPLAY", ":7");
    // The instance's window, which takes the requests.
    auto window = MakeComponent<TXMsgWindow>(nullptr, *app);
    auto first = CreateInstanceChannel(Loop());
    ASSERT_TRUE(first->Listen(app->Title()));
    EXPECT_EQ(InstanceAddress(app->Title()).rfind(runA + "/", 0), 0u) << InstanceAddress(app->Title());
    TXInstanceRequest ping{TXInstanceRequest::CopyData, 1, 0, "ping"};
    struct Case {
        const char* what;
        std::string run, display;
        bool reaches;
    };
    const Case cases[] = {
        {"the same session", runA, ":7", true},
        {"the same display, another screen", runA, ":7.0", true},
        {"another display of the same user", runA, ":8", false},
        {"another user's runtime folder", runB, ":7", false},
    };
    for (const Case& c : cases) {
        env.Set("XDG_RUNTIME_DIR", c.run);
        env.Set("DISPLAY", c.display);
        // The request is answered by the loop: run it while the sender waits on another thread.
        bool reached = false;
        std::thread sender([&] {
            reached = SendInstanceRequest(app->Title(), ping, 1000);
            Loop().PostQuitMessage(0);
        });
        QuitAfter(5000);
        app->Run();
        sender.join();
        EXPECT_EQ(reached, c.reaches) << c.what;
        if (!c.reaches) {
            auto other = CreateInstanceChannel(Loop());
            EXPECT_TRUE(other->Listen(app->Title())) << c.what << ": a second session cannot start its own";
        }
    }
    // A runtime folder open to others is not used: the instance goes to a private folder of its own.
    env.Set("XDG_RUNTIME_DIR", open);
    const std::string folder = UserRuntimeFolder();
    EXPECT_FALSE(folder.empty());
    EXPECT_NE(folder.rfind(open, 0), 0u) << folder;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, ::getuid());
    first->Close();
    std::filesystem::remove_all(base);
}

TEST(InstanceRequestTest, DecodingRefusesGarbageAndWaitsForPartialData) {
    TXInstanceRequest in{TXInstanceRequest::CopyData, 7, -3, "abc"};
    std::string wire = EncodeInstanceRequest(in);
    TXInstanceRequest out;
    EXPECT_EQ(DecodeInstanceRequest(wire.substr(0, 5), out), 0);
    EXPECT_EQ(DecodeInstanceRequest(wire, out), static_cast<int>(wire.size()));
    EXPECT_EQ(out.text, "abc");
    EXPECT_EQ(out.param, 7u);
    EXPECT_EQ(out.source, -3);
    EXPECT_EQ(DecodeInstanceRequest("GET / HTTP/1.1", out), -1);
    std::string huge = wire.substr(0, 9) + std::string("\xff\xff\xff\x7f", 4);
    EXPECT_EQ(DecodeInstanceRequest(huge, out), -1);
}

// A click where areas overlap goes to the one painted last (an ad over the calendar's days), and nowhere
// outside them; right and bottom edges are outside.
TEST(SurfaceAreaTest, TheAreaPaintedLastTakesTheClick) {
    const std::vector<TXSurfaceArea> areas = {{{0, 0, 100, 100}}, {{50, 50, 150, 150}}, {{60, 60, 70, 70}}};
    struct Case {
        int x, y, area;
    } cases[] = {{10, 10, 0},   {55, 55, 1},    {65, 65, 2}, {70, 70, 1},
                 {120, 120, 1}, {150, 150, -1}, {-1, 5, -1}};
    for (const Case& c : cases) EXPECT_EQ(SurfaceAreaAt(areas, c.x, c.y), c.area) << c.x << "," << c.y;
    EXPECT_EQ(SurfaceAreaAt({}, 0, 0), -1);
}

}  // namespace
}  // namespace vx
