// Times, dates and lines of text as the iCalendar import, export and evaluation share them.
#include <cmath>
#include <cstdio>

#include "XVICalendarInternal.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XTime.h"

namespace vx::ics {

// A date-only value becomes the start of its day; a timed one keeps its clock fields as given,
// with no zone applied.
TXDateTime ToDateTime(const icaltimetype& t) {
    if (t.is_date) return EncodeDate(t.year, t.month, t.day);
    return EncodeDateTime({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

icaltimetype FromDateTime(TXDateTime dt, bool dateOnly) {
    // Times count in days, so adding half a second before decoding rounds to the nearest whole
    // second: 12:00:59.6 becomes 12:01:00. Date-only values drop the time of day instead.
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

// The lines of a text, the empty ones left out.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        if (!line.empty()) lines.push_back(line);
        // Steps past the newline; for a last line without one, end is the text's size and the loop
        // stops.
        pos = end + 1;
    }
    return lines;
}

// A date (and time) that exists.
bool Sound(const icaltimetype& t) {
    // Seconds may reach 60, for a leap second.
    return !icaltime_is_null_time(t) && t.year >= 1 && t.year <= 9998 && t.month >= 1 && t.month <= 12 &&
           t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour < 24 &&
           t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second <= 60;
}

// Gives YYYYMMDD for a date and YYYYMMDDTHHMMSS for a timed value, zero-padded; the 32-byte buffer
// holds the longer form with room to spare.
std::string DayKey(const icaltimetype& t) {
    char buf[32];
    if (t.is_date)
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
    else
        std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
    return buf;
}

}  // namespace vx::ics
