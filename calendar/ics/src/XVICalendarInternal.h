// What the iCalendar sources share: owners of the library's objects, times, zones, rules and the file check.
#pragma once

#include <libical/ical.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "vexa/calendar/XVICalendar.h"

namespace vx::ics {

constexpr double kMinute = 1.0 / 1440;

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;
struct IteratorFree {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorFree>;

// Times, dates and lines of text (XVICalendar.cpp).
TXDateTime ToDateTime(const icaltimetype& t);
icaltimetype FromDateTime(TXDateTime dt, bool dateOnly);
std::vector<std::string> TextLines(const std::string& text);
bool Sound(const icaltimetype& t);
std::string DayKey(const icaltimetype& t);

// Zones (XVICalendarZones.cpp).
icaltimezone* LocalZone(const std::string& name);
icaltimezone* CachedZone(const std::string& name);
icaltimezone* DefinedZone(const std::string& definition);
icaltimezone* ItemZone(const TXCustomVEventObject& e, const std::string& localZone);

// Rules (XVICalendarRules.cpp).
const icalrecurrencetype& ParsedRule(const std::string& text);
std::string RuleWithout(const std::string& text, std::initializer_list<const char*> names);
bool KeptStarts(const std::vector<std::string>& texts, icaltimetype dtstart, TXDateTime from, TXDateTime to,
                std::vector<TXDateTime>& out, int cap);
bool MapRule(const icalrecurrencetype& r, TXDateTime localStart, TXVRecurrenceItem& out, std::string& why);

// The file's structure (XVICalendarCheck.cpp).

// A value of an event that cannot be read: the event (counted from 0 in the file), the line, the property.
struct TXDamage {
    int event = 0, line = 0;
    std::string name;
};
std::string Check(const std::string& bytes, int& lineNumber, std::vector<TXDamage>& damage,
                  std::vector<std::vector<std::string>>& rules);
void RemoveDamaged(icalcomponent* e, const std::string& name);

}  // namespace vx::ics
