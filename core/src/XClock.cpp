/*
 * Drives a clock service from one-shot loop timers. Each tick reads the time source into the
 * calendar fields and checks for a jump of the system clock or a new time zone; a jump is
 * announced as a system time change, whose handler takes a new baseline and ticks again. On a new
 * minute it raises the changed, exact-minute, hour, day and minute aspects, and on every tick the
 * tick aspect. Initialize creates the observable, takes the start time and arms the first timer.
 * TXClockGear forwards chosen aspects to its event handlers once Start has run.
 */
#include "vexa/core/XClock.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {
TXAPClock*& ClockSlot() {
    static TXAPClock* clock = nullptr;
    return clock;
}
// One minute and two seconds, both as fractions of a day.
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kJumpTolerance = 2.0 / 86400.0;  // two seconds
// floor, so a negative date-time before 1899 also rounds down to the start of its day.
TXDateTime WholeDay(TXDateTime dt) {
    return std::floor(dt);
}
}  // namespace

TXAPClock::TXAPClock(IXTimeSource& time, TXMessageLoop& loop, TXAppEngine* engine)
    : m_time(time), m_loop(loop), m_engine(engine) {}

TXAPClock::~TXAPClock() {
    if (m_timer) m_loop.KillTimer(m_timer);
    if (m_engine) m_engine->RemoveHandler(TXObserverHandler::Of<&TXAPClock::OnSystemTimeChanged>(this));
    if (ClockSlot() == this) ClockSlot() = nullptr;
}

void TXAPClock::Initialize() {
    m_observable = std::make_unique<TXObservable>(m_engine);
    RefreshTimeZone();
    // Starting from now, the first tick raises no minutes that have already passed.
    m_start = m_previous = m_local;
    m_lastMinute = MinuteOfDay();
    Schedule();
    if (m_engine)
        m_engine->AddObserver<TXSystemTimeChangedAspect>(
            TXObserverHandler::Of<&TXAPClock::OnSystemTimeChanged>(this));
}

TXAPClock& TXAPClock::Instance() {
    if (!ClockSlot()) {
        TXAPCoreApp& core = TXAPCoreApp::Instance();
        ClockSlot() = New<TXAPClock>(core.Time(), core.Loop(), &core.Engine());
    }
    return *ClockSlot();
}

void TXAPClock::Finalize() {
    delete ClockSlot();
    ClockSlot() = nullptr;
}

bool TXAPClock::Exists() {
    return ClockSlot() != nullptr;
}

void TXAPClock::RefreshTimeZone() {
    ReadTime();
    // The baseline of ClockJumped: UTC and the monotonic counter taken together.
    m_lastUtc = m_utc;
    m_lastTicks = m_time.TickMs();
}

TXDateTime TXAPClock::ReadTime() {
    m_utc = m_time.UtcNow();
    m_local = m_time.LocalNow();
    TXDateParts p = DecodeDateTime(m_local);
    Year = static_cast<uint16_t>(p.year);
    Month = static_cast<uint16_t>(p.month);
    Day = static_cast<uint16_t>(p.day);
    Hour = static_cast<uint16_t>(p.hour);
    Minute = static_cast<uint16_t>(p.minute);
    Second = static_cast<uint16_t>(p.second);
    MSec = static_cast<uint16_t>(p.millisecond);
    // Turns Sunday = 1 into Monday = 1: Sunday 1 gives 6 % 7 + 1 = 7, Monday 2 gives 7 % 7 + 1 =
    // 1.
    DayOfWeek = static_cast<uint16_t>((vx::DayOfWeek(m_local) + 5) % 7 + 1);
    m_utcMinusLocal = m_utc - m_local;
    return m_local;
}

bool TXAPClock::ClockJumped() {
    TXDateTime zone = m_utcMinusLocal;
    uint64_t ticks = m_time.TickMs();
    TXDateTime utc = m_time.UtcNow();
    // Expected UTC is the last UTC plus the elapsed counter time in days (86,400,000 ms a day).
    // Example: 1000 ms later it is last + 1/86400, and a reading 5 s off it passes the 2 s
    // tolerance.
    double expected = m_lastUtc + static_cast<double>(ticks - m_lastTicks) / 86400000.0;
    bool jumped = std::fabs(utc - expected) > kJumpTolerance;
    // The baseline moves on at each call, so one jump is reported once.
    m_lastUtc = utc;
    m_lastTicks = ticks;
    // A zone change is a UTC-minus-local offset more than two seconds from the one of the last
    // ReadTime.
    bool zoneChanged = std::fabs((utc - m_time.LocalNow()) - zone) > kJumpTolerance;
    return jumped || zoneChanged;
}

void TXAPClock::Schedule() {
    if (m_timer) m_loop.KillTimer(m_timer);
    uint32_t ms = 1000;
    if (m_minuteResolution) {
        // A little after the next change of minute; a timer that fires early ticks without a new minute and
        // is armed again for the rest.
        constexpr uint32_t kAfter = 50;
        // Example: at 42 s 300 ms, into is 42300 and ms is 60000 - 42300 + 50 = 17750; the clamp
        // keeps ms at 51 or more.
        const uint32_t into = std::min<uint32_t>(Second * 1000u + MSec, 59999);
        ms = 60000 - into + kAfter;
    }
    m_timer = m_loop.SetTimer(ms, [this] {
        m_timer = 0;  // the loop removed the one-shot timer
        // The next tick is armed also when an observer raises.
        struct Again {
            TXAPClock* clock;
            ~Again() {
                // Rearms after Tick, also when it raises, unless a timer was armed during Tick.
                if (!clock->m_timer) clock->Schedule();
            }
        } again{this};
        Tick();
    });
}

void TXAPClock::SetMinuteResolution(bool on) {
    if (on == m_minuteResolution) return;
    m_minuteResolution = on;
    // Rearmed only while a timer runs, so an uninitialized clock is not started.
    if (m_timer) Schedule();
}

void TXAPClock::OnSystemTimeChanged(IXNotification*) {
    // The new baseline lets the following Tick pass ClockJumped and tick normally.
    RefreshTimeZone();
    Tick();
}

void TXAPClock::Tick() {
    // A jump of the system clock or a new time zone is announced like the system's time-change message.
    if (m_engine && ClockJumped()) {
        // Tick stops here; OnSystemTimeChanged, observing this aspect since Initialize, refreshes
        // and ticks again.
        m_engine->NotifyAspect<TXSystemTimeChangedAspect>(m_engine);  // its handler ticks
        return;
    }
    ReadTime();
    m_tickPhase = !m_tickPhase;
    const uint16_t m = MinuteOfDay();
    const uint16_t last = m_lastMinute;
    if (m != last) {
        Raise<TXTimeChangedAspect>();
        // On a new date, the rest of the old day's minutes, then the day aspect, then minutes 0 …
        // m. Example: last 1438, m 1 raises 1439, the day, then 0 and 1.
        if (WholeDay(m_local) != WholeDay(m_previous)) {
            for (int i = last + 1; i <= 1439; ++i)
                Raise<TXTimeExactMinuteAspect>(m_previous + (i - last) * kMinute, static_cast<uint16_t>(i));
            Raise<TXTimeDayAspect>();
            for (int i = 0; i <= m; ++i)
                Raise<TXTimeExactMinuteAspect>(WholeDay(m_local) + i * kMinute, static_cast<uint16_t>(i));
        } else if (m > last) {
            for (int d = 1; d <= m - last; ++d)
                Raise<TXTimeExactMinuteAspect>(m_previous + d * kMinute, static_cast<uint16_t>(last + d));
        }
        // Only now: an observer that raised above makes the next tick repeat this interval.
        m_lastMinute = m;
        m_previous = m_local;
        if (Minute == 0) Raise<TXTimeHourAspect>();
        Raise<TXTimeMinuteAspect>();
    }
    // The tick aspect goes out on every tick, also without a new minute.
    Raise<TXTimeTickAspect>(m_tickPhase);
}

// ---- clock gear ----

TXClockGear::TXClockGear(TXComponent* owner, TXAPClock* clock)
    : TXComponent(owner), m_clock(clock ? *clock : TXAPClock::Instance()) {}

TXClockGear::~TXClockGear() {
    // Drops every observer belonging to this gear from the clock.
    m_clock.Observable().RemoveObjectObservers(this);
}

void TXClockGear::Bind(const TXClassInfo& aspect, const TXObserverHandler& handler, bool on) {
    if (on)
        m_clock.Observable().AddObserver(aspect, handler);
    else
        m_clock.Observable().RemoveObserver(aspect, handler);
}

void TXClockGear::SetOnExactMinute(const TXDateTimeEvent& e) {
    m_onExactMinute = e;
    // A set handler binds its aspect and an empty one unbinds it.
    Bind(TXTimeExactMinuteAspect::StaticClass(), TXObserverHandler::Of<&TXClockGear::HandleExactMinute>(this),
         bool(e));
}
void TXClockGear::SetOnMinute(const TXNotifyEvent& e) {
    m_onMinute = e;
    Bind(TXTimeMinuteAspect::StaticClass(), TXObserverHandler::Of<&TXClockGear::HandleMinute>(this), bool(e));
}
void TXClockGear::SetOnHour(const TXNotifyEvent& e) {
    m_onHour = e;
    Bind(TXTimeHourAspect::StaticClass(), TXObserverHandler::Of<&TXClockGear::HandleHour>(this), bool(e));
}
void TXClockGear::SetOnDay(const TXNotifyEvent& e) {
    m_onDay = e;
    Bind(TXTimeDayAspect::StaticClass(), TXObserverHandler::Of<&TXClockGear::HandleDay>(this), bool(e));
}
void TXClockGear::SetOnChanged(const TXNotifyEvent& e) {
    m_onChanged = e;
    Bind(TXTimeChangedAspect::StaticClass(), TXObserverHandler::Of<&TXClockGear::HandleChanged>(this),
         bool(e));
}
void TXClockGear::SetOnTick(const TXTickEvent& e) {
    m_onTick = e;
    Bind(TXTimeTickAspect::StaticClass(), TXObserverHandler::Of<&TXClockGear::HandleTick>(this), bool(e));
}

void TXClockGear::HandleExactMinute(IXNotification* n) {
    // Handlers do nothing until Start has run.
    if (!m_active || !m_onExactMinute) return;
    auto* a = AspectAs<TXTimeExactMinuteAspect>(n);
    m_onExactMinute(this, a->DateTime, a->MinuteOfDay);
}
void TXClockGear::HandleMinute(IXNotification*) {
    if (m_active && m_onMinute) m_onMinute(this);
}
void TXClockGear::HandleHour(IXNotification*) {
    if (m_active && m_onHour) m_onHour(this);
}
void TXClockGear::HandleDay(IXNotification*) {
    if (m_active && m_onDay) m_onDay(this);
}
void TXClockGear::HandleChanged(IXNotification*) {
    if (m_active && m_onChanged) m_onChanged(this);
}
void TXClockGear::HandleTick(IXNotification* n) {
    if (m_active && m_onTick) m_onTick(this, AspectAs<TXTimeTickAspect>(n)->Phase);
}

// Activates the gear and calls each set handler once with the current values, in the order day,
// exact minute, minute, changed, tick, so it begins up to date without waiting for the next
// minute.
void TXClockGear::Start() {
    m_active = true;
    if (m_onDay) m_onDay(this);
    if (m_onExactMinute) m_onExactMinute(this, m_clock.LocalNow(), m_clock.MinuteOfDay());
    if (m_onMinute) m_onMinute(this);
    if (m_onChanged) m_onChanged(this);
    if (m_onTick) m_onTick(this, m_clock.TickPhase());
}

}  // namespace vx
