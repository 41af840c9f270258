// Rule texts of the iCalendar library: read once, walked for their starts, mapped onto our recurrence rules.
#include <algorithm>
#include <map>

#include "XVICalendarInternal.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XTime.h"

namespace vx::ics {

// A rule text read once: its value, or ICAL_NO_RECURRENCE.
const icalrecurrencetype& ParsedRule(const std::string& text) {
    static thread_local std::map<std::string, icalrecurrencetype> rules;
    auto it = rules.find(text);
    if (it == rules.end()) {
        if (rules.size() > 4096) rules.clear();
        icalerror_set_errors_are_fatal(0);
        const icalrecurrencetype r = icalrecurrencetype_from_string(text.c_str());
        icalerror_clear_errno();
        it = rules.emplace(text, r).first;
    }
    return it->second;
}

// The parts of a rule text other than those named (upper-case names, such as "COUNT"), each ended by ";".
std::string RuleWithout(const std::string& text, std::initializer_list<const char*> names) {
    std::string out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(pos, end - pos);
        const std::string name = UpperAscii(part.substr(0, part.find('=')));
        if (!part.empty() &&
            std::none_of(names.begin(), names.end(), [&](const char* n) { return name == n; }))
            out += part + ";";
        pos = end + 1;
    }
    return out;
}

// The starts of rule texts for a first occurrence (wall-clock time in its zone) from From up to To, in
// order and each once; false when no text is a rule. A rule without COUNT starts at From (the library
// jumps there); one with COUNT, with week numbers (where the jump goes wrong at a year's end) or with
// numbered days in weeks or days, from the first occurrence. At most Cap starts a rule.
bool KeptStarts(const std::vector<std::string>& texts, icaltimetype dtstart, TXDateTime from, TXDateTime to,
                std::vector<TXDateTime>& out, int cap) {
    bool any = false;
    const TXDateTime first = ToDateTime(dtstart);
    for (const std::string& text : texts) {
        const icalrecurrencetype& rule = ParsedRule(text);
        if (rule.freq == ICAL_NO_RECURRENCE) continue;
        any = true;
        IteratorPtr it(icalrecur_iterator_new(rule, dtstart));
        if (!it) continue;
        const bool weeks = rule.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX;
        // Numbered days in a rule of weeks or days (RFC 5545 allows them only by month and year, yet files
        // have them) put the library's jump out of step with its walk from the first occurrence.
        bool numbered = false;
        if (rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE)
            for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
                numbered = numbered || icalrecurrencetype_day_position(rule.by_day[i]) != 0;
        const bool jump = rule.count <= 0 && !weeks && !numbered && from > first;
        // Week numbers come a year at a time, and not always in order where weeks cross a year's end; there
        // the library also gives days of the wrong weekday: the days of the rule's list are kept.
        uint32_t weekDays = 0;
        for (int i = 0; weeks && i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
            if (icalrecurrencetype_day_position(rule.by_day[i]) == 0)
                weekDays |= 1u << static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[i]));
        const TXDateTime beyond = weeks ? to + 400 : to;
        if (jump) {
            icaltimetype at = FromDateTime(from, dtstart.is_date);
            at.zone = dtstart.zone;
            if (!icalrecur_iterator_set_start(it.get(), at)) {
                icalerror_clear_errno();
                continue;  // From is after the rule's end
            }
        }
        // Far more steps than a month has starts: a rule that finds none for that long has no more.
        int steps = 0, found = 0;
        for (icaltimetype x;
             steps < 200000 && found < cap && !icaltime_is_null_time(x = icalrecur_iterator_next(it.get()));
             ++steps) {
            const TXDateTime at = ToDateTime(x);
            if (at >= beyond) break;
            if (weekDays && !(weekDays & (1u << icaltime_day_of_week(x)))) continue;
            if (at >= from && at < to) {
                out.push_back(at);
                ++found;
            }
        }
        icalerror_clear_errno();
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return any;
}

namespace {

int ListLength(const short* list, int size) {
    int n = 0;
    while (n < size && list[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
    return n;
}
#define VX_LIST(r, field, SIZE) ListLength((r).field, SIZE)

uint16_t OurWeekDay(icalrecurrencetype_weekday w) {
    return static_cast<uint16_t>((static_cast<int>(w) + 5) % 7 + 1);  // Sunday 1 … Saturday 7 to Monday 1
}

}  // namespace

// The rule as our recurrence rule when it can be one; otherwise the reason it cannot.
bool MapRule(const icalrecurrencetype& r, TXDateTime localStart, TXVRecurrenceItem& out, std::string& why) {
    const int byDay = VX_LIST(r, by_day, ICAL_BY_DAY_SIZE);
    const int byMonthDay = VX_LIST(r, by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const int byMonth = VX_LIST(r, by_month, ICAL_BY_MONTH_SIZE);
    const int interval = std::max<int>(r.interval, 1);
    if (r.rscale) return why = "RSCALE", false;
    if (VX_LIST(r, by_set_pos, ICAL_BY_SETPOS_SIZE)) return why = "BYSETPOS", false;
    if (VX_LIST(r, by_year_day, ICAL_BY_YEARDAY_SIZE)) return why = "BYYEARDAY", false;
    if (VX_LIST(r, by_week_no, ICAL_BY_WEEKNO_SIZE)) return why = "BYWEEKNO", false;
    if (VX_LIST(r, by_hour, ICAL_BY_HOUR_SIZE) || VX_LIST(r, by_minute, ICAL_BY_MINUTE_SIZE) ||
        VX_LIST(r, by_second, ICAL_BY_SECOND_SIZE))
        return why = "BYHOUR, BYMINUTE or BYSECOND", false;
    TXDateParts start = DecodeDateTime(localStart);
    out.Interval = static_cast<uint32_t>(interval);
    auto weekDays = [&](bool ordinalsAllowed) {
        for (int i = 0; i < byDay; ++i) {
            const int n = icalrecurrencetype_day_position(r.by_day[i]);
            if (n != 0 && (!ordinalsAllowed || n < -1 || n > 5)) {
                why = "BYDAY with the position " + std::to_string(n);
                return false;
            }
            out.ByWeekDay.AddDay(n, OurWeekDay(icalrecurrencetype_day_day_of_week(r.by_day[i])));
        }
        return true;
    };
    switch (r.freq) {
        case ICAL_HOURLY_RECURRENCE:
            if (byDay || byMonthDay || byMonth) return why = "BY lists on an hourly rule", false;
            if (interval > 24) return why = "an hourly interval over a day", false;
            out.Frequency = vfqHourly;
            return true;
        case ICAL_DAILY_RECURRENCE:
            if (byMonthDay || byMonth) return why = "BYMONTH or BYMONTHDAY on a daily rule", false;
            if (!byDay) {
                out.Frequency = vfqDaily;
                return true;
            }
            if (interval != 1) return why = "BYDAY on a daily rule with an interval", false;
            out.Frequency = vfqWeekly;
            return weekDays(false);
        case ICAL_WEEKLY_RECURRENCE:
            if (byMonthDay || byMonth) return why = "BYMONTH or BYMONTHDAY on a weekly rule", false;
            out.Frequency = vfqWeekly;
            if (!weekDays(false)) return false;
            if (interval > 1 && r.week_start != ICAL_MONDAY_WEEKDAY) {
                // Weeks here begin on Monday: another first day only matters when it splits the days.
                const int first = OurWeekDay(r.week_start);
                bool before = false, after = false;
                for (int i = 0; i < out.ByWeekDay.Count(); ++i)
                    (out.ByWeekDay.Item(i)->WeekDay < first ? before : after) = true;
                if (before && after) return why = "WKST splitting the days of a week", false;
            }
            return true;
        case ICAL_MONTHLY_RECURRENCE:
            if (byMonth) return why = "BYMONTH on a monthly rule", false;
            if (byDay && byMonthDay) return why = "BYDAY together with BYMONTHDAY", false;
            out.Frequency = vfqMonthly;
            for (int i = 0; i < byMonthDay; ++i) out.ByMonthDay.AddValue(r.by_month_day[i]);
            return weekDays(true);
        case ICAL_YEARLY_RECURRENCE: {
            if (byMonth > 1) return why = "several BYMONTH values", false;
            if (byMonth == 1 && icalrecurrencetype_month_month(r.by_month[0]) != start.month)
                return why = "BYMONTH other than the start's month", false;
            const bool onStartDay = byMonthDay == 1 && r.by_month_day[0] == start.day && !byDay;
            if ((byDay || byMonthDay) && !onStartDay) {
                // One month a year with days in it: a monthly rule that comes back every twelve months.
                if (byMonth != 1) return why = "BYDAY or BYMONTHDAY on a yearly rule without BYMONTH", false;
                if (byDay && byMonthDay) return why = "BYDAY together with BYMONTHDAY", false;
                out.Frequency = vfqMonthly;
                out.Interval = static_cast<uint32_t>(12 * interval);
                for (int i = 0; i < byMonthDay; ++i) out.ByMonthDay.AddValue(r.by_month_day[i]);
                return weekDays(true);
            }
            // Every n years on the start's day: yearly, or a monthly rule of 12 n months.
            out.Frequency = interval == 1 ? vfqYearly : vfqMonthly;
            out.Interval = static_cast<uint32_t>(interval == 1 ? 1 : 12 * interval);
            return true;
        }
        default:
            why = std::string("FREQ=") + icalrecur_freq_to_string(r.freq);
            return false;
    }
}

}  // namespace vx::ics
