// Time zones of the iCalendar library by name or by definition, and the zone an item's times are in.
#include <map>
#include <memory>

#include "XVICalendarInternal.h"

namespace vx::ics {

namespace {

icaltimezone* ZoneByName(const std::string& name) {
    if (name.empty() || name == "UTC" || name == "Etc/UTC" || name == "GMT" || name == "Etc/GMT")
        return icaltimezone_get_utc_timezone();
    if (icaltimezone* z = icaltimezone_get_builtin_timezone(name.c_str())) return z;
    return icaltimezone_get_utc_timezone();
}

}  // namespace

icaltimezone* LocalZone(const std::string& name) {
    return ZoneByName(name.empty() ? std::string("UTC") : name);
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

// The zone an item's times are wall-clock times of: its own (a named one, or the one its file defined),
// else the local one; none for a zone no one knows (its times are taken as they stand).
icaltimezone* ItemZone(const TXCustomVEventObject& e, const std::string& localZone) {
    if (e.TimeZone.empty()) return CachedZone(localZone.empty() ? std::string("UTC") : localZone);
    if (!e.TimeZoneDefinition.empty())
        if (icaltimezone* z = DefinedZone(e.TimeZoneDefinition)) return z;
    return CachedZone(e.TimeZone);
}

}  // namespace vx::ics
