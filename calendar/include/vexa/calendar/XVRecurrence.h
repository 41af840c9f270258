// The month evaluator: for one event and one month, the days an occurrence falls on and which part of the
// occurrence each day holds; and the editors' mapping from the repeat choices to the rule's fields.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "vexa/calendar/XVDataClasses.h"
#include "vexa/core/XTime.h"

namespace vx {

// Mask bits of a day.
enum TXVDayMark : uint8_t {
    vdmAllDay = 1,     // all-day occurrence
    vdmTimed = 2,      // timed occurrence that starts and ends on the day
    vdmFirstDay = 4,   // first day of a timed occurrence over several days
    vdmMiddleDay = 8,  // a whole day inside it
    vdmLastDay = 16,   // its last day
};

constexpr int16_t kVNoMinute = INT16_MIN;

struct TXVMonthMask {
    std::array<uint8_t, 31> days{};  // index d-1 for day d; days beyond the month stay 0
    bool touched = false;            // whether any occurrence touches the month
    // The minute an occurrence starts or ends on the day when it differs from the event's own (an event
    // in another time zone, an extra date at another time); kVNoMinute for the event's own.
    std::array<int16_t, 31> startMinute = Filled(), endMinute = Filled();

private:
    static std::array<int16_t, 31> Filled() {
        std::array<int16_t, 31> a;
        a.fill(kVNoMinute);
        return a;
    }
};

// Pure: reads the event (and the zone conversion of TXVClocks), changes nothing. Every day an occurrence
// touches is marked, the last occurrence of a bounded series included; no occurrence comes before the
// start. Several repeating rule items give the union of their occurrences, RDates add occurrences and
// ExDates take them away; an event with a TimeZone is evaluated in that zone and each occurrence converted
// to local time on its own.
TXVMonthMask EvaluateMonth(const TXCustomVEventObject& event, int year, int month);

// ---- the editors' mapping ----

// The repeat choices of events ("One time", "Hourly", "Daily", "Weekly", "Monthly", "Yearly") and of
// holidays ("One time", "Weekly", "Monthly", "Yearly").
TXVFrequency RepeatChoiceFrequency(int index, bool holiday);
// "One time" clears the rule and adds one vfqNone item; anything else makes sure there is one item and sets
// its frequency ("Yearly" also sets the interval to 1).
void SetRepeatChoice(TXCustomVEventObject& event, int index, bool holiday);
// The "until" box: checked gives vreEndDate with the date, unchecked vreForever (the date is kept).
void SetUntil(TXVRecurrenceItem& rule, bool checked, TXDateTime date);
// The interval edit: its number, or the spinner's position when the text is no number; hourly and daily
// pages also clear all ten collections.
void SetInterval(TXVRecurrenceItem& rule, const std::string& text, uint32_t spinner, bool clearLists);
// The weekly page: one ByWeekDay item (Value 0) per checked day, Monday first.
void SetWeeklyDays(TXVRecurrenceItem& rule, const std::array<bool, 7>& days);
// The monthly page: positions First … Fourth, Last; days Monday … Sunday; "Last day of the month".
struct TXVMonthlyChoice {
    std::array<bool, 5> positions{};
    std::array<bool, 7> days{};
    bool lastDayOfMonth = false;
};
void SetMonthly(TXVRecurrenceItem& rule, const TXVMonthlyChoice& choice);
TXVMonthlyChoice ReadMonthly(const TXVRecurrenceItem& rule);
// The start page: "at" unchecked makes both dates whole days; with "End" unchecked the end is the start;
// an end before the start is moved to the start date. Saving enables the event.
void SetStartPage(TXCustomVEventObject& event, TXDateTime startDate, TXDateTime startTime, bool atTime,
                  bool hasEnd, TXDateTime endDate, TXDateTime endTime);

}  // namespace vx
