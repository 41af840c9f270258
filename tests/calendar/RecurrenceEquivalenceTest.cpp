// The month evaluator against a plain reference: the straightforward algorithm that generates every
// occurrence from the rule and puts every day of each into sets. Both must give the same days and the
// same "touched" answer for any rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "vexa/calendar/XVRecurrence.h"

namespace vx {
namespace {

namespace reference {

using Day = int64_t;

// Whole days are the floor of the date serial, so the time of day is dropped and a 22:00 start and
// a 01:00 end the next morning lie one day apart.
Day DayOf(TXDateTime dt) {
    return static_cast<Day>(std::floor(dt));
}
Day DayOf(int y, int m, int d) {
    return static_cast<Day>(EncodeDate(y, m, d));
}
// Numbers weekdays 1 for Monday to 7 for Sunday, the numbering the by-weekday entries are compared
// against. The weekly case where AddDay(0, 1) marks 14, 21 and 28 December 2026 relies on it.
int WeekDayOf(Day d) {
    return (DayOfWeek(static_cast<double>(d)) + 5) % 7 + 1;
}
Day MondayOf(Day d) {
    return d - (WeekDayOf(d) - 1);
}
// Counts months from year zero, so months can be stepped with integer arithmetic. March 2026 is
// 2026 * 12 + 2 = 24314, and the two helpers below split such an index back into year and month.
int MonthIndexOf(Day d) {
    TXDateParts p = DecodeDateTime(static_cast<double>(d));
    return p.year * 12 + p.month - 1;
}
Day FirstDayOfMonthIndex(int index) {
    return DayOf(index / 12, index % 12 + 1, 1);
}
int DaysInMonthIndex(int index) {
    return DaysInMonth(index / 12, index % 12 + 1);
}
// Clamps the day to the target month's length, so 31 January plus one month is 28 February 2026.
// The yearly case always adds to the series start, so one clamp never carries into later years.
Day AddMonths(Day start, int months) {
    TXDateParts p = DecodeDateTime(static_cast<double>(start));
    int index = p.year * 12 + p.month - 1 + months;
    return DayOf(index / 12, index % 12 + 1, std::min(p.day, DaysInMonthIndex(index)));
}
// Rounds up, but gives 0 for a zero or negative numerator, so a first candidate derived from it is
// never earlier than the series start. CeilDiv(10, 3) is 4 and CeilDiv(-5, 3) is 0.
int64_t CeilDiv(int64_t a, int64_t b) {
    return a <= 0 ? 0 : (a + b - 1) / b;
}

// Splits occurrence days by role: the start day, the days strictly between, and the day the
// occurrence ends. The sets absorb duplicates, so overlapping occurrences put a day in each role
// at most once.
struct Lists {
    std::set<Day> starts, middles, ends;
    bool Any() const { return !starts.empty() || !middles.empty() || !ends.empty(); }
    // An occurrence from day s lasting d whole days: s = 7, d = 2 gives start 7, middle 8 and end
    // 9. With d = 0 only the start is kept, so a same-day occurrence is never also its own end.
    void Add(Day s, int64_t d) {
        starts.insert(s);
        if (d == 0) return;
        ends.insert(s + d);
        for (int64_t i = 1; i < d; ++i) middles.insert(s + i);
    }
    // Keeps only days inside [from, to], both ends included, advancing through the iterator that
    // erase returns.
    void Trim(Day from, Day to) {
        for (std::set<Day>* l : {&starts, &middles, &ends})
            for (auto it = l->begin(); it != l->end();)
                it = (*it < from || *it > to) ? l->erase(it) : std::next(it);
    }
};

// The occurrence starts of one rule that can reach the month, from the start on and up to Last.
void AddStarts(const TXVRecurrenceItem& rule, Day s0, Day m0, Day last, int64_t d, std::set<Day>& out) {
    // An interval of 0 is read as 1, which the "interval 0 counts as 1" case expects.
    const int64_t interval = std::max<uint32_t>(rule.Interval, 1);
    switch (rule.Frequency) {
        case vfqHourly:
            // Every day from the later of the series start and the month start is a start day,
            // whatever the interval. The caller passes d = 0 for hourly rules.
            for (Day c = std::max(s0, m0); c <= last; ++c) out.insert(c);
            break;
        case vfqDaily: {
            // The first start is the earliest s0 + k * interval not before m0 - d, so an
            // occurrence beginning up to d days before the month still reaches in. Example: start
            // 30 March, every 3 days, d = 2, month April: m0 - d - s0 = -1 gives k = 0, and 30
            // March's occurrence ends on 1 April.
            Day start = s0 + CeilDiv(m0 - d - s0, interval) * interval;
            for (; start <= last; start += interval) out.insert(start);
            break;
        }
        case vfqWeekly: {
            const int64_t step = 7 * interval;
            // Weeks are counted from the start's week. The anchor is the first whole step of 7 *
            // interval from s0 whose week is not before the week holding m0 - d, and each
            // candidate week is walked from its Monday.
            Day anchor = s0 + CeilDiv(MondayOf(m0 - d) - s0, step) * step;
            for (Day monday = MondayOf(anchor); monday <= last; monday += step) {
                if (rule.ByWeekDay.Count() == 0) {
                    // Without by-weekday entries the start's own weekday is used. Candidates
                    // before s0 in the first week are removed by the caller.
                    if (monday + WeekDayOf(s0) - 1 <= last) out.insert(monday + WeekDayOf(s0) - 1);
                    continue;
                }
                for (int i = 0; i < rule.ByWeekDay.Count(); ++i) {
                    int wd = rule.ByWeekDay.Item(i)->WeekDay;
                    // Weekday numbers outside 1 to 7 are skipped, not wrapped.
                    if (wd >= 1 && wd <= 7 && monday + wd - 1 <= last) out.insert(monday + wd - 1);
                }
            }
            break;
        }
        case vfqMonthly: {
            const int first = MonthIndexOf(s0);
            // The first month is the earliest one reached from the start's month in whole steps
            // that is not before the month holding m0 - d, so an occurrence from the previous
            // stepped month can still reach in.
            int index = first + static_cast<int>(CeilDiv(MonthIndexOf(m0 - d) - first, interval) * interval);
            const TXPlatformCollection& byDay = rule.ByMonthDay;
            const TXVWeekDayCollection& byWeek = rule.ByWeekDay;
            const int startDay = DecodeDateTime(static_cast<double>(s0)).day;
            for (; FirstDayOfMonthIndex(index) <= last; index += static_cast<int>(interval)) {
                const Day firstDay = FirstDayOfMonthIndex(index);
                const int dim = DaysInMonthIndex(index);
                std::set<Day> starts;
                // With no by-lists the start's day of month repeats, and months lacking that day
                // get nothing: a 31st skips February and April.
                if (byDay.Count() == 0 && byWeek.Count() == 0 && startDay <= dim)
                    starts.insert(firstDay + startDay - 1);
                for (int i = 0; i < rule.ByMonthDay.Count(); ++i) {
                    int v = rule.ByMonthDay.Item(i)->Value;
                    if (v > 0 && v <= dim) starts.insert(firstDay + v - 1);
                    // Negative values count from the month's end, so -1 gives firstDay + dim - 1,
                    // the last day. Values past the month's length on either side are dropped.
                    if (v < 0 && dim + 1 + v >= 1) starts.insert(firstDay + dim + v);
                }
                for (int i = 0; i < byWeek.Count(); ++i) {
                    int n = byWeek.Item(i)->Value, wd = byWeek.Item(i)->WeekDay;
                    if (wd < 1 || wd > 7) continue;
                    // firstOfKind is the first date in the month with weekday wd. n = 0 takes
                    // every such date, n > 0 the n-th if the month has it, and n = -1 the last;
                    // other negative n add nothing. January 2027 starts on a Friday, so the last
                    // Friday steps 1, 8, 15, 22 and stops at 29.
                    Day firstOfKind = firstDay + (wd - WeekDayOf(firstDay) + 7) % 7;
                    if (n == 0) {
                        for (Day c = firstOfKind; c < firstDay + dim; c += 7) starts.insert(c);
                    } else if (n > 0) {
                        Day c = firstOfKind + 7 * (n - 1);
                        if (c < firstDay + dim) starts.insert(c);
                    } else if (n == -1) {
                        Day c = firstOfKind;
                        while (c + 7 < firstDay + dim) c += 7;
                        starts.insert(c);
                    }
                }
                // Starts from all by-lists are merged in one set, then cut at the rule's last
                // allowed day.
                for (Day s : starts)
                    if (s <= last) out.insert(s);
            }
            break;
        }
        case vfqYearly: {
            const TXDateParts p = DecodeDateTime(static_cast<double>(s0));
            // A 29 February start steps 48 months, so each candidate is again a 29 February, as
            // the 2016 and 2020 cases expect; other starts step a year.
            const int step = (p.month == 2 && p.day == 29) ? 48 : 12;
            for (int k = 0;; k += step) {
                Day start = AddMonths(s0, k);
                if (start > last) break;
                // The walk restarts at the series start for every month evaluated. A start is kept
                // only when start + d reaches the month's first day.
                if (start + d >= m0) out.insert(start);
            }
            break;
        }
        default:
            break;
    }
}

// Every occurrence from its start to its last day; no start before the series' start, none after the end
// of its rule, but the days of the last occurrence all count.
TXVMonthMask EvaluateMonth(const TXCustomVEventObject& e, int year, int month) {
    TXVMonthMask out;
    if (!e.Enabled) return out;
    const Day m0 = DayOf(year, month, 1);
    const Day me = m0 + DaysInMonth(year, month) - 1;
    const Day s0 = DayOf(e.DTStart->DDate), e0 = DayOf(e.DTEnd->DDate);
    // The whole-day duration is floored at zero, so an end before the start leaves one-day
    // occurrences.
    const int64_t d = std::max<int64_t>(0, e0 - s0);
    const bool dateOnly = e.DTStart->DateOnly;
    // Several rules, extra and left-out dates: "touched" is whether a day of the month is marked.
    int repeating = 0;
    // Counts every rule whose frequency is not vfqNone, including secondly and minutely ones,
    // which generate nothing below.
    for (int i = 0; i < e.RRule.Count(); ++i) repeating += e.RRule.Item(i)->Frequency != vfqNone;
    const bool listed = repeating > 1 || e.ExDates.Count() || e.RDates.Count();
    // The slot is the day's offset from the month's first day. With combine the value is ORed in,
    // so roles of overlapping occurrences add up; otherwise it replaces the slot.
    auto mark = [&](Day day, uint8_t value, bool combine) {
        uint8_t& slot = out.days[static_cast<size_t>(day - m0)];
        slot = combine ? static_cast<uint8_t>(slot | value) : value;
    };

    // A one-time event: each day of its span inside the month gets one value (all-day, timed for a
    // same-day event, or first, last or middle by position), and touched is set once a day is
    // marked.
    if (repeating == 0 && !listed) {
        if (e0 < m0 || s0 > me) return out;
        for (Day c = std::max(m0, s0); c <= std::min(me, e0); ++c) {
            uint8_t v = dateOnly  ? vdmAllDay
                        : d == 0  ? vdmTimed
                        : c == s0 ? vdmFirstDay
                        : c == e0 ? vdmLastDay
                                  : vdmMiddleDay;
            mark(c, v, false);
            out.touched = true;
        }
        return out;
    }
    std::set<Day> starts;
    bool hourly = false;
    if (repeating == 0) {
        starts.insert(s0);
    } else {
        for (int i = 0; i < e.RRule.Count(); ++i) {
            const TXVRecurrenceItem& rule = *e.RRule.Item(i);
            // Secondly and minutely rules are skipped, so an event made only of them marks nothing
            // and stays untouched.
            if (rule.Frequency == vfqNone || rule.Frequency == vfqSecondly || rule.Frequency == vfqMinutely)
                continue;
            // Each rule's starts stop at the month's end or at its end date's day, whichever is
            // earlier. An occurrence starting on or before that day keeps all its days.
            Day last = me;
            if (rule.EndType == vreEndDate) last = std::min(last, DayOf(rule.EndDate));
            hourly = hourly || rule.Frequency == vfqHourly;
            AddStarts(rule, s0, m0, last, rule.Frequency == vfqHourly ? 0 : d, starts);
        }
    }
    // Drops generated starts before the series start, such as earlier weekdays in the first week.
    // Extra dates are added only after this step.
    for (auto it = starts.begin(); it != starts.end();) it = *it < s0 ? starts.erase(it) : std::next(it);
    // Extra dates count wherever they are, even before the start.
    for (int i = 0; i < e.RDates.Count(); ++i) starts.insert(DayOf(e.RDates.Item(i)->DDate));
    // Left-out dates are matched by day and remove a start whether it came from a rule or from an
    // extra date.
    for (int i = 0; i < e.ExDates.Count(); ++i) starts.erase(DayOf(e.ExDates.Item(i)->DDate));
    Lists lists;
    for (Day s : starts) {
        // Hourly starts without extra lists cover a single day; every other start spreads over d
        // days.
        if (hourly && !listed)
            lists.starts.insert(s);
        else
            lists.Add(s, d);
    }
    // For a single rule, touched is whether any start was generated for the month, even one whose
    // days the trim removes. With several rules, extra or left-out dates, or no rule, the next
    // lines recompute it from what remains after trimming.
    out.touched = lists.Any();
    lists.Trim(m0, me);
    if (listed || repeating == 0) out.touched = lists.Any();
    // Date-only events mark every covered day as all-day. Timed multi-day ones OR first, middle
    // and last, so a day ending one occurrence and starting another gets both. Anything else marks
    // only start days as timed.
    if (dateOnly && !(hourly && !listed)) {
        for (const std::set<Day>* l : {&lists.starts, &lists.middles, &lists.ends})
            for (Day c : *l) mark(c, vdmAllDay, false);
    } else if (d > 0 && !hourly) {
        for (Day c : lists.starts) mark(c, vdmFirstDay, true);
        for (Day c : lists.middles) mark(c, vdmMiddleDay, true);
        for (Day c : lists.ends) mark(c, vdmLastDay, true);
    } else {
        for (Day c : lists.starts) mark(c, vdmTimed, false);
    }
    return out;
}

}  // namespace reference

// A random event: any frequency, interval, end, by-lists (valid and invalid entries), start time and
// duration, from the same day up to some months (the reference walks every day of every occurrence).
std::unique_ptr<TXVEventObject> RandomEvent(std::mt19937& rng, std::string& description) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto e = MakeOwned<TXVEventObject>();
    // Times are whole quarter hours, each a ninety-sixth of a day.
    const double start = EncodeDate(pick(1995, 2030), pick(1, 12), pick(1, 31)) + pick(0, 95) / 96.0;
    int durationKind = pick(0, 9);
    // Three durations in ten stay under a day, four run one to ten days, two run ten to eighty
    // days and one runs eighty to 250 days.
    double duration = durationKind < 3   ? pick(0, 95) / 96.0  // within a day or across midnight
                      : durationKind < 7 ? pick(1, 10) + pick(0, 95) / 96.0  // a few days
                      : durationKind < 9 ? pick(10, 80) + pick(0, 95) / 96.0
                                         : pick(80, 250) + pick(0, 95) / 96.0;
    // About one event in 21 gets a negative duration.
    if (pick(0, 20) == 0) duration = -pick(0, 3) - 0.5;  // an end before the start
    e->DTStart->DDate = start;
    e->DTEnd->DDate = start + duration;
    e->DTStart->DateOnly = pick(0, 2) == 0;
    e->Enabled = pick(0, 30) != 0;
    std::ostringstream text;
    text.precision(17);
    text << "start " << start << " duration " << duration << " dateOnly " << e->DTStart->DateOnly
         << " enabled " << e->Enabled;
    // Twelve events in thirteen get a rule.
    if (pick(0, 12) != 0) {
        TXVRecurrenceItem* r = e->RRule.Add();
        // Repeated entries weight the draw: monthly three in thirteen, daily, weekly and yearly
        // two each, the rest one each.
        static const TXVFrequency kinds[] = {vfqNone,    vfqSecondly, vfqMinutely, vfqHourly,  vfqDaily,
                                             vfqDaily,   vfqWeekly,   vfqWeekly,   vfqMonthly, vfqMonthly,
                                             vfqMonthly, vfqYearly,   vfqYearly};
        r->Frequency = kinds[pick(0, 12)];
        int intervalKind = pick(0, 9);
        // One interval in ten is 0.
        r->Interval = intervalKind == 0  ? 0u
                      : intervalKind < 6 ? static_cast<uint32_t>(pick(1, 3))
                      : intervalKind < 9 ? static_cast<uint32_t>(pick(4, 30))
                                         : static_cast<uint32_t>(pick(31, 500));
        // Kinds 0 and 3 keep the rule's default end. Kind 1 sets an end date from 40 days before
        // the start to 3000 days after it, and kind 2 a count of 0 to 20 instances.
        int endKind = pick(0, 3);
        if (endKind == 1) {
            r->EndType = vreEndDate;
            r->EndDate = start + pick(-40, 3000) + pick(0, 95) / 96.0;
        } else if (endKind == 2) {
            r->EndType = vreInstances;
            r->Instances = pick(0, 20);
        }
        int byWeek = pick(0, 3) == 0 ? pick(1, 5) : 0;
        for (int i = 0; i < byWeek; ++i) {
            int value = pick(0, 3) == 0 ? pick(-3, 6) : (pick(0, 1) ? 0 : pick(1, 4));
            // Weekday numbers 0, 8 and 9 are drawn now and then, so the out-of-range branches run.
            r->ByWeekDay.AddDay(value, static_cast<uint16_t>(pick(0, 10) == 0 ? pick(0, 9) : pick(1, 7)));
        }
        int byMonth = pick(0, 4) == 0 ? pick(1, 4) : 0;
        for (int i = 0; i < byMonth; ++i)
            r->ByMonthDay.AddValue(pick(0, 5) == 0 ? pick(-40, 40) : pick(-3, 31));
        // The description records every draw, so a failing event can be rebuilt from the failure
        // message.
        text << " rule " << int(r->Frequency) << " interval " << r->Interval << " end " << int(r->EndType)
             << " " << r->EndDate << " byWeekDay";
        for (int i = 0; i < r->ByWeekDay.Count(); ++i)
            text << " " << r->ByWeekDay.Item(i)->Value << "/" << r->ByWeekDay.Item(i)->WeekDay;
        text << " byMonthDay";
        for (int i = 0; i < r->ByMonthDay.Count(); ++i) text << " " << r->ByMonthDay.Item(i)->Value;
        // A second rule, extra dates and left-out dates, as files from other programs have them.
        if (r->Frequency >= vfqDaily && r->Frequency <= vfqYearly && pick(0, 3) == 0) {
            if (pick(0, 1)) {
                TXVRecurrenceItem* second = e->RRule.Add();
                second->Frequency = static_cast<TXVFrequency>(pick(vfqDaily, vfqYearly));
                second->Interval = static_cast<uint32_t>(pick(1, 5));
                if (second->Frequency == vfqMonthly) second->ByMonthDay.AddValue(pick(1, 28));
                text << " second rule " << int(second->Frequency) << " interval " << second->Interval;
            }
            for (int i = pick(0, 3); i > 0; --i) {
                // Extra dates may fall before the start; left-out dates never do.
                const double at = start + pick(-20, 400);
                e->RDates.AddDate(at, e->DTStart->DateOnly);
                text << " rdate " << at;
            }
            for (int i = pick(0, 3); i > 0; --i) {
                const double at = start + pick(0, 200);
                e->ExDates.AddDate(at, e->DTStart->DateOnly);
                text << " exdate " << at;
            }
        }
    }
    description = text.str();
    return e;
}

// Lists the nonzero days as day:value, 1-based, then the touched flag.
std::string MaskText(const TXVMonthMask& m) {
    std::ostringstream out;
    for (int d = 0; d < 31; ++d)
        if (m.days[d]) out << d + 1 << ":" << int(m.days[d]) << " ";
    out << (m.touched ? "touched" : "untouched");
    return out.str();
}

TEST(RecurrenceEquivalenceTest, RandomRulesGiveTheReferenceDaysAndTouched) {
    // A fixed seed keeps the sequence repeatable from run to run.
    std::mt19937 rng(20260101);
    int failures = 0;
    // Stops after ten failing months, so a broken evaluator does not flood the log.
    for (int i = 0; i < 4000 && failures < 10; ++i) {
        std::string description;
        std::unique_ptr<TXVEventObject> e = RandomEvent(rng, description);
        const TXDateParts start = DecodeDateTime(e->DTStart->DDate);
        const TXDateParts end = DecodeDateTime(e->DTEnd->DDate);
        // Months around the start, around the end of the first occurrence, and up to 40 years later.
        std::vector<int> months = {start.year * 12 + start.month - 2, start.year * 12 + start.month - 1,
                                   start.year * 12 + start.month, end.year * 12 + end.month - 1,
                                   end.year * 12 + end.month};
        // Four more months are drawn from the start's month up to forty years on, from the same
        // generator, so later events depend on these draws too.
        for (int k = 0; k < 4; ++k)
            months.push_back(start.year * 12 + start.month - 1 +
                             std::uniform_int_distribution<int>(0, 40 * 12)(rng));
        for (int index : months) {
            const int year = index / 12, month = index % 12 + 1;
            const TXVMonthMask want = reference::EvaluateMonth(*e, year, month);
            const TXVMonthMask got = EvaluateMonth(*e, year, month);
            // Compares all 31 slots, including those past the month's length, and the touched
            // flag.
            if (got.days != want.days || got.touched != want.touched) {
                ADD_FAILURE() << description << "\n  month " << year << "-" << month << "\n  want "
                              << MaskText(want) << "\n  got  " << MaskText(got);
                ++failures;
            }
        }
    }
}

}  // namespace
}  // namespace vx
