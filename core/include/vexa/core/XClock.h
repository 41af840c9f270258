// The clock service: a one-second tick turned into tick, time-changed, exact-minute, day, hour and minute
// notifications; and the clock gear, the component form of the same events.
#pragma once

#include <cstdint>

#include "vexa/core/XComponent.h"
#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XTime.h"

namespace vx {

class TXAPClock : public TXInitializableObject {
    VX_CLASS(TXAPClock, TXInitializableObject)
public:
    // The clock reads its time from Time and ticks on Loop every second; its observable is bound to Engine.
    TXAPClock(IXTimeSource& time, TXMessageLoop& loop, TXAppEngine* engine);
    ~TXAPClock() override;
    void Initialize() override;

    // The singleton on the core application's time source, loop and engine, created on first use.
    static TXAPClock& Instance();
    static void Finalize();
    static bool Exists();

    // Re-reads the time zone (the C library reads it with every conversion), then the time.
    virtual void RefreshTimeZone();
    // Reads the clock and updates the fields; returns the current local date-time.
    virtual TXDateTime ReadTime();
    // One tick: what the one-second timer does (public so tests can step the clock).
    void Tick();
    // With minute resolution the timer fires just after each change of minute instead of every second (tick
    // notifications then come once a minute too): a program that shows nothing finer than minutes wakes
    // once a minute when idle. A jump of the wall clock is then noticed at the next minute.
    void SetMinuteResolution(bool on);
    bool MinuteResolution() const { return m_minuteResolution; }

    TXObservable& Observable() { return *m_observable; }
    TXDateTime StartDateTime() const { return m_start; }
    TXDateTime PreviousDateTime() const { return m_previous; }
    TXDateTime LocalNow() const { return m_local; }
    TXDateTime UtcNow() const { return m_utc; }
    TXDateTime UtcMinusLocal() const { return m_utcMinusLocal; }
    uint16_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;  // DayOfWeek: 1 Monday … 7 Sunday
    uint16_t Hour = 0, Minute = 0, Second = 0, MSec = 0;
    uint16_t MinuteOfDay() const { return static_cast<uint16_t>(Hour * 60 + Minute); }
    uint16_t LastMinuteOfDay() const { return m_lastMinute; }
    bool TickPhase() const { return m_tickPhase; }

private:
    void OnSystemTimeChanged(IXNotification*);
    // True when the wall clock jumped against the monotonic one, or the zone offset changed.
    bool ClockJumped();
    template <class A, class... Args>
    void Raise(Args&&... args) {
        m_observable->NotifyAspect<A>(this, std::forward<Args>(args)...);
    }

    IXTimeSource& m_time;
    TXMessageLoop& m_loop;
    TXAppEngine* m_engine;
    std::unique_ptr<TXObservable> m_observable;
    uint32_t m_timer = 0;
    bool m_minuteResolution = false;
    // Arms the timer for the next tick (a second, or the next change of minute).
    void Schedule();
    TXDateTime m_start = 0, m_previous = 0, m_local = 0, m_utc = 0, m_utcMinusLocal = 0;
    uint16_t m_lastMinute = 0;
    bool m_tickPhase = false;
    // For the jump check: the last readings of the wall clock and the monotonic counter.
    TXDateTime m_lastUtc = 0;
    uint64_t m_lastTicks = 0;
};

using TXDateTimeEvent = TXMethod<void(TXObject* sender, TXDateTime dateTime, uint16_t minuteOfDay)>;
using TXTickEvent = TXMethod<void(TXObject* sender, bool tick)>;

// The clock's events for a component owner; inactive until Start.
class TXClockGear : public TXComponent {
    VX_CLASS(TXClockGear, TXComponent)
public:
    explicit TXClockGear(TXComponent* owner = nullptr, TXAPClock* clock = nullptr);
    ~TXClockGear() override;

    // Assigning an event subscribes the gear to that kind of notification; clearing it unsubscribes.
    void SetOnExactMinute(const TXDateTimeEvent& e);
    void SetOnMinute(const TXNotifyEvent& e);
    void SetOnHour(const TXNotifyEvent& e);
    void SetOnDay(const TXNotifyEvent& e);
    void SetOnChanged(const TXNotifyEvent& e);
    void SetOnTick(const TXTickEvent& e);

    // Activates the gear and calls OnDay, OnExactMinute, OnMinute, OnChanged and OnTick once (not OnHour).
    void Start();
    bool Active() const { return m_active; }

private:
    void HandleExactMinute(IXNotification* n);
    void HandleMinute(IXNotification*);
    void HandleHour(IXNotification*);
    void HandleDay(IXNotification*);
    void HandleChanged(IXNotification*);
    void HandleTick(IXNotification* n);
    void Bind(const TXClassInfo& aspect, const TXObserverHandler& handler, bool on);

    TXAPClock& m_clock;
    bool m_active = false;
    TXDateTimeEvent m_onExactMinute;
    TXNotifyEvent m_onMinute, m_onHour, m_onDay, m_onChanged;
    TXTickEvent m_onTick;
};

}  // namespace vx
