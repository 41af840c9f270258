/*
 * Tests for gears and the windows and timers around them, on a manual loop whose clock Advance
 * moves forward in milliseconds. A posted command becomes one-shot timer components of the
 * application: the first calls the gear's own handler, and the second, when an event handler is
 * set, calls its event. Freeing the gear or finalizing the application before the timers fire
 * therefore runs nothing. Gear boxes give each child either its own window or the box's handle,
 * ask every child before starting and hand hot keys to each child that claims them. The message
 * window turns activation and WM_COPYDATA messages into events and forwards application events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mock/ManualLoop.h"
#include "vexa/core/XGears.h"

namespace vx {
namespace {

using test::ManualLoopTest;

// Shared log written by CommandGear and Listener; SetUp clears it for each test.
std::vector<std::string> g_log;

// Gear that logs every command, CanStart, Start and Stop with its name; canStart and hotKeyAnswer
// let a test choose its answers.
struct CommandGear : TXGear {
    using TXGear::TXGear;
    int32_t hotKeyAnswer = 0;
    bool canStart = true;
    void DoCommand(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
                   const std::string& command, const std::string& args) override {
        g_log.push_back(Name() + ".DoCommand " + (sender ? "sender" : "nil") + " " + std::to_string(monitor) +
                        " " + HitTypeInfo().Identifier(hit) + " " + hitName + " " + command + " " + args);
    }
    void DoIntCommand(TXObject* sender, int32_t, TXHitType hit, const std::string& hitName, int32_t command,
                      const std::string&) override {
        g_log.push_back(Name() + ".DoIntCommand " + (sender ? "sender" : "nil") + " " +
                        HitTypeInfo().Identifier(hit) + " " + hitName + " " + std::to_string(command));
    }
    bool CanStart() override {
        g_log.push_back(Name() + ".CanStart");
        return canStart;
    }
    // Calls the base Start before logging, so the base behaviour still runs.
    void Start(TXHandle h) override {
        TXGear::Start(h);
        g_log.push_back(Name() + ".Start");
    }
    void Stop() override { g_log.push_back(Name() + ".Stop"); }
    // A nonzero answer claims the hot key; zero leaves it to the other children.
    int32_t HotKeyCommand(int32_t) override { return hotKeyAnswer; }
};

// Receives gear events and logs them into g_log.
struct Listener {
    void OnCommand(TXObject* sender, int32_t monitor, TXHitType, const std::string&,
                   const std::string& command, const std::string&) {
        g_log.push_back(std::string("OnCommand ") + (sender ? "sender" : "nil") + " " +
                        std::to_string(monitor) + " " + command);
    }
    void OnIntCommand(TXObject*, int32_t, TXHitType, const std::string& hitName, int32_t command,
                      const std::string&) {
        g_log.push_back("OnIntCommand " + hitName + " " + std::to_string(command));
    }
    void OnTick(TXObject*) { g_log.push_back("tick"); }
};

class GearsTest : public ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        g_log.clear();
        // The application singleton is shared; its components here are the timers created by
        // posted commands.
        app = &TXApplication::Instance();
    }
    TXApplication* app = nullptr;
    Listener listener;
};

TEST_F(GearsTest, PostCommandRunsDoCommandAt20msThenOnCommandAt50ms) {
    auto gear = MakeComponent<CommandGear>();
    gear->SetName("g");
    gear->OnCommand = TXCommandEvent::Of<&Listener::OnCommand>(&listener);
    gear->PostCommand(2, xhtObject, "cell", "next", "a=1");
    // At 19 ms nothing has run yet.
    Advance(19);
    EXPECT_TRUE(g_log.empty());
    // The first timer fires at exactly 20 ms.
    Advance(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"g.DoCommand nil 2 xhtObject cell next a=1"}));
    // At 49 ms after posting the event has still not fired.
    Advance(29);
    EXPECT_EQ(g_log.size(), 1u);
    // The event timer fires at 50 ms.
    Advance(1);
    EXPECT_EQ(g_log.back(), "OnCommand nil 2 next");
    EXPECT_EQ(app->ComponentCount(), 0);  // fired timers free themselves
}

TEST_F(GearsTest, PostIntCommandWithoutHandlerRunsOnlyDoIntCommand) {
    auto gear = MakeComponent<CommandGear>();
    gear->SetName("g");
    gear->PostIntCommand(0, xhtTray, "tray", 42, "");
    // Only one timer was created, for DoIntCommand, because no OnIntCommand handler is set.
    EXPECT_EQ(app->ComponentCount(), 1);
    Advance(100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"g.DoIntCommand nil xhtTray tray 42"}));
}

TEST_F(GearsTest, ShutdownBeforeTheTimersFireRunsNoHandler) {
    auto gear = MakeComponent<CommandGear>();
    gear->OnCommand = TXCommandEvent::Of<&Listener::OnCommand>(&listener);
    gear->PostCommand(0, xhtNone, "", "x", "");
    Advance(10);
    TXApplication::Finalize();  // frees the pending timers without firing them
    Advance(100);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(GearsTest, FreeingAGearCancelsItsDeferredCommand) {
    auto gear = MakeComponent<CommandGear>();
    gear->PostCommand(0, xhtNone, "", "x", "");
    // The gear is destroyed before its 20 ms timer fires.
    gear.reset();
    Advance(100);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(GearsTest, RunLaterCallsTheHandlerOnce) {
    TXGear::RunLater(100, TXNotifyEvent::Of<&Listener::OnTick>(&listener), nullptr);
    Advance(99);
    EXPECT_TRUE(g_log.empty());
    Advance(1);
    // Another 500 ms produce no second call.
    Advance(500);
    EXPECT_EQ(g_log, (std::vector<std::string>{"tick"}));
}

TEST_F(GearsTest, TimerWhoseHandlerRaisesStaysDisabledUntilShutdown) {
    struct Thrower {
        void OnTick(TXObject*) { throw std::runtime_error("fails"); }
    } thrower;
    int exceptions = 0;
    struct Counter {
        int* n;
        void On(TXObject*, std::exception_ptr) { ++*n; }
    } counter{&exceptions};
    // Exceptions from timer handlers go to the application's OnException.
    app->OnException = TXExceptionEvent::Of<&Counter::On>(&counter);
    TXGear::RunLater(20, TXNotifyEvent::Of<&Thrower::OnTick>(&thrower), nullptr);
    Advance(100);
    EXPECT_EQ(exceptions, 1);
    // The failed timer is not freed like a fired one; it stays as a component, disabled so it
    // never fires again.
    ASSERT_EQ(app->ComponentCount(), 1);
    EXPECT_FALSE(static_cast<TXStartTimer*>(app->Component(0))->Enabled());
}

TEST_F(GearsTest, BoxStartsEachChildKindWithTheRightWindow) {
    auto box = MakeComponent<TXGearBox>();
    // AddGear hands these children to the box, and box.reset frees them later.
    auto* msgGear = New<TXMessageGear>();
    auto* engineBox = New<TXEngineBox>();
    auto* plain = New<CommandGear>();
    plain->SetName("plain");
    box->AddGear(msgGear);
    box->AddGear(engineBox);
    box->AddGear(plain);
    // Starts the box with 4242 as its handle.
    box->Start(4242);
    EXPECT_EQ(box->Handle(), 4242u);
    // A plain child is started with the box's handle.
    EXPECT_EQ(plain->Handle(), 4242u);
    // The message gear and the engine box each start with a window of their own, and the two
    // windows differ.
    EXPECT_EQ(msgGear->Handle(), msgGear->WindowHandle());
    EXPECT_EQ(engineBox->Handle(), engineBox->WindowHandle());
    EXPECT_NE(msgGear->WindowHandle(), engineBox->WindowHandle());
    box.reset();  // stops the started children and frees them
    // Stopped by the box, then again by its own destruction.
    EXPECT_EQ(g_log, (std::vector<std::string>{"plain.Start", "plain.Stop", "plain.Stop"}));
}

TEST_F(GearsTest, CanStartAsksEveryChild) {
    // Gear a refuses to start, yet b and c are asked as well.
    auto box = MakeComponent<TXEngineBox>();
    for (const char* name : {"a", "b", "c"}) {
        auto* g = New<CommandGear>();
        g->SetName(name);
        g->canStart = std::string(name) != "a";
        box->AddGear(g);
    }
    // A single refusal makes the box's answer false.
    EXPECT_FALSE(box->CanStart());
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.CanStart", "b.CanStart", "c.CanStart", "a.Start", "b.Start",
                                               "c.Start"}));  // an engine box starts its engine in any case
}

// Engine box that counts the messages falling through to the default window procedure instead of
// passing them on.
struct RecordingBox : TXEngineBox {
    int defaulted = 0;
    intptr_t DefaultWndProc(TXMessage&) override {
        ++defaulted;
        return 0;
    }
};

TEST_F(GearsTest, HotKeysGoToEveryChildThatClaimsThem) {
    auto box = MakeComponent<RecordingBox>();
    box->OnIntCommand = TXIntCommandEvent::Of<&Listener::OnIntCommand>(&listener);
    auto* a = New<CommandGear>();
    auto* b = New<CommandGear>();
    auto* c = New<CommandGear>();
    a->SetName("a");
    b->SetName("b");
    c->SetName("c");
    box->AddGear(a);
    box->AddGear(b);
    box->AddGear(c);
    // Hot key 5 is offered to every child; all answer 0 here.
    Loop().SendMessage(box->WindowHandle(), WM_HOTKEY, 5);
    EXPECT_EQ(box->defaulted, 1);  // nobody claimed it
    a->hotKeyAnswer = 11;
    c->hotKeyAnswer = 33;
    // Now a and c claim the key with their answers, while b still answers 0.
    Loop().SendMessage(box->WindowHandle(), WM_HOTKEY, 5);
    EXPECT_EQ(box->defaulted, 1);
    // Each claim fires the box's OnIntCommand with the claiming child's name and answer, in child
    // order, and a claimed key skips default processing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"OnIntCommand a 11", "OnIntCommand c 33"}));
}

TEST_F(GearsTest, MessageWindowHandlesActivationAndCopyData) {
    app->SetTitle("Vexa test");
    auto win = MakeComponent<TXMsgWindow>();
    // The message window is registered under the application title, so FindWindow locates it by
    // that title.
    EXPECT_EQ(Loop().FindWindow("Vexa test"), win->WindowHandle());
    struct Events {
        std::vector<std::string> log;
        void Terminate(TXObject*) { log.push_back("terminate"); }
        void XMessage(TXMessage& m, bool& handled) {
            log.push_back("x " + std::to_string(m.wParam));
            handled = true;
        }
        intptr_t CopyData(TXObject*, intptr_t source, const std::string& text, uintptr_t code) {
            log.push_back("copy " + std::to_string(source) + " " + text + " " + std::to_string(code));
            // The handler's return value becomes the message result.
            return text == "refuse" ? 0 : 1;
        }
    } ev;
    win->OnTerminate = TXNotifyEvent::Of<&Events::Terminate>(&ev);
    win->OnXMessage = TXMsgWindow::XMessageEvent::Of<&Events::XMessage>(&ev);
    win->OnWMCopyData = TXMsgWindow::CopyDataEvent::Of<&Events::CopyData>(&ev);

    // ActivateMessage with wParam 2 raises OnTerminate and answers 1.
    EXPECT_EQ(Loop().SendMessage(win->WindowHandle(), TXMsgWindow::ActivateMessage(), 2), 1);
    // With wParam 1 the message reaches OnXMessage instead.
    Loop().SendMessage(win->WindowHandle(), TXMsgWindow::ActivateMessage(), 1);

    std::u16string text = u"Grüße";
    // cbData counts the bytes of the UTF-16 text and its terminator: (5 + 1) * 2 = 12.
    TXCopyDataStruct data{0, static_cast<uint32_t>((text.size() + 1) * 2), text.c_str()};
    app->Minimize();
    // The handler gets the sender 77 from wParam and the text converted to UTF-8.
    EXPECT_EQ(Loop().SendMessage(win->WindowHandle(), WM_COPYDATA, 77, reinterpret_cast<intptr_t>(&data)), 1);
    EXPECT_TRUE(app->Minimized());  // data code 0 only reports
    data.dwData = 1;
    Loop().SendMessage(win->WindowHandle(), WM_COPYDATA, 77, reinterpret_cast<intptr_t>(&data));
    EXPECT_FALSE(app->Minimized());  // data code 1 restores a minimised application
    // A third copy arrives while the application is already restored.
    Loop().SendMessage(win->WindowHandle(), WM_COPYDATA, 77, reinterpret_cast<intptr_t>(&data));
    EXPECT_EQ(app->BringToFrontCount(), 1);  // and brings a restored one to the front
    // The handler's answer is the message's: a refusal reaches the sender as 0.
    std::u16string refuse = u"refuse";
    TXCopyDataStruct refused{0, static_cast<uint32_t>((refuse.size() + 1) * 2), refuse.c_str()};
    EXPECT_EQ(Loop().SendMessage(win->WindowHandle(), WM_COPYDATA, 77, reinterpret_cast<intptr_t>(&refused)),
              0);
    EXPECT_EQ(ev.log, (std::vector<std::string>{"terminate", "x 1", "copy 77 Grüße 0", "copy 77 Grüße 1",
                                                "copy 77 Grüße 1", "copy 77 refuse 0"}));
}

TEST(CopyDataTextTest, NeverReadsPastTheBlock) {
    const char16_t text[] = u"abcdef";
    struct Case {
        uint32_t size;
        std::string expected;
    };
    // Size is in bytes, and only whole 16-bit units count: 7 bytes give 3 units ("abc"), 1 byte
    // gives none, and 14 bytes cover all six letters and the terminator.
    for (const Case& c : std::vector<Case>{{0, ""}, {1, ""}, {2, "a"}, {7, "abc"}, {14, "abcdef"}}) {
        TXCopyDataStruct block{0, c.size, text};
        EXPECT_EQ(CopyDataText(&block), c.expected) << c.size;
    }
    // A null data pointer yields empty text whatever the size.
    TXCopyDataStruct empty{0, 10, nullptr};
    EXPECT_EQ(CopyDataText(&empty), "");
}

TEST_F(GearsTest, MessageWindowForwardsApplicationEventsAndSwallowsAborts) {
    auto win = MakeComponent<TXMsgWindow>();
    int minimized = 0, exceptions = 0;
    struct Ev {
        int* m;
        int* e;
        void Min(TXObject*) { ++*m; }
        void Exc(TXObject*, std::exception_ptr) { ++*e; }
    } ev{&minimized, &exceptions};
    win->OnMinimize = TXNotifyEvent::Of<&Ev::Min>(&ev);
    win->OnException = TXExceptionEvent::Of<&Ev::Exc>(&ev);
    app->Minimize();
    // EAbort is swallowed here; only the runtime_error reaches the window's OnException.
    app->HandleException(std::make_exception_ptr(EAbort()));
    app->HandleException(std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_EQ(minimized, 1);
    EXPECT_EQ(exceptions, 1);
    // Destroying the window takes its handlers off the application.
    win.reset();
    EXPECT_FALSE(app->OnMinimize);  // the window removed its handlers
}

TEST_F(GearsTest, EventNotifierFiresByIdInOrder) {
    auto n = MakeComponent<TXEventNotifier>();
    struct Ev {
        std::vector<std::string>* log;
        void A(TXObject*) { log->push_back("A"); }
        void B(TXObject*) { log->push_back("B"); }
    } ev{&g_log};
    // Entries in add order: (0, A), (1, B), (0, B).
    n->AddEvent(0, TXEventNotifier::EventMethod::Of<&Ev::A>(&ev));
    n->AddEvent(1, TXEventNotifier::EventMethod::Of<&Ev::B>(&ev));
    n->AddEvent(0, TXEventNotifier::EventMethod::Of<&Ev::B>(&ev));
    // Id 0 fires A, then B.
    n->FireEvent(nullptr, 0);
    n->RemoveEvent(TXEventNotifier::EventMethod::Of<&Ev::B>(&ev));  // the first entry with that method
    n->FireEvent(nullptr, 0);
    // The removed entry was the B under id 1, so id 0 still fires A and B and id 1 fires nothing.
    n->FireEvent(nullptr, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A", "B", "A", "B"}));
}

}  // namespace
}  // namespace vx
