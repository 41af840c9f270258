/*
 * Tests for the observer list of TXObservable. An entry pairs an aspect class with a handler and
 * receives each notification whose aspect is that class or derives from it, in registration order.
 * Entries added during a delivery wait for the next one. Removed entries are marked, skipped, and
 * purged only when the outermost delivery completes, and this also holds for nested deliveries and
 * for deliveries ended by an exception. Keepers tie an entry's lifetime to a reference and report
 * when the observable is destroyed; the last test covers the counting modes of TXManagedObject.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vexa/core/XObservable.h"

namespace vx {
namespace {

// Records the notifications it receives and can act on the observable during a delivery.
struct Recorder {
    // Prefix that tells the recorders apart in the shared log.
    std::string name;
    std::vector<std::string>* log;
    // Runs after logging, so a test can change the observer list in the middle of a delivery.
    std::function<void(IXNotification*)> action;
    void Handle(IXNotification* n) {
        log->push_back(name + ":" + n->GetAspect()->ClassName());
        if (action) action(n);
    }
    TXObserverHandler Handler() { return TXObserverHandler::Of<&Recorder::Handle>(this); }
};

class ObservableTest : public ::testing::Test {
protected:
    std::unique_ptr<TXObservable> obs{New<TXObservable>()};
    std::vector<std::string> log;
    // Three recorders write into one log, so the order across handlers is visible.
    Recorder a{"a", &log}, b{"b", &log}, c{"c", &log};
};

TEST_F(ObservableTest, AspectMatchesExactClassOrDerived) {
    struct Case {
        const TXClassInfo* subscribed;
        XRef<IXNotification> sent;
        bool delivered;
    };
    // A subscription to a class receives its own class and its descendants; the TXTimeDayAspect
    // rows show that neither a base class nor a sibling matches, and TXObject receives everything.
    std::vector<Case> cases = {
        {&TXTimeAspect::StaticClass(), MakeNotification<TXTimeMinuteAspect>(nullptr), true},
        {&TXTimeAspect::StaticClass(), MakeNotification<TXTimeExactMinuteAspect>(nullptr, 1.5, 90), true},
        {&TXTimeAspect::StaticClass(), MakeNotification<TXTimeTickAspect>(nullptr, true), true},
        {&TXTimeAspect::StaticClass(), MakeNotification<TXTimeChangedAspect>(nullptr), true},
        {&TXTimeDayAspect::StaticClass(), MakeNotification<TXTimeDayAspect>(nullptr), true},
        {&TXTimeDayAspect::StaticClass(), MakeNotification<TXTimeHourAspect>(nullptr), false},
        {&TXTimeDayAspect::StaticClass(), MakeNotification<TXTimeAspect>(nullptr), false},
        {&TXChangedAspect::StaticClass(), MakeNotification<TXSizeChangedAspect>(nullptr), true},
        {&TXObject::StaticClass(), MakeNotification<TXProgressChangedAspect>(nullptr, 5), true},
        {&TXProgressAspect::StaticClass(), MakeNotification<TXOperationTerminatedAspect>(nullptr), false},
    };
    for (auto& tc : cases) {
        // A fresh observable for each case keeps entries from earlier cases from delivering.
        auto o = MakeOwned<TXObservable>();
        log.clear();
        o->AddObserver(*tc.subscribed, a.Handler());
        o->Notify(tc.sent.Get());
        EXPECT_EQ(log.size(), tc.delivered ? 1u : 0u)
            << tc.subscribed->Name() << " <- " << tc.sent->GetAspect()->ClassName();
    }
}

TEST_F(ObservableTest, DeliversInRegistrationOrderAndAddsOnce) {
    obs->AddObserver<TXChangedAspect>(b.Handler());
    obs->AddObserver<TXChangedAspect>(a.Handler());
    obs->AddObserver<TXChangedAspect>(b.Handler());  // same class and handler: still one entry
    EXPECT_EQ(obs->ObserverCount(), 2);
    obs->NotifyAspect<TXChangedAspect>(nullptr);
    // Delivery follows registration order, b before a.
    EXPECT_EQ(log, (std::vector<std::string>{"b:TXChangedAspect", "a:TXChangedAspect"}));
}

TEST_F(ObservableTest, HandlerAddedDuringDeliveryWaitsForTheNextOne) {
    // Registers b while a's delivery runs.
    a.action = [&](IXNotification*) { obs->AddObserver<TXChangedAspect>(b.Handler()); };
    obs->AddObserver<TXChangedAspect>(a.Handler());
    obs->NotifyAspect<TXChangedAspect>(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:TXChangedAspect"}));
    log.clear();
    obs->NotifyAspect<TXChangedAspect>(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:TXChangedAspect", "b:TXChangedAspect"}));
}

TEST_F(ObservableTest, HandlerRemovedDuringDeliveryIsSkippedAndPurgedAtTheEnd) {
    int countInside = -1;
    a.action = [&](IXNotification*) {
        obs->RemoveObserver<TXChangedAspect>(b.Handler());
        // Reads the count while the delivery is still running.
        countInside = obs->ObserverCount();
    };
    obs->AddObserver<TXChangedAspect>(a.Handler());
    obs->AddObserver<TXChangedAspect>(b.Handler());
    obs->AddObserver<TXChangedAspect>(c.Handler());
    obs->NotifyAspect<TXChangedAspect>(nullptr);
    // b was marked during the delivery, so it is skipped.
    EXPECT_EQ(log, (std::vector<std::string>{"a:TXChangedAspect", "c:TXChangedAspect"}));
    EXPECT_EQ(countInside, 3);  // marked, not deleted, while the delivery runs
    EXPECT_EQ(obs->ObserverCount(), 2);
}

TEST_F(ObservableTest, NestedDeliveryIsCompleteAndPurgeWaitsForTheOutermost) {
    int countAfterNested = -1;
    bool nested = false;
    a.action = [&](IXNotification*) {
        // TXSizeChangedAspect derives from TXChangedAspect, so the nested notification reaches a
        // again; the flag stops a second recursion.
        if (nested) return;
        nested = true;
        obs->RemoveObserver<TXChangedAspect>(c.Handler());
        obs->NotifyAspect<TXSizeChangedAspect>(nullptr);
        countAfterNested = obs->ObserverCount();
    };
    obs->AddObserver<TXChangedAspect>(a.Handler());
    obs->AddObserver<TXChangedAspect>(b.Handler());
    obs->AddObserver<TXChangedAspect>(c.Handler());
    obs->NotifyAspect<TXChangedAspect>(nullptr);
    // The nested delivery runs fully to a and b (c is already removed) before the outer one
    // resumes with b.
    EXPECT_EQ(log, (std::vector<std::string>{"a:TXChangedAspect", "a:TXSizeChangedAspect",
                                             "b:TXSizeChangedAspect", "b:TXChangedAspect"}));
    // c is still in the list after the nested delivery, because the outer delivery is still
    // running.
    EXPECT_EQ(countAfterNested, 3);
    EXPECT_EQ(obs->ObserverCount(), 2);
}

TEST_F(ObservableTest, HandlerExceptionEndsDeliveryAndKeepsTheListConsistent) {
    a.action = [&](IXNotification*) {
        obs->RemoveObserver<TXChangedAspect>(c.Handler());
        throw std::runtime_error("boom");
    };
    obs->AddObserver<TXChangedAspect>(a.Handler());
    obs->AddObserver<TXChangedAspect>(b.Handler());
    obs->AddObserver<TXChangedAspect>(c.Handler());
    EXPECT_THROW(obs->NotifyAspect<TXChangedAspect>(nullptr), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a:TXChangedAspect"}));
    // The depth is back at 0 despite the exception, so the next delivery counts as outermost.
    EXPECT_EQ(obs->DeliveryDepth(), 0);
    EXPECT_EQ(obs->ObserverCount(), 3);  // the purge waits for the next completed delivery
    a.action = nullptr;
    log.clear();
    obs->NotifyAspect<TXChangedAspect>(nullptr);
    // c's mark is still honoured: c is skipped, then purged when this delivery completes.
    EXPECT_EQ(log, (std::vector<std::string>{"a:TXChangedAspect", "b:TXChangedAspect"}));
    EXPECT_EQ(obs->ObserverCount(), 2);
}

TEST_F(ObservableTest, RemoveByHandlerObjectOrKeeper) {
    obs->AddObserver<TXChangedAspect>(a.Handler());
    obs->AddObserver<TXTimeAspect>(a.Handler());
    obs->AddObserver<TXTimeAspect>(b.Handler());
    // RemoveHandler drops every entry with that handler, both of a's, leaving b's.
    obs->RemoveHandler(a.Handler());
    EXPECT_EQ(obs->ObserverCount(), 1);
    obs->AddObserver<TXChangedAspect>(a.Handler());
    // Removes the entries whose handler belongs to b.
    obs->RemoveObjectObservers(&b);
    obs->RemoveComponentObservers(nullptr);  // nothing for an empty component
    EXPECT_EQ(obs->ObserverCount(), 1);
}

TEST_F(ObservableTest, KeeperReleaseRemovesExactlyItsEntries) {
    // Kept registrations without a gone event.
    XRef<IXObserverKeeper> k1 = obs->AddKeptObserver(TXChangedAspect::StaticClass(), a.Handler(), nullptr);
    XRef<IXObserverKeeper> again = obs->AddKeptObserver(TXChangedAspect::StaticClass(), a.Handler(), nullptr);
    EXPECT_EQ(k1.Get(), again.Get());  // the keeper of the first registration
    XRef<IXObserverKeeper> k2 = obs->AddKeptAnyObserver(b.Handler(), nullptr);
    obs->AddObserver<TXChangedAspect>(c.Handler());
    // Three entries: a for TXChangedAspect, b for any class, and c.
    EXPECT_EQ(obs->ObserverCount(), 3);
    again.Reset();
    // a's entry goes once both references to its keeper are released; b's and c's entries stay.
    k1.Reset();
    EXPECT_EQ(obs->ObserverCount(), 2);
    obs->NotifyAspect<TXChangedAspect>(nullptr);
    // b's any-class entry and c deliver; a no longer does.
    EXPECT_EQ(log, (std::vector<std::string>{"b:TXChangedAspect", "c:TXChangedAspect"}));
}

TEST_F(ObservableTest, DestroyingTheObservableReportsEachKeptEntryLastFirstOnce) {
    TXObject container;
    // The observable names container as its container, which the gone events then receive.
    auto contained = std::make_unique<TXContainedObservable>(&container, nullptr);
    std::vector<std::string> gone;
    struct Gone {
        std::vector<std::string>* out;
        std::string tag;
        TXObject* expected;
        void On(TXObject* c) { out->push_back(tag + (c == expected ? "+container" : "-wrong")); }
    } g1{&gone, "k1", &container}, g2{&gone, "k2", &container};
    XRef<IXObserverKeeper> k1 = contained->AddKeptObserver(TXChangedAspect::StaticClass(), a.Handler(),
                                                           TXObservableGoneEvent::Of<&Gone::On>(&g1));
    XRef<IXObserverKeeper> k2 = contained->AddKeptObserver(TXTimeAspect::StaticClass(), b.Handler(),
                                                           TXObservableGoneEvent::Of<&Gone::On>(&g2));
    // Destroying the observable fires each kept entry's gone event, the last registered first,
    // passing the container.
    contained.reset();
    EXPECT_EQ(gone, (std::vector<std::string>{"k2+container", "k1+container"}));
    k1.Reset();  // touches nothing: the observable is gone
    k2.Reset();
    EXPECT_EQ(gone.size(), 2u);
}

TEST(ManagedObjectTest, CountingModes) {
    struct Counted : TXManagedObject {
        explicit Counted(TXRefCount::Mode m, bool* freed) : TXManagedObject(m), freed(freed) {}
        ~Counted() override { *freed = true; }
        bool* freed;
    };
    bool freed = false;
    {
        // Counted mode: the count starts at 1 for the first XRef.
        XRef<Counted> r = MakeRef<Counted>(TXRefCount::Counted, &freed);
        EXPECT_EQ(r->RefCount(), 1);
        XRef<Counted> r2 = r;
        EXPECT_EQ(r->RefCount(), 2);
    }
    // The last XRef has gone, so the object is destroyed.
    EXPECT_TRUE(freed);

    freed = false;
    Counted* owned = New<Counted>(TXRefCount::NotCounted, &freed);
    // NotCounted: AddRef and Release return -1 and never destroy the object; only Free does.
    EXPECT_EQ(owned->AddRef(), -1);
    EXPECT_EQ(owned->Release(), -1);
    EXPECT_FALSE(freed);
    owned->Free();
    EXPECT_TRUE(freed);

    freed = false;
    Counted* held = New<Counted>(TXRefCount::AtomicCounted, &freed);
    // An AtomicCounted object holding one reference refuses Free.
    held->AddRef();
    try {
        held->Free();
        FAIL() << "a referenced counted object must not be freed";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Interface Destruction Error");
    }
    EXPECT_FALSE(freed);
    // The Release that drops the count to 0 destroys it.
    held->Release();
    EXPECT_TRUE(freed);
}

}  // namespace
}  // namespace vx
