/*
 * These tests drive the clock from a manual time source and loop and check the notifications each
 * Tick raises. Each Tick raises them in a fixed order: changed, exact minutes with a day notice at
 * midnight, hour, minute, and tick last. Other tests cover missed minutes after sleep, a clock set
 * back, observers that throw, minute resolution and wall-clock jumps. The last test checks the
 * gear that maps these notifications to events. SetTime must move the monotonic counter with the
 * wall clock unless a jump is meant.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "mock/ManualLoop.h"
#include "vexa/core/XClock.h"

namespace vx {
namespace {

// Records the clock's notifications as short words; exact minutes as "x<minute>".
struct ClockLog {
    std::vector<std::string> events;
    std::vector<TXDateTime> exactTimes;
    std::function<void(IXNotification*)> action;
    // Exact minutes are tested first with AspectAs; the rest use InheritsFrom, so an aspect
    // derived from several of these bases is logged under the first match in this order.
    void Handle(IXNotification* n) {
        TXCustomAspect* a = n->GetAspect();
        if (auto* x = AspectAs<TXTimeExactMinuteAspect>(n)) {
            events.push_back("x" + std::to_string(x->MinuteOfDay));
            exactTimes.push_back(x->DateTime);
        } else if (a->InheritsFrom(TXTimeTickAspect::StaticClass())) {
            events.push_back("tick");
        } else if (a->InheritsFrom(TXTimeChangedAspect::StaticClass())) {
            events.push_back("changed");
        } else if (a->InheritsFrom(TXTimeDayAspect::StaticClass())) {
            events.push_back("day");
        } else if (a->InheritsFrom(TXTimeHourAspect::StaticClass())) {
            events.push_back("hour");
        } else if (a->InheritsFrom(TXTimeMinuteAspect::StaticClass())) {
            events.push_back("minute");
        }
        // The action runs after logging, so an event whose observer throws still appears in the
        // log.
        if (action) action(n);
    }
};

// Appends x<from> through x<to>, both inclusive, between head and tail; Range({"changed"}, 721,
// 725, {"minute", "tick"}) gives changed, x721 to x725, minute, tick.
std::vector<std::string> Range(std::vector<std::string> head, int from, int to,
                               std::vector<std::string> tail = {}) {
    for (int i = from; i <= to; ++i) head.push_back("x" + std::to_string(i));
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class ClockTest : public test::ManualLoopTest {
protected:
    // Local and UTC start equal; the log observes every TXTimeAspect the clock raises.
    void Start(const TXDateParts& at) {
        time.Local = time.Utc = EncodeDateTime(at);
        TXAPCoreApp::Instance().SetTimeSource(&time);
        clock.reset(New<TXAPClock>(time, Loop(), &TXAPCoreApp::Instance().Engine()));
        clock->Observable().AddObserver<TXTimeAspect>(TXObserverHandler::Of<&ClockLog::Handle>(&log));
    }
    // Moves the wall clock to At; the monotonic counter moves by the same amount (a real passage of time).
    void SetTime(const TXDateParts& at, bool realPassage = true) {
        TXDateTime next = EncodeDateTime(at);
        // The day difference becomes milliseconds: 23:59:30 to 00:00:01 is 31 seconds, so Ticks
        // grows by 31000.
        if (realPassage) time.Ticks += static_cast<uint64_t>(std::llround((next - time.Local) * 86400000.0));
        time.Local = time.Utc = next;
    }
    void TearDown() override {
        // The clock is destroyed before the base tears down the loop it was built on.
        clock.reset();
        ManualLoopTest::TearDown();
    }
    TXManualTimeSource time;
    std::unique_ptr<TXAPClock> clock;
    ClockLog log;
};

TEST_F(ClockTest, PassingMidnight) {
    Start({2026, 12, 31, 23, 59, 30});
    SetTime({2027, 1, 1, 0, 0, 1});
    clock->Tick();
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed", "day", "x0", "hour", "minute", "tick"}));
    // The exact minute at midnight is minute 0 and carries exactly midnight, with no seconds.
    EXPECT_DOUBLE_EQ(log.exactTimes[0], EncodeDate(2027, 1, 1));
    EXPECT_EQ(clock->DayOfWeek, 5);  // 1 January 2027 is a Friday
}

TEST_F(ClockTest, WakingFromSleepRaisesEveryMissedMinute) {
    Start({2026, 12, 11, 22, 10, 15});
    SetTime({2026, 12, 12, 8, 30, 20}, false);  // the monotonic counter stood still during the sleep
    clock->Tick();
    // 22:10 is minute 1330, so the old day yields x1331 to x1439 (109 entries, indices 0 to 108),
    // then day, then x0 to x510, where 510 is 8:30.
    EXPECT_EQ(log.events, Range(Range({"changed"}, 1331, 1439, {"day"}), 0, 510, {"minute", "tick"}));
    // Minutes of the old day carry the seconds of the last reading; those of the new day start at 0 seconds.
    EXPECT_NEAR(log.exactTimes[0], EncodeDateTime({2026, 12, 11, 22, 11, 15}), 1e-9);
    EXPECT_NEAR(log.exactTimes[108], EncodeDateTime({2026, 12, 11, 23, 59, 15}), 1e-9);
    EXPECT_NEAR(log.exactTimes[109], EncodeDate(2026, 12, 12), 1e-9);
    EXPECT_NEAR(log.exactTimes.back(), EncodeDateTime({2026, 12, 12, 8, 30, 0}), 1e-9);
}

TEST_F(ClockTest, SettingTheClockBackRaisesNoExactMinutes) {
    Start({2026, 6, 1, 10, 30, 0});
    SetTime({2026, 6, 1, 10, 20, 0}, false);
    clock->Tick();
    // Going back raises no exact minutes, only changed and minute.
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed", "minute", "tick"}));
    log.events.clear();
    SetTime({2026, 6, 1, 10, 21, 0});
    clock->Tick();
    // One real minute forward from 10:20 raises minute 621, 10:21.
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed", "x621", "minute", "tick"}));
}

TEST_F(ClockTest, AnObserverThatRaisesBeforeTheUpdateMakesTheIntervalRepeat) {
    Start({2026, 6, 1, 9, 58, 0});
    // Only the first exact minute throws: moving from 9:58 to 10:00 it fails at x599, and the next
    // Tick repeats x599 and x600.
    int failures = 1;
    log.action = [&](IXNotification* n) {
        if (AspectAs<TXTimeExactMinuteAspect>(n) && failures-- > 0)
            throw std::runtime_error("observer failed");
    };
    SetTime({2026, 6, 1, 10, 0, 0});
    EXPECT_THROW(clock->Tick(), std::runtime_error);
    log.events.clear();
    SetTime({2026, 6, 1, 10, 0, 1});
    clock->Tick();
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed", "x599", "x600", "hour", "minute", "tick"}));

    // An hour observer that raises does not cause repeats.
    failures = 0;
    log.action = [&](IXNotification* n) {
        if (n->GetAspect()->InheritsFrom(TXTimeHourAspect::StaticClass()))
            throw std::runtime_error("hour failed");
    };
    // The hour observer throws after the new minute has been taken, so the next Tick at 11:00:01
    // finds nothing new and only ticks.
    SetTime({2026, 6, 1, 11, 0, 0});
    EXPECT_THROW(clock->Tick(), std::runtime_error);
    log.events.clear();
    SetTime({2026, 6, 1, 11, 0, 1});
    clock->Tick();
    EXPECT_EQ(log.events, (std::vector<std::string>{"tick"}));
}

TEST_F(ClockTest, TicksEverySecondOnTheMessageLoop) {
    Start({2026, 6, 1, 12, 0, 10});
    for (int i = 1; i <= 3; ++i) {
        SetTime({2026, 6, 1, 12, 0, 10 + i});
        // Each second of loop time fires the clock's timer once, three ticks in all.
        Advance(1000);
    }
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "tick"), 3);
}

// With minute resolution the clock sleeps until just after the next change of minute, then a minute at a
// time, also after an observer raised; back at second resolution it ticks every second again.
TEST_F(ClockTest, MinuteResolutionWakesOnceAMinute) {
    Start({2026, 6, 1, 12, 0, 10});
    clock->SetMinuteResolution(true);
    SetTime({2026, 6, 1, 12, 0, 59});
    // 49 seconds from 12:00:10 reach 12:00:59, still short of the next minute, so nothing is
    // raised.
    Advance(49000);
    EXPECT_TRUE(log.events.empty());
    SetTime({2026, 6, 1, 12, 1, 0});
    // Just after 12:01 the clock wakes and raises minute 721.
    Advance(1100);
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed", "x721", "minute", "tick"}));
    log.events.clear();
    log.action = [](IXNotification* n) {
        if (AspectAs<TXTimeExactMinuteAspect>(n)) throw std::runtime_error("observer failed");
    };
    // The exception thrown inside the timer is swallowed so Advance can continue.
    Loop().OnException = [](std::exception_ptr) {};
    SetTime({2026, 6, 1, 12, 2, 0});
    Advance(59000);
    EXPECT_TRUE(log.events.empty());
    Advance(1100);
    // The wake raises x722, whose observer throws, so minute and tick never come.
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed", "x722"}));
    log.events.clear();
    log.action = nullptr;
    SetTime({2026, 6, 1, 12, 3, 0});
    Advance(60100);  // the failed minute again, and the next one
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed", "x722", "x723", "minute", "tick"}));
    log.events.clear();
    clock->SetMinuteResolution(false);
    for (int i = 1; i <= 3; ++i) {
        SetTime({2026, 6, 1, 12, 3, i});
        Advance(1000);
    }
    EXPECT_EQ(log.events, (std::vector<std::string>{"tick", "tick", "tick"}));
}

TEST_F(ClockTest, SystemTimeChangeReadsTheClockAndTicksAtOnce) {
    Start({2026, 6, 1, 12, 0, 0});
    SetTime({2026, 6, 1, 12, 5, 0}, false);
    // The system's time-change message makes the clock read at once: 12:01 to 12:05 are minutes
    // 721 to 725.
    Loop().SendMessage(TXAPCoreApp::Instance().Engine().GetHandle(), WM_TIMECHANGE);
    EXPECT_EQ(log.events, Range({"changed"}, 721, 725, {"minute", "tick"}));
}

TEST_F(ClockTest, AJumpOfTheWallClockIsNoticedWithoutTheSystemsMessage) {
    Start({2026, 6, 1, 12, 0, 0});
    int changes = 0;
    struct Counter {
        int* n;
        void On(IXNotification*) { ++*n; }
    } counter{&changes};
    TXAPCoreApp::Instance().Engine().AddObserver<TXSystemTimeChangedAspect>(
        TXObserverHandler::Of<&Counter::On>(&counter));
    SetTime({2026, 6, 1, 12, 0, 1});
    clock->Tick();
    // One second on both the wall clock and the monotonic counter is no jump.
    EXPECT_EQ(changes, 0);
    SetTime({2026, 6, 1, 14, 0, 1}, false);  // set forward two hours
    clock->Tick();
    // Two hours on the wall clock with the counter still counts as one system time change.
    EXPECT_EQ(changes, 1);
    time.Local += 1.0 / 24;  // a new time zone: local moves, UTC does not
    clock->Tick();
    EXPECT_EQ(changes, 2);
}

TEST_F(ClockTest, GearCallsItsEventsOnlyWhenStarted) {
    Start({2026, 6, 1, 12, 0, 0});
    struct Events {
        std::vector<std::string> log;
        void Minute(TXObject*) { log.push_back("minute"); }
        void Day(TXObject*) { log.push_back("day"); }
        void Exact(TXObject*, TXDateTime, uint16_t m) { log.push_back("x" + std::to_string(m)); }
    } ev;
    auto gear = MakeComponent<TXClockGear>(nullptr, clock.get());
    gear->SetOnMinute(TXNotifyEvent::Of<&Events::Minute>(&ev));
    SetTime({2026, 6, 1, 12, 1, 0});
    clock->Tick();
    // Before Start the gear's OnMinute stays silent even though a minute passed.
    EXPECT_TRUE(ev.log.empty());
    gear->SetOnDay(TXNotifyEvent::Of<&Events::Day>(&ev));
    gear->SetOnExactMinute(TXDateTimeEvent::Of<&Events::Exact>(&ev));
    gear->Start();
    // Start raises day, the current exact minute 721 and minute at once, for the handlers set at
    // that moment.
    EXPECT_EQ(ev.log, (std::vector<std::string>{"day", "x721", "minute"}));
    ev.log.clear();
    gear->SetOnExactMinute(nullptr);
    SetTime({2026, 6, 1, 12, 2, 0});
    clock->Tick();
    // With OnExactMinute cleared only the minute event fires.
    EXPECT_EQ(ev.log, (std::vector<std::string>{"minute"}));
    // Destroying the gear removes its observer from the clock.
    gear.reset();
    EXPECT_EQ(clock->Observable().ObserverCount(), 1);  // only the test's own log is left
}

}  // namespace
}  // namespace vx
