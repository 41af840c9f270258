// Date-times (days since 30 December 1899) and the injectable time source.
#pragma once

#include <cstdint>

#include "vexa/core/XProperties.h"

namespace vx {

struct TXDateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Encodes a local calendar date and time (proleptic Gregorian); day counts run before 1899 as negative
// numbers, whose fraction is still the time of day. A month outside 1 … 12 carries into the year and a day
// outside the month runs on into the months around it (day 0 is the last day of the month before).
TXDateTime EncodeDateTime(const TXDateParts& p);
TXDateTime EncodeDate(int year, int month, int day);
// Any double decodes: not a number as 0 (30 December 1899), and whole days further than 10^10 from it
// (infinities included) as that limit.
TXDateParts DecodeDateTime(TXDateTime dt);
// Days from 1 to 7, Sunday = 1; any double as DecodeDateTime takes it.
int DayOfWeek(TXDateTime dt);
bool IsLeapYear(int year);
// The month carries into the year as in EncodeDate.
int DaysInMonth(int year, int month);
// Whether a date-time can be shown: a number whose date lies in the years 1 … 9999. Date-times read
// from files must be.
bool IsValidDateTime(TXDateTime dt);

// Where the time comes from: the system, or a test's manual clock.
class IXTimeSource {
public:
    virtual ~IXTimeSource() = default;
    virtual TXDateTime LocalNow() = 0;
    virtual TXDateTime UtcNow() = 0;
    // Milliseconds of a monotonic counter.
    virtual uint64_t TickMs() = 0;
};

// The system clock (C library local time).
class TXSystemTimeSource : public IXTimeSource {
public:
    TXDateTime LocalNow() override;
    TXDateTime UtcNow() override;
    uint64_t TickMs() override;
    static TXSystemTimeSource& Instance();
};

// A clock that moves only when told to.
class TXManualTimeSource : public IXTimeSource {
public:
    explicit TXManualTimeSource(TXDateTime now = 0) : Local(now), Utc(now) {}
    TXDateTime LocalNow() override { return Local; }
    TXDateTime UtcNow() override { return Utc; }
    uint64_t TickMs() override { return Ticks; }
    TXDateTime Local;
    TXDateTime Utc;
    uint64_t Ticks = 0;
};

}  // namespace vx
