// The library lent to the month evaluator: wall-clock times of a zone made local, the starts of kept rules.
#include "vexa/calendar/XVICalendar.h"

#include <algorithm>

#include "XVICalendarInternal.h"
#include "vexa/core/XTime.h"

namespace vx {

using namespace ics;

// Gives false when the source zone is unknown or the wall time is invalid. An empty local zone
// name means UTC, and so does an unknown one.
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
    // Errors are made non-fatal so that a bad rule or time yields an error state instead of
    // aborting.
    icalerror_set_errors_are_fatal(0);
    if (e.RuleText.empty() || !IsValidDateTime(e.DTStart->DDate) || !IsValidDateTime(from) ||
        !IsValidDateTime(to))
        return false;
    const bool dateOnly = e.DTStart->DateOnly;
    icaltimetype start = FromDateTime(e.DTStart->DDate, dateOnly);
    if (!Sound(start)) return false;
    // Date-only starts stay floating; a timed start is reckoned in the item's zone.
    if (!dateOnly) start.zone = ItemZone(e, localZone);
    // Far from the start's years the library's arithmetic is not to be trusted; no month shown is there.
    from = std::max(from, EncodeDate(1, 1, 1));
    to = std::min(to, EncodeDate(9999, 1, 1));
    if (from >= to) return true;
    // The last argument caps how many starts are produced.
    return KeptStarts(TextLines(e.RuleText), start, from, to, starts, 50000);
}

// Like ICalendarZoneToLocal, but the source zone is built from VTIMEZONE text, and a wall time
// Sound rejects also gives false.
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

// Installs both hooks on the clocks singleton. localZone is called each time a hook runs, so a
// later change of local zone is used. An empty function gives an empty name, which means UTC.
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

}  // namespace vx
