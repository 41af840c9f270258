#include "vexa/calendar/XVRecurrence.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "vexa/core/XTime.h"

namespace vx {

namespace {

using Day = int64_t;  // whole days since 30 December 1899
constexpr Day kNoDay = std::numeric_limits<Day>::min();

// Dates further than this from 1899 (about 2.7 million years) are not evaluated: no month shown is near
// them, and the day arithmetic below stays far from any overflow. Not a number is never evaluated.
constexpr double kFarDays = 1e9;
bool Evaluable(TXDateTime dt) {
    return std::fabs(dt) < kFarDays;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - (a % b < 0 ? 1 : 0);
}
int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}
// How many steps of Step a sequence needs to go at least Distance forward (0 when Distance <= 0).
int64_t StepsToReach(int64_t distance, int64_t step) {
    return distance <= 0 ? 0 : (distance + step - 1) / step;
}

Day DayOf(TXDateTime dt) {
    return static_cast<Day>(std::floor(dt));
}
int WeekDayOf(Day d) {
    return static_cast<int>(FloorMod(d + 5, 7)) + 1;  // 1 Monday … 7 Sunday; day 0 was a Saturday
}
Day MondayOf(Day d) {
    return d - (WeekDayOf(d) - 1);
}
int64_t MonthIndexOf(Day d) {
    TXDateParts p = DecodeDateTime(static_cast<double>(d));
    return int64_t{p.year} * 12 + p.month - 1;
}
Day FirstDayOfMonthIndex(int64_t index) {
    return static_cast<Day>(
        EncodeDate(static_cast<int>(FloorDiv(index, 12)), static_cast<int>(FloorMod(index, 12)) + 1, 1));
}
int DaysInMonthIndex(int64_t index) {
    return DaysInMonth(static_cast<int>(FloorDiv(index, 12)), static_cast<int>(FloorMod(index, 12)) + 1);
}

// The days of a month window that hold occurrence starts, occurrence middles and occurrence ends: bit
// c - M0 for day c.
struct DayBits {
    uint32_t starts = 0, middles = 0, ends = 0;
};

// Occurrence starts on arithmetic sequences (daily: one; weekly: one per weekday), from their bases on.
struct SequenceStarts {
    std::array<Day, 7> bases{};
    int count = 0;
    int64_t period = 1;

    Day Lowest() const { return count ? *std::min_element(bases.begin(), bases.begin() + count) : 0; }
    // Bit s - Origin for every start s from From to To.
    uint64_t Bits(Day from, Day to, Day origin) const {
        uint64_t bits = 0;
        for (int i = 0; i < count; ++i)
            for (Day s = bases[i] + StepsToReach(from - bases[i], period) * period; s <= to; s += period)
                bits |= uint64_t{1} << (s - origin);
        return bits;
    }
    // The latest start from From to To, or kNoDay.
    Day Latest(Day from, Day to) const {
        Day best = kNoDay;
        for (int i = 0; i < count; ++i) {
            if (to < bases[i]) continue;
            Day s = bases[i] + (to - bases[i]) / period * period;
            if (s >= from) best = std::max(best, s);
        }
        return best;
    }
};

// Monthly: every Interval-th month from the start's month, each with the days its lists give.
struct MonthlyStarts {
    const TXVRecurrenceItem& rule;
    int64_t first;  // month index of the start
    int64_t interval;
    int startDay;  // no occurrence before it in the start's month

    Day Lowest() const { return FirstDayOfMonthIndex(first); }
    bool Visited(int64_t index) const { return index >= first && (index - first) % interval == 0; }
    // Bit k for day k + 1 of the month, for every start the month has.
    uint32_t MonthBits(int64_t index) const {
        const int dim = DaysInMonthIndex(index);
        const int firstWeekDay = WeekDayOf(FirstDayOfMonthIndex(index));
        const TXIntegerCollection& byDay = rule.ByMonthDay;
        const TXVWeekDayCollection& byWeek = rule.ByWeekDay;
        uint32_t bits = 0;
        auto add = [&bits](int64_t k) { bits |= uint32_t{1} << k; };
        if (byDay.Count() == 0 && byWeek.Count() == 0 && startDay <= dim) add(startDay - 1);
        for (int i = 0; i < byDay.Count(); ++i) {
            const int64_t v = byDay.Item(i)->Value;
            if (v > 0 && v <= dim) add(v - 1);
            if (v < 0 && dim + 1 + v >= 1) add(dim + v);
        }
        for (int i = 0; i < byWeek.Count(); ++i) {
            const int64_t n = byWeek.Item(i)->Value;
            const int wd = byWeek.Item(i)->WeekDay;
            if (wd < 1 || wd > 7) continue;
            const int64_t firstOfKind = (wd - firstWeekDay + 7) % 7;
            if (n == 0) {
                for (int64_t k = firstOfKind; k < dim; k += 7) add(k);
            } else if (n > 0) {
                if (firstOfKind + 7 * (n - 1) < dim) add(firstOfKind + 7 * (n - 1));
            } else if (n == -1) {
                add(firstOfKind + (dim - 1 - firstOfKind) / 7 * 7);
            }
        }
        if (index == first) bits &= ~((uint32_t{1} << (startDay - 1)) - 1);
        return bits;
    }
    uint64_t Bits(Day from, Day to, Day origin) const {
        uint64_t bits = 0;
        for (int64_t index = MonthIndexOf(from), last = MonthIndexOf(to); index <= last; ++index) {
            if (!Visited(index)) continue;
            const Day firstDay = FirstDayOfMonthIndex(index);
            for (uint32_t m = MonthBits(index); m; m &= m - 1) {
                const Day s = firstDay + std::countr_zero(m);
                if (s >= from && s <= to) bits |= uint64_t{1} << (s - origin);
            }
        }
        return bits;
    }
    Day Latest(Day from, Day to) const {
        int64_t index = MonthIndexOf(to);
        if (index < first) return kNoDay;
        for (index = first + (index - first) / interval * interval; index >= first; index -= interval) {
            const Day firstDay = FirstDayOfMonthIndex(index);
            if (firstDay + DaysInMonthIndex(index) - 1 < from) return kNoDay;
            uint32_t m = MonthBits(index);
            if (to - firstDay < 31) m &= (uint32_t{2} << (to - firstDay)) - 1;  // the days up to To
            if (m) {
                const Day s = firstDay + (31 - std::countl_zero(m));
                return s >= from ? s : kNoDay;
            }
        }
        return kNoDay;
    }
    // Whether a visited month from the month of From on, not after Last, has a start not after Last.
    bool AnyFrom(Day from, Day last) const {
        const int64_t lastIndex = MonthIndexOf(last);
        for (int64_t index = first + StepsToReach(MonthIndexOf(from) - first, interval) * interval;
             index <= lastIndex; index += interval) {
            uint32_t m = MonthBits(index);
            if (index == lastIndex) m &= (uint32_t{2} << (last - FirstDayOfMonthIndex(index))) - 1;
            if (m) return true;
        }
        return false;
    }
};

// Yearly: the start moved by whole steps of 12 (29 February: 48) months, the day clamped to the month.
struct YearlyStarts {
    Day start;
    TXDateParts parts;  // of the start
    int64_t first;      // month index of the start
    int step;

    Day Lowest() const { return start; }
    Day After(int64_t months) const {
        const int64_t index = first + months;
        return static_cast<Day>(EncodeDate(static_cast<int>(FloorDiv(index, 12)),
                                           static_cast<int>(FloorMod(index, 12)) + 1,
                                           std::min(parts.day, DaysInMonthIndex(index))));
    }
    uint64_t Bits(Day from, Day to, Day origin) const {
        uint64_t bits = 0;
        for (int64_t index = MonthIndexOf(from), last = MonthIndexOf(to); index <= last; ++index) {
            if (index < first || (index - first) % step != 0) continue;
            const Day s = After(index - first);
            if (s >= from && s <= to) bits |= uint64_t{1} << (s - origin);
        }
        return bits;
    }
    Day Latest(Day from, Day to) const {
        const int64_t index = MonthIndexOf(to);
        if (index < first) return kNoDay;
        int64_t months = (index - first) / step * step;
        Day s = After(months);
        if (s > to) {
            if (months == 0) return kNoDay;
            s = After(months - step);
        }
        return s >= from ? s : kNoDay;
    }
};

// The days from M0 to ME that hold starts, middles and ends of occurrences of duration D that start not after
// Last. Only the starts that can reach the window are asked for: those inside it, those D days before it
// (ends), and the latest one before it (whether the window begins inside an occurrence).
template <class Starts>
DayBits Collect(const Starts& starts, Day m0, Day me, Day last, int64_t d) {
    const Day lowest = starts.Lowest();
    DayBits out;
    if (m0 <= last) out.starts = static_cast<uint32_t>(starts.Bits(m0, std::min(me, last), m0));
    if (d > 0 && std::min(me - d, last) >= std::max(m0 - d, lowest))
        out.ends =
            static_cast<uint32_t>(starts.Bits(std::max(m0 - d, lowest), std::min(me - d, last), m0 - d));
    if (d > 1) {
        const Day from = std::max(m0 - d + 1, lowest);
        Day latest = from < m0 && from <= last ? starts.Latest(from, std::min(m0 - 1, last)) : kNoDay;
        for (Day c = m0; c <= me; ++c) {
            const uint32_t bit = uint32_t{1} << (c - m0);
            if (latest != kNoDay && latest > c - d) out.middles |= bit;
            if (out.starts & bit) latest = c;
        }
    }
    return out;
}

// Every start of a rule from From to To, in order, handed to F.
template <class F>
void ForEachStart(const TXVRecurrenceItem& rule, Day s0, Day from, Day to, F&& f) {
    const int64_t interval = std::max<uint32_t>(rule.Interval, 1);
    from = std::max(from, s0);
    if (from > to) return;
    switch (rule.Frequency) {
        case vfqHourly:
            for (Day c = from; c <= to; ++c) f(c);
            break;
        case vfqDaily:
            for (Day c = s0 + StepsToReach(from - s0, interval) * interval; c <= to; c += interval) f(c);
            break;
        case vfqWeekly: {
            uint32_t weekDays = 0;
            for (int i = 0; i < rule.ByWeekDay.Count(); ++i) {
                const int wd = rule.ByWeekDay.Item(i)->WeekDay;
                if (wd >= 1 && wd <= 7) weekDays |= 1u << (wd - 1);
            }
            if (rule.ByWeekDay.Count() == 0) weekDays = 1u << (WeekDayOf(s0) - 1);
            const int64_t period = 7 * interval;
            for (Day monday = MondayOf(s0) + StepsToReach(MondayOf(from) - MondayOf(s0), period) * period;
                 monday <= to; monday += period)
                for (uint32_t m = weekDays; m; m &= m - 1) {
                    const Day c = monday + std::countr_zero(m);
                    if (c >= from && c <= to) f(c);
                }
            break;
        }
        case vfqMonthly: {
            const MonthlyStarts starts{rule, MonthIndexOf(s0), interval,
                                       DecodeDateTime(static_cast<double>(s0)).day};
            for (int64_t index =
                     starts.first + StepsToReach(MonthIndexOf(from) - starts.first, interval) * interval;
                 FirstDayOfMonthIndex(index) <= to; index += interval) {
                const Day firstDay = FirstDayOfMonthIndex(index);
                for (uint32_t m = starts.MonthBits(index); m; m &= m - 1) {
                    const Day c = firstDay + std::countr_zero(m);
                    if (c >= from && c <= to) f(c);
                }
            }
            break;
        }
        case vfqYearly: {
            const TXDateParts p = DecodeDateTime(static_cast<double>(s0));
            const YearlyStarts starts{s0, p, MonthIndexOf(s0), (p.month == 2 && p.day == 29) ? 48 : 12};
            for (int64_t months =
                     StepsToReach(MonthIndexOf(from) - starts.first - 12, starts.step) * starts.step;
                 ; months += starts.step) {
                const Day c = starts.After(months);
                if (c > to) break;
                if (c >= from) f(c);
            }
            break;
        }
        default:
            break;
    }
}

// The minute of the day of a date and time.
int16_t MinuteOf(TXDateTime dt) {
    const TXDateParts p = DecodeDateTime(dt);
    return static_cast<int16_t>(p.hour * 60 + p.minute);
}

// Events with several rules, extra or left-out dates, or a zone of their own: every occurrence that can
// reach the month is made (in the event's zone), converted to local time and marked with its own minutes.
TXVMonthMask EvaluateOccurrences(const TXCustomVEventObject& e, int year, int month, bool zoned) {
    TXVMonthMask out;
    const Day m0 = static_cast<Day>(EncodeDate(year, month, 1));
    const Day me = m0 + DaysInMonth(year, month) - 1;
    const TXDateTime start = e.DTStart->DDate;
    const Day s0 = DayOf(start);
    const bool dateOnly = e.DTStart->DateOnly;
    const TXDateTime length = std::max(0.0, e.DTEnd->DDate - start);
    const int64_t d = std::max<int64_t>(0, DayOf(e.DTEnd->DDate) - s0);
    // A zone moves an occurrence by less than two days either way.
    const Day margin = zoned ? 2 : 0;
    const Day from = m0 - d - margin, to = me + margin;
    std::vector<std::pair<TXDateTime, bool>> starts;  // wall-clock start, and whether hourly
    const double timeOfDay = dateOnly ? 0.0 : start - std::floor(start);
    bool anyRule = false;
    for (int i = 0; i < e.RRule.Count(); ++i) {
        const TXVRecurrenceItem& rule = *e.RRule.Item(i);
        if (rule.Frequency == vfqNone) continue;
        anyRule = true;
        if (rule.Frequency < vfqHourly || rule.Frequency > vfqYearly) continue;
        Day last = to;
        if (rule.EndType == vreEndDate) {
            if (!Evaluable(rule.EndDate)) continue;
            last = std::min(last, DayOf(rule.EndDate));
        }
        const bool hourly = rule.Frequency == vfqHourly;
        ForEachStart(rule, s0, hourly ? from + d : from, last,
                     [&](Day c) { starts.emplace_back(static_cast<double>(c) + timeOfDay, hourly); });
    }
    if (!e.RuleText.empty()) {
        // Rules kept as iCalendar text: through the library, or the starts kept at their import.
        anyRule = true;
        const TXVClocks& clocks = TXVClocks::Instance();
        std::vector<TXDateTime> kept;
        const double a = static_cast<double>(from), b = static_cast<double>(to + 1);
        // The starts kept at the import serve the months they cover (the library made them).
        const bool covered =
            e.RuleStartsTo > e.RuleStartsFrom && a >= e.RuleStartsFrom && b <= e.RuleStartsTo;
        if (covered || !clocks.KeptRuleStarts || !clocks.KeptRuleStarts(e, a, b, kept)) {
            kept.clear();
            // In order: the first one from A on is looked for by halves.
            int lo = 0, hi = e.RuleStarts.Count();
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (e.RuleStarts.Item(mid)->DDate < a)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            for (int i = lo; i < e.RuleStarts.Count() && e.RuleStarts.Item(i)->DDate < b; ++i)
                kept.push_back(e.RuleStarts.Item(i)->DDate);
        }
        for (TXDateTime k : kept) {
            if (!Evaluable(k)) continue;
            const TXDateTime at = dateOnly ? std::floor(k) + timeOfDay : k;
            if (DayOf(at) >= from && DayOf(at) <= to && DayOf(at) >= s0) starts.emplace_back(at, false);
        }
    }
    if (!anyRule && s0 >= from && s0 <= to) starts.emplace_back(start, false);
    for (int i = 0; i < e.RDates.Count(); ++i) {
        const TXVDateTimeItem& r = *e.RDates.Item(i);
        if (!Evaluable(r.DDate)) continue;
        const TXDateTime at = dateOnly ? std::floor(r.DDate) + timeOfDay : r.DDate;
        if (DayOf(at) >= from && DayOf(at) <= to) starts.emplace_back(at, false);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end(),
                             [](const auto& a, const auto& b) {
                                 return DayOf(a.first) == DayOf(b.first) &&
                                        std::fabs(a.first - b.first) < 1e-6;
                             }),
                 starts.end());
    auto excluded = [&](TXDateTime at) {
        for (int i = 0; i < e.ExDates.Count(); ++i) {
            const TXVDateTimeItem& x = *e.ExDates.Item(i);
            if (!Evaluable(x.DDate)) continue;
            if (dateOnly || x.DateOnly ? DayOf(x.DDate) == DayOf(at) : std::fabs(x.DDate - at) < 1.0 / 2880)
                return true;
        }
        return false;
    };
    const TXVClocks& clocks = TXVClocks::Instance();
    const bool defined = zoned && !e.TimeZoneDefinition.empty() && clocks.DefinedZoneToLocal;
    auto local = [&](TXDateTime wall) {
        TXDateTime t = wall;
        if (defined ? !clocks.DefinedZoneToLocal(e.TimeZoneDefinition, wall, t)
                    : zoned && !clocks.ZoneToLocal(e.TimeZone, wall, t))
            t = wall;
        return t;
    };
    for (const auto& [wall, hourly] : starts) {
        if (excluded(wall)) continue;
        if (dateOnly) {
            for (Day c = std::max(m0, DayOf(wall)); c <= std::min(me, DayOf(wall) + d); ++c) {
                out.days[static_cast<size_t>(c - m0)] = vdmAllDay;
                out.touched = true;
            }
            continue;
        }
        const TXDateTime ls = local(wall), le = hourly ? ls : local(wall + length);
        const Day a = DayOf(ls), b = std::max(a, DayOf(le));
        for (Day c = std::max(m0, a); c <= std::min(me, b); ++c) {
            const size_t k = static_cast<size_t>(c - m0);
            uint8_t v = a == b ? vdmTimed : c == a ? vdmFirstDay : c == b ? vdmLastDay : vdmMiddleDay;
            if (!out.days[k]) {
                if (c == a) out.startMinute[k] = MinuteOf(ls);
                if (c == b) out.endMinute[k] = MinuteOf(le);
            }
            out.days[k] |= v;
            out.touched = true;
        }
    }
    return out;
}

}  // namespace

TXVMonthMask EvaluateMonth(const TXCustomVEventObject& e, int year, int month) {
    TXVMonthMask out;
    if (!e.Enabled || !Evaluable(e.DTStart->DDate) || !Evaluable(e.DTEnd->DDate)) return out;
    const TXVClocks& clocks = TXVClocks::Instance();
    const bool zoned = !e.TimeZone.empty() && !e.DTStart->DateOnly &&
                       (e.TimeZoneDefinition.empty() ? static_cast<bool>(clocks.ZoneToLocal)
                                                     : clocks.DefinedZoneToLocal || clocks.ZoneToLocal);
    int repeating = 0;
    for (int i = 0; i < e.RRule.Count(); ++i) repeating += e.RRule.Item(i)->Frequency != vfqNone;
    if (zoned || repeating > 1 || e.ExDates.Count() || e.RDates.Count() || !e.RuleText.empty())
        return EvaluateOccurrences(e, year, month, zoned);
    const Day m0 = static_cast<Day>(EncodeDate(year, month, 1));
    const Day me = m0 + DaysInMonth(year, month) - 1;
    const Day s0 = DayOf(e.DTStart->DDate), e0 = DayOf(e.DTEnd->DDate);
    // The days an occurrence touches after its first: an occurrence from 23:00 to 02:00 touches two.
    const int64_t d = std::max<int64_t>(0, e0 - s0);
    const bool dateOnly = e.DTStart->DateOnly;
    const TXVRecurrenceItem* rule = nullptr;
    for (int i = 0; i < e.RRule.Count() && !rule; ++i)
        if (e.RRule.Item(i)->Frequency != vfqNone) rule = e.RRule.Item(i);
    auto mark = [&](Day day, uint8_t value) { out.days[static_cast<size_t>(day - m0)] = value; };

    if (!rule) {
        if (e0 < m0 || s0 > me) return out;
        for (Day c = std::max(m0, s0); c <= std::min(me, e0); ++c) {
            uint8_t v = dateOnly  ? vdmAllDay
                        : d == 0  ? vdmTimed
                        : c == s0 ? vdmFirstDay
                        : c == e0 ? vdmLastDay
                                  : vdmMiddleDay;
            mark(c, v);
            out.touched = true;
        }
        return out;
    }
    if (rule->Frequency == vfqSecondly || rule->Frequency == vfqMinutely) return out;

    // The month window: starts up to Last, their days up to the month's end (the last occurrence of a
    // bounded series is shown whole).
    if (s0 > me) return out;
    Day last = me;
    if (rule->EndType == vreEndDate) {
        if (!Evaluable(rule->EndDate)) return out;
        Day end = DayOf(rule->EndDate);
        if (end + (rule->Frequency == vfqHourly ? 0 : d) < m0) return out;
        last = std::min(last, end);
    }

    if (rule->Frequency == vfqHourly) {
        for (Day c = std::max(m0, s0); c <= last; ++c) {
            mark(c, vdmTimed);
            out.touched = true;
        }
        return out;
    }

    // An interval of 0 would never advance; it counts as 1.
    const int64_t interval = std::max<uint32_t>(rule->Interval, 1);
    // "Touched": an occurrence was generated from the first one whose last day is not before the month
    // (weekly: from the first week of those) up to the window's last day.
    DayBits days;
    switch (rule->Frequency) {
        case vfqDaily: {
            SequenceStarts starts;
            starts.bases[starts.count++] = s0;
            starts.period = interval;
            out.touched = s0 + StepsToReach(m0 - d - s0, interval) * interval <= last;
            days = Collect(starts, m0, me, last, d);
            break;
        }
        case vfqWeekly: {
            uint32_t weekDays = 0;
            for (int i = 0; i < rule->ByWeekDay.Count(); ++i) {
                const int wd = rule->ByWeekDay.Item(i)->WeekDay;
                if (wd >= 1 && wd <= 7) weekDays |= 1u << (wd - 1);
            }
            if (rule->ByWeekDay.Count() == 0) weekDays = 1u << (WeekDayOf(s0) - 1);
            SequenceStarts starts;
            starts.period = 7 * interval;
            // A weekday before the start in its first week has its first occurrence a period later.
            for (uint32_t m = weekDays; m; m &= m - 1) {
                const Day base = MondayOf(s0) + std::countr_zero(m);
                starts.bases[starts.count++] = base < s0 ? base + starts.period : base;
            }
            const Day monday =
                MondayOf(s0) + StepsToReach(MondayOf(m0 - d) - s0, starts.period) * starts.period;
            out.touched = monday <= last && starts.Latest(monday, last) != kNoDay;
            days = Collect(starts, m0, me, last, d);
            break;
        }
        case vfqMonthly: {
            const MonthlyStarts starts{*rule, MonthIndexOf(s0), interval,
                                       DecodeDateTime(static_cast<double>(s0)).day};
            out.touched = starts.AnyFrom(std::max(m0 - d, s0), last);
            days = Collect(starts, m0, me, last, d);
            break;
        }
        case vfqYearly: {
            const TXDateParts p = DecodeDateTime(static_cast<double>(s0));
            const YearlyStarts starts{s0, p, MonthIndexOf(s0), (p.month == 2 && p.day == 29) ? 48 : 12};
            out.touched = starts.Latest(std::max(m0 - d, s0), last) != kNoDay;
            days = Collect(starts, m0, me, last, d);
            break;
        }
        default:
            break;
    }
    for (Day c = m0; c <= me; ++c) {
        const uint32_t bit = uint32_t{1} << (c - m0);
        uint8_t v = 0;
        if (dateOnly) {
            if ((days.starts | days.middles | days.ends) & bit) v = vdmAllDay;
        } else if (d > 0) {
            v = static_cast<uint8_t>((days.starts & bit ? vdmFirstDay : 0) |
                                     (days.middles & bit ? vdmMiddleDay : 0) |
                                     (days.ends & bit ? vdmLastDay : 0));
        } else if (days.starts & bit) {
            v = vdmTimed;
        }
        mark(c, v);
        out.touched = out.touched || v;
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
    const TXDateTime oldStart = event.DTStart->DDate;
    const bool oldDateOnly = event.DTStart->DateOnly;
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
    // Starts kept for a kept rule belong to the start they were made from.
    if (!event.RuleText.empty() &&
        (event.DTStart->DDate != oldStart || event.DTStart->DateOnly != oldDateOnly)) {
        event.RuleStarts.Clear();
        event.RuleStartsFrom = event.RuleStartsTo = 0;
    }
}

}  // namespace vx
