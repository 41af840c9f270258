// The structure of an iCalendar file checked before it is read, and the damaged values it finds taken out.
#include <algorithm>

#include "XVICalendarInternal.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XTime.h"

namespace vx::ics {

namespace {

// A deleter for the properties parsed only to check them, so each one is freed on every path out
// of the loop, including the `continue` steps.
struct PropertyFree {
    void operator()(icalproperty* p) const { icalproperty_free(p); }
};
using PropertyPtr = std::unique_ptr<icalproperty, PropertyFree>;

// A line of the file after unfolding, with the number of its first physical line.
struct Line {
    // The physical line a property begins on, so a damaged value that spans folded lines is
    // reported where it starts.
    int number = 0;
    std::string text;
};

// Splits the text at LF and drops a trailing CR. A line that starts with a space or tab is joined
// to the line before it, without that one leading character. For example, "SUMMARY:Lon\r\n g\r\n"
// gives a single Line {1, "SUMMARY:Long"}. A continuation line with nothing before it stays a line
// of its own.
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
        // On the last line, end equals bytes.size(), so pos passes the end and the loop stops;
        // text with no final newline is still read.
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

}  // namespace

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
    // events counts the VEVENTs begun so far, so events - 1 is the index of the current one. This
    // index is what the importer uses to match damage to its events.
    auto damaged = [&](const Line& line, const std::string& name) {
        damage.push_back({events - 1, line.number, name});
    };
    for (const Line& line : Unfold(bytes)) {
        lineNumber = line.number;
        // Blank or whitespace-only lines are skipped: they are neither damage nor a missing
        // BEGIN:VCALENDAR.
        if (line.text.find_first_not_of(" \t") == std::string::npos) continue;
        size_t n = 0;
        while (n < line.text.size() && NameChar(line.text[n])) ++n;
        // The first non-blank line must be exactly BEGIN:VCALENDAR, ignoring case. Trailing spaces
        // make it fail.
        if (!seenCalendar && UpperAscii(line.text) != "BEGIN:VCALENDAR")
            return "not an iCalendar file (it does not begin with BEGIN:VCALENDAR)";
        // A property needs a name, then ':' or ';', then a ':' somewhere after the name.
        // "DESCRIPTION" alone, or "X;A=1" with no colon, fails.
        if (n == 0 || n == line.text.size() || (line.text[n] != ':' && line.text[n] != ';') ||
            line.text.find(':', n) == std::string::npos) {
            // Inside the calendar a line that is no property is left out: its event keeps the rest.
            if (open.empty()) return "damaged line (no property name and value)";
            // Damage outside a VEVENT (in VCALENDAR itself, or in a VTIMEZONE) gets event -1, so
            // it is reported without an event.
            damage.push_back({open.back() == "VEVENT" ? events - 1 : -1, line.number, ""});
            continue;
        }
        const std::string name = UpperAscii(line.text.substr(0, n));
        const std::string value = line.text.substr(line.text.find(':', n) + 1);
        if (name == "BEGIN") {
            if (open.empty() && UpperAscii(value) != "VCALENDAR")
                return "damaged file (BEGIN:" + value + " outside a calendar)";
            // Every VEVENT grows rules by one, even one that has no RRULE, so rules[events - 1]
            // always exists for the event being read.
            if (UpperAscii(value) == "VEVENT") rules.resize(static_cast<size_t>(++events));
            open.push_back(UpperAscii(value));
            openedAt.push_back(line.number);
            seenCalendar = true;
            continue;
        }
        // Once the last calendar has ended, any further property refuses the file. A new
        // BEGIN:VCALENDAR is still let through above.
        if (open.empty()) return "damaged file (text after the end of the calendar)";
        if (name == "END") {
            // END must close the innermost open component; a mismatch refuses the whole file.
            if (UpperAscii(value) != open.back())
                return "damaged file (END:" + value + " where END:" + open.back() + " belongs)";
            open.pop_back();
            openedAt.pop_back();
            continue;
        }
        // Only properties directly inside a VEVENT are checked; those of a nested component such
        // as VALARM are passed over.
        if (open.back() != "VEVENT") continue;
        if (name == "DTSTART" || name == "DTEND" || name == "DURATION" || name == "RRULE" ||
            name == "EXDATE" || name == "RDATE" || name == "RECURRENCE-ID") {
            // The property is parsed on its own. An XLICERROR or X kind means the library could
            // not read it as the named property.
            PropertyPtr p(icalproperty_new_from_string(line.text.c_str()));
            if (!p || icalproperty_isa(p.get()) == ICAL_XLICERROR_PROPERTY ||
                icalproperty_isa(p.get()) == ICAL_X_PROPERTY) {
                damaged(line, name);
                continue;
            }
            // An RRULE that parses but has no frequency cannot be expanded, so it is damaged too.
            if (name == "RRULE" && icalproperty_get_rrule(p.get()).freq == ICAL_NO_RECURRENCE) {
                damaged(line, name);
                continue;
            }
            // The value is kept trimmed and as written, in file order, so the importer can write
            // it back unchanged.
            if (name == "RRULE") rules[static_cast<size_t>(events - 1)].push_back(Trim(value));
            // Start, end and occurrence id must hold a date or date-time that Sound accepts. A
            // period or other value kind is damage.
            if (name == "DTSTART" || name == "DTEND" || name == "RECURRENCE-ID") {
                icalvalue* v = icalproperty_get_value(p.get());
                const icalvalue_kind kind = v ? icalvalue_isa(v) : ICAL_NO_VALUE;
                if ((kind != ICAL_DATE_VALUE && kind != ICAL_DATETIME_VALUE) ||
                    !Sound(icalvalue_get_datetime(v)))
                    damaged(line, name);
            }
        }
    }
    // Reached only when every line was blank, since any other first line returns above.
    if (!seenCalendar) {
        lineNumber = 1;
        return "not an iCalendar file (it is empty)";
    }
    if (!open.empty()) {
        // The error points at the BEGIN of the innermost component left open.
        lineNumber = openedAt.back();
        return "damaged file (BEGIN:" + open.back() + " is never closed)";
    }
    return {};
}

// Takes out of an event the properties of a kind whose values cannot be used.
void RemoveDamaged(icalcomponent* e, const std::string& name) {
    // Properties are gathered first and removed afterwards, because removing during the walk would
    // disturb the component's property iterator.
    std::vector<icalproperty*> bad;
    for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(e, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind kind = icalproperty_isa(p);
        // Properties the library marked as errors are removed whatever name is asked for.
        if (kind == ICAL_XLICERROR_PROPERTY) {
            bad.push_back(p);
        } else if (name == "RRULE" && kind == ICAL_RRULE_PROPERTY) {
            if (icalproperty_get_rrule(p).freq == ICAL_NO_RECURRENCE) bad.push_back(p);
        } else if ((name == "DTEND" && kind == ICAL_DTEND_PROPERTY) ||
                   (name == "DURATION" && kind == ICAL_DURATION_PROPERTY)) {
            // When DTEND or DURATION is flagged, every property of that kind goes, not only the
            // unreadable one.
            bad.push_back(p);
        } else if (name == "EXDATE" && kind == ICAL_EXDATE_PROPERTY) {
            if (!Sound(icalproperty_get_exdate(p))) bad.push_back(p);
        } else if (name == "RDATE" && kind == ICAL_RDATE_PROPERTY) {
            const icaldatetimeperiodtype r = icalproperty_get_rdate(p);
            // An RDATE holds either a time or a period; for a period, its start is what is
            // checked.
            if (!Sound(icaltime_is_null_time(r.time) ? r.period.start : r.time)) bad.push_back(p);
        }
    }
    for (icalproperty* p : bad) {
        icalcomponent_remove_property(e, p);
        // Once removed, a property no longer belongs to the event, so it is freed here.
        icalproperty_free(p);
    }
}

}  // namespace vx::ics
