/*
 * Checks the date-time number functions: a whole part counting days from 1899-12-30 (day 0) and a
 * fraction for the time of day. The checks use known dates and weekdays, leap-year and
 * month-length rules, and carrying of out-of-range months and days. Results are also compared with
 * a civil-date reference written out in this file, both exhaustively over eight centuries and on
 * random values. The last test feeds NaN, infinities and extreme magnitudes.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "vexa/core/XTime.h"

namespace vx {
namespace {

// Proleptic Gregorian civil-date arithmetic written out by hand (days since 1970-01-01), to hold the
// calendar-type implementation to the same results.
namespace reference {
// The count runs in 400-year eras of 146097 days, with years starting in March so that a leap day
// is the year's last day. The final constant moves day 0 to 1970-01-01. Traced for 1970-01-01:
// y=1969, era=4, yoe=369, doy=306, doe=135080, and 4×146097+135080−719468 = 0.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as months of the previous year.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
// Splits dt into a truncated day and the milliseconds of its fraction, rounded to the nearest
// millisecond. The day is then shifted so that 0 is 0000-03-01, and the inverse of DaysFromCivil
// is applied.
TXDateParts Decode(TXDateTime dt) {
    TXDateParts p;
    double whole = std::trunc(dt);
    // The magnitude of the fraction is used, so -1.25 means day -1 at 06:00 and not a time before
    // midnight.
    auto ms = static_cast<int64_t>(std::llround(std::fabs(dt - whole) * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        // A fraction that rounds to a full day moves the date away from zero, which is one day on
        // for positive numbers and one day back for negative ones.
        whole += dt >= 0 ? 1 : -1;
    }
    // 25569 is the number of 1970-01-01, and 719468 its distance from 0000-03-01.
    int64_t z = static_cast<int64_t>(whole) - 25569 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days of the 4-, 100- and 400-year rules within the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March = 0.
    const int64_t mp = (5 * doy + 2) / 153;
    p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February (mp 10 and 11) belong to the following civil year.
    p.year = static_cast<int>(yoe + era * 400 + (p.month <= 2));
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}
}  // namespace reference

// All seven fields go into one expectation, so a mismatch prints both dates in full.
void ExpectSameParts(const TXDateParts& got, const TXDateParts& want, double dt) {
    EXPECT_TRUE(got.year == want.year && got.month == want.month && got.day == want.day &&
                got.hour == want.hour && got.minute == want.minute && got.second == want.second &&
                got.millisecond == want.millisecond)
        << "date-time " << dt << ": got " << got.year << "-" << got.month << "-" << got.day << " " << got.hour
        << ":" << got.minute << ":" << got.second << "." << got.millisecond << ", want " << want.year << "-"
        << want.month << "-" << want.day << " " << want.hour << ":" << want.minute << ":" << want.second
        << "." << want.millisecond;
}

// Day 0 is a Saturday, which is 7 when Sunday is 1. 1900-03-01 being 61 shows that 1900 gets no 29
// February: day 2 is 1 January, plus 31 and 28 days.
TEST(TimeTest, KnownDatesTheirNumbersAndWeekdays) {
    struct Case {
        int year, month, day;
        double number;
        int weekDay;  // Sunday = 1
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 7},   {1899, 12, 31, 1, 1},       {1899, 12, 29, -1, 6},
        {1900, 1, 1, 2, 2},     {1900, 3, 1, 61, 5},        {1970, 1, 1, 25569, 5},
        {2000, 1, 1, 36526, 7}, {2000, 3, 1, 36586, 4},     {2026, 12, 25, 46381, 6},
        {1, 1, 1, -693593, 2},  {9999, 12, 31, 2958465, 6}, {1600, 2, 29, -109512, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.number) << c.year << "-" << c.month << "-" << c.day;
        TXDateParts p = DecodeDateTime(c.number);
        EXPECT_EQ(p.year * 10000 + p.month * 100 + p.day, c.year * 10000 + c.month * 100 + c.day) << c.number;
        EXPECT_EQ(DayOfWeek(c.number), c.weekDay) << c.number;
    }
    // Before 1899 the fraction is still the time of day of the (truncated) day number.
    EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0}), -1.25);
    ExpectSameParts(DecodeDateTime(-1.25), {1899, 12, 29, 6, 0, 0, 0}, -1.25);
    // -0.5 truncates to day 0, so the date stays 1899-12-30 with the half day as 12:00.
    ExpectSameParts(DecodeDateTime(-0.5), {1899, 12, 30, 12, 0, 0, 0}, -0.5);
    // The weekday also comes from the truncated day -1, which is Friday (6).
    EXPECT_EQ(DayOfWeek(-1.25), 6);
    // A time that rounds to the next millisecond day moves the date.
    ExpectSameParts(DecodeDateTime(36526.9999999999), {2000, 1, 2, 0, 0, 0, 0}, 36526.9999999999);
}

// The proleptic rule also holds for year 0 and negative years: -4 and -400 are leap years, -100 is
// not.
TEST(TimeTest, LeapYearsAndMonthLengths) {
    struct Case {
        int year;
        bool leap;
    };
    for (const Case& c : {Case{2000, true}, Case{1900, false}, Case{2024, true}, Case{2023, false},
                          Case{2100, false}, Case{2400, true}, Case{0, true}, Case{-4, true},
                          Case{-100, false}, Case{-400, true}, Case{1, false}})
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Over 11001 years, each month's length must equal the gap between its first day and the next
    // month's first day.
    for (int year = -500; year <= 10500; ++year)
        for (int month = 1; month <= 12; ++month) {
            const int want = month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
            ASSERT_EQ(DaysInMonth(year, month), want) << year << "-" << month;
            ASSERT_EQ(EncodeDate(year, month, 1) + want,
                      month == 12 ? EncodeDate(year + 1, 1, 1) : EncodeDate(year, month + 1, 1))
                << year << "-" << month;
        }
}

// Out-of-range months carry into years, for example 2026 month -11 becomes January 2025.
// Out-of-range days carry into months: day 0 is the previous month's last day, and 1 March 2026
// minus two days is 27 February. Day 366 of 2026 is 2027-01-01 because 2026 has 365 days.
// DaysInMonth carries the same way, for example month 14 of 2023 is February 2024.
TEST(TimeTest, MonthsAndDaysOutsideTheirRangeCarry) {
    struct Case {
        int year, month, day;
        int wantYear, wantMonth, wantDay;
    };
    const Case cases[] = {
        {2026, 13, 1, 2027, 1, 1}, {2026, 0, 1, 2025, 12, 1},  {2026, -11, 1, 2025, 1, 1},
        {2026, 25, 1, 2028, 1, 1}, {2026, 1, 0, 2025, 12, 31}, {2026, 1, 32, 2026, 2, 1},
        {2024, 2, 30, 2024, 3, 1}, {2026, 3, -1, 2026, 2, 27}, {2026, 1, 366, 2027, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), EncodeDate(c.wantYear, c.wantMonth, c.wantDay))
            << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(DaysInMonth(2023, 14), 29);
    EXPECT_EQ(DaysInMonth(2025, 0), 31);
    EXPECT_EQ(DaysInMonth(2026, -1), 30);
}

TEST(TimeTest, AgreesWithCivilArithmeticOverManyCenturies) {
    // Every day from 1590 to 2410 must encode to the reference number and decode back to itself.
    for (int year = 1590; year <= 2410; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= DaysInMonth(year, month); ++day) {
                const double number = EncodeDate(year, month, day);
                ASSERT_EQ(number, static_cast<double>(reference::DaysFromCivil(year, month, day) + 25569))
                    << year << "-" << month << "-" << day;
                const TXDateParts p = DecodeDateTime(number);
                ASSERT_TRUE(p.year == year && p.month == month && p.day == day) << number;
            }
    // The fixed seed makes the random part repeat identically on every run.
    std::mt19937_64 rng(1899);
    for (int i = 0; i < 200000; ++i) {
        // Whole and fractional day numbers from about 27 000 years before 1899 to as many after.
        const double dt = std::uniform_real_distribution<double>(-1e7, 1e7)(rng);
        // Odd iterations keep the fraction, even ones test whole days.
        const double at = i % 2 ? dt : std::trunc(dt);
        ExpectSameParts(DecodeDateTime(at), reference::Decode(at), at);
        // Stops at the first mismatch rather than printing up to 200000 failures.
        if (HasFailure()) return;
        const TXDateParts p = reference::Decode(at);
        ASSERT_EQ(EncodeDate(p.year, p.month, p.day),
                  static_cast<double>(reference::DaysFromCivil(p.year, p.month, p.day) + 25569));
        // The expected weekday comes from the truncated day: day 0 gives (6 % 7 + 7) % 7 + 1 = 7.
        // The second modulo keeps negative days in range.
        ASSERT_EQ(DayOfWeek(at),
                  static_cast<int>(((static_cast<int64_t>(std::trunc(at)) + 6) % 7 + 7) % 7) + 1);
    }
}

// NaN of either sign decodes to midnight of day 0. Every value from 1e10 upwards decodes to
// exactly the parts of 1e10, time of day included, and the same holds downwards for -1e10. A
// subnormal positive value rounds to midnight of day 0.
TEST(TimeTest, AnyDoubleDecodesToADefinedDate) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TXDateParts far = DecodeDateTime(1e10), farBack = DecodeDateTime(-1e10);
    EXPECT_GT(far.year, 27000000);
    EXPECT_LT(farBack.year, -27000000);
    struct Case {
        double dt;
        TXDateParts want;
    };
    const Case cases[] = {
        {nan, {1899, 12, 30, 0, 0, 0, 0}},
        {-nan, {1899, 12, 30, 0, 0, 0, 0}},
        {inf, far},
        {1e300, far},
        {DBL_MAX, far},
        {-inf, farBack},
        {-1e300, farBack},
        {-DBL_MAX, farBack},
        {1e10 + 0.5, far},
        {DBL_TRUE_MIN, {1899, 12, 30, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ExpectSameParts(DecodeDateTime(c.dt), c.want, c.dt);
        const int wd = DayOfWeek(c.dt);
        EXPECT_TRUE(wd >= 1 && wd <= 7) << c.dt;
    }
    // NaN's weekday is 7, that of day 0.
    EXPECT_EQ(DayOfWeek(nan), 7);
    EXPECT_EQ(DayOfWeek(inf), DayOfWeek(1e10));
}

}  // namespace
}  // namespace vx
