#include "vexa/calendar/XVRecurrence.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "vexa/core/XTime.h"

namespace vx {

namespace {

using Day = int64_t;  // whole days since 30 December 1899

Day DayOf(TXDateTime dt) {
    return static_cast<Day>(std::floor(dt));
}
Day DayOf(int y, int m, int d) {
    return static_cast<Day>(EncodeDate(y, m, d));
}
int WeekDayOf(Day d) {
    return (DayOfWeek(static_cast<double>(d)) + 5) % 7 + 1;
}  // 1 Monday … 7 Sunday
Day MondayOf(Day d) {
    return d - (WeekDayOf(d) - 1);
}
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
// The start date moved by whole months, its day clamped to the month's length.
Day AddMonths(Day start, int months) {
    TXDateParts p = DecodeDateTime(static_cast<double>(start));
    int index = p.year * 12 + p.month - 1 + months;
    return DayOf(index / 12, index % 12 + 1, std::min(p.day, DaysInMonthIndex(index)));
}
int64_t CeilDiv(int64_t a, int64_t b) {
    return a <= 0 ? 0 : (a + b - 1) / b;
}

struct Lists {
    std::set<Day> starts, middles, ends;
    bool Any() const { return !starts.empty() || !middles.empty() || !ends.empty(); }
    void Add(Day s, int64_t d) {
        starts.insert(s);
        if (d == 0) return;
        ends.insert(s + d);
        for (int64_t i = 1; i < d; ++i) middles.insert(s + i);
    }
    void Trim(Day from, Day to) {
        for (std::set<Day>* l : {&starts, &middles, &ends})
            for (auto it = l->begin(); it != l->end();)
                it = (*it < from || *it > to) ? l->erase(it) : std::next(it);
    }
};

}  // namespace

TXVMonthMask EvaluateMonth(const TXCustomVEventObject& e, int year, int month) {
    TXVMonthMask out;
    if (!e.Enabled) return out;
    const Day m0 = DayOf(year, month, 1);
    const Day me = m0 + DaysInMonth(year, month) - 1;
    const Day s0 = DayOf(e.DTStart->DDate), e0 = DayOf(e.DTEnd->DDate);
    const int64_t d =
        std::max<int64_t>(0, static_cast<int64_t>(std::floor(e.DTEnd->DDate - e.DTStart->DDate)));
    const bool dateOnly = e.DTStart->DateOnly;
    const TXVRecurrenceItem* rule = e.Rule();
    auto mark = [&](Day day, uint8_t value, bool combine) {
        uint8_t& slot = out.days[static_cast<size_t>(day - m0)];
        slot = combine ? static_cast<uint8_t>(slot | value) : value;
    };

    if (!rule || rule->Frequency == vfqNone) {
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
    if (rule->Frequency == vfqSecondly || rule->Frequency == vfqMinutely) return out;

    // The month window.
    if (s0 > me) return out;
    Day last = me;
    if (rule->EndType == vreEndDate) {
        Day end = DayOf(rule->EndDate);
        if (end < m0) return out;
        last = std::min(last, end);
    }

    if (rule->Frequency == vfqHourly) {
        for (Day c = std::max(m0, s0); c <= last; ++c) {
            mark(c, vdmTimed, false);
            out.touched = true;
        }
        return out;
    }

    // An interval of 0 would never advance; it counts as 1.
    const int64_t interval = std::max<uint32_t>(rule->Interval, 1);
    Lists lists;
    switch (rule->Frequency) {
        case vfqDaily: {
            Day start = s0 + CeilDiv(m0 - d - s0, interval) * interval;
            for (; start <= last; start += interval) lists.Add(start, d);
            break;
        }
        case vfqWeekly: {
            const int64_t step = 7 * interval;
            Day anchor = s0 + CeilDiv(MondayOf(m0 - d) - s0, step) * step;
            for (Day monday = MondayOf(anchor); monday <= last; monday += step) {
                if (rule->ByWeekDay.Count() == 0) {
                    lists.Add(monday + WeekDayOf(s0) - 1, d);
                    continue;
                }
                for (int i = 0; i < rule->ByWeekDay.Count(); ++i) {
                    int wd = rule->ByWeekDay.Item(i)->WeekDay;
                    if (wd >= 1 && wd <= 7 && monday + wd - 1 <= last) lists.Add(monday + wd - 1, d);
                }
            }
            break;
        }
        case vfqMonthly: {
            const int first = MonthIndexOf(s0);
            int index = first + static_cast<int>(CeilDiv(MonthIndexOf(m0 - d) - first, interval) * interval);
            const TXPlatformCollection& byDay = rule->ByMonthDay;
            const TXVWeekDayCollection& byWeek = rule->ByWeekDay;
            const int startDay = DecodeDateTime(static_cast<double>(s0)).day;
            for (; FirstDayOfMonthIndex(index) <= last; index += static_cast<int>(interval)) {
                const Day firstDay = FirstDayOfMonthIndex(index);
                const int dim = DaysInMonthIndex(index);
                std::set<Day> starts;
                if (byDay.Count() == 0 && byWeek.Count() == 0 && startDay <= dim)
                    starts.insert(firstDay + startDay - 1);
                for (int i = 0; i < rule->ByMonthDay.Count(); ++i) {
                    int v = rule->ByMonthDay.Item(i)->Value;
                    if (v > 0 && v <= dim) starts.insert(firstDay + v - 1);
                    if (v < 0 && dim + 1 + v >= 1) starts.insert(firstDay + dim + v);
                }
                for (int i = 0; i < byWeek.Count(); ++i) {
                    int n = byWeek.Item(i)->Value, wd = byWeek.Item(i)->WeekDay;
                    if (wd < 1 || wd > 7) continue;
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
                for (Day s : starts)
                    if (s <= last) lists.Add(s, d);
            }
            break;
        }
        case vfqYearly: {
            const TXDateParts p = DecodeDateTime(static_cast<double>(s0));
            const int step = (p.month == 2 && p.day == 29) ? 48 : 12;
            for (int k = 0;; k += step) {
                Day start = AddMonths(s0, k);
                if (start > last) break;
                if (start + d >= m0) lists.Add(start, d);
            }
            break;
        }
        default:
            break;
    }
    out.touched = lists.Any();
    lists.Trim(m0, last);
    if (dateOnly) {
        for (const std::set<Day>* l : {&lists.starts, &lists.middles, &lists.ends})
            for (Day c : *l) mark(c, vdmAllDay, false);
    } else if (s0 != e0) {
        for (Day c : lists.starts) mark(c, vdmFirstDay, true);
        for (Day c : lists.middles) mark(c, vdmMiddleDay, true);
        for (Day c : lists.ends) mark(c, vdmLastDay, true);
    } else {
        for (Day c : lists.starts) mark(c, vdmTimed, false);
    }
    return out;
}

// ---- the editors' mapping ----

TXVFrequency RepeatChoiceFrequency(int index, bool holiday) {
    static const TXVFrequency events[] = {vfqNone, vfqHourly, vfqDaily, vfqWeekly, vfqMonthly, vfqYearly};
    static const TXVFrequency holidays[] = {vfqNone, vfqWeekly, vfqMonthly, vfqYearly};
    if (holiday) return index >= 0 && index < 4 ? holidays[index] : vfqNone;
    return index >= 0 && index < 6 ? events[index] : vfqNone;
}

void SetRepeatChoice(TXCustomVEventObject& event, int index, bool holiday) {
    TXVFrequency f = RepeatChoiceFrequency(index, holiday);
    if (f == vfqNone) {
        event.RRule.Clear();
        event.RRule.Add()->Frequency = vfqNone;
        return;
    }
    TXVRecurrenceItem* rule = event.RRule.Count() ? event.RRule.Item(0) : event.RRule.Add();
    rule->Frequency = f;
    if (f == vfqYearly) rule->Interval = 1;
}

void SetUntil(TXVRecurrenceItem& rule, bool checked, TXDateTime date) {
    rule.EndType = checked ? vreEndDate : vreForever;
    rule.EndDate = date;
}

void SetInterval(TXVRecurrenceItem& rule, const std::string& text, uint32_t spinner, bool clearLists) {
    uint32_t value = spinner;
    try {
        size_t used = 0;
        long v = std::stol(text, &used);
        if (used == text.size() && v >= 0) value = static_cast<uint32_t>(v);
    } catch (...) {
    }
    rule.Interval = value;
    if (clearLists) rule.ClearLists();
}

void SetWeeklyDays(TXVRecurrenceItem& rule, const std::array<bool, 7>& days) {
    rule.ByWeekDay.Clear();
    for (int w = 0; w < 7; ++w)
        if (days[w]) rule.ByWeekDay.AddDay(0, static_cast<uint16_t>(w + 1));
}

void SetMonthly(TXVRecurrenceItem& rule, const TXVMonthlyChoice& c) {
    static const int32_t values[] = {1, 2, 3, 4, -1};
    rule.ByWeekDay.Clear();
    rule.ByMonthDay.Clear();
    bool anyPosition = std::any_of(c.positions.begin(), c.positions.end(), [](bool b) { return b; });
    for (int w = 0; w < 7; ++w) {
        if (!c.days[w]) continue;
        if (!anyPosition) {
            rule.ByWeekDay.AddDay(0, static_cast<uint16_t>(w + 1));
            continue;
        }
        for (int p = 0; p < 5; ++p)
            if (c.positions[p]) rule.ByWeekDay.AddDay(values[p], static_cast<uint16_t>(w + 1));
    }
    if (c.lastDayOfMonth) rule.ByMonthDay.AddValue(-1);
}

TXVMonthlyChoice ReadMonthly(const TXVRecurrenceItem& rule) {
    static const int32_t values[] = {1, 2, 3, 4, -1};
    TXVMonthlyChoice c;
    for (int p = 0; p < 5; ++p) c.positions[p] = rule.ByWeekDay.HasValue(values[p]);
    for (int w = 0; w < 7; ++w) c.days[w] = rule.ByWeekDay.HasWeekDay(static_cast<uint16_t>(w + 1));
    c.lastDayOfMonth = rule.ByMonthDay.FindValue(-1) != nullptr;
    return c;
}

void SetStartPage(TXCustomVEventObject& event, TXDateTime startDate, TXDateTime startTime, bool atTime,
                  bool hasEnd, TXDateTime endDate, TXDateTime endTime) {
    const double time = atTime ? startTime - std::floor(startTime) : 0.0;
    event.DTStart->DDate = std::floor(startDate) + time;
    event.DTStart->DateOnly = !atTime;
    event.DTEnd->DateOnly = !atTime;
    if (hasEnd) {
        double endDay = std::max(std::floor(endDate), std::floor(startDate));
        event.DTEnd->DDate = endDay + (atTime ? endTime - std::floor(endTime) : 0.0);
    } else {
        event.DTEnd->DDate = event.DTStart->DDate;
    }
    event.Enabled = true;
}

}  // namespace vx
