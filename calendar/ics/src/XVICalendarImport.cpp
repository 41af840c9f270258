// iCalendar text read into holidays and events: times in their zones, rules, moved and cancelled occurrences.
#include "vexa/calendar/XVICalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "XVICalendarInternal.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XTime.h"

namespace vx {

using namespace ics;

namespace {

std::string TzidOf(icalproperty* p) {
    icalparameter* param = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    const char* tzid = param ? icalparameter_get_tzid(param) : nullptr;
    return tzid ? tzid : "";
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

}  // namespace vx
