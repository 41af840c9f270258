/*
 * These tests cover the application object on a manual message loop. Activation messages posted to
 * the message window become notifications seen by any observer of the core engine, while the same
 * terminate request sent to the window fires its OnTerminate event. The single-instance check
 * depends on an injected guard, and the folder fields feed macro expansion.
 */
#include <gtest/gtest.h>

#include "mock/ManualLoop.h"
#include "vexa/core/XAPApp.h"
#include "vexa/core/XGears.h"

namespace vx {
namespace {

class FakeGuard : public IXSingleInstance {
public:
    bool held = false;
    // The assignment inside the condition sets held and yields true, so Acquire succeeds only
    // while not held and fails again until Release.
    bool Acquire(const std::string&) override { return !held && (held = true); }
    void Release() override { held = false; }
};

class APAppTest : public test::ManualLoopTest {};

TEST_F(APAppTest, PostedActivationRequestsBecomeNotifications) {
    TXAPApp& app = TXAPApp::Instance();
    (void)app;
    auto window = MakeComponent<TXMsgWindow>();
    struct Sink {
        std::vector<std::string> log;
        void Handle(IXNotification* n) {
            std::string s = n->GetAspect()->ClassName();
            // Activate and open aspects carry a Code, appended so the log shows which value each
            // request brought.
            if (auto* a = AspectAs<TXAppCustomActivateAspect>(n)) s += " " + std::to_string(a->Code);
            if (auto* a = AspectAs<TXAppOpenAspect>(n)) s += " " + std::to_string(a->Code);
            log.push_back(s);
        }
        void Terminate(TXObject*) { log.push_back("OnTerminate"); }
    } sink;
    window->OnTerminate = TXNotifyEvent::Of<&Sink::Terminate>(&sink);
    TXAPCoreApp::Instance().Engine().AddAnyObserver(TXObserverHandler::Of<&Sink::Handle>(&sink));
    const uint32_t diz = TXMsgWindow::ActivateMessage();
    // The third argument picks the request: 0 with 1 gives a custom activation with code 1, 1
    // gives an open with code 0, 2 a terminate, and 7 produces no entry at all.
    Loop().PostMessage(window->WindowHandle(), diz, 0, 1);
    Loop().PostMessage(window->WindowHandle(), diz, 1, 0);
    Loop().PostMessage(window->WindowHandle(), diz, 2, 0);
    Loop().PostMessage(window->WindowHandle(), diz, 7, 0);
    Loop().ProcessMessages();
    // Posted, they all stop at the hook: a posted terminate request only raises its notification.
    EXPECT_EQ(sink.log, (std::vector<std::string>{"TXAppCustomActivateAspect 1", "TXAppOpenAspect 0",
                                                  "TXAppTerminateAspect"}));
    Loop().SendMessage(window->WindowHandle(), diz, 2, 0);  // sent to the window, it ends the program
    EXPECT_EQ(sink.log.back(), "OnTerminate");
    // The observer is removed because the engine outlives the local sink it points to.
    TXAPCoreApp::Instance().Engine().RemoveHandler(TXObserverHandler::Of<&Sink::Handle>(&sink));
}

TEST_F(APAppTest, SingleInstanceGuard) {
    FakeGuard guard;
    TXAPApp& app = TXAPApp::Instance();
    EXPECT_FALSE(app.SingleInstance("Vexa"));  // no guard: refuse rather than run twice
    app.SetSingleInstanceGuard(&guard);
    EXPECT_TRUE(app.SingleInstance("Vexa"));
    // A second application object sharing the guard plays a second run of the program.
    TXAPApp other;
    other.SetSingleInstanceGuard(&guard);
    EXPECT_FALSE(other.SingleInstance("Vexa"));
    TXAPApp::Finalize();  // releases the guard
    EXPECT_FALSE(guard.held);
    TXAPCoreApp::Instance().Terminate();
    TXAPApp& late = TXAPApp::Instance();
    late.SetSingleInstanceGuard(&guard);
    EXPECT_FALSE(late.SingleInstance("Vexa"));  // a terminated application takes nothing
}

TEST_F(APAppTest, ExpandsTheProgramsFolders) {
    TXAPApp& app = TXAPApp::Instance();
    // The folders end with a slash so a macro and the following text join directly, as in
    // "<exe>Pictures/".
    app.ExeFolder = "/opt/vexa/";
    app.ExeName = "/opt/vexa/vexa";
    app.DataFolder = "/data/";
    EXPECT_EQ(ExpandMacros("<exe>Pictures/ <exen> <data>vexa.ini"),
              "/opt/vexa/Pictures/ /opt/vexa/vexa /data/vexa.ini");
}

}  // namespace
}  // namespace vx
