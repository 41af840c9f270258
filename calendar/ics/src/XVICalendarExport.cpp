// The store's holidays and events written as iCalendar text.
#include "vexa/calendar/XVICalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "XVICalendarInternal.h"
#include "vexa/core/XTime.h"
#include "vexa/storage/XFiler.h"

namespace vx {

using namespace ics;

namespace {

// The RRULE text the rule means; empty for none.
std::string RuleText(const TXCustomVEventObject& e, const TXVRecurrenceItem& r, icaltimezone* local) {
    // Index 0 is empty so that weekday numbers 1..7 (1 = Monday) index directly.
    static const char* weekDays[] = {"", "MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    // An interval of 0 is written as 1.
    const uint32_t interval = std::max<uint32_t>(r.Interval, 1);
    std::string text;
    switch (r.Frequency) {
        case vfqHourly:
            // Hourly intervals are capped at 24.
            text = "FREQ=HOURLY;INTERVAL=" + std::to_string(std::min<uint32_t>(interval, 24));
            break;
        case vfqDaily:
            text = "FREQ=DAILY;INTERVAL=" + std::to_string(interval);
            break;
        case vfqWeekly: {
            text = "FREQ=WEEKLY;INTERVAL=" + std::to_string(interval);
            std::string days;
            // BYDAY is listed Monday to Sunday, whatever order the days are stored in.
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
                // Weekday items out of range are skipped. Value 0 writes the bare day (every such
                // weekday), otherwise the position is prefixed: Value 2, WeekDay 1 gives "2MO",
                // and Value -1, WeekDay 5 gives "-1FR".
                if (d->WeekDay < 1 || d->WeekDay > 7 || d->Value < -1 || d->Value > 5) continue;
                days += std::string(days.empty() ? "" : ",") + (d->Value ? std::to_string(d->Value) : "") +
                        weekDays[d->WeekDay];
            }
            for (int i = 0; i < r.ByMonthDay.Count(); ++i) {
                const int v = r.ByMonthDay.Item(i)->Value;
                // Month day 0 and values beyond ±31 are left out.
                if (v != 0 && v >= -31 && v <= 31)
                    monthDays += std::string(monthDays.empty() ? "" : ",") + std::to_string(v);
            }
            if (!days.empty()) text += ";BYDAY=" + days;
            if (!monthDays.empty()) text += ";BYMONTHDAY=" + monthDays;
            break;
        }
        case vfqYearly:
            // Yearly rules are written with interval 1 and no BY parts.
            text = "FREQ=YEARLY;INTERVAL=1";
            break;
        // Any other frequency, such as none, secondly or minutely, gives no rule, and the caller
        // then writes nothing.
        default:
            return {};
    }
    if (r.EndType == vreEndDate) {
        // A series of days ends on a DATE UNTIL, the end day itself.
        if (e.DTStart->DateOnly) {
            text += ";UNTIL=" + DayKey(FromDateTime(r.EndDate, true));
        } else {
            // A timed series ends at the last second of the end day in the item's zone, converted
            // to UTC. For an EndDate of 10 March at 12:00, floor + 1 - 1/86400 gives 10 March
            // 23:59:59 before conversion.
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
    // The first piece holds up to 75 octets. Later pieces hold 74 after the leading space, so each
    // physical line stays at 75.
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
    // Library errors are made non-fatal so a bad value does not abort the export.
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
        // The item is loaded fully before its state and dates are checked.
        e->LoadFully();
        // Items that failed to load, are disabled, or have invalid start or end dates are not
        // written.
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
        // An occurrence joins a series only if it has a valid RecurrenceID and a SourceUID naming
        // a series in this export. Otherwise it goes out as an event under its own UID.
        if (e->RecurrenceID == 0 || !IsValidDateTime(e->RecurrenceID) || e->SourceUID.empty()) return nullptr;
        auto it = series.find(e->SourceUID);
        return it == series.end() ? nullptr : it->second;
    };
    // The RecurrenceIDs of each series' exported moved occurrences. Their EXDATEs are not written,
    // since the occurrence itself stands for that start.
    std::map<const TXCustomVEventObject*, std::vector<TXDateTime>> movedFrom;
    for (TXCustomVEventObject* e : items)
        if (TXCustomVEventObject* s = seriesOf(e)) movedFrom[s].push_back(e->RecurrenceID);
    // The zone an item's times are written in: its own, or the local one.
    auto zoneOf = [&](const TXCustomVEventObject& e) {
        // Date-only items and items without a zone use the local zone, and so does a zone that
        // cannot be resolved.
        if (e.DTStart->DateOnly || e.TimeZone.empty()) return local;
        icaltimezone* z = ItemZone(e, options.localZone);
        return z ? z : local;
    };

    ComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Vexa//Vexa calendar//EN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    std::vector<icaltimezone*> zones;    // of the timed items, for their VTIMEZONE blocks
    std::vector<std::string> keptRules;  // written as they were read, in place of their markers
    // One DTSTAMP, the current UTC time, is shared by every event.
    const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    for (TXCustomVEventObject* e : items) {
        std::vector<const TXVRecurrenceItem*> rules;
        bool unshown = false;
        for (int i = 0; i < e->RRule.Count(); ++i) {
            const TXVRecurrenceItem* r = e->RRule.Item(i);
            // Secondly and minutely rules are not written. The item is dropped only when it has no
            // other rule and no kept rule. An item whose only rule has frequency none goes out as
            // a single event.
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
        // Each timed zone other than UTC is listed once for its VTIMEZONE block.
        if (!dateOnly && !inUtc && std::find(zones.begin(), zones.end(), zone) == zones.end())
            zones.push_back(zone);
        // An end before the start is raised to the start.
        TXDateTime start = e->DTStart->DDate, end = std::max(e->DTEnd->DDate, start);
        const TXCustomVEventObject* of = seriesOf(e);
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_component(calendar.get(), ev);
        // A moved occurrence takes its series' UID, so readers attach it to that series.
        icalcomponent_add_property(ev, icalproperty_new_uid((of ? of->UID : e->UID).c_str()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(now));
        icalcomponent_add_property(ev, icalproperty_new_summary(e->Summary.c_str()));
        if (const std::string d = e->Description->Bytes(); !d.empty())
            icalcomponent_add_property(ev, icalproperty_new_description(d.c_str()));
        if (!e->Location.empty())
            icalcomponent_add_property(ev, icalproperty_new_location(e->Location.c_str()));
        if (!e->Category.empty())
            icalcomponent_add_property(ev, icalproperty_new_categories(e->Category.c_str()));
        // In UTC, a timed value is marked UTC with no TZID. In any other zone it gets a TZID
        // parameter. A date value gets neither.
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
        // The RECURRENCE-ID uses the series' zone (a date for a series of days), and that zone is
        // added for its VTIMEZONE.
        if (of) {
            // Its start in the series: in the series' zone, a day for a series of days.
            icaltimezone* z = zoneOf(*of);
            if (!of->DTStart->DateOnly && z != icaltimezone_get_utc_timezone() &&
                std::find(zones.begin(), zones.end(), z) == zones.end())
                zones.push_back(z);
            timeIn(icalproperty_new_recurrenceid, e->RecurrenceID, of->DTStart->DateOnly, z);
        }
        value(icalproperty_new_dtstart, start, dateOnly);
        // A date-only end is inclusive here and exclusive in the file: a start on 1 May and end on
        // 3 May gives DTEND 4 May.
        value(icalproperty_new_dtend, dateOnly ? std::floor(end) + 1 : end, dateOnly);
        for (const TXVRecurrenceItem* rule : rules) {
            // The item's zone is passed so a timed UNTIL can be converted to UTC.
            const std::string text = RuleText(*e, *rule, zone);
            if (!text.empty())
                icalcomponent_add_property(
                    ev, icalproperty_new_rrule(icalrecurrencetype_from_string(text.c_str())));
        }
        for (const std::string& text : kept) {
            // Each kept rule gets a marker whose number indexes keptRules across the whole export.
            // After serializing, the marker is swapped for the text exactly as it was read, so the
            // library never rewrites it.
            icalproperty* marker = icalproperty_new_x(std::to_string(keptRules.size()).c_str());
            icalproperty_set_x_name(marker, "X-VEXA-KEPT-RULE");
            icalcomponent_add_property(ev, marker);
            keptRules.push_back(text);
        }
        // A captureless lambda converts to the function-pointer type that timeIn and value take.
        auto exdate = [](icaltimetype t) { return icalproperty_new_exdate(t); };
        // operator[] adds an empty list for items with no moved occurrences.
        const std::vector<TXDateTime>& moved = movedFrom[e];
        for (int i = 0; i < e->ExDates.Count(); ++i) {
            const TXVDateTimeItem* x = e->ExDates.Item(i);
            if (!IsValidDateTime(x->DDate)) continue;
            // A left-out day of a timed series is the occurrence of that day.
            const TXDateTime at =
                !dateOnly && x->DateOnly ? std::floor(x->DDate) + (start - std::floor(start)) : x->DDate;
            // The start of a moved occurrence is said by the occurrence itself.
            if (std::any_of(moved.begin(), moved.end(), [&](TXDateTime m) {
                    // Days compare by date. Times compare within kMinute / 120.
                    return dateOnly ? std::floor(m) == std::floor(at) : std::fabs(m - at) < kMinute / 120;
                }))
                continue;
            value(exdate, at, dateOnly);
        }
        for (int i = 0; i < e->RDates.Count(); ++i) {
            const TXVDateTimeItem* r = e->RDates.Item(i);
            if (!IsValidDateTime(r->DDate)) continue;
            // RDATE is built directly because a date RDATE needs an explicit VALUE=DATE parameter;
            // RDATE defaults to DATE-TIME.
            icaltimetype t = FromDateTime(r->DDate, dateOnly);
            if (!dateOnly && inUtc) t.zone = icaltimezone_get_utc_timezone();
            icaldatetimeperiodtype period{};
            period.time = t;
            // A null period makes the property hold a time, not a period.
            period.period = icalperiodtype_null_period();
            icalproperty* p = icalproperty_new_rdate(period);
            if (dateOnly) icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_DATE));
            if (!dateOnly && !inUtc)
                icalproperty_add_parameter(p, icalparameter_new_tzid(icaltimezone_get_tzid(zone)));
            icalcomponent_add_property(ev, p);
        }
    }
    // VTIMEZONE copies follow the events. A zone with no component gets no block.
    for (icaltimezone* zone : zones)
        if (icalcomponent* c = icaltimezone_get_component(zone))
            icalcomponent_add_component(calendar.get(), icalcomponent_new_clone(c));
    // The serialized buffer belongs to the caller and is released with the library's own free
    // call.
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    // The kept rules in place of their markers, as the file they came from wrote them.
    std::string result;
    result.reserve(out.size());
    const std::string marker = "X-VEXA-KEPT-RULE:";
    size_t pos = 0;
    // Each line is copied whole, CRLF included. A line starting with a marker whose index exists
    // is replaced by the folded RRULE.
    while (pos < out.size()) {
        size_t end = out.find("\r\n", pos);
        end = end == std::string::npos ? out.size() : end + 2;
        if (out.compare(pos, marker.size(), marker) == 0) {
            // The digits after the marker's colon give the index into keptRules.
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

bool ExportICalendarFile(TXVCalendars& calendars, const std::string& fileName,
                         const TXVICalendarExportOptions& options) {
    // The result is whatever SafeWriteFile reports about writing the exported text.
    return SafeWriteFile(fileName, ExportICalendar(calendars, options));
}

}  // namespace vx
