/*
 * Checks the month evaluator, the editor helpers and the defaults of new objects against
 * hand-worked expectations. Events are built from a compact Spec of start and end fields plus an
 * optional callback that fills a single rule. Each Case pairs such a builder with a month, the
 * expected nonzero day values and the touched flag, and one loop evaluates and compares them all.
 * Further tests push non-finite and huge dates through every frequency, and drive the editor
 * functions on one event in sequence, so each step sees the rule the previous step left. The last
 * test overrides the shared clocks and restores them at its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

#include "vexa/calendar/XVRecurrence.h"

namespace vx {
namespace {

// An event from dates written as (y, m, d, h, min); DateOnly when h < 0.
struct Spec {
    int sy, sm, sd, sh, smin;
    int ey, em, ed, eh, emin;
};

// Both dates share one DateOnly flag, decided by the start hour alone. The rule gets Interval 1
// before the callback runs, and without a callback no rule is added.
std::unique_ptr<TXVEventObject> Event(const Spec& s, std::function<void(TXVRecurrenceItem&)> rule = nullptr) {
    auto e = MakeOwned<TXVEventObject>();
    bool dateOnly = s.sh < 0;
    e->DTStart->DDate = EncodeDateTime({s.sy, s.sm, s.sd, dateOnly ? 0 : s.sh, dateOnly ? 0 : s.smin});
    e->DTEnd->DDate = EncodeDateTime({s.ey, s.em, s.ed, dateOnly ? 0 : s.eh, dateOnly ? 0 : s.emin});
    e->DTStart->DateOnly = e->DTEnd->DateOnly = dateOnly;
    if (rule) {
        TXVRecurrenceItem* item = e->RRule.Add();
        item->Interval = 1;
        rule(*item);
    }
    return e;
}

// Returns a callback for Event that sets only the frequency and the interval.
auto Freq(TXVFrequency f, uint32_t interval = 1) {
    return [f, interval](TXVRecurrenceItem& r) {
        r.Frequency = f;
        r.Interval = interval;
    };
}

// Every day from first to last with one mask value, except the days given in More.
std::map<int, int> Days(int first, int last, int value, std::map<int, int> more = {}) {
    // emplace keeps keys already present, so days given in more keep their own values: Days(2, 31,
    // 12, {{1, 4}}) gives 4 on the 1st and 12 on the 2nd to the 31st.
    for (int d = first; d <= last; ++d) more.emplace(d, value);
    return more;
}

struct Case {
    const char* name;
    std::function<std::unique_ptr<TXVEventObject>()> make;
    int year, month;
    std::map<int, int> marks;  // day → mask value; every other day 0
    bool touched;
};

TEST(RecurrenceTest, MonthEvaluatorCases) {
    const auto christmas = [] { return Event({2020, 12, 25, -1, 0, 2020, 12, 25, -1, 0}, Freq(vfqYearly)); };
    const auto leap = [] { return Event({2012, 2, 29, -1, 0, 2012, 2, 29, -1, 0}, Freq(vfqYearly)); };
    const auto monthly31 = [] { return Event({2026, 1, 31, -1, 0, 2026, 1, 31, -1, 0}, Freq(vfqMonthly)); };
    const auto lastDay = [] {
        return Event({2024, 1, 5, -1, 0, 2024, 1, 5, -1, 0}, [](TXVRecurrenceItem& r) {
            r.Frequency = vfqMonthly;
            r.Interval = 1;
            r.ByMonthDay.AddValue(-1);
        });
    };
    // A builder of builders, so each case gets a fresh event for the n-th weekday wd of every
    // month from January 2026.
    const auto nthDay = [](int32_t n, uint16_t wd) {
        return [n, wd] {
            return Event({2026, 1, 1, -1, 0, 2026, 1, 1, -1, 0}, [n, wd](TXVRecurrenceItem& r) {
                r.Frequency = vfqMonthly;
                r.Interval = 1;
                r.ByWeekDay.AddDay(n, wd);
            });
        };
    };
    // 10:00 on the 7th to 12:00 on the 9th floors to a two-day span, giving a first, a middle and
    // a last day each week.
    const auto threeDayWeekly = [] {
        return Event({2026, 12, 7, 10, 0, 2026, 12, 9, 12, 0}, Freq(vfqWeekly));
    };
    // Eight days long but repeating every seven, so each week's start falls inside the previous
    // occurrence (14th: 4 | 8 = 12) and each end lands on the next occurrence's middle (15th: 8 |
    // 16 = 24).
    const auto overlapping = [] { return Event({2026, 12, 7, 10, 0, 2026, 12, 15, 12, 0}, Freq(vfqWeekly)); };
    // A daily event that lasts 30 years: every day is a start, inside earlier occurrences, and from
    // 1 January 2030 on also the end of the one that started 30 years before.
    const auto thirtyYears = [] { return Event({2000, 1, 1, 9, 0, 2030, 1, 1, 10, 0}, Freq(vfqDaily)); };
    // The all-day version has the same overlaps, but every covered day simply gets 1.
    const auto thirtyYearsAllDay = [] {
        return Event({2000, 1, 1, -1, 0, 2030, 1, 1, -1, 0}, Freq(vfqDaily));
    };
    // Starts stop at 10 February 2026, but each started occurrence runs thirty years, so later
    // days stay middle days until the last one ends in February 2056.
    const auto thirtyYearsUntil = [] {
        return Event({2000, 1, 1, 9, 0, 2030, 1, 1, 10, 0}, [](TXVRecurrenceItem& r) {
            r.Frequency = vfqDaily;
            r.Interval = 1;
            r.EndType = vreEndDate;
            r.EndDate = EncodeDate(2026, 2, 10);
        });
    };
    // Ten-day occurrences every Monday from 26 January 2026: every later day lies inside one.
    const auto tenDaysWeekly = [] { return Event({2026, 1, 26, 0, 0, 2026, 2, 5, 0, 0}, Freq(vfqWeekly)); };
    // Three days from the 30th, monthly: February has no 30th, so March begins unmarked.
    const auto monthly30th = [] { return Event({2026, 1, 30, 10, 0, 2026, 2, 1, 12, 0}, Freq(vfqMonthly)); };
    // A yearly all-day holiday from 28 December to 6 January, begun in 1950.
    const auto yearEnd = [] { return Event({1950, 12, 28, -1, 0, 1951, 1, 6, -1, 0}, Freq(vfqYearly)); };

    // In the expected maps 1 is an all-day day, 2 a timed start, 4 a first day, 8 a middle day and
    // 16 a last day. Overlapping occurrences OR these: 12 is a start inside an earlier occurrence,
    // 24 an end inside another, 20 an end and a start on one day, and 28 all three.
    const std::vector<Case> cases = {
        {"yearly all-day holiday, its month", christmas, 2026, 12, {{25, 1}}, true},
        {"yearly all-day holiday, another month", christmas, 2026, 11, {}, false},
        {"yearly all-day holiday, before its start", christmas, 2019, 12, {}, false},
        {"29 February steps four years: 2016", leap, 2016, 2, {{29, 1}}, true},
        {"29 February steps four years: 2020", leap, 2020, 2, {{29, 1}}, true},
        {"29 February: nothing in 2013", leap, 2013, 2, {}, false},
        {"29 February: nothing in 2015", leap, 2015, 2, {}, false},
        {"monthly on the 31st: March", monthly31, 2026, 3, {{31, 1}}, true},
        {"monthly on the 31st: not February", monthly31, 2026, 2, {}, false},
        {"monthly on the 31st: not April", monthly31, 2026, 4, {}, false},
        {"last day of the month: leap February", lastDay, 2024, 2, {{29, 1}}, true},
        {"last day of the month: February", lastDay, 2025, 2, {{28, 1}}, true},
        {"last day of the month: April", lastDay, 2026, 4, {{30, 1}}, true},
        {"last day of the month: May", lastDay, 2026, 5, {{31, 1}}, true},
        {"second Tuesday", nthDay(2, 2), 2026, 12, {{8, 1}}, true},
        {"last Friday, a fifth one", nthDay(-1, 5), 2027, 1, {{29, 1}}, true},
        {"every Sunday", nthDay(0, 7), 2026, 3, {{1, 1}, {8, 1}, {15, 1}, {22, 1}, {29, 1}}, true},
        {"one-time 22:00 to 01:00: its first and its last day",
         [] {
             // 22:00 to 01:00 floors to a one-day span, so the 9th is the first day and the 10th
             // the last, with no middle day.
             return Event({2026, 5, 9, 22, 0, 2026, 5, 10, 1, 0});
         },
         2026,
         5,
         {{9, 4}, {10, 16}},
         true},
        {"one-time over three days",
         [] {
             // 30 May to 2 June: May shows the first day and one middle day; the end falls in the
             // next case's month.
             return Event({2026, 5, 30, 9, 0, 2026, 6, 2, 18, 0});
         },
         2026,
         5,
         {{30, 4}, {31, 8}},
         true},
        {"one-time over three days, its end",
         [] {
             return Event({2026, 5, 30, 9, 0, 2026, 6, 2, 18, 0});
         },
         2026,
         6,
         {{1, 8}, {2, 16}},
         true},
        {"daily 22:00 to 23:00",
         [] {
             // A zero-day span, so each day from the 26th to the month end is a timed start.
             return Event({2026, 2, 26, 22, 0, 2026, 2, 26, 23, 0}, Freq(vfqDaily));
         },
         2026,
         2,
         {{26, 2}, {27, 2}, {28, 2}},
         true},
        {"daily 22:00 to 01:00: each occurrence on its two days",
         [] {
             // Each occurrence ends on the next day, where the next one starts, so from the 27th
             // every day is 16 | 4 = 20.
             return Event({2026, 2, 26, 22, 0, 2026, 2, 27, 1, 0}, Freq(vfqDaily));
         },
         2026,
         2,
         {{26, 4}, {27, 20}, {28, 20}},
         true},
        {"weekly three-day event",
         threeDayWeekly,
         2026,
         12,
         {{7, 4},
          {8, 8},
          {9, 16},
          {14, 4},
          {15, 8},
          {16, 16},
          {21, 4},
          {22, 8},
          {23, 16},
          {28, 4},
          {29, 8},
          {30, 16}},
         true},
        {"weekly nine-day event: overlaps combine",
         overlapping,
         2026,
         12,
         {{7, 4},  {8, 8},  {9, 8},  {10, 8},  {11, 8},  {12, 8},  {13, 8},  {14, 12}, {15, 24},
          {16, 8}, {17, 8}, {18, 8}, {19, 8},  {20, 8},  {21, 12}, {22, 24}, {23, 8},  {24, 8},
          {25, 8}, {26, 8}, {27, 8}, {28, 12}, {29, 24}, {30, 8},  {31, 8}},
         true},
        {"30-year daily event: before it", thirtyYears, 1999, 12, {}, false},
        {"30-year daily event: its first month", thirtyYears, 2000, 1, Days(2, 31, 12, {{1, 4}}), true},
        {"30-year daily event: a month inside the first occurrence", thirtyYears, 2026, 2, Days(1, 28, 12),
         true},
        {"30-year daily event: the first occurrence ends", thirtyYears, 2030, 1, Days(1, 31, 28), true},
        {"30-year daily event, all day", thirtyYearsAllDay, 2026, 2, Days(1, 28, 1), true},
        {"30-year daily event: starts end mid month, the occurrences go on", thirtyYearsUntil, 2026, 2,
         Days(1, 28, 8,
              {{1, 12}, {2, 12}, {3, 12}, {4, 12}, {5, 12}, {6, 12}, {7, 12}, {8, 12}, {9, 12}, {10, 12}}),
         true},
        {"30-year daily event after its end date: inside its last occurrences", thirtyYearsUntil, 2026, 3,
         Days(1, 31, 8), true},
        {"30-year daily event: nothing after its last occurrence", thirtyYearsUntil, 2056, 3, {}, false},
        {"ten-day weekly occurrences: the first", tenDaysWeekly, 2026, 1, Days(27, 31, 8, {{26, 4}}), true},
        {"ten-day weekly occurrences overlap across the month start", tenDaysWeekly, 2026, 2,
         Days(1, 28, 8, {{2, 12}, {9, 12}, {16, 12}, {23, 12}, {5, 24}, {12, 24}, {19, 24}, {26, 24}}), true},
        {"monthly three days from the 30th: none from February",
         monthly30th,
         2026,
         3,
         {{30, 4}, {31, 8}},
         true},
        {"monthly three days from the 30th: March's ends in April",
         monthly30th,
         2026,
         4,
         {{1, 16}, {30, 4}},
         true},
        {"yearly holiday over the year end: January", yearEnd, 2026, 1, Days(1, 6, 1), true},
        {"yearly holiday over the year end: December", yearEnd, 2026, 12, Days(28, 31, 1), true},
        {"yearly holiday over the year end: November", yearEnd, 2026, 11, {}, false},
        {"daily every third day reaching into the month",
         [] {
             // d = 2 and the start lies two days before April, so the 30 March occurrence still
             // ends on 1 April; after that the pattern end, start, middle repeats every three
             // days.
             return Event({2026, 3, 30, 9, 0, 2026, 4, 1, 10, 0}, Freq(vfqDaily, 3));
         },
         2026,
         4,
         {{1, 16}, {2, 4},   {3, 8},   {4, 16}, {5, 4},   {6, 8},   {7, 16}, {8, 4},   {9, 8},   {10, 16},
          {11, 4}, {12, 8},  {13, 16}, {14, 4}, {15, 8},  {16, 16}, {17, 4}, {18, 8},  {19, 16}, {20, 4},
          {21, 8}, {22, 16}, {23, 4},  {24, 8}, {25, 16}, {26, 4},  {27, 8}, {28, 16}, {29, 4},  {30, 8}},
         true},
        {"end date: no start after it, the last occurrence whole",
         [] {
             // 1 July 2026 is a Wednesday. The end date 9 July admits starts on the 1st and the
             // 8th, and the occurrence from the 8th still marks the 10th as its last day.
             return Event({2026, 7, 1, 9, 0, 2026, 7, 3, 10, 0}, [](TXVRecurrenceItem& r) {
                 r.Frequency = vfqWeekly;
                 r.Interval = 1;
                 r.EndType = vreEndDate;
                 r.EndDate = EncodeDate(2026, 7, 9);
             });
         },
         2026,
         7,
         {{1, 4}, {2, 8}, {3, 16}, {8, 4}, {9, 8}, {10, 16}},
         true},
        {"end date before the month",
         [] {
             // The end date's day is 31 January, before February's first day, so no start reaches
             // the month.
             return Event({2026, 1, 1, -1, 0, 2026, 1, 1, -1, 0}, [](TXVRecurrenceItem& r) {
                 r.Frequency = vfqDaily;
                 r.Interval = 1;
                 r.EndType = vreEndDate;
                 r.EndDate = EncodeDate(2026, 1, 31);
             });
         },
         2026,
         2,
         {},
         false},
        {"secondly marks nothing",
         [] {
             // Secondly and minutely rules generate no days and leave the month untouched.
             return Event({2026, 1, 1, 9, 0, 2026, 1, 1, 10, 0}, Freq(vfqSecondly));
         },
         2026,
         1,
         {},
         false},
        {"minutely marks nothing",
         [] {
             return Event({2026, 1, 1, 9, 0, 2026, 1, 1, 10, 0}, Freq(vfqMinutely));
         },
         2026,
         1,
         {},
         false},
        {"disabled marks nothing",
         [] {
             // A disabled event gives an empty mask before any rule is read.
             auto e = Event({2026, 1, 1, -1, 0, 2026, 1, 1, -1, 0}, Freq(vfqDaily));
             e->Enabled = false;
             return e;
         },
         2026,
         1,
         {},
         false},
        {"hourly from its start day on",
         [] {
             // An hourly rule marks each day from its start day as timed, whatever its interval.
             return Event({2026, 2, 25, 9, 0, 2026, 2, 25, 9, 30}, Freq(vfqHourly, 5));
         },
         2026,
         2,
         {{25, 2}, {26, 2}, {27, 2}, {28, 2}},
         true},
        {"weekly: a weekday before the start in its first week does not count",
         [] {
             // 9 December 2026 is a Wednesday, so Monday the 7th in the first week precedes the
             // start and only the later Mondays count.
             return Event({2026, 12, 9, -1, 0, 2026, 12, 9, -1, 0}, [](TXVRecurrenceItem& r) {
                 r.Frequency = vfqWeekly;
                 r.Interval = 1;
                 r.ByWeekDay.AddDay(0, 1);
             });
         },
         2026,
         12,
         {{14, 1}, {21, 1}, {28, 1}},
         true},
        {"weekly every other week, started years before",
         [] {
             return Event({2020, 1, 6, -1, 0, 2020, 1, 6, -1, 0}, Freq(vfqWeekly, 2));
         },
         2026,
         3,
         {{9, 1}, {23, 1}},
         true},  // 6 Jan 2020 + 324 weeks = 9 Mar 2026
        {"monthly every third month, started years before",
         [] {
             // 14 February 2023 plus 39 months is 14 May 2026; June lies between two steps.
             return Event({2023, 2, 14, -1, 0, 2023, 2, 14, -1, 0}, Freq(vfqMonthly, 3));
         },
         2026,
         5,
         {{14, 1}},
         true},
        {"monthly every third month, a month between",
         [] {
             return Event({2023, 2, 14, -1, 0, 2023, 2, 14, -1, 0}, Freq(vfqMonthly, 3));
         },
         2026,
         6,
         {},
         false},
        {"interval 0 counts as 1",
         [] {
             return Event({2026, 1, 30, -1, 0, 2026, 1, 30, -1, 0}, Freq(vfqDaily, 0));
         },
         2026,
         1,
         {{30, 1}, {31, 1}},
         true},
    };
    // Mask slots are 0-based and days 1-based. Only nonzero slots go into the map, so it compares
    // directly with the expected marks.
    for (const Case& c : cases) {
        std::unique_ptr<TXVEventObject> e = c.make();
        TXVMonthMask m = EvaluateMonth(*e, c.year, c.month);
        std::map<int, int> got;
        for (int d = 1; d <= 31; ++d)
            if (m.days[d - 1]) got[d] = m.days[d - 1];
        EXPECT_EQ(got, c.marks) << c.name;
        EXPECT_EQ(m.touched, c.touched) << c.name;
    }
}

// Each bad value replaces, in turn, the start, the end or the rule's end date of an otherwise
// ordinary event from 1 January 2026 with an end date in 2027.
TEST(RecurrenceTest, DatesBeyondAnyMonthMarkNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const TXVFrequency kinds[] = {vfqNone, vfqHourly, vfqDaily, vfqWeekly, vfqMonthly, vfqYearly};
    for (double bad : {nan, inf, -inf, 1e300, -1e300, 1e18, -1e18}) {
        for (int which = 0; which < 3; ++which) {  // the start, the end or the rule's end date
            for (TXVFrequency f : kinds) {
                if (which == 2 && f == vfqNone) continue;  // a one-time event has no end date
                auto e = Event({2026, 1, 1, 9, 0, 2026, 1, 1, 10, 0}, [f](TXVRecurrenceItem& r) {
                    r.Frequency = f;
                    r.Interval = 1;
                    r.EndType = vreEndDate;
                    r.EndDate = EncodeDate(2027, 1, 1);
                });
                (which == 0   ? e->DTStart->DDate
                 : which == 1 ? e->DTEnd->DDate
                              : e->RRule.Item(0)->EndDate) = bad;
                // June 2026 lies inside the rule's range, so these expectations require no marks
                // at all once any one of the three dates is out of range, not marks computed from
                // the remaining good dates.
                TXVMonthMask m = EvaluateMonth(*e, 2026, 6);
                EXPECT_EQ(m.days, TXVMonthMask{}.days) << bad << " " << which << " " << int(f);
                EXPECT_FALSE(m.touched) << bad << " " << which << " " << int(f);
            }
        }
    }
}

// The calls run on one event in order, and each check depends on the state the previous call left.
TEST(RecurrenceTest, EditorsMapTheirChoicesToTheRule) {
    auto e = MakeOwned<TXVEventObject>();
    SetRepeatChoice(*e, 5, false);  // "Yearly"
    ASSERT_EQ(e->RRule.Count(), 1);
    EXPECT_EQ(e->Rule()->Frequency, vfqYearly);
    EXPECT_EQ(e->Rule()->Interval, 1u);
    SetRepeatChoice(*e, 0, false);  // "One time"
    ASSERT_EQ(e->RRule.Count(), 1);
    EXPECT_EQ(e->Rule()->Frequency, vfqNone);
    SetRepeatChoice(*e, 1, true);  // holidays: "Weekly"
    EXPECT_EQ(e->Rule()->Frequency, vfqWeekly);

    TXVRecurrenceItem& r = *e->RRule.Item(0);
    r.ByMonth.AddValue(3);
    // Text that does not parse leaves the fallback 4, and the same call cleared the ByMonth entry
    // added just before.
    SetInterval(r, "x", 4, true);
    EXPECT_EQ(r.Interval, 4u);
    EXPECT_EQ(r.ByMonth.Count(), 0);
    // Text that parses wins over the fallback.
    SetInterval(r, "12", 4, false);
    EXPECT_EQ(r.Interval, 12u);
    SetUntil(r, true, EncodeDate(2027, 6, 30));
    EXPECT_EQ(r.EndType, vreEndDate);
    // Turning the end date off returns to forever but keeps the stored date.
    SetUntil(r, false, EncodeDate(2027, 6, 30));
    EXPECT_EQ(r.EndType, vreForever);
    EXPECT_EQ(r.EndDate, EncodeDate(2027, 6, 30));

    // Three set flags give three entries, and the seventh flag yields weekday 7.
    SetWeeklyDays(r, {true, false, true, false, false, false, true});
    ASSERT_EQ(r.ByWeekDay.Count(), 3);
    EXPECT_EQ(r.ByWeekDay.Item(2)->WeekDay, 7);

    TXVMonthlyChoice c;
    c.positions = {false, true, false, false, true};           // Second, Last
    c.days = {false, true, false, false, true, false, false};  // Tuesday, Friday
    c.lastDayOfMonth = true;
    // Two positions times two weekdays give four entries, and lastDayOfMonth adds ByMonthDay -1.
    // ReadMonthly must give back the same choice.
    SetMonthly(r, c);
    EXPECT_EQ(r.ByWeekDay.Count(), 4);
    EXPECT_EQ(r.ByMonthDay.Item(0)->Value, -1);
    TXVMonthlyChoice back = ReadMonthly(r);
    EXPECT_EQ(back.positions, c.positions);
    EXPECT_EQ(back.days, c.days);
    EXPECT_TRUE(back.lastDayOfMonth);
    c.positions = {};
    // With no positions, each chosen weekday becomes a single entry with value 0, meaning every
    // such weekday of the month.
    SetMonthly(r, c);
    EXPECT_EQ(r.ByWeekDay.Count(), 2);
    EXPECT_TRUE(r.ByWeekDay.HasValue(0));

    // Start and end times are passed as date-times on 30 December 1899, with the dates given
    // separately. The end date 1 May precedes the 9 May start, and the end must come out on the
    // start's date at 23:30.
    SetStartPage(*e, EncodeDate(2026, 5, 9), EncodeDateTime({1899, 12, 30, 22, 0}), true, true,
                 EncodeDate(2026, 5, 1), EncodeDateTime({1899, 12, 30, 23, 30}));
    EXPECT_DOUBLE_EQ(e->DTEnd->DDate, EncodeDateTime({2026, 5, 9, 23, 30}));  // moved to the start date
    // With both time flags false, the event becomes date-only and its end collapses onto its
    // start.
    SetStartPage(*e, EncodeDate(2026, 5, 9), 0, false, false, 0, 0);
    EXPECT_TRUE(e->DTStart->DateOnly && e->DTEnd->DateOnly);
    EXPECT_EQ(e->DTEnd->DDate, e->DTStart->DDate);
    EXPECT_TRUE(e->Enabled);

    // Starts kept for a rule of another program belong to the start they were made from: saving the same
    // start keeps them, another start drops them (the library makes the new ones where it is built).
    e->RuleText = "FREQ=MONTHLY;BYDAY=-2MO";
    e->RuleStarts.AddDate(EncodeDate(2026, 5, 18), true);
    e->RuleStartsFrom = EncodeDate(2026, 1, 1);
    e->RuleStartsTo = EncodeDate(2027, 1, 1);
    SetStartPage(*e, EncodeDate(2026, 5, 9), 0, false, false, 0, 0);
    EXPECT_EQ(e->RuleStarts.Count(), 1);
    // Slot 17 is 18 May, the kept start, marked all-day.
    EXPECT_EQ(EvaluateMonth(*e, 2026, 5).days[17], vdmAllDay);
    SetStartPage(*e, EncodeDate(2026, 5, 11), 0, false, false, 0, 0);
    // The new start clears the kept starts and their range end, while the rule text stays.
    EXPECT_EQ(e->RuleStarts.Count(), 0);
    EXPECT_EQ(e->RuleStartsTo, 0.0);
    EXPECT_EQ(e->RuleText, "FREQ=MONTHLY;BYDAY=-2MO");
}

TEST(CalendarModelTest, NewEventsGetAnIdentifierUtcStampsAndTheLocalStart) {
    // Fixed clocks one hour apart tell the UTC stamps apart from the local start.
    TXVClocks::Instance().LocalNow = [] { return EncodeDateTime({2026, 12, 12, 15, 0}); };
    TXVClocks::Instance().UtcNow = [] { return EncodeDateTime({2026, 12, 12, 14, 0}); };
    auto e = MakeOwned<TXVEventObject>();
    EXPECT_EQ(e->UID.size(), 36u);
    // 36 characters with dashes at 8, 13, 18 and 23 and only uppercase hex digits otherwise: the
    // usual GUID text layout.
    for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(e->UID[i], '-');
    EXPECT_EQ(e->UID.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    // A second object must get a different identifier.
    EXPECT_NE(e->UID, MakeOwned<TXVEventObject>()->UID);
    EXPECT_DOUBLE_EQ(e->Created, EncodeDateTime({2026, 12, 12, 14, 0}));
    EXPECT_EQ(e->LastModified, e->Created);
    EXPECT_DOUBLE_EQ(e->DTStart->DDate, EncodeDateTime({2026, 12, 12, 15, 0}));
    EXPECT_TRUE(e->ShowSummary);
    EXPECT_TRUE(e->Enabled);
    EXPECT_EQ(e->TextColor, clNone);
    auto j = MakeOwned<TXVJournalObject>();
    EXPECT_TRUE(j->DTStart->DateOnly);
    EXPECT_TRUE(j->ShowDescription);
    EXPECT_FALSE(j->ShowSummary);
    // A fresh rule item starts as vfqSecondly, which the evaluator skips, with no end.
    auto r = MakeOwned<TXVRecurrenceItem>();
    EXPECT_EQ(r->Frequency, vfqSecondly);
    EXPECT_EQ(r->EndType, vreForever);
    // Restores the shared clocks. EXPECT failures do not return early, so this still runs when a
    // check above fails.
    TXVClocks::Instance().LocalNow = [] { return TXSystemTimeSource::Instance().LocalNow(); };
    TXVClocks::Instance().UtcNow = [] { return TXSystemTimeSource::Instance().UtcNow(); };
}

}  // namespace
}  // namespace vx
