// The active calendar engine: for each requested month, per day the holiday flag and colours, the entries
// of holidays and events with their times, and the day's journal; filled month by month on demand
// and patched in place when calendar data are edited.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "vexa/calendar/XVRecurrence.h"
#include "vexa/calendar/XVTree.h"
#include "vexa/core/XGears.h"

namespace vx {

struct TXVActiveEventObject {
    int32_t day = 0;                        // whole days of the date-time scale
    int16_t startMinute = -1;               // -1 from the beginning of the day
    int16_t endMinute = -1;                 // 1441 past its end; -1 and -1 all day
    TXCustomVEventObject* event = nullptr;  // not owned
};

struct TXVActiveDay {
    uint16_t year = 0, month = 0, day = 0;
    TXDateTime date = 0;  // 0 for a day number the month does not have
    TXVJournalObject* journal = nullptr;
    bool holiday = false;
    TXColor bgColor = clNone, textColor = clNone;
    std::vector<TXVActiveEventObject> entries;
};

struct TXVActiveMonth {
    bool computed = false;
    uint16_t year = 0, month = 0;
    TXDateTime firstDay = 0;
    std::array<TXVActiveDay, 31> days;
    int Length() const { return DaysInMonth(year, month); }
};

struct TXVActiveYear {
    uint16_t year = 0;
    TXDateTime firstDay = 0;
    std::array<TXVActiveMonth, 12> months;
};

class TXVActiveEventsEngine : public TXEngineBox {
    VX_CLASS(TXVActiveEventsEngine, TXEngineBox)
public:
    using TXEngineBox::TXEngineBox;
    void SetCalendars(TXVCalendars* calendars) { m_calendars = calendars; }
    TXVCalendars* Calendars() const { return m_calendars; }
    // Set by the calendar dialogs after every committed edit; the desk engine clears it when it composes.
    bool Changed = false;

protected:
    TXVCalendars* m_calendars = nullptr;
};

class TXVActiveCalendarEngine : public TXVActiveEventsEngine {
    VX_CLASS(TXVActiveCalendarEngine, TXVActiveEventsEngine)
public:
    using TXVActiveEventsEngine::TXVActiveEventsEngine;

    // The year's index in the cache, adding the year (nothing computed) when missing.
    int FindOrAddYear(int year);
    TXVActiveYear& Year(int index) { return *m_years[static_cast<size_t>(index)]; }
    int YearCount() const { return static_cast<int>(m_years.size()); }
    // The month, computed once: journals linked, holidays and events evaluated.
    TXVActiveMonth& EnsureMonth(int year, int month);

    void EventAdded(TXCustomVEventObject* event);
    void EventRemoved(TXCustomVEventObject* event);
    void JournalAttached(TXVJournalObject* journal);
    void JournalDetached(TXVJournalObject* journal);
    // Holiday and event evaluations so far (a month is computed once).
    int Evaluations() const { return m_evaluations; }

private:
    void LinkJournals(TXVActiveMonth& m);
    void ComputeEntries(TXVActiveMonth& m);
    // Evaluates the event for the month and adds its entries.
    TXVMonthMask AddEntries(TXVActiveMonth& m, TXCustomVEventObject* event);
    void Summarize(TXVActiveDay& d);
    TXVActiveDay* DayOf(TXDateTime date);

    std::vector<std::unique_ptr<TXVActiveYear>> m_years;
    int m_evaluations = 0;
};

}  // namespace vx
