// The one file that knows libical: iCalendar text read into holidays and events, and written from them.
#include "vexa/calendar/XVICalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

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

// A zone by its name, kept once found (the library finds one by comparing its name with every zone's);
// none for a name no zone has.
icaltimezone* CachedZone(const std::string& name) {
    static thread_local std::map<std::string, icaltimezone*> zones;
    auto it = zones.find(name);
    if (it == zones.end())
        it = zones
                 .emplace(name, name == "UTC" || name.empty()
                                    ? icaltimezone_get_utc_timezone()
                                    : icaltimezone_get_builtin_timezone(name.c_str()))
                 .first;
    return it->second;
}

// A zone of a VTIMEZONE text, kept once read (for as long as the program runs: callers hold on to it);
// none when the text is no zone.
icaltimezone* DefinedZone(const std::string& definition) {
    struct ZoneFree {
        void operator()(icaltimezone* z) const { icaltimezone_free(z, 1); }
    };
    static thread_local std::map<std::string, std::unique_ptr<icaltimezone, ZoneFree>> zones;
    auto it = zones.find(definition);
    if (it == zones.end()) {
        std::unique_ptr<icaltimezone, ZoneFree> zone;
        icalcomponent* c = icalcomponent_new_from_string(definition.c_str());
        if (c && icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) {
            zone.reset(icaltimezone_new());
            if (!icaltimezone_set_component(zone.get(), c)) {
                zone.reset();
                icalcomponent_free(c);
            }
        } else if (c) {
            icalcomponent_free(c);
        }
        it = zones.emplace(definition, std::move(zone)).first;
    }
    return it->second.get();
}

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

// The lines of a text, the empty ones left out.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        if (!line.empty()) lines.push_back(line);
        pos = end + 1;
    }
    return lines;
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

// The zone an item's times are wall-clock times of: its own (a named one, or the one its file defined),
// else the local one; none for a zone no one knows (its times are taken as they stand).
icaltimezone* ItemZone(const TXCustomVEventObject& e, const std::string& localZone) {
    if (e.TimeZone.empty()) return CachedZone(localZone.empty() ? std::string("UTC") : localZone);
    if (!e.TimeZoneDefinition.empty())
        if (icaltimezone* z = DefinedZone(e.TimeZoneDefinition)) return z;
    return CachedZone(e.TimeZone);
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

// A value of an event that cannot be read: the event (counted from 0 in the file), the line, the property.
struct TXDamage {
    int event = 0, line = 0;
    std::string name;
};

// The structure of the file; an empty answer when it is sound. The values the import reads that are
// damaged are listed with their events: they are left out, not the file.
// The RRULE values of every event are kept as they stand (Rules).
std::string Check(const std::string& bytes, int& lineNumber, std::vector<TXDamage>& damage,
                  std::vector<std::vector<std::string>>& rules) {
    if (bytes.find('\0') != std::string::npos) {
        lineNumber = 1;
        return "not an iCalendar file (it holds binary data)";
    }
    std::vector<std::string> open;
    std::vector<int> openedAt;
    bool seenCalendar = false;
    int events = 0;
    auto damaged = [&](const Line& line, const std::string& name) {
        damage.push_back({events - 1, line.number, name});
    };
    for (const Line& line : Unfold(bytes)) {
        lineNumber = line.number;
        if (line.text.find_first_not_of(" \t") == std::string::npos) continue;
        size_t n = 0;
        while (n < line.text.size() && NameChar(line.text[n])) ++n;
        if (!seenCalendar && UpperAscii(line.text) != "BEGIN:VCALENDAR")
            return "not an iCalendar file (it does not begin with BEGIN:VCALENDAR)";
        if (n == 0 || n == line.text.size() || (line.text[n] != ':' && line.text[n] != ';') ||
            line.text.find(':', n) == std::string::npos) {
            // Inside the calendar a line that is no property is left out: its event keeps the rest.
            if (open.empty()) return "damaged line (no property name and value)";
            damage.push_back({open.back() == "VEVENT" ? events - 1 : -1, line.number, ""});
            continue;
        }
        const std::string name = UpperAscii(line.text.substr(0, n));
        const std::string value = line.text.substr(line.text.find(':', n) + 1);
        if (name == "BEGIN") {
            if (open.empty() && UpperAscii(value) != "VCALENDAR")
                return "damaged file (BEGIN:" + value + " outside a calendar)";
            if (UpperAscii(value) == "VEVENT") rules.resize(static_cast<size_t>(++events));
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
                icalproperty_isa(p.get()) == ICAL_X_PROPERTY) {
                damaged(line, name);
                continue;
            }
            if (name == "RRULE" && icalproperty_get_rrule(p.get()).freq == ICAL_NO_RECURRENCE) {
                damaged(line, name);
                continue;
            }
            if (name == "RRULE") rules[static_cast<size_t>(events - 1)].push_back(Trim(value));
            if (name == "DTSTART" || name == "DTEND" || name == "RECURRENCE-ID") {
                icalvalue* v = icalproperty_get_value(p.get());
                const icalvalue_kind kind = v ? icalvalue_isa(v) : ICAL_NO_VALUE;
                if ((kind != ICAL_DATE_VALUE && kind != ICAL_DATETIME_VALUE) ||
                    !Sound(icalvalue_get_datetime(v)))
                    damaged(line, name);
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

std::string TzidOf(icalproperty* p) {
    icalparameter* param = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    const char* tzid = param ? icalparameter_get_tzid(param) : nullptr;
    return tzid ? tzid : "";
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

// Takes out of an event the properties of a kind whose values cannot be used.
void RemoveDamaged(icalcomponent* e, const std::string& name) {
    std::vector<icalproperty*> bad;
    for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(e, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind kind = icalproperty_isa(p);
        if (kind == ICAL_XLICERROR_PROPERTY) {
            bad.push_back(p);
        } else if (name == "RRULE" && kind == ICAL_RRULE_PROPERTY) {
            if (icalproperty_get_rrule(p).freq == ICAL_NO_RECURRENCE) bad.push_back(p);
        } else if ((name == "DTEND" && kind == ICAL_DTEND_PROPERTY) ||
                   (name == "DURATION" && kind == ICAL_DURATION_PROPERTY)) {
            bad.push_back(p);
        } else if (name == "EXDATE" && kind == ICAL_EXDATE_PROPERTY) {
            if (!Sound(icalproperty_get_exdate(p))) bad.push_back(p);
        } else if (name == "RDATE" && kind == ICAL_RDATE_PROPERTY) {
            const icaldatetimeperiodtype r = icalproperty_get_rdate(p);
            if (!Sound(icaltime_is_null_time(r.time) ? r.period.start : r.time)) bad.push_back(p);
        }
    }
    for (icalproperty* p : bad) {
        icalcomponent_remove_property(e, p);
        icalproperty_free(p);
    }
}

// A time zone of the file: the zone to convert with, and its IANA name when it has one; a zone defined only
// by the file's own VTIMEZONE has none, but its text (lines ended by LF) to be kept with an event.
struct TXZone {
    icaltimezone* zone = nullptr;  // none: floating time
    std::string name, definition;
};

bool SameZone(icaltimezone* a, icaltimezone* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    const char* na = icaltimezone_get_location(a);
    const char* nb = icaltimezone_get_location(b);
    return na && nb && std::string(na) == nb;
}

// A number that stands for the text (FNV-1a), for the UIDs of events that have none.
std::string TextKey(const std::string& text) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// The components of one event the file describes: its series (or single event) and its moved or
// cancelled occurrences.
struct TXEventParts {
    std::vector<icalcomponent*> masters;  // more than one: the file gave several events one UID
    std::vector<icalcomponent*> overrides;
};

// Reads the events of one calendar into items, one event (with its moved occurrences) at a time.
class TXEventReader {
public:
    TXEventReader(icalcomponent* calendar, icaltimezone* local, const TXVICalendarImportOptions& options,
                  int windowFrom, int windowTo, const TXStrings* holidayCategories,
                  const TXStrings* eventCategories, TXVICalendarImportReport& report,
                  std::vector<std::unique_ptr<TXCustomVEventObject>>& items,
                  const std::map<icalcomponent*, std::vector<std::string>>& ruleTexts)
        : m_calendar(calendar),
          m_local(local),
          m_options(options),
          m_windowFrom(windowFrom),
          m_windowTo(windowTo),
          m_holidayCategories(holidayCategories),
          m_eventCategories(eventCategories),
          m_report(report),
          m_items(items),
          m_ruleTexts(ruleTexts) {
        for (icalproperty* p = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
            const char* name = icalproperty_get_x_name(p);
            const char* value = icalproperty_get_x(p);
            if (name && value && UpperAscii(name) == "X-WR-TIMEZONE") {
                TXZone z;
                if (Resolve(Trim(value), z) && !z.name.empty()) m_fileZone = z;
            }
        }
    }

    // The events of the calendar: moved occurrences go with their series.
    void ReadAll(const std::vector<icalcomponent*>& events) {
        std::map<std::string, TXEventParts> parts;
        std::vector<std::string> order;
        for (icalcomponent* e : events) {
            const char* uidText = icalcomponent_get_uid(e);
            std::string uid = uidText ? Trim(uidText) : std::string();
            if (uid.empty()) {
                // The same event in a later version of the file gets the same UID.
                const char* summary = icalcomponent_get_summary(e);
                icalproperty* start = icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY);
                const char* startText = start ? icalproperty_get_value_as_string(start) : nullptr;
                uid = "vexa-" +
                      TextKey(std::string(summary ? summary : "") + "\n" + (startText ? startText : ""));
            }
            auto [it, added] = parts.try_emplace(uid);
            if (added) order.push_back(uid);
            (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) ? it->second.overrides
                                                                             : it->second.masters)
                .push_back(e);
        }
        for (const std::string& uid : order) {
            const TXEventParts& p = parts[uid];
            for (size_t i = 0; i < p.masters.size(); ++i)
                ReadSeries(p.masters[i], uid, i == 0 ? uid : uid + "#" + std::to_string(i + 1),
                           i == 0 ? p.overrides : std::vector<icalcomponent*>{});
            if (p.masters.empty())
                for (icalcomponent* o : p.overrides) ReadOverride(o, uid, 0);
        }
    }

private:
    // Times of one component: where they are read, in the zone the item keeps (the local one, or the
    // event's own for a series in another zone).
    struct TXTimes {
        bool dateOnly = false;
        icaltimetype startRaw{}, start{};  // the start as written and in the item's zone
        TXZone startZone;                  // the zone the start is written in (none: floating)
        TXZone frame;                      // the zone the item keeps: none for local time
        std::string tzid;
        TXDateTime s = 0, duration = 0;
    };

    void Note(std::vector<TXVICalendarItemNote>& list, icalcomponent* e, const std::string& reason) {
        const char* uid = icalcomponent_get_uid(e);
        const char* summary = icalcomponent_get_summary(e);
        list.push_back({uid ? uid : "", summary ? summary : "", reason});
    }
    void Skip(icalcomponent* e, const std::string& reason) {
        Note(m_report.skippedItems, e, reason);
        ++m_report.skipped;
    }

    // A zone name of the file as a zone: an IANA name, a prefixed one
    // ("/mozilla.org/20070129_1/Europe/Berlin"), a Windows one through the resolver, or the file's own
    // VTIMEZONE.
    bool Resolve(const std::string& tzid, TXZone& out) const {
        if (tzid.empty()) return false;
        if (tzid == "UTC" || tzid == "Z" || tzid == "GMT" || tzid == "Etc/UTC" || tzid == "Etc/GMT") {
            out = {icaltimezone_get_utc_timezone(), "UTC"};
            return true;
        }
        auto builtin = [&out](const std::string& name) {
            if (icaltimezone* z = icaltimezone_get_builtin_timezone(name.c_str())) {
                const char* location = icaltimezone_get_location(z);
                out = {z, location ? location : name};
                return true;
            }
            return false;
        };
        if (builtin(tzid)) return true;
        // Prefixed names: drop leading path parts until a known zone is left.
        for (size_t slash = tzid.find('/', 1); slash != std::string::npos; slash = tzid.find('/', slash + 1))
            if (builtin(tzid.substr(slash + 1))) return true;
        if (m_options.zoneResolver)
            if (const std::string iana = m_options.zoneResolver(tzid); !iana.empty() && builtin(iana))
                return true;
        if (icaltimezone* z = icalcomponent_get_timezone(m_calendar, tzid.c_str())) {
            // A VTIMEZONE may say which zone it is.
            icalcomponent* c = icaltimezone_get_component(z);
            if (icalproperty* p = c ? icalcomponent_get_first_property(c, ICAL_X_PROPERTY) : nullptr)
                for (; p; p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY))
                    if (const char* n = icalproperty_get_x_name(p); n && UpperAscii(n) == "X-LIC-LOCATION")
                        if (const char* v = icalproperty_get_x(p); v && builtin(Trim(v))) return true;
            out = {z, "", ""};
            if (c) {
                char* text = icalcomponent_as_ical_string_r(c);
                for (const char* p = text; p && *p; ++p)
                    if (*p != '\r') out.definition += *p;
                icalmemory_free_buffer(text);
            }
            return true;
        }
        return false;
    }

    // The zone a value is written in: UTC, its TZID, or floating (the file's X-WR-TIMEZONE when it has
    // one). An unknown name is taken as the file's zone or as floating, and said once per component.
    TXZone ZoneOfValue(const icaltimetype& t, const std::string& tzid, icalcomponent* e) {
        TXZone z;
        if (t.is_date) return z;
        if (icaltime_is_utc(t)) return {icaltimezone_get_utc_timezone(), "UTC"};
        if (tzid.empty()) return m_fileZone;
        if (Resolve(tzid, z)) return z;
        if (m_unknownSaid != e) {
            m_unknownSaid = e;
            Note(
                m_report.notes, e,
                "unknown time zone \"" + tzid + "\": taken as " +
                    (m_fileZone.zone ? "the calendar's zone " + m_fileZone.name : std::string("local time")));
        }
        return m_fileZone;
    }

    // A value in the item's zone.
    icaltimetype ToFrame(icaltimetype t, const std::string& tzid, const TXZone& frame, icalcomponent* e) {
        if (t.is_date) return t;
        const TXZone from = ZoneOfValue(t, tzid, e);
        t.zone = nullptr;
        t.is_daylight = 0;
        icaltimezone* to = frame.zone ? frame.zone : m_local;
        if (from.zone && !SameZone(from.zone, to)) icaltimezone_convert_time(&t, from.zone, to);
        t.zone = nullptr;
        return t;
    }

    // The start and the duration; false with the reason when the item is left out. A series in a zone
    // that is not the local one keeps its zone (when the zone has a name others know).
    bool ReadTimes(icalcomponent* e, bool keepZone, TXTimes& out, std::string& why) {
        icalproperty* startProperty = icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY);
        if (!startProperty) {
            why = "no DTSTART";
            return false;
        }
        out.tzid = TzidOf(startProperty);
        out.startRaw = icalproperty_get_dtstart(startProperty);
        if (!Sound(out.startRaw) || out.startRaw.year > 9998) {
            why = "a start date out of range";
            return false;
        }
        out.dateOnly = out.startRaw.is_date;
        out.startZone = ZoneOfValue(out.startRaw, out.tzid, e);
        out.frame = {};
        if (keepZone && !out.dateOnly && out.startZone.zone && !SameZone(out.startZone.zone, m_local)) {
            if (!out.startZone.name.empty()) {
                out.frame = out.startZone;
            } else if (!out.startZone.definition.empty() && !out.tzid.empty()) {
                // A zone only the file defines: kept by its name in the file, with its definition.
                out.frame = out.startZone;
                out.frame.name = out.tzid;
            }
        }
        // The end in the start's own zone (DTEND may name another one).
        icaltimetype endRaw = out.startRaw;
        std::string endTzid = out.tzid;
        if (icalproperty* p = icalcomponent_get_first_property(e, ICAL_DTEND_PROPERTY)) {
            endRaw = icalproperty_get_dtend(p);
            endTzid = TzidOf(p);
            if (out.dateOnly && Sound(endRaw) && !endRaw.is_date) {
                // A whole-day start with a timed end: the end's day is the last one (midnight: the day
                // before).
                const bool midnight = endRaw.hour == 0 && endRaw.minute == 0 && endRaw.second == 0;
                endRaw.is_date = 1;
                endRaw.hour = endRaw.minute = endRaw.second = 0;
                endRaw.zone = nullptr;
                if (!midnight) icaltime_adjust(&endRaw, 1, 0, 0, 0);
            }
        } else if (icalproperty* d = icalcomponent_get_first_property(e, ICAL_DURATION_PROPERTY)) {
            icaldurationtype duration = icalproperty_get_duration(d);
            if (!icaldurationtype_is_bad_duration(duration) && !duration.is_neg &&
                icaldurationtype_as_int(duration) < 86400 * 366 * 10)
                endRaw = icaltime_add(out.startRaw, duration);
        } else if (out.startRaw.is_date) {
            icaltime_adjust(&endRaw, 1, 0, 0, 0);
        }
        if (!Sound(endRaw) || endRaw.is_date != out.startRaw.is_date || endRaw.year > 9998)
            endRaw = out.startRaw;
        out.start = ToFrame(out.startRaw, out.tzid, out.frame, e);
        const icaltimetype end = ToFrame(endRaw, endTzid, out.frame, e);
        // Date-only ends are exclusive in the file and inclusive here; a timed end at midnight belongs to
        // the day before.
        const bool dateOnly = out.dateOnly;
        auto ourEnd = [dateOnly](TXDateTime s, TXDateTime e) {
            if (dateOnly) return e > s ? e - 1 : s;
            if (e <= s) return s;
            return e - std::floor(e) < kMinute / 120 && std::floor(e) > std::floor(s) ? e - kMinute : e;
        };
        out.s = ToDateTime(out.start);
        out.duration = ourEnd(out.s, ToDateTime(end)) - out.s;
        return true;
    }

    bool Holiday(bool dateOnly) const {
        // All-day items become holidays unless the file goes to the events; with the holidays as the
        // target, timed items too, on the days they touch.
        return dateOnly ? m_options.target != vitEvents : m_options.target == vitHolidays;
    }

    std::unique_ptr<TXCustomVEventObject> MakeItem(icalcomponent* e, const std::string& uid,
                                                   const std::string& sourceUid, const TXTimes& t,
                                                   TXDateTime itemStart) const {
        const bool holiday = Holiday(t.dateOnly);
        std::unique_ptr<TXCustomVEventObject> item(
            holiday ? static_cast<TXCustomVEventObject*>(New<TXVHolidayObject>())
                    : static_cast<TXCustomVEventObject*>(New<TXVEventObject>()));
        item->UID = uid;
        item->SourceUID = sourceUid;
        item->SourceFile = m_options.sourceFile;
        const char* summary = icalcomponent_get_summary(e);
        item->Summary = summary ? summary : "";
        if (const char* d = icalcomponent_get_description(e)) item->Description->SetBytes(d);
        if (const char* l = icalcomponent_get_location(e)) item->Location = l;
        for (icalproperty* c = icalcomponent_get_first_property(e, ICAL_CATEGORIES_PROPERTY); c;
             c = icalcomponent_get_next_property(e, ICAL_CATEGORIES_PROPERTY)) {
            const char* text = icalproperty_get_categories(c);
            if (const std::string* match =
                    MatchCategory(text ? text : "", holiday ? m_holidayCategories : m_eventCategories)) {
                item->Category = *match;
                break;
            }
        }
        item->Enabled = true;
        item->DTStart->DDate = itemStart;
        item->DTEnd->DDate = itemStart + t.duration;
        item->DTStart->DateOnly = item->DTEnd->DateOnly = t.dateOnly || holiday;
        item->TimeZone = t.frame.name;
        item->TimeZoneDefinition = t.frame.name.empty() ? std::string() : t.frame.definition;
        if (holiday && !t.dateOnly) {
            // A holiday is date-only: its first and last day, the end inclusive.
            item->DTStart->DDate = std::floor(item->DTStart->DDate);
            item->DTEnd->DDate = std::floor(item->DTEnd->DDate);
            item->TimeZone.clear();
            item->TimeZoneDefinition.clear();
        }
        if (holiday && m_options.target == vitHolidays) item->ColorType = vdcHoliday;
        return item;
    }

    // The rules of a component that can be read; the damaged ones are said and left out.
    std::vector<icalrecurrencetype> Rules(icalcomponent* e) {
        std::vector<icalrecurrencetype> rules;
        for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(e, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype r = icalproperty_get_rrule(p);
            if (r.freq != ICAL_NO_RECURRENCE) rules.push_back(r);
        }
        return rules;
    }

    // The RRULE values of a component as the file wrote them, one for each of its rules (Rules).
    std::vector<std::string> RuleTexts(icalcomponent* e, const std::vector<icalrecurrencetype>& rules) const {
        if (auto it = m_ruleTexts.find(e); it != m_ruleTexts.end() && it->second.size() == rules.size())
            return it->second;
        std::vector<std::string> texts;  // the library's own writing, should the two ever disagree
        for (icalrecurrencetype r : rules) {
            char* text = icalrecurrencetype_as_string_r(&r);
            texts.push_back(text ? text : "");
            icalmemory_free_buffer(text);
        }
        return texts;
    }

    // A moved or changed occurrence: a single item of its own (none for a cancelled one). RecurrenceId: its
    // start in its series (in the series' zone), 0 when it has no series.
    void ReadOverride(icalcomponent* o, const std::string& uid, TXDateTime recurrenceId) {
        if (icalcomponent_get_status(o) == ICAL_STATUS_CANCELLED) return;
        TXTimes t;
        std::string why;
        if (!ReadTimes(o, false, t, why)) return Skip(o, why);
        icalproperty* rid = icalcomponent_get_first_property(o, ICAL_RECURRENCEID_PROPERTY);
        const std::string key = rid ? DayKey(icalproperty_get_recurrenceid(rid)) : DayKey(t.startRaw);
        auto item = MakeItem(o, uid + "/" + key, uid, t, t.s);
        item->RRule.Add()->Frequency = vfqNone;
        item->RecurrenceID = recurrenceId;
        for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(o, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype x = ToFrame(icalproperty_get_exdate(p), TzidOf(p), t.frame, o);
            if (Sound(x)) item->ExDates.AddDate(ToDateTime(x), x.is_date || t.dateOnly);
        }
        m_items.push_back(std::move(item));
    }

    // The first occurrence of an item as the library takes it: in the item's zone (local for none).
    icaltimetype FrameStart(const TXTimes& t) const {
        icaltimetype start = t.start;
        if (!start.is_date) start.zone = t.frame.zone ? t.frame.zone : m_local;
        return start;
    }

    // A series (or a single event) with its moved and cancelled occurrences.
    void ReadSeries(icalcomponent* e, const std::string& sourceUid, const std::string& uid,
                    const std::vector<icalcomponent*>& overrides) {
        const std::vector<icalrecurrencetype> rules = Rules(e);
        const std::vector<std::string> texts = RuleTexts(e, rules);
        const bool extraDates = icalcomponent_get_first_property(e, ICAL_RDATE_PROPERTY) != nullptr;
        // A series keeps its own zone (holidays are days of the local calendar).
        const bool keepZone = (!rules.empty() || extraDates) && m_options.target != vitHolidays;
        TXTimes t;
        std::string why;
        if (!ReadTimes(e, keepZone, t, why)) return Skip(e, why);
        const bool holiday = Holiday(t.dateOnly);

        // The rules as ours, each one an item of the rule list; the others kept as the file wrote them.
        TXVRecurrenceCollection mapped;
        std::vector<std::string> kept;
        std::string keptWhy;
        bool expand = false;
        for (size_t i = 0; i < rules.size(); ++i) {
            TXVRecurrenceItem* rule = mapped.Add();
            if (!MapRule(rules[i], t.s, *rule, why) || !RuleEnd(rules[i], t, *rule, why, e)) {
                mapped.Delete(mapped.Count() - 1);
                kept.push_back(texts[i]);
                if (keptWhy.empty()) keptWhy = why;
                continue;
            }
            // Every few hours touches every day: a holiday comes back daily.
            if (holiday && rule->Frequency == vfqHourly) {
                rule->Frequency = vfqDaily;
                rule->Interval = 1;
            }
        }
        // A holiday of timed occurrences has one day for each: those of kept rules are spread out.
        if (!kept.empty() && holiday && !t.dateOnly) {
            expand = true;
            why = keptWhy;
        }
        // A zone without a name others know is converted to local time: the days must stay the same.
        if (!expand && !rules.empty() && !t.dateOnly && !t.frame.zone && t.startZone.zone &&
            !SameZone(t.startZone.zone, m_local) &&
            (t.start.year != t.startRaw.year || t.start.month != t.startRaw.month ||
             t.start.day != t.startRaw.day || !t.startZone.name.empty())) {
            expand = true;
            why = "the time zone " + (t.startZone.name.empty() ? t.tzid : t.startZone.name) +
                  " moves the occurrences to other days or times";
        }
        // Moved and cancelled occurrences: their original starts are left out of the series. A change of an
        // occurrence and all later ones (RANGE=THISANDFUTURE) ends the series before it and goes on as a
        // series of its own.
        std::vector<icaltimetype> movedFrom;
        std::vector<TXDateTime> recurrenceIds;
        std::vector<TXRange> ranges;
        for (icalcomponent* o : overrides) {
            icalproperty* rid = icalcomponent_get_first_property(o, ICAL_RECURRENCEID_PROPERTY);
            const icaltimetype r = ToFrame(icalproperty_get_recurrenceid(rid), TzidOf(rid), t.frame, o);
            icalparameter* range = icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER);
            if (range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE && Sound(r) &&
                icalcomponent_get_status(o) != ICAL_STATUS_CANCELLED) {
                TXTimes ot;
                std::string ignored;
                if (ReadTimes(o, false, ot, ignored)) {
                    const icaltimetype os = ToFrame(ot.startRaw, ot.tzid, t.frame, o);
                    ranges.push_back({o, ToDateTime(r), ToDateTime(os), ot.duration, DayKey(r)});
                    recurrenceIds.push_back(-1);  // made below
                    continue;
                }
            }
            if (Sound(r)) movedFrom.push_back(r);
            recurrenceIds.push_back(Sound(r) && !expand ? ToDateTime(r) : 0.0);
        }
        std::sort(ranges.begin(), ranges.end(),
                  [](const TXRange& a, const TXRange& b) { return a.from < b.from; });
        if (expand) {
            // Each part of the series spread out on its own: up to the first change, and each change up to
            // the next one.
            for (size_t k = 0; k <= ranges.size(); ++k) {
                TXPart part;
                if (k < ranges.size()) part.before = ranges[k].from;
                if (k > 0)
                    part = {ranges[k - 1].from, part.before, ranges[k - 1].start - ranges[k - 1].from,
                            ranges[k - 1].props, ranges[k - 1].duration};
                Expand(e, sourceUid, uid, t, why, movedFrom, part, k == 0);
            }
        } else {
            if (mapped.Count() == 0) mapped.Add()->Frequency = vfqNone;
            auto item = MakeItem(e, uid, sourceUid, t, t.s);
            item->RRule.Assign(&mapped);
            const bool dateOnly = item->DTStart->DateOnly;
            for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_EXDATE_PROPERTY); p;
                 p = icalcomponent_get_next_property(e, ICAL_EXDATE_PROPERTY)) {
                const icaltimetype x = ToFrame(icalproperty_get_exdate(p), TzidOf(p), t.frame, e);
                if (Sound(x)) item->ExDates.AddDate(ToDateTime(x), x.is_date || dateOnly);
            }
            for (const icaltimetype& x : movedFrom)
                item->ExDates.AddDate(ToDateTime(x), x.is_date || dateOnly);
            for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_RDATE_PROPERTY); p;
                 p = icalcomponent_get_next_property(e, ICAL_RDATE_PROPERTY)) {
                const icaldatetimeperiodtype r = icalproperty_get_rdate(p);
                const icaltimetype raw = icaltime_is_null_time(r.time) ? r.period.start : r.time;
                const icaltimetype x = ToFrame(raw, TzidOf(p), t.frame, e);
                if (Sound(x))
                    item->RDates.AddDate(holiday && !t.dateOnly ? std::floor(ToDateTime(x)) : ToDateTime(x),
                                         dateOnly);
            }
            if (!kept.empty()) {
                for (const std::string& text : kept)
                    item->RuleText += (item->RuleText.empty() ? "" : "\n") + text;
                // The starts over the years of the import: the months they cover are shown from them (and
                // all months by builds without the library). Cut at the cap, they cover up to the last one.
                std::vector<TXDateTime> starts;
                item->RuleStartsFrom = EncodeDate(m_windowFrom, 1, 1);
                item->RuleStartsTo = EncodeDate(m_windowTo + 1, 1, 1);
                KeptStarts(kept, FrameStart(t), item->RuleStartsFrom, item->RuleStartsTo, starts,
                           m_options.maxOccurrences + 1);
                if (static_cast<int>(starts.size()) > m_options.maxOccurrences) {
                    starts.resize(static_cast<size_t>(std::max(m_options.maxOccurrences, 1)));
                    item->RuleStartsTo = starts.back();
                }
                for (TXDateTime at : starts) item->RuleStarts.AddDate(at, dateOnly);
            }
            // Changes of an occurrence and all later ones: the series (or the part before) ends before
            // it, the rest goes on as a series with the change's properties, its occurrences moved as the
            // change moved its own. A move to another day, or to another time of a rule that sets its own
            // hours, cannot be a series anchored at the change: that part is spread out.
            TXCustomVEventObject* current = item.get();
            TXDateTime shifted = 0;  // how far the current part's occurrences are from the series'
            std::vector<std::unique_ptr<TXCustomVEventObject>> parts;
            for (size_t k = 0; k < ranges.size(); ++k) {
                const TXRange& range = ranges[k];
                const TXDateTime delta = range.start - range.from, cut = range.from + shifted;
                if (current && Shiftable(*current, delta - shifted)) {
                    auto next = Continue(*current, range, cut, delta - shifted, t, uid, sourceUid);
                    EndBefore(*current, cut);
                    parts.push_back(std::move(next));
                    current = parts.back().get();
                    shifted = delta;
                    continue;
                }
                if (current) EndBefore(*current, cut);
                current = nullptr;
                TXPart part{range.from, k + 1 < ranges.size() ? ranges[k + 1].from : 1e9, delta, range.props,
                            range.duration};
                Expand(e, sourceUid, uid, t, "RANGE=THISANDFUTURE moves the later occurrences to other days",
                       movedFrom, part, true);
            }
            m_items.push_back(std::move(item));
            for (auto& part : parts) m_items.push_back(std::move(part));
        }
        for (size_t i = 0; i < overrides.size(); ++i)
            if (recurrenceIds[i] >= 0) ReadOverride(overrides[i], sourceUid, recurrenceIds[i]);
    }

    // A part of a series: the occurrences from From on that come before Before (those of the series when
    // Props is none), moved by Shift, with the properties and the length of Props.
    struct TXPart {
        TXDateTime from = -1e9, before = 1e9, shift = 0;
        icalcomponent* props = nullptr;
        TXDateTime duration = 0;
    };
    // A change of an occurrence and all later ones: the occurrence's start in the series and its new start
    // (both in the series' zone), its length and the key of its UID.
    struct TXRange {
        icalcomponent* props;
        TXDateTime from, start, duration;
        std::string key;
    };

    // The item's occurrences end before At: its rules end the day before (a kept rule just before At),
    // its extra dates and kept starts from At on go.
    void EndBefore(TXCustomVEventObject& item, TXDateTime at) const {
        const TXDateTime dayBefore = std::floor(at) - 1;
        for (int i = 0; i < item.RRule.Count(); ++i) {
            TXVRecurrenceItem* rule = item.RRule.Item(i);
            if (rule->Frequency == vfqNone) continue;
            if (rule->EndType != vreEndDate || rule->EndDate > dayBefore) {
                rule->EndType = vreEndDate;
                rule->EndDate = dayBefore;
            }
        }
        if (!item.RuleText.empty()) {
            std::string text;
            for (const std::string& line : TextLines(item.RuleText))
                text += (text.empty() ? "" : "\n") + RuleBefore(line, ItemStart(item), at);
            item.RuleText = text;
        }
        for (TXVDateTimeCollection* dates : {&item.RDates, &item.RuleStarts})
            for (int i = dates->Count() - 1; i >= 0; --i)
                if (dates->Item(i)->DDate >= (item.DTStart->DateOnly ? std::floor(at) : at)) dates->Delete(i);
    }

    // Whether the occurrences of an item moved by Delta are those of the item anchored at its start moved
    // by Delta: no move, or a move within the day of rules whose times come from the start.
    static bool Shiftable(const TXCustomVEventObject& item, TXDateTime delta) {
        if (std::fabs(delta) < kMinute / 120) return true;
        if (item.DTStart->DateOnly ||
            std::floor(item.DTStart->DDate + delta) != std::floor(item.DTStart->DDate))
            return false;
        for (int i = 0; i < item.RRule.Count(); ++i)
            if (item.RRule.Item(i)->Frequency < vfqDaily) return false;
        for (const std::string& line : TextLines(item.RuleText)) {
            const icalrecurrencetype& r = ParsedRule(line);
            if (r.freq < ICAL_DAILY_RECURRENCE || r.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX ||
                r.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_second[0] != ICAL_RECURRENCE_ARRAY_MAX)
                return false;
        }
        return true;
    }

    // The first occurrence of an item as the library takes it.
    icaltimetype ItemStart(const TXCustomVEventObject& item) const {
        icaltimetype start = FromDateTime(item.DTStart->DDate, item.DTStart->DateOnly);
        if (!start.is_date) {
            icaltimezone* z = item.TimeZone.empty() ? m_local : ItemZone(item, m_options.localZone);
            start.zone = z ? z : m_local;
        }
        return start;
    }

    // A kept rule that ends before At: its COUNT or UNTIL replaced by an UNTIL just before At, when the
    // rule reaches At.
    static std::string RuleBefore(const std::string& text, icaltimetype start, TXDateTime at) {
        std::vector<TXDateTime> later;
        KeptStarts({text}, start, at, at + 366.0 * 400, later, 1);
        if (later.empty()) return text;
        const std::string out = RuleWithout(text, {"COUNT", "UNTIL"});
        if (start.is_date) return out + "UNTIL=" + DayKey(FromDateTime(std::floor(at) - 1, true));
        icaltimetype until = FromDateTime(at - 1.0 / 86400, false);
        if (start.zone)
            icaltimezone_convert_time(&until, const_cast<icaltimezone*>(start.zone),
                                      icaltimezone_get_utc_timezone());
        return out + "UNTIL=" + DayKey(until) + "Z";
    }

    // A kept rule from a later first occurrence on: a COUNT becomes the UNTIL of its last occurrence.
    static std::string RuleFrom(const std::string& text, icaltimetype start) {
        const icalrecurrencetype& r = ParsedRule(text);
        if (r.count <= 0) return text;
        IteratorPtr it(icalrecur_iterator_new(r, start));
        icaltimetype last = start;
        int n = 0;
        for (icaltimetype x;
             it && n < r.count && n < 100000 && !icaltime_is_null_time(x = icalrecur_iterator_next(it.get()));
             ++n)
            last = x;
        icalerror_clear_errno();
        const std::string out = RuleWithout(text, {"COUNT"});
        if (start.is_date) return out + "UNTIL=" + DayKey(last);
        if (start.zone)
            icaltimezone_convert_time(&last, const_cast<icaltimezone*>(start.zone),
                                      icaltimezone_get_utc_timezone());
        return out + "UNTIL=" + DayKey(last) + "Z";
    }

    // The rest of a series from a change of an occurrence and all later ones: the series' rules from the
    // change's start (its occurrences from From on moved by Delta), with the change's properties.
    std::unique_ptr<TXCustomVEventObject> Continue(const TXCustomVEventObject& series, const TXRange& range,
                                                   TXDateTime from, TXDateTime delta, const TXTimes& t,
                                                   const std::string& uid, const std::string& sourceUid) {
        TXTimes times = t;
        times.duration = range.duration;
        auto item = MakeItem(range.props, uid + "/" + range.key, sourceUid, times, range.start);
        item->TimeZone = series.TimeZone;
        item->TimeZoneDefinition = series.TimeZoneDefinition;
        item->RRule.Assign(&series.RRule);
        for (const std::string& line : TextLines(series.RuleText))
            item->RuleText += (item->RuleText.empty() ? "" : "\n") + RuleFrom(line, ItemStart(series));
        const bool dateOnly = item->DTStart->DateOnly;
        auto later = [&](TXDateTime at) { return at >= (dateOnly ? std::floor(from) : from); };
        const std::pair<const TXVDateTimeCollection*, TXVDateTimeCollection*> lists[] = {
            {&series.ExDates, &item->ExDates},
            {&series.RDates, &item->RDates},
            {&series.RuleStarts, &item->RuleStarts}};
        for (const auto& [source, target] : lists)
            for (int i = 0; i < source->Count(); ++i)
                if (const TXVDateTimeItem* x = source->Item(i); later(x->DDate))
                    target->AddDate(x->DDate + delta, x->DateOnly);
        if (series.RuleStartsTo > series.RuleStartsFrom) {
            item->RuleStartsFrom = std::max(series.RuleStartsFrom, from) + delta;
            item->RuleStartsTo = series.RuleStartsTo + delta;
        }
        return item;
    }

    // The end of a rule: UNTIL as the last day, COUNT as the day of the last occurrence.
    bool RuleEnd(const icalrecurrencetype& recurrence, const TXTimes& t, TXVRecurrenceItem& rule,
                 std::string& why, icalcomponent* e) {
        if (!icaltime_is_null_time(recurrence.until)) {
            const icaltimetype until = ToFrame(recurrence.until, t.tzid, t.frame, e);
            if (!Sound(until)) return why = "an UNTIL out of range", false;
            TXDateTime last = std::floor(ToDateTime(until));
            if (!t.dateOnly && !until.is_date && ToDateTime(until) - last < t.s - std::floor(t.s)) last -= 1;
            rule.EndType = vreEndDate;
            rule.EndDate = last;
        } else if (recurrence.count > 0) {
            IteratorPtr it(icalrecur_iterator_new(recurrence, t.startRaw));
            icaltimetype lastRaw = t.startRaw;
            int n = 0;
            for (icaltimetype x; it && n < recurrence.count && n < 100000 &&
                                 !icaltime_is_null_time(x = icalrecur_iterator_next(it.get()));
                 ++n)
                lastRaw = x;
            const icaltimetype last = ToFrame(lastRaw, t.tzid, t.frame, e);
            rule.EndType = vreEndDate;
            rule.EndDate = std::floor(ToDateTime(last));
        }
        return true;
    }

    // Single occurrences over the window: the rules', the RDATE ones, less the EXDATE ones and the moved
    // ones.
    void Expand(icalcomponent* e, const std::string& sourceUid, const std::string& uid, TXTimes t,
                std::string why, const std::vector<icaltimetype>& movedFrom, const TXPart& part, bool note) {
        // Single occurrences are local.
        if (t.frame.zone) {
            t.frame = {};
            t.start = ToFrame(t.startRaw, t.tzid, t.frame, e);
            t.s = ToDateTime(t.start);
        }
        std::vector<icaltimetype> occurrences;
        const TXDateTime from = EncodeDate(m_windowFrom, 1, 1), to = EncodeDate(m_windowTo + 1, 1, 1);
        bool capped = false;
        auto consider = [&](const icaltimetype& raw, const std::string& zone) {
            const icaltimetype x = ToFrame(raw, zone, t.frame, e);
            if (!Sound(x)) return;
            const TXDateTime at = ToDateTime(x);
            if (at + std::max(0.0, t.duration) < from || at >= to) return;
            if (static_cast<int>(occurrences.size()) >= m_options.maxOccurrences) {
                capped = true;
                return;
            }
            occurrences.push_back(x);
        };
        const std::vector<icalrecurrencetype> rules = Rules(e);
        if (rules.empty()) consider(t.startRaw, t.tzid);
        for (const icalrecurrencetype& r : rules) {
            IteratorPtr it(icalrecur_iterator_new(r, t.startRaw));
            for (int n = 0; it && n < 100000 && !capped; ++n) {
                icaltimetype x = icalrecur_iterator_next(it.get());
                if (icaltime_is_null_time(x) || x.year > m_windowTo + 1) break;
                consider(x, t.tzid);
            }
        }
        for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(e, ICAL_RDATE_PROPERTY)) {
            icaldatetimeperiodtype r = icalproperty_get_rdate(p);
            icaltimetype x = icaltime_is_null_time(r.time) ? r.period.start : r.time;
            if (Sound(x) && x.is_date == t.startRaw.is_date) consider(x, TzidOf(p));
        }
        std::vector<TXDateTime> excluded;
        for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(e, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype x = ToFrame(icalproperty_get_exdate(p), TzidOf(p), t.frame, e);
            if (Sound(x)) excluded.push_back(ToDateTime(x));
        }
        for (const icaltimetype& m : movedFrom) excluded.push_back(ToDateTime(ToFrame(m, "", t.frame, e)));
        std::sort(occurrences.begin(), occurrences.end(),
                  [](const icaltimetype& a, const icaltimetype& b) { return icaltime_compare(a, b) < 0; });
        occurrences.erase(std::unique(occurrences.begin(), occurrences.end(),
                                      [](const icaltimetype& a, const icaltimetype& b) {
                                          return icaltime_compare(a, b) == 0;
                                      }),
                          occurrences.end());
        const bool holiday = Holiday(t.dateOnly);
        TXDateTime lastHoliday = -1;  // a holiday of timed occurrences: the first of each day
        for (const icaltimetype& x : occurrences) {
            const TXDateTime at = ToDateTime(x);
            if (std::any_of(excluded.begin(), excluded.end(), [&](TXDateTime ex) {
                    return t.dateOnly ? std::floor(ex) == std::floor(at) : std::fabs(ex - at) < kMinute / 120;
                }))
                continue;
            if (at < part.from || at >= part.before) continue;
            if (holiday && !t.dateOnly) {
                if (std::floor(at + part.shift) == lastHoliday) continue;
                lastHoliday = std::floor(at + part.shift);
            }
            TXTimes times = t;
            if (part.props) times.duration = part.duration;
            auto item = MakeItem(part.props ? part.props : e, uid + "/" + DayKey(x), sourceUid, times,
                                 at + part.shift);
            item->RRule.Add()->Frequency = vfqNone;
            m_items.push_back(std::move(item));
        }
        if (!note) return;
        Note(m_report.expandedItems, e,
             why + ": single occurrences " + std::to_string(m_windowFrom) + ".." +
                 std::to_string(m_windowTo) + (capped ? " (only the first ones)" : ""));
        ++m_report.expanded;
    }

    icalcomponent* m_calendar;
    icaltimezone* m_local;
    const TXVICalendarImportOptions& m_options;
    int m_windowFrom, m_windowTo;
    const TXStrings *m_holidayCategories, *m_eventCategories;
    TXVICalendarImportReport& m_report;
    std::vector<std::unique_ptr<TXCustomVEventObject>>& m_items;
    const std::map<icalcomponent*, std::vector<std::string>>& m_ruleTexts;
    TXZone m_fileZone;  // X-WR-TIMEZONE: the zone of floating times
    icalcomponent* m_unknownSaid = nullptr;
};

}  // namespace

TXVICalendarImportReport ReadICalendar(const std::string& fileBytes, const TXVICalendarImportOptions& options,
                                       std::vector<std::unique_ptr<TXCustomVEventObject>>& items,
                                       const TXStrings* holidayCategories, const TXStrings* eventCategories) {
    TXVICalendarImportReport report;
    icalerror_set_errors_are_fatal(0);
    // A byte-order mark is no part of the text.
    const std::string bytes = fileBytes.rfind("\xEF\xBB\xBF", 0) == 0 ? fileBytes.substr(3) : fileBytes;
    std::vector<TXDamage> damage;
    std::vector<std::vector<std::string>> ruleTexts;
    report.error = Check(bytes, report.line, damage, ruleTexts);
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
    for (const TXDamage& d : damage)
        if (d.event < 0)
            report.notes.push_back(
                {"", "",
                 "line " + std::to_string(d.line) + ": damaged line (no property name and value) left out"});
    int index = 0;                                             // of the event in the file
    std::map<icalcomponent*, std::vector<std::string>> texts;  // the RRULE values as written
    for (icalcomponent* calendar : calendars) {
        std::vector<icalcomponent*> events;
        for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT), ++index) {
            // A damaged value leaves out its property; a damaged start or occurrence id the event.
            std::string dropped;
            for (const TXDamage& d : damage) {
                if (d.event != index) continue;
                const std::string what = "line " + std::to_string(d.line) +
                                         (d.name.empty() ? ": damaged line (no property name and value)"
                                                         : ": damaged " + d.name + " value");
                if (d.name == "DTSTART" || d.name == "RECURRENCE-ID") {
                    dropped = what;
                    break;
                }
                const char* uid = icalcomponent_get_uid(e);
                const char* summary = icalcomponent_get_summary(e);
                report.notes.push_back({uid ? uid : "", summary ? summary : "", what + " left out"});
                RemoveDamaged(e, d.name);
            }
            if (!dropped.empty()) {
                const char* uid = icalcomponent_get_uid(e);
                const char* summary = icalcomponent_get_summary(e);
                report.skippedItems.push_back({uid ? uid : "", summary ? summary : "", dropped});
                ++report.skipped;
                continue;
            }
            events.push_back(e);
            if (static_cast<size_t>(index) < ruleTexts.size())
                texts[e] = ruleTexts[static_cast<size_t>(index)];
        }
        TXEventReader reader(calendar, local, options, windowFrom, windowTo, holidayCategories,
                             eventCategories, report, items, texts);
        reader.ReadAll(events);
    }
    return report;
}

TXVICalendarImportReport ImportICalendar(TXVCalendars& calendars, const std::string& bytes,
                                         const TXVICalendarImportOptions& options) {
    std::vector<std::unique_ptr<TXCustomVEventObject>> items;
    TXVICalendarImportReport report =
        ReadICalendar(bytes, options, items, &calendars.HolidayCategories, &calendars.EventCategories);
    if (report.refused || !calendars.Holidays || !calendars.Events) return report;
    // What an earlier import made of the file's events and does not make now goes first.
    std::set<std::string> uids, groups;
    for (const auto& read : items) {
        uids.insert(read->UID);
        groups.insert(read->SourceUID);
    }
    auto ofGroup = [&](const TXCustomVEventObject& e) {
        if (!e.SourceUID.empty()) return groups.count(e.SourceUID) > 0;
        // Items of earlier versions: the occurrences of an expanded rule carried the UID before a "/".
        const size_t slash = e.UID.find('/');
        return groups.count(e.UID) > 0 ||
               (slash != std::string::npos && groups.count(e.UID.substr(0, slash)));
    };
    for (TXVTabObject* tab :
         {static_cast<TXVTabObject*>(calendars.Holidays), static_cast<TXVTabObject*>(calendars.Events)})
        for (int i = tab->Items.Count() - 1; i >= 0; --i) {
            auto* e = dynamic_cast<TXCustomVEventObject*>(tab->Items.Item(i));
            if (!e || uids.count(e->UID) || e->Has(dsLoadFailed)) continue;
            const bool goneFromFile = !options.sourceFile.empty() && e->SourceFile == options.sourceFile;
            const bool group = ofGroup(*e);
            if (!group && !goneFromFile) continue;
            const std::string uid = e->UID, summary = e->Summary, file = e->FilePath;
            tab->RemoveItem(e);
            std::error_code ec;
            if (!file.empty() && std::filesystem::exists(PathFromUtf8(file), ec)) {
                report.failedSave = true;
                report.removedItems.push_back({uid, summary, "cannot delete " + file});
                continue;
            }
            report.removedItems.push_back({uid, summary, group ? "no longer made" : "no longer in the file"});
            ++report.removed;
        }
    // Thousands of files into one folder: its leftovers of dead writers are looked for once.
    TXSafeSaveBatch batch;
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
        target->ExDates.Assign(&read->ExDates);
        target->RDates.Assign(&read->RDates);
        target->TimeZone = read->TimeZone;
        target->Location = read->Location;
        target->SourceUID = read->SourceUID;
        target->SourceFile = read->SourceFile;
        target->RuleText = read->RuleText;
        target->RuleStarts.Assign(&read->RuleStarts);
        target->RuleStartsFrom = read->RuleStartsFrom;
        target->RuleStartsTo = read->RuleStartsTo;
        target->RecurrenceID = read->RecurrenceID;
        target->TimeZoneDefinition = read->TimeZoneDefinition;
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

// Folds a line of the text at 75 octets (between characters, never inside one) and ends it with CRLF.
std::string Folded(const std::string& line) {
    std::string out;
    size_t pos = 0, width = 75;
    while (line.size() - pos > width) {
        size_t cut = pos + width;
        while (cut > pos + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out += line.substr(pos, cut - pos) + "\r\n ";
        pos = cut;
        width = 74;
    }
    return out + line.substr(pos) + "\r\n";
}

std::string ExportICalendar(TXVCalendars& calendars, const TXVICalendarExportOptions& options) {
    icalerror_set_errors_are_fatal(0);
    icaltimezone* local = LocalZone(options.localZone);
    std::vector<TXCustomVEventObject*> all, items;
    if (options.holidays && calendars.Holidays)
        for (int i = 0; i < calendars.Holidays->Items.Count(); ++i)
            all.push_back(static_cast<TXCustomVEventObject*>(calendars.Holidays->Items.Item(i)));
    if (options.events && calendars.Events)
        for (int i = 0; i < calendars.Events->Items.Count(); ++i)
            all.push_back(static_cast<TXCustomVEventObject*>(calendars.Events->Items.Item(i)));
    for (TXCustomVEventObject* e : all) {
        e->LoadFully();
        if (e->Has(dsLoadFailed) || !e->Enabled || !IsValidDateTime(e->DTStart->DDate) ||
            !IsValidDateTime(e->DTEnd->DDate))
            continue;  // nothing of it shows
        items.push_back(e);
    }
    // Moved occurrences go out as members of their series (same UID, RECURRENCE-ID) when it goes out too.
    std::map<std::string, TXCustomVEventObject*> series;
    for (TXCustomVEventObject* e : items)
        if (e->RecurrenceID == 0 && !e->UID.empty()) series.emplace(e->UID, e);
    auto seriesOf = [&](const TXCustomVEventObject* e) -> TXCustomVEventObject* {
        if (e->RecurrenceID == 0 || !IsValidDateTime(e->RecurrenceID) || e->SourceUID.empty()) return nullptr;
        auto it = series.find(e->SourceUID);
        return it == series.end() ? nullptr : it->second;
    };
    std::map<const TXCustomVEventObject*, std::vector<TXDateTime>> movedFrom;
    for (TXCustomVEventObject* e : items)
        if (TXCustomVEventObject* s = seriesOf(e)) movedFrom[s].push_back(e->RecurrenceID);
    // The zone an item's times are written in: its own, or the local one.
    auto zoneOf = [&](const TXCustomVEventObject& e) {
        if (e.DTStart->DateOnly || e.TimeZone.empty()) return local;
        icaltimezone* z = ItemZone(e, options.localZone);
        return z ? z : local;
    };

    ComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Vexa//Vexa calendar//EN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    std::vector<icaltimezone*> zones;    // of the timed items, for their VTIMEZONE blocks
    std::vector<std::string> keptRules;  // written as they were read, in place of their markers
    const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    for (TXCustomVEventObject* e : items) {
        std::vector<const TXVRecurrenceItem*> rules;
        bool unshown = false;
        for (int i = 0; i < e->RRule.Count(); ++i) {
            const TXVRecurrenceItem* r = e->RRule.Item(i);
            if (r->Frequency == vfqSecondly || r->Frequency == vfqMinutely) unshown = true;
            if (r->Frequency != vfqNone && r->Frequency != vfqSecondly && r->Frequency != vfqMinutely)
                rules.push_back(r);
        }
        std::vector<std::string> kept = TextLines(e->RuleText);
        // A rule goes out on its own line: one with control characters would make others of it.
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [](const std::string& k) {
                                      return std::any_of(k.begin(), k.end(), [](unsigned char c) {
                                          return c < 0x20 || c == 0x7F;
                                      });
                                  }),
                   kept.end());
        if (unshown && rules.empty() && kept.empty()) continue;
        const bool dateOnly = e->DTStart->DateOnly;
        icaltimezone* zone = zoneOf(*e);
        const bool inUtc = zone == icaltimezone_get_utc_timezone();
        if (!dateOnly && !inUtc && std::find(zones.begin(), zones.end(), zone) == zones.end())
            zones.push_back(zone);
        TXDateTime start = e->DTStart->DDate, end = std::max(e->DTEnd->DDate, start);
        const TXCustomVEventObject* of = seriesOf(e);
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_component(calendar.get(), ev);
        icalcomponent_add_property(ev, icalproperty_new_uid((of ? of->UID : e->UID).c_str()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(now));
        icalcomponent_add_property(ev, icalproperty_new_summary(e->Summary.c_str()));
        if (const std::string d = e->Description->Bytes(); !d.empty())
            icalcomponent_add_property(ev, icalproperty_new_description(d.c_str()));
        if (!e->Location.empty())
            icalcomponent_add_property(ev, icalproperty_new_location(e->Location.c_str()));
        if (!e->Category.empty())
            icalcomponent_add_property(ev, icalproperty_new_categories(e->Category.c_str()));
        auto timeIn = [&](icalproperty* (*make)(icaltimetype), TXDateTime at, bool date, icaltimezone* z) {
            const bool utc = z == icaltimezone_get_utc_timezone();
            icaltimetype t = FromDateTime(at, date);
            if (!date && utc) t.zone = icaltimezone_get_utc_timezone();
            icalproperty* p = make(t);
            if (!date && !utc)
                icalproperty_add_parameter(p, icalparameter_new_tzid(icaltimezone_get_tzid(z)));
            icalcomponent_add_property(ev, p);
            return p;
        };
        auto value = [&](icalproperty* (*make)(icaltimetype), TXDateTime at, bool date) {
            return timeIn(make, at, date, zone);
        };
        if (of) {
            // Its start in the series: in the series' zone, a day for a series of days.
            icaltimezone* z = zoneOf(*of);
            if (!of->DTStart->DateOnly && z != icaltimezone_get_utc_timezone() &&
                std::find(zones.begin(), zones.end(), z) == zones.end())
                zones.push_back(z);
            timeIn(icalproperty_new_recurrenceid, e->RecurrenceID, of->DTStart->DateOnly, z);
        }
        value(icalproperty_new_dtstart, start, dateOnly);
        value(icalproperty_new_dtend, dateOnly ? std::floor(end) + 1 : end, dateOnly);
        for (const TXVRecurrenceItem* rule : rules) {
            const std::string text = RuleText(*e, *rule, zone);
            if (!text.empty())
                icalcomponent_add_property(
                    ev, icalproperty_new_rrule(icalrecurrencetype_from_string(text.c_str())));
        }
        for (const std::string& text : kept) {
            icalproperty* marker = icalproperty_new_x(std::to_string(keptRules.size()).c_str());
            icalproperty_set_x_name(marker, "X-VEXA-KEPT-RULE");
            icalcomponent_add_property(ev, marker);
            keptRules.push_back(text);
        }
        auto exdate = [](icaltimetype t) { return icalproperty_new_exdate(t); };
        const std::vector<TXDateTime>& moved = movedFrom[e];
        for (int i = 0; i < e->ExDates.Count(); ++i) {
            const TXVDateTimeItem* x = e->ExDates.Item(i);
            if (!IsValidDateTime(x->DDate)) continue;
            // A left-out day of a timed series is the occurrence of that day.
            const TXDateTime at =
                !dateOnly && x->DateOnly ? std::floor(x->DDate) + (start - std::floor(start)) : x->DDate;
            // The start of a moved occurrence is said by the occurrence itself.
            if (std::any_of(moved.begin(), moved.end(), [&](TXDateTime m) {
                    return dateOnly ? std::floor(m) == std::floor(at) : std::fabs(m - at) < kMinute / 120;
                }))
                continue;
            value(exdate, at, dateOnly);
        }
        for (int i = 0; i < e->RDates.Count(); ++i) {
            const TXVDateTimeItem* r = e->RDates.Item(i);
            if (!IsValidDateTime(r->DDate)) continue;
            icaltimetype t = FromDateTime(r->DDate, dateOnly);
            if (!dateOnly && inUtc) t.zone = icaltimezone_get_utc_timezone();
            icaldatetimeperiodtype period{};
            period.time = t;
            period.period = icalperiodtype_null_period();
            icalproperty* p = icalproperty_new_rdate(period);
            if (dateOnly) icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_DATE));
            if (!dateOnly && !inUtc)
                icalproperty_add_parameter(p, icalparameter_new_tzid(icaltimezone_get_tzid(zone)));
            icalcomponent_add_property(ev, p);
        }
    }
    for (icaltimezone* zone : zones)
        if (icalcomponent* c = icaltimezone_get_component(zone))
            icalcomponent_add_component(calendar.get(), icalcomponent_new_clone(c));
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    // The kept rules in place of their markers, as the file they came from wrote them.
    std::string result;
    result.reserve(out.size());
    const std::string marker = "X-VEXA-KEPT-RULE:";
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find("\r\n", pos);
        end = end == std::string::npos ? out.size() : end + 2;
        if (out.compare(pos, marker.size(), marker) == 0) {
            const size_t index = std::strtoul(out.c_str() + pos + marker.size(), nullptr, 10);
            if (index < keptRules.size()) {
                result += Folded("RRULE:" + keptRules[index]);
                pos = end;
                continue;
            }
        }
        result.append(out, pos, end - pos);
        pos = end;
    }
    return result;
}

bool ICalendarZoneToLocal(const std::string& zone, TXDateTime wall, const std::string& localZone,
                          TXDateTime& local) {
    icaltimezone* from = CachedZone(zone);
    if (!from || !IsValidDateTime(wall)) return false;
    icaltimetype t = FromDateTime(wall, false);
    icaltimezone* to = CachedZone(localZone.empty() ? std::string("UTC") : localZone);
    icaltimezone_convert_time(&t, from, to ? to : icaltimezone_get_utc_timezone());
    local = ToDateTime(t);
    return true;
}

bool ICalendarKeptRuleStarts(const TXCustomVEventObject& e, TXDateTime from, TXDateTime to,
                             const std::string& localZone, std::vector<TXDateTime>& starts) {
    icalerror_set_errors_are_fatal(0);
    if (e.RuleText.empty() || !IsValidDateTime(e.DTStart->DDate) || !IsValidDateTime(from) ||
        !IsValidDateTime(to))
        return false;
    const bool dateOnly = e.DTStart->DateOnly;
    icaltimetype start = FromDateTime(e.DTStart->DDate, dateOnly);
    if (!Sound(start)) return false;
    if (!dateOnly) start.zone = ItemZone(e, localZone);
    // Far from the start's years the library's arithmetic is not to be trusted; no month shown is there.
    from = std::max(from, EncodeDate(1, 1, 1));
    to = std::min(to, EncodeDate(9999, 1, 1));
    if (from >= to) return true;
    return KeptStarts(TextLines(e.RuleText), start, from, to, starts, 50000);
}

bool ICalendarDefinedZoneToLocal(const std::string& definition, TXDateTime wall, const std::string& localZone,
                                 TXDateTime& local) {
    icalerror_set_errors_are_fatal(0);
    icaltimezone* from = DefinedZone(definition);
    if (!from || !IsValidDateTime(wall)) return false;
    icaltimetype t = FromDateTime(wall, false);
    if (!Sound(t)) return false;
    icaltimezone* to = CachedZone(localZone.empty() ? std::string("UTC") : localZone);
    icaltimezone_convert_time(&t, from, to ? to : icaltimezone_get_utc_timezone());
    local = ToDateTime(t);
    return true;
}

void UseICalendarEvaluation(std::function<std::string()> localZone) {
    TXVClocks& clocks = TXVClocks::Instance();
    clocks.KeptRuleStarts = [localZone](const TXCustomVEventObject& e, TXDateTime from, TXDateTime to,
                                        std::vector<TXDateTime>& starts) {
        return ICalendarKeptRuleStarts(e, from, to, localZone ? localZone() : std::string(), starts);
    };
    clocks.DefinedZoneToLocal = [localZone](const std::string& definition, TXDateTime wall,
                                            TXDateTime& local) {
        return ICalendarDefinedZoneToLocal(definition, wall, localZone ? localZone() : std::string(), local);
    };
}

bool ExportICalendarFile(TXVCalendars& calendars, const std::string& fileName,
                         const TXVICalendarExportOptions& options) {
    return SafeWriteFile(fileName, ExportICalendar(calendars, options));
}

}  // namespace vx
