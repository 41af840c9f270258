// The connection test of the minute check against a server on this machine: an answer of any status is
// online, a port nobody listens on is offline, the answer comes back on the main thread, and a test under way
// ends at once with its owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <optional>

#include "mock/WidgetsApp.h"
#include "net/http/ScriptedServer.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/ui/XPartnerSiteTest.h"

namespace vx {
namespace {

std::optional<bool> Wait(std::optional<bool>& answer, int ms = 20000) {
    QElapsedTimer waited;
    waited.start();
    while (!answer && waited.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answer;
}

class PartnerSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseWidgets();
        settings.reset(New<TXFotoDeskIni>(nullptr));
    }
    void UseServer(const std::string& address) {
        settings->Editions->TocServers.Clear();
        settings->Editions->TocServers.AddServer(address);
    }
    std::unique_ptr<TXFotoDeskIni> settings;
};

TEST_F(PartnerSiteTest, AnyAnswerIsOnlineNoAnswerOffline) {
    test::TXScriptedServer server;
    server.Set("/", test::TXScriptedServer::Body("", 404));  // the site answers, if only with "not found"
    struct Case {
        std::string address;
        bool online;
    } cases[] = {{server.Base(), true}, {"http://127.0.0.1:9", false}};
    for (const Case& c : cases) {
        UseServer(c.address);
        TXPartnerSiteTest test(*settings);
        EXPECT_EQ(test.Address().rfind(c.address, 0), 0u) << test.Address();
        std::optional<bool> answer;
        const Qt::HANDLE main = QThread::currentThreadId();
        Qt::HANDLE answeredOn = nullptr;
        test.Test([&](bool online) {
            answer = online;
            answeredOn = QThread::currentThreadId();
        });
        EXPECT_FALSE(answer.has_value());  // never from inside Test
        ASSERT_TRUE(Wait(answer).has_value()) << c.address;
        EXPECT_EQ(*answer, c.online) << c.address;
        EXPECT_EQ(answeredOn, main);
    }
    EXPECT_EQ(server.Count("HEAD", "/"), 1);
}

TEST_F(PartnerSiteTest, ThePlaceholderServersAreNeverAsked) {
    // The settings as they start: the built-in placeholder domains only. Nothing is asked; offline.
    TXPartnerSiteTest test(*settings);
    EXPECT_EQ(test.Address(), "");
    std::optional<bool> answer;
    test.Test([&](bool online) { answer = online; });
    ASSERT_TRUE(Wait(answer).has_value());
    EXPECT_FALSE(*answer);
    // A server of the user's behind them is the one asked.
    test::TXScriptedServer server;
    settings->Editions->TocServers.AddServer(server.Base());
    EXPECT_EQ(test.Address().rfind(server.Base(), 0), 0u) << test.Address();
}

TEST_F(PartnerSiteTest, EndsAtOnceWhileTheSiteKeepsItWaiting) {
    test::TXScriptedServer server;
    server.Set("/", test::TXScriptedServer::Body("").Delay(10000));
    UseServer(server.Base());
    std::optional<bool> answer;
    QElapsedTimer took;
    {
        TXPartnerSiteTest test(*settings);
        test.Test([&](bool online) { answer = online; });
        QThread::msleep(200);
        took.start();
    }
    EXPECT_LT(took.elapsed(), 3000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.has_value());  // nothing is said after its owner has gone
}

}  // namespace
}  // namespace vx
