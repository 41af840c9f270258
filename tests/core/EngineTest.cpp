/*
 * Tests for the application engine, which carries posted notifications from TXObservable objects
 * to the main loop. The tests use a manual message loop that they pump themselves. Posting queues
 * a notification together with a wake-up message for the engine's window, and dispatching a
 * wake-up delivers the pending notifications in posting order. SendNotification, rebinding and
 * destroying the observable each change what is still delivered. Further tests cover how the
 * application engine turns window messages into notifications, its time source, gear lookup and
 * start order, and which engine an observable component binds to.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "mock/ManualLoop.h"
#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XObservableComponent.h"

namespace vx {
namespace {

using test::ManualLoopTest;

// Observer that keeps the aspect class name of every notification and, for progress notifications,
// their position, so tests can check both kind and order.
struct Sink {
    std::vector<int32_t> positions;
    std::vector<std::string> kinds;
    void Handle(IXNotification* n) {
        kinds.push_back(n->GetAspect()->ClassName());
        if (auto* p = AspectAs<TXProgressChangedAspect>(n)) positions.push_back(p->Position);
    }
    // Binds Handle to this instance, so the sink must outlive every observable it is registered
    // with.
    TXObserverHandler Handler() { return TXObserverHandler::Of<&Sink::Handle>(this); }
};

class EngineTest : public ManualLoopTest {
protected:
    // Every test here uses the one application engine of the shared application singleton.
    TXAppEngine& Engine() { return TXAPCoreApp::Instance().Engine(); }
};

TEST_F(EngineTest, ThousandPostsCostOneWakeUpAndDeliverInOrder) {
    auto obs = MakeOwned<TXObservable>(&Engine());
    Sink sink;
    obs->AddAnyObserver(sink.Handler());
    for (int i = 0; i < 1000; ++i)
        obs->PostNotification(MakeNotification<TXProgressChangedAspect>(nullptr, i));
    EXPECT_TRUE(sink.positions.empty());  // nothing before the main loop runs
    // Each post queued its own wake-up message, 1000 in all.
    EXPECT_EQ(Loop().QueuedCount(), 1000u);
    Loop().ProcessMessages();
    // The first wake-up dispatched delivers every pending notification and removes the other 999
    // wake-ups, so the engine handles just one.
    EXPECT_EQ(Engine().WakeUps(), 1u);
    ASSERT_EQ(sink.positions.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(sink.positions[i], i);
    EXPECT_EQ(Loop().QueuedCount(), 0u);
}

TEST_F(EngineTest, PostsFromAWorkerThreadAreDeliveredOnTheMainThread) {
    auto obs = MakeOwned<TXObservable>(&Engine());
    std::vector<std::thread::id> threads;
    struct ThreadSink {
        std::vector<std::thread::id>* out;
        void Handle(IXNotification*) { out->push_back(std::this_thread::get_id()); }
    } sink{&threads};
    obs->AddAnyObserver(TXObserverHandler::Of<&ThreadSink::Handle>(&sink));
    // The worker only posts; no handler runs on it, because delivery waits for the main loop's
    // wake-up.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) obs->PostNotification(MakeNotification<TXChangedAspect>(nullptr));
    });
    worker.join();
    Loop().ProcessMessages();
    ASSERT_EQ(threads.size(), 100u);
    // Every handler call ran on the thread that pumped the loop, not on the worker.
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(EngineTest, NotificationOfADestroyedObservableIsDropped) {
    Sink sink;
    auto keep = MakeOwned<TXObservable>(&Engine());
    keep->AddAnyObserver(sink.Handler());
    {
        auto gone = MakeOwned<TXObservable>(&Engine());
        gone->AddAnyObserver(sink.Handler());
        // Both posts are queued before gone is destroyed at the end of the block.
        gone->PostNotification(MakeNotification<TXChangedAspect>(nullptr));
        keep->PostNotification(MakeNotification<TXTimeDayAspect>(nullptr));
    }
    // The notification gone still had pending is discarded with it, so only the one from keep
    // arrives.
    Loop().ProcessMessages();
    EXPECT_EQ(sink.kinds, (std::vector<std::string>{"TXTimeDayAspect"}));
}

TEST_F(EngineTest, SendDrainsOnTheCallingThreadIncludingWaitingPairs) {
    auto obs = MakeOwned<TXObservable>(&Engine());
    Sink sink;
    obs->AddAnyObserver(sink.Handler());
    obs->PostNotification(MakeNotification<TXTimeHourAspect>(nullptr));
    // Sending first delivers what was already posted, so the earlier hour notification comes
    // before the day one.
    obs->SendNotification(MakeNotification<TXTimeDayAspect>(nullptr));
    EXPECT_EQ(sink.kinds, (std::vector<std::string>{"TXTimeHourAspect", "TXTimeDayAspect"}));
    Loop().ProcessMessages();  // the wake-up finds an empty queue
    EXPECT_EQ(sink.kinds.size(), 2u);
}

TEST_F(EngineTest, RebindingCancelsQueuedMessages) {
    auto obs = MakeOwned<TXObservable>(&Engine());
    Sink sink;
    obs->AddAnyObserver(sink.Handler());
    obs->PostNotification(MakeNotification<TXChangedAspect>(nullptr));
    // Detaching from the engine discards what it still had queued for this observable.
    obs->SetEngine(nullptr);
    Loop().ProcessMessages();
    EXPECT_TRUE(sink.kinds.empty());
    obs->PostNotification(MakeNotification<TXChangedAspect>(nullptr));  // no engine: delivered at once
    EXPECT_EQ(sink.kinds.size(), 1u);
}

TEST_F(EngineTest, QuitArrivingDuringWakeUpRemovalIsNotLost) {
    auto obs = MakeOwned<TXObservable>(&Engine());
    Sink sink;
    obs->AddAnyObserver(sink.Handler());
    obs->PostNotification(MakeNotification<TXChangedAspect>(nullptr));
    obs->PostNotification(MakeNotification<TXChangedAspect>(nullptr));
    // Queues a quit request behind the two wake-up messages.
    Loop().PostQuitMessage(7);
    // Dispatch only the first wake-up: its removal of the second meets the quit request.
    TXMessage first;
    // Filtering on the engine window and the wake-up message id pulls only the first wake-up,
    // leaving the quit request queued.
    ASSERT_TRUE(Loop().PeekMessage(first, Engine().GetHandle(), XM_ENGINE_WAKEUP, XM_ENGINE_WAKEUP));
    Loop().SendMessage(first.hwnd, first.msg);
    // That single wake-up delivered both posted notifications.
    EXPECT_EQ(sink.kinds.size(), 2u);
    EXPECT_TRUE(Loop().QuitPending());
    // The quit request survives the wake-up removal, so processing stops at once and reports
    // false.
    EXPECT_FALSE(Loop().ProcessMessages());
    EXPECT_EQ(Loop().ExitCode(), 7);
}

TEST_F(EngineTest, AppEngineTurnsTimeChangeAndQuitIntoEvents) {
    Sink sink;
    Engine().AddAnyObserver(sink.Handler());
    Loop().SendMessage(Engine().GetHandle(), WM_TIMECHANGE);
    Loop().SendMessage(Engine().GetHandle(), WM_QUIT);
    // A second WM_QUIT adds no second termination notification, as the expected list shows.
    Loop().SendMessage(Engine().GetHandle(), WM_QUIT);
    EXPECT_EQ(sink.kinds, (std::vector<std::string>{"TXSystemTimeChangedAspect", "TXAppTerminatedAspect"}));
    EXPECT_TRUE(TXAPCoreApp::Instance().Terminated());
}

TEST_F(EngineTest, CoreAppTimesComeFromItsTimeSource) {
    // Manual clock whose moment is fixed and whose tick counter the test sets by hand.
    TXManualTimeSource clock(EncodeDateTime({2026, 12, 31, 23, 59, 30, 0}));
    clock.Ticks = 1000;
    TXAPCoreApp& app = TXAPCoreApp::Instance();
    app.SetTimeSource(&clock);
    EXPECT_DOUBLE_EQ(app.Date(), EncodeDate(2026, 12, 31));
    // Time of day is the fraction of a day: 86370 seconds / 86400 ≈ 0.99965.
    EXPECT_NEAR(app.TimeOfDay(), (23 * 3600 + 59 * 60 + 30) / 86400.0, 1e-9);
    uint32_t t = 0;
    app.GetTicks(t);
    clock.Ticks = 1250;
    // ElapsedTicks replaces t with the ticks passed since it was read: 1250 - 1000 = 250.
    app.ElapsedTicks(t);
    EXPECT_EQ(t, 250u);
    // Detaches the local clock from the shared singleton before the clock goes out of scope.
    app.SetTimeSource(nullptr);
}

TEST_F(EngineTest, EngineFindsGearsByNameAndStartsThemInOrder) {
    // Gear that logs its Start and Stop calls, with its name, into a shared list.
    struct G : xcore::TXGear {
        std::vector<std::string>* log;
        void Start() override { log->push_back("start " + GetName()); }
        void Stop() override { log->push_back("stop " + GetName()); }
    };
    std::vector<std::string> log;
    auto g1 = MakeOwned<G>();
    auto g2 = MakeOwned<G>();
    g1->SetName("one");
    g2->SetName("two");
    g1->log = g2->log = &log;
    xcore::TXEngine engine(Loop());
    engine.AddGear(g1.get());
    engine.AddGear(g2.get());
    // FindGear matches the exact name.
    EXPECT_EQ(engine.FindGear("two"), static_cast<IXGear*>(g2.get()));
    EXPECT_EQ(engine.FindGear("Two"), nullptr);  // case-sensitive
    engine.Start();
    engine.Stop();
    // Start and Stop both walk the gears in the order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"start one", "start two", "stop one", "stop two"}));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(EngineTest, ObservableComponentBindsToTheOwnersEngineOrTheApplications) {
    auto plain = MakeComponent<TXObservableComponent>();
    // Created without an owner, the component's observable binds to the application engine and
    // names the component as its container.
    EXPECT_EQ(plain->Observable().Engine(), static_cast<IXEngine*>(&Engine()));
    EXPECT_EQ(plain->Observable().GetContainer(), plain.get());
}

}  // namespace
}  // namespace vx
