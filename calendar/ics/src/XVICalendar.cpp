// The one file that knows libical: iCalendar text read into holidays and events, and written from them.
#include "vexa/calendar/XVICalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"
#include "vexa/storage/XFiler.h"

namespace vx {

namespace {

constexpr double kMinute = 1.0 / 1440;

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;
struct PropertyFree {
    void operator()(icalproperty* p) const { icalproperty_free(p); }
};
using PropertyPtr = std::unique_ptr<icalproperty, PropertyFree>;
struct IteratorFree {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorFree>;

icaltimezone* ZoneByName(const std::string& name) {
    if (name.empty() || name == "UTC" || name == "Etc/UTC" || name == "GMT" || name == "Etc/GMT")
        return icaltimezone_get_utc_timezone();
    if (icaltimezone* z = icaltimezone_get_builtin_timezone(name.c_str())) return z;
    return icaltimezone_get_utc_timezone();
}

icaltimezone* LocalZone(const std::string& name) {
    return ZoneByName(name.empty() ? std::string("UTC") : name);
}

TXDateTime ToDateTime(const icaltimetype& t) {
    if (t.is_date) return EncodeDate(t.year, t.month, t.day);
    return EncodeDateTime({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

icaltimetype FromDateTime(TXDateTime dt, bool dateOnly) {
    TXDateParts p = DecodeDateTime(dateOnly ? std::floor(dt) : dt + 0.5 / 86400);  // whole seconds
    icaltimetype t = icaltime_null_time();
    t.year = p.year;
    t.month = p.month;
    t.day = p.day;
    if (dateOnly) {
        t.is_date = 1;
    } else {
        t.hour = p.hour;
        t.minute = p.minute;
        t.second = p.second;
    }
    return t;
}

// ---- reading ----

// A line of the file after unfolding, with the number of its first physical line.
struct Line {
    int number = 0;
    std::string text;
};

std::vector<Line> Unfold(const std::string& bytes) {
    std::vector<Line> lines;
    size_t pos = 0;
    int number = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string text = bytes.substr(pos, end - pos);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        ++number;
        pos = end + 1;
        if (!text.empty() && (text[0] == ' ' || text[0] == '\t') && !lines.empty())
            lines.back().text += text.substr(1);
        else
            lines.push_back({number, text});
    }
    return lines;
}

bool NameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// A date (and time) that exists.
bool Sound(const icaltimetype& t) {
    return !icaltime_is_null_time(t) && t.year >= 1 && t.year <= 9998 && t.month >= 1 && t.month <= 12 &&
           t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour < 24 &&
           t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second <= 60;
}

// The structure of the file and the values the import reads; an empty answer when it is sound.
std::string Check(const std::string& bytes, int& lineNumber) {
    if (bytes.find('\0') != std::string::npos) {
        lineNumber = 1;
        return "not an iCalendar file (it holds binary data)";
    }
    std::vector<std::string> open;
    std::vector<int> openedAt;
    bool seenCalendar = false;
    for (const Line& line : Unfold(bytes)) {
        lineNumber = line.number;
        if (line.text.find_first_not_of(" \t") == std::string::npos) continue;
        size_t n = 0;
        while (n < line.text.size() && NameChar(line.text[n])) ++n;
        if (!seenCalendar && UpperAscii(line.text) != "BEGIN:VCALENDAR")
            return "not an iCalendar file (it does not begin with BEGIN:VCALENDAR)";
        if (n == 0 || n == line.text.size() || (line.text[n] != ':' && line.text[n] != ';') ||
            line.text.find(':', n) == std::string::npos)
            return "damaged line (no property name and value)";
        const std::string name = UpperAscii(line.text.substr(0, n));
        const std::string value = line.text.substr(line.text.find(':', n) + 1);
        if (name == "BEGIN") {
            if (open.empty() && UpperAscii(value) != "VCALENDAR")
                return "damaged file (BEGIN:" + value + " outside a calendar)";
            open.push_back(UpperAscii(value));
            openedAt.push_back(line.number);
            seenCalendar = true;
            continue;
        }
        if (open.empty()) return "damaged file (text after the end of the calendar)";
        if (name == "END") {
            if (UpperAscii(value) != open.back())
                return "damaged file (END:" + value + " where END:" + open.back() + " belongs)";
            open.pop_back();
            openedAt.pop_back();
            continue;
        }
        if (open.back() != "VEVENT") continue;
        if (name == "DTSTART" || name == "DTEND" || name == "DURATION" || name == "RRULE" ||
            name == "EXDATE" || name == "RDATE" || name == "RECURRENCE-ID") {
            PropertyPtr p(icalproperty_new_from_string(line.text.c_str()));
            if (!p || icalproperty_isa(p.get()) == ICAL_XLICERROR_PROPERTY ||
                icalproperty_isa(p.get()) == ICAL_X_PROPERTY)
                return "damaged " + name + " value";
            if (name == "RRULE" && icalproperty_get_rrule(p.get()).freq == ICAL_NO_RECURRENCE)
                return "damaged RRULE value";
            if (name == "DTSTART" || name == "DTEND" || name == "RECURRENCE-ID") {
                icalvalue* v = icalproperty_get_value(p.get());
                const icalvalue_kind kind = v ? icalvalue_isa(v) : ICAL_NO_VALUE;
                if ((kind != ICAL_DATE_VALUE && kind != ICAL_DATETIME_VALUE) ||
                    !Sound(icalvalue_get_datetime(v)))
                    return "damaged " + name + " value";
            }
        }
    }
    if (!seenCalendar) {
        lineNumber = 1;
        return "not an iCalendar file (it is empty)";
    }
    if (!open.empty()) {
        lineNumber = openedAt.back();
        return "damaged file (BEGIN:" + open.back() + " is never closed)";
    }
    return {};
}

// Time zones of a calendar: its own VTIMEZONE blocks first, then the library's.
icaltimezone* ZoneOf(icalcomponent* calendar, const std::string& tzid) {
    if (icaltimezone* z = icalcomponent_get_timezone(calendar, tzid.c_str())) return z;
    if (icaltimezone* z = icaltimezone_get_builtin_timezone_from_tzid(tzid.c_str())) return z;
    if (icaltimezone* z = icaltimezone_get_builtin_timezone(tzid.c_str())) return z;
    if (tzid == "UTC" || tzid == "Z") return icaltimezone_get_utc_timezone();
    return nullptr;
}

std::string TzidOf(icalproperty* p) {
    icalparameter* param = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    const char* tzid = param ? icalparameter_get_tzid(param) : nullptr;
    return tzid ? tzid : "";
}

// A value of the file in local time: dates as they are, UTC and zoned times converted, floating ones
// taken as local. False for a time zone nobody knows.
bool ToLocal(icalcomponent* calendar, icaltimetype t, const std::string& tzid, icaltimezone* local,
             icaltimetype& out, std::string& why) {
    out = t;
    if (t.is_date) return true;
    icaltimezone* from = nullptr;
    if (icaltime_is_utc(t))
        from = icaltimezone_get_utc_timezone();
    else if (!tzid.empty() && !(from = ZoneOf(calendar, tzid))) {
        why = "unknown time zone \"" + tzid + "\"";
        return false;
    }
    if (from) {
        out.zone = nullptr;
        icaltimezone_convert_time(&out, from, local);
        out.zone = nullptr;
    }
    return true;
}

int ListLength(const short* list, int size) {
    int n = 0;
    while (n < size && list[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
    return n;
}
#define VX_LIST(r, field, SIZE) ListLength((r).field, SIZE)

uint16_t OurWeekDay(icalrecurrencetype_weekday w) {
    return static_cast<uint16_t>((static_cast<int>(w) + 5) % 7 + 1);  // Sunday 1 … Saturday 7 to Monday 1
}
int MondayBasedWeekDay(TXDateTime day) {
    return (DayOfWeek(day) + 5) % 7 + 1;
}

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
    // Weekly rules here count every listed day of the first week, so none may come before the start.
    auto noneBeforeStart = [&] {
        for (int i = 0; i < out.ByWeekDay.Count(); ++i)
            if (out.ByWeekDay.Item(i)->WeekDay < MondayBasedWeekDay(localStart)) {
                why = "BYDAY with days before the start in its first week";
                return false;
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
            return weekDays(false) && noneBeforeStart();
        case ICAL_WEEKLY_RECURRENCE:
            if (byMonthDay || byMonth) return why = "BYMONTH or BYMONTHDAY on a weekly rule", false;
            out.Frequency = vfqWeekly;
            if (!weekDays(false) || !noneBeforeStart()) return false;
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

std::string DayKey(const icaltimetype& t) {
    char buf[32];
    if (t.is_date)
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
    else
        std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
    return buf;
}

const std::string* MatchCategory(const std::string& categories, const TXStrings* choices) {
    if (!choices) return nullptr;
    size_t pos = 0;
    while (pos <= categories.size()) {
        size_t end = categories.find(',', pos);
        if (end == std::string::npos) end = categories.size();
        std::string one = Trim(categories.substr(pos, end - pos));
        for (const std::string& c : *choices)
            if (!one.empty() && SameTextLocale(c, one)) return &c;
        pos = end + 1;
    }
    return nullptr;
}

}  // namespace

namespace {

// Reads the events of one calendar into items, one event at a time.
class TXEventReader {
public:
    TXEventReader(icalcomponent* calendar, icaltimezone* local, const TXVICalendarImportOptions& options,
                  int windowFrom, int windowTo, const TXStrings* holidayCategories,
                  const TXStrings* eventCategories, TXVICalendarImportReport& report,
                  std::vector<std::unique_ptr<TXCustomVEventObject>>& items)
        : m_calendar(calendar),
          m_local(local),
          m_options(options),
          m_windowFrom(windowFrom),
          m_windowTo(windowTo),
          m_holidayCategories(holidayCategories),
          m_eventCategories(eventCategories),
          m_report(report),
          m_items(items) {}

    void Read(icalcomponent* e) {
        m_e = e;
        const char* uidText = icalcomponent_get_uid(e);
        const char* summaryText = icalcomponent_get_summary(e);
        m_note = {uidText ? uidText : "", summaryText ? summaryText : "", {}};
        if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY))
            return Skip("a changed single occurrence of a repeating item");
        std::string why;
        if (!ReadTimes(why)) return Skip(why);
        // All-day items become holidays unless the file goes to the events; with the holidays as the
        // target, timed items too, on the days they touch.
        m_holiday = m_dateOnly ? m_options.target != vitEvents : m_options.target == vitHolidays;
        m_uid = uidText && *uidText ? uidText : NewUID();
        ReadRule();
    }

private:
    void Skip(const std::string& reason) {
        m_note.reason = reason;
        m_report.skippedItems.push_back(m_note);
        ++m_report.skipped;
    }

    // The start and the duration in local time; false with the reason when the item is left out.
    bool ReadTimes(std::string& why) {
        icalproperty* startProperty = icalcomponent_get_first_property(m_e, ICAL_DTSTART_PROPERTY);
        if (!startProperty) {
            why = "no DTSTART";
            return false;
        }
        m_tzid = TzidOf(startProperty);
        m_startRaw = icalproperty_get_dtstart(startProperty);
        if (!Sound(m_startRaw) || m_startRaw.year > 9998) {
            why = "a start date out of range";
            return false;
        }
        // The end in the start's own zone (DTEND may name another one).
        icaltimetype endRaw = m_startRaw;
        std::string endTzid = m_tzid;
        if (icalproperty* p = icalcomponent_get_first_property(m_e, ICAL_DTEND_PROPERTY)) {
            endRaw = icalproperty_get_dtend(p);
            endTzid = TzidOf(p);
        } else if (icalproperty* d = icalcomponent_get_first_property(m_e, ICAL_DURATION_PROPERTY)) {
            icaldurationtype duration = icalproperty_get_duration(d);
            if (!icaldurationtype_is_bad_duration(duration) && !duration.is_neg &&
                icaldurationtype_as_int(duration) < 86400 * 366 * 10)
                endRaw = icaltime_add(m_startRaw, duration);
        } else if (m_startRaw.is_date) {
            icaltime_adjust(&endRaw, 1, 0, 0, 0);
        }
        if (!Sound(endRaw) || endRaw.is_date != m_startRaw.is_date || endRaw.year > 9998) endRaw = m_startRaw;
        icaltimetype end;
        if (!ToLocal(m_calendar, m_startRaw, m_tzid, m_local, m_start, why) ||
            !ToLocal(m_calendar, endRaw, endTzid, m_local, end, why))
            return false;
        m_dateOnly = m_start.is_date;
        // Date-only ends are exclusive in the file and inclusive here; a timed end at midnight belongs to
        // the day before.
        const bool dateOnly = m_dateOnly;
        auto ourEnd = [dateOnly](TXDateTime s, TXDateTime e) {
            if (dateOnly) return e > s ? e - 1 : s;
            if (e <= s) return s;
            return e - std::floor(e) < kMinute / 120 && std::floor(e) > std::floor(s) ? e - kMinute : e;
        };
        m_s = ToDateTime(m_start);
        m_duration = ourEnd(m_s, ToDateTime(end)) - m_s;
        return true;
    }

    std::unique_ptr<TXCustomVEventObject> MakeItem(const std::string& uid, TXDateTime itemStart) const {
        std::unique_ptr<TXCustomVEventObject> item(
            m_holiday ? static_cast<TXCustomVEventObject*>(New<TXVHolidayObject>())
                      : static_cast<TXCustomVEventObject*>(New<TXVEventObject>()));
        item->UID = uid;
        item->Summary = m_note.summary;
        if (const char* d = icalcomponent_get_description(m_e)) item->Description->SetBytes(d);
        for (icalproperty* c = icalcomponent_get_first_property(m_e, ICAL_CATEGORIES_PROPERTY); c;
             c = icalcomponent_get_next_property(m_e, ICAL_CATEGORIES_PROPERTY)) {
            const char* text = icalproperty_get_categories(c);
            if (const std::string* match =
                    MatchCategory(text ? text : "", m_holiday ? m_holidayCategories : m_eventCategories)) {
                item->Category = *match;
                break;
            }
        }
        item->Enabled = true;
        item->DTStart->DDate = itemStart;
        item->DTEnd->DDate = itemStart + m_duration;
        item->DTStart->DateOnly = item->DTEnd->DateOnly = m_dateOnly || m_holiday;
        if (m_holiday && !m_dateOnly) {
            // A holiday is date-only: its first and last day, the end inclusive.
            item->DTStart->DDate = std::floor(item->DTStart->DDate);
            item->DTEnd->DDate = std::floor(item->DTEnd->DDate);
        }
        if (m_holiday && m_options.target == vitHolidays) item->ColorType = vdcHoliday;
        return item;
    }

    // One rule we can express, or single occurrences.
    void ReadRule() {
        int rules = 0;
        for (icalproperty* p = icalcomponent_get_first_property(m_e, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(m_e, ICAL_RRULE_PROPERTY))
            ++rules;
        const bool lists = icalcomponent_get_first_property(m_e, ICAL_EXDATE_PROPERTY) ||
                           icalcomponent_get_first_property(m_e, ICAL_RDATE_PROPERTY);
        TXVRecurrenceCollection mapped;
        TXVRecurrenceItem* rule = mapped.Add();
        icalrecurrencetype recurrence;
        icalrecurrencetype_clear(&recurrence);
        bool expand = lists || rules > 1;
        std::string why = rules > 1 ? "several RRULEs" : lists ? "EXDATE or RDATE" : "";
        if (rules >= 1)
            recurrence = icalproperty_get_rrule(icalcomponent_get_first_property(m_e, ICAL_RRULE_PROPERTY));
        if (rules == 1 && !expand) {
            if (!MapRule(recurrence, m_s, *rule, why)) {
                expand = true;
            } else if (!m_dateOnly && (m_start.year != m_startRaw.year || m_start.month != m_startRaw.month ||
                                       m_start.day != m_startRaw.day)) {
                expand = true;
                why = "the time zone moves the occurrences to other days";
            }
        }
        if (expand) return Expand(rules, why);
        if (rules == 0) {
            rule->Frequency = vfqNone;
        } else if (!RuleEnd(recurrence, *rule, why)) {
            return Skip(why);
        }
        // Every few hours touches every day: a holiday comes back daily.
        if (m_holiday && rule->Frequency == vfqHourly) {
            rule->Frequency = vfqDaily;
            rule->Interval = 1;
        }
        auto item = MakeItem(m_uid, m_s);
        item->RRule.Assign(&mapped);
        m_items.push_back(std::move(item));
    }

    // The end of a rule: UNTIL as the last day, COUNT as the day of the last occurrence.
    bool RuleEnd(const icalrecurrencetype& recurrence, TXVRecurrenceItem& rule, std::string& why) const {
        if (!icaltime_is_null_time(recurrence.until)) {
            icaltimetype until;
            if (!ToLocal(m_calendar, recurrence.until, m_tzid, m_local, until, why)) return false;
            TXDateTime last = std::floor(ToDateTime(until));
            if (!m_dateOnly && !until.is_date && ToDateTime(until) - last < m_s - std::floor(m_s)) last -= 1;
            rule.EndType = vreEndDate;
            rule.EndDate = last;
        } else if (recurrence.count > 0) {
            IteratorPtr it(icalrecur_iterator_new(recurrence, m_startRaw));
            icaltimetype lastRaw = m_startRaw;
            int n = 0;
            for (icaltimetype t; it && n < recurrence.count && n < 100000 &&
                                 !icaltime_is_null_time(t = icalrecur_iterator_next(it.get()));
                 ++n)
                lastRaw = t;
            icaltimetype last;
            if (!ToLocal(m_calendar, lastRaw, m_tzid, m_local, last, why)) return false;
            rule.EndType = vreEndDate;
            rule.EndDate = std::floor(ToDateTime(last));
        }
        return true;
    }

    // Single occurrences over the window: the rules', the RDATE ones, less the EXDATE ones.
    void Expand(int rules, std::string why) {
        std::vector<icaltimetype> occurrences;
        const TXDateTime from = EncodeDate(m_windowFrom, 1, 1), to = EncodeDate(m_windowTo + 1, 1, 1);
        bool capped = false;
        auto consider = [&](const icaltimetype& raw, const std::string& zone) {
            icaltimetype t;
            if (!ToLocal(m_calendar, raw, zone, m_local, t, why)) return;
            const TXDateTime at = ToDateTime(t);
            if (at + std::max(0.0, m_duration) < from || at >= to) return;
            if (static_cast<int>(occurrences.size()) >= m_options.maxOccurrences) {
                capped = true;
                return;
            }
            occurrences.push_back(t);
        };
        if (rules == 0) consider(m_startRaw, m_tzid);
        for (icalproperty* p = icalcomponent_get_first_property(m_e, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(m_e, ICAL_RRULE_PROPERTY)) {
            IteratorPtr it(icalrecur_iterator_new(icalproperty_get_rrule(p), m_startRaw));
            for (int n = 0; it && n < 100000 && !capped; ++n) {
                icaltimetype t = icalrecur_iterator_next(it.get());
                if (icaltime_is_null_time(t) || t.year > m_windowTo + 1) break;
                consider(t, m_tzid);
            }
        }
        for (icalproperty* p = icalcomponent_get_first_property(m_e, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(m_e, ICAL_RDATE_PROPERTY)) {
            icaldatetimeperiodtype r = icalproperty_get_rdate(p);
            icaltimetype t = icaltime_is_null_time(r.time) ? r.period.start : r.time;
            if (Sound(t) && t.is_date == m_startRaw.is_date) consider(t, TzidOf(p));
        }
        std::vector<TXDateTime> excluded;
        for (icalproperty* p = icalcomponent_get_first_property(m_e, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(m_e, ICAL_EXDATE_PROPERTY)) {
            icaltimetype t;
            if (ToLocal(m_calendar, icalproperty_get_exdate(p), TzidOf(p), m_local, t, why))
                excluded.push_back(ToDateTime(t));
        }
        std::sort(occurrences.begin(), occurrences.end(),
                  [](const icaltimetype& a, const icaltimetype& b) { return icaltime_compare(a, b) < 0; });
        occurrences.erase(std::unique(occurrences.begin(), occurrences.end(),
                                      [](const icaltimetype& a, const icaltimetype& b) {
                                          return icaltime_compare(a, b) == 0;
                                      }),
                          occurrences.end());
        TXDateTime lastHoliday = -1;  // a holiday of timed occurrences: the first of each day
        for (const icaltimetype& t : occurrences) {
            const TXDateTime at = ToDateTime(t);
            if (std::any_of(excluded.begin(), excluded.end(), [&](TXDateTime x) {
                    return m_dateOnly ? std::floor(x) == std::floor(at) : std::fabs(x - at) < kMinute / 120;
                }))
                continue;
            if (m_holiday && !m_dateOnly) {
                if (std::floor(at) == lastHoliday) continue;
                lastHoliday = std::floor(at);
            }
            auto item = MakeItem(m_uid + "/" + DayKey(t), at);
            item->RRule.Add()->Frequency = vfqNone;
            m_items.push_back(std::move(item));
        }
        m_note.reason = why + ": single occurrences " + std::to_string(m_windowFrom) + ".." +
                        std::to_string(m_windowTo) + (capped ? " (only the first ones)" : "");
        m_report.expandedItems.push_back(m_note);
        ++m_report.expanded;
    }

    icalcomponent* m_calendar;
    icaltimezone* m_local;
    const TXVICalendarImportOptions& m_options;
    int m_windowFrom, m_windowTo;
    const TXStrings *m_holidayCategories, *m_eventCategories;
    TXVICalendarImportReport& m_report;
    std::vector<std::unique_ptr<TXCustomVEventObject>>& m_items;
    // The event being read.
    icalcomponent* m_e = nullptr;
    TXVICalendarItemNote m_note;
    std::string m_tzid, m_uid;
    icaltimetype m_startRaw{}, m_start{};
    bool m_dateOnly = false, m_holiday = false;
    TXDateTime m_s = 0, m_duration = 0;
};

}  // namespace

TXVICalendarImportReport ReadICalendar(const std::string& bytes, const TXVICalendarImportOptions& options,
                                       std::vector<std::unique_ptr<TXCustomVEventObject>>& items,
                                       const TXStrings* holidayCategories, const TXStrings* eventCategories) {
    TXVICalendarImportReport report;
    icalerror_set_errors_are_fatal(0);
    report.error = Check(bytes, report.line);
    if (!report.error.empty()) {
        report.refused = true;
        return report;
    }
    report.line = 0;
    ComponentPtr root(icalparser_parse_string(bytes.c_str()));
    if (!root) {
        report.refused = true;
        report.line = 1;
        report.error = "not an iCalendar file";
        return report;
    }
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root.get());
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    icaltimezone* local = LocalZone(options.localZone);
    int windowFrom = options.windowFrom, windowTo = options.windowTo;
    if (windowFrom <= 0 || windowTo < windowFrom) {
        windowFrom = DecodeDateTime(TXVClocks::Instance().LocalNow()).year;
        windowTo = windowFrom + 2;
    }
    for (icalcomponent* calendar : calendars) {
        std::vector<icalcomponent*> events;
        for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            events.push_back(e);
        TXEventReader reader(calendar, local, options, windowFrom, windowTo, holidayCategories,
                             eventCategories, report, items);
        for (icalcomponent* e : events) reader.Read(e);
    }
    return report;
}

TXVICalendarImportReport ImportICalendar(TXVCalendars& calendars, const std::string& bytes,
                                         const TXVICalendarImportOptions& options) {
    std::vector<std::unique_ptr<TXCustomVEventObject>> items;
    TXVICalendarImportReport report =
        ReadICalendar(bytes, options, items, &calendars.HolidayCategories, &calendars.EventCategories);
    if (report.refused || !calendars.Holidays || !calendars.Events) return report;
    std::map<std::string, TXCustomVEventObject*> stored;
    for (TXVTabObject* tab :
         {static_cast<TXVTabObject*>(calendars.Holidays), static_cast<TXVTabObject*>(calendars.Events)})
        for (int i = 0; i < tab->Items.Count(); ++i)
            if (auto* e = dynamic_cast<TXCustomVEventObject*>(tab->Items.Item(i)); e && !e->UID.empty())
                stored.emplace(e->UID, e);
    auto isHoliday = [](const TXCustomVEventObject* e) { return dynamic_cast<const TXVHolidayObject*>(e); };
    for (std::unique_ptr<TXCustomVEventObject>& read : items) {
        TXCustomVEventObject* target = nullptr;
        // Stored in the other tab: replaced by a new item of the same UID in this one.
        TXCustomVEventObject* moving = nullptr;
        bool added = false;
        if (auto found = stored.find(read->UID); found != stored.end()) {
            target = found->second;
            if (!target->LoadFully() || target->Has(dsLoadFailed)) {
                report.skippedItems.push_back(
                    {read->UID, read->Summary, "the stored item cannot be read; it is left as it is"});
                ++report.skipped;
                continue;
            }
            if (static_cast<bool>(isHoliday(target)) != static_cast<bool>(isHoliday(read.get()))) {
                moving = target;
                target = nullptr;
            }
        }
        if (!target) {
            TXVTabObject* tab = isHoliday(read.get()) ? static_cast<TXVTabObject*>(calendars.Holidays)
                                                      : static_cast<TXVTabObject*>(calendars.Events);
            target = static_cast<TXCustomVEventObject*>(tab->AddNewItem());
            target->UID = read->UID;
            if (moving) target->Created = moving->Created;
            added = true;
        }
        target->Summary = read->Summary;
        target->Description->SetBytes(read->Description->Bytes());
        if (!read->Category.empty()) target->Category = read->Category;
        target->Enabled = true;
        target->DTStart->Assign(read->DTStart.get());
        target->DTEnd->Assign(read->DTEnd.get());
        target->RRule.Assign(&read->RRule);
        if (added) target->ColorType = read->ColorType;
        target->LastModified = TXVClocks::Instance().UtcNow();
        if (!target->Commit()) {
            report.failedSave = true;
            report.skippedItems.push_back({read->UID, read->Summary, "cannot write " + target->FilePath});
            ++report.skipped;
            // A new item that was never written goes again; a moving one stays where it was.
            if (added) target->OwningTab()->RemoveItem(target);
            continue;
        }
        stored[read->UID] = target;
        if (!moving) {
            ++(added ? report.added : report.updated);
            continue;
        }
        // The item is in its new tab now: its file in the other one goes.
        const std::string oldFile = moving->FilePath;
        const std::string from = isHoliday(moving) ? "the holidays" : "the events";
        const std::string to = isHoliday(target) ? "the holidays" : "the events";
        moving->OwningTab()->RemoveItem(moving);
        std::error_code ec;
        if (!oldFile.empty() && std::filesystem::exists(PathFromUtf8(oldFile), ec)) {
            report.failedSave = true;
            report.movedItems.push_back(
                {read->UID, read->Summary,
                 "copied from " + from + " to " + to + ", but " + oldFile + " cannot be deleted"});
        } else {
            report.movedItems.push_back({read->UID, read->Summary, "moved from " + from + " to " + to});
        }
        ++report.moved;
    }
    return report;
}

// ---- writing ----

namespace {

// The RRULE text the rule means; empty for none.
std::string RuleText(const TXCustomVEventObject& e, const TXVRecurrenceItem& r, icaltimezone* local) {
    static const char* weekDays[] = {"", "MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    const uint32_t interval = std::max<uint32_t>(r.Interval, 1);
    std::string text;
    switch (r.Frequency) {
        case vfqHourly:
            text = "FREQ=HOURLY;INTERVAL=" + std::to_string(std::min<uint32_t>(interval, 24));
            break;
        case vfqDaily:
            text = "FREQ=DAILY;INTERVAL=" + std::to_string(interval);
            break;
        case vfqWeekly: {
            text = "FREQ=WEEKLY;INTERVAL=" + std::to_string(interval);
            std::string days;
            for (int w = 1; w <= 7; ++w)
                if (r.ByWeekDay.HasWeekDay(static_cast<uint16_t>(w)))
                    days += std::string(days.empty() ? "" : ",") + weekDays[w];
            if (!days.empty()) text += ";BYDAY=" + days;
            break;
        }
        case vfqMonthly: {
            text = "FREQ=MONTHLY;INTERVAL=" + std::to_string(interval);
            std::string days, monthDays;
            for (int i = 0; i < r.ByWeekDay.Count(); ++i) {
                const TXVWeekDayItem* d = r.ByWeekDay.Item(i);
                if (d->WeekDay < 1 || d->WeekDay > 7 || d->Value < -1 || d->Value > 5) continue;
                days += std::string(days.empty() ? "" : ",") + (d->Value ? std::to_string(d->Value) : "") +
                        weekDays[d->WeekDay];
            }
            for (int i = 0; i < r.ByMonthDay.Count(); ++i) {
                const int v = r.ByMonthDay.Item(i)->Value;
                if (v != 0 && v >= -31 && v <= 31)
                    monthDays += std::string(monthDays.empty() ? "" : ",") + std::to_string(v);
            }
            if (!days.empty()) text += ";BYDAY=" + days;
            if (!monthDays.empty()) text += ";BYMONTHDAY=" + monthDays;
            break;
        }
        case vfqYearly:
            text = "FREQ=YEARLY;INTERVAL=1";
            break;
        default:
            return {};
    }
    if (r.EndType == vreEndDate) {
        if (e.DTStart->DateOnly) {
            text += ";UNTIL=" + DayKey(FromDateTime(r.EndDate, true));
        } else {
            icaltimetype until = FromDateTime(std::floor(r.EndDate) + 1 - 1.0 / 86400, false);
            icaltimezone_convert_time(&until, local, icaltimezone_get_utc_timezone());
            text += ";UNTIL=" + DayKey(until) + "Z";
        }
    }
    return text;
}

}  // namespace

std::string ExportICalendar(TXVCalendars& calendars, const TXVICalendarExportOptions& options) {
    icalerror_set_errors_are_fatal(0);
    icaltimezone* local = LocalZone(options.localZone);
    const bool utc = local == icaltimezone_get_utc_timezone();
    std::vector<TXCustomVEventObject*> items;
    if (options.holidays && calendars.Holidays)
        for (int i = 0; i < calendars.Holidays->Items.Count(); ++i)
            items.push_back(static_cast<TXCustomVEventObject*>(calendars.Holidays->Items.Item(i)));
    if (options.events && calendars.Events)
        for (int i = 0; i < calendars.Events->Items.Count(); ++i)
            items.push_back(static_cast<TXCustomVEventObject*>(calendars.Events->Items.Item(i)));

    ComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Vexa//Vexa calendar//EN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    bool timed = false;
    const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    for (TXCustomVEventObject* e : items) {
        e->LoadFully();
        const TXVRecurrenceItem* rule = e->Rule();
        if (e->Has(dsLoadFailed) || !e->Enabled || !IsValidDateTime(e->DTStart->DDate) ||
            !IsValidDateTime(e->DTEnd->DDate) ||
            (rule && (rule->Frequency == vfqSecondly || rule->Frequency == vfqMinutely)))
            continue;  // nothing of it shows
        const bool dateOnly = e->DTStart->DateOnly;
        TXDateTime start = e->DTStart->DDate, end = std::max(e->DTEnd->DDate, start);
        // Weekly rules here count the listed days of the start's whole first week: the file starts then.
        if (rule && rule->Frequency == vfqWeekly) {
            int first = 8;
            for (int i = 0; i < rule->ByWeekDay.Count(); ++i)
                if (rule->ByWeekDay.Item(i)->WeekDay >= 1)
                    first = std::min<int>(first, rule->ByWeekDay.Item(i)->WeekDay);
            const int weekDay = MondayBasedWeekDay(start);
            if (first < weekDay) {
                start -= weekDay - first;
                end -= weekDay - first;
            }
        }
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_component(calendar.get(), ev);
        icalcomponent_add_property(ev, icalproperty_new_uid(e->UID.c_str()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(now));
        icalcomponent_add_property(ev, icalproperty_new_summary(e->Summary.c_str()));
        if (const std::string d = e->Description->Bytes(); !d.empty())
            icalcomponent_add_property(ev, icalproperty_new_description(d.c_str()));
        if (!e->Category.empty())
            icalcomponent_add_property(ev, icalproperty_new_categories(e->Category.c_str()));
        auto put = [&](icalproperty* (*make)(icaltimetype), TXDateTime at) {
            icaltimetype t = FromDateTime(at, dateOnly);
            if (!dateOnly && utc) t.zone = icaltimezone_get_utc_timezone();
            icalproperty* p = make(t);
            if (!dateOnly && !utc)
                icalproperty_add_parameter(p, icalparameter_new_tzid(icaltimezone_get_tzid(local)));
            icalcomponent_add_property(ev, p);
        };
        put(icalproperty_new_dtstart, start);
        put(icalproperty_new_dtend, dateOnly ? std::floor(end) + 1 : end);
        timed = timed || !dateOnly;
        if (rule) {
            const std::string text = RuleText(*e, *rule, local);
            if (!text.empty())
                icalcomponent_add_property(
                    ev, icalproperty_new_rrule(icalrecurrencetype_from_string(text.c_str())));
        }
    }
    if (timed && !utc)
        if (icalcomponent* zone = icaltimezone_get_component(local))
            icalcomponent_add_component(calendar.get(), icalcomponent_new_clone(zone));
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    return out;
}

bool ExportICalendarFile(TXVCalendars& calendars, const std::string& fileName,
                         const TXVICalendarExportOptions& options) {
    return SafeWriteFile(fileName, ExportICalendar(calendars, options));
}

}  // namespace vx
