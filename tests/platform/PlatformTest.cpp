#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>
#include <thread>

#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XGears.h"
#include "vexa/platform/XPlatform.h"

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
        void Copy(TXObject*, intptr_t source, const std::string& text, uintptr_t code) {
            log.push_back("copy " + std::to_string(source) + " " + text + " " + std::to_string(code));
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
        EXPECT_TRUE(SendInstanceRequest(title, quit));
    });
    QuitAfter(10000);
    EXPECT_EQ(app->Run(), 0);
    sender.join();
    EXPECT_EQ(ev.log, (std::vector<std::string>{"activate 1", "copy 33 Grüße 😀 1", "terminate"}));
}

TEST_F(QtLoopTest, ChannelRefusesASecondListenerAndRecoversAStaleSocket) {
    auto first = CreateInstanceChannel(Loop());
    ASSERT_TRUE(first->Listen(app->Title()));
    auto second = CreateInstanceChannel(Loop());
    EXPECT_FALSE(second->Listen(app->Title()));
    first->Close();
    // A socket file left behind by a crashed instance does not block a new start.
    std::string path = (QDir::tempPath() + "/").toStdString() + InstanceChannelName(app->Title());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ::unlink(path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);  // the socket file stays, with nobody behind it
    EXPECT_TRUE(second->Listen(app->Title()));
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

}  // namespace
}  // namespace vx
