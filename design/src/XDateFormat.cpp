/*
 * Formats a date by a pattern. Runs of the letters d, m and y, in either case, become numbers or
 * names taken from the format settings. Text between single or double quotes is copied as it is.
 * Each '/' becomes the settings' date separator, and every other character is copied unchanged.
 */
#include "vexa/design/XDateFormat.h"

#include <cctype>
#include <cstdio>

#include "vexa/core/XTime.h"

namespace vx {

std::string FormatDate(const std::string& format, TXDateTime date, const TXFormatSettingsObject& formats) {
    const TXDateParts p = DecodeDateTime(date);
    // With Sunday as 0, the weekday indexes the day-name arrays directly.
    const int weekday = DayOfWeek(date) - 1;  // Sunday 0
    auto two = [](int v) {
        char buf[8];
        // Always two digits: the last two, zero-padded, so 7 gives 07 and 105 gives 05.
        std::snprintf(buf, sizeof buf, "%02d", v % 100);
        return std::string(buf);
    };
    std::string out;
    for (size_t i = 0; i < format.size();) {
        const char c = format[i];
        const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The run counts the same letter regardless of case, so dD counts as dd.
        size_t run = 1;
        while (i + run < format.size() &&
               std::tolower(static_cast<unsigned char>(format[i + run])) == static_cast<unsigned char>(lc))
            ++run;
        // Everything up to the matching quote is copied as it is. An unclosed quote takes the rest
        // of the pattern, and an empty pair adds nothing.
        if (c == '\'' || c == '"') {
            size_t end = format.find(c, i + 1);
            if (end == std::string::npos) end = format.size();
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // For day 7: d gives 7, dd gives 07, ddd the short weekday name and four or more d the
        // long name.
        if (lc == 'd') {
            if (run == 1)
                out += std::to_string(p.day);
            else if (run == 2)
                out += two(p.day);
            else if (run == 3)
                out += formats.ShortDayNames[weekday];
            else
                out += formats.LongDayNames[weekday];
        } else if (lc == 'm') {
            // m always means the month here, never minutes. The names are indexed from January as
            // 0.
            if (run == 1)
                out += std::to_string(p.month);
            else if (run == 2)
                out += two(p.month);
            else if (run == 3)
                out += formats.ShortMonthNames[p.month - 1];
            else
                out += formats.LongMonthNames[p.month - 1];
        } else if (lc == 'y') {
            // y or yy gives the last two digits of the year, as in 05 for 2005; three or more y
            // give the whole year.
            out += run <= 2 ? two(p.year) : std::to_string(p.year);
        } else if (c == '/') {
            // Each slash in the run becomes one separator.
            for (size_t k = 0; k < run; ++k) out += formats.DateSeparator;
        } else {
            // Any other run is copied as it stands, case kept.
            out.append(run, c);
        }
        i += run;
    }
    return out;
}

}  // namespace vx
