// The month evaluator: for one event and one month, the days an occurrence falls on and which part of the
// occurrence each day holds; and the editors' mapping from the repeat choices to the rule's fields.
#pragma once

#include <array>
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

struct TXVMonthMask {
    std::array<uint8_t, 31> days{};  // index d-1 for day d; days beyond the month stay 0
    bool touched = false;            // whether any occurrence touches the month
};

// Pure: reads the event, changes nothing.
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
