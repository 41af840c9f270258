/*
 * Maps a Windows time zone name to its default IANA name through Qt, and converts a wall-clock
 * time in a named zone to the machine's local time. A zone Qt does not know, or an invalid time,
 * returns false and leaves local untouched.
 */
#include "vexa/platform/XTimeZones.h"

#include <QDateTime>
#include <QTimeZone>

namespace vx {

std::string IanaZoneOfWindowsName(const std::string& name) {
    return QTimeZone::windowsIdToDefaultIanaId(QByteArray::fromStdString(name)).toStdString();
}

bool ZoneTimeToLocal(const std::string& zone, TXDateTime wall, TXDateTime& local) {
    const QTimeZone tz(QByteArray::fromStdString(zone));
    if (!tz.isValid() || !IsValidDateTime(wall)) return false;
    // TXDateTime counts days, so 0.5/86400 is half a second: 10:00:59.6 rounds to 10:01:00.
    const TXDateParts p = DecodeDateTime(wall + 0.5 / 86400);  // whole seconds
    const QDateTime at(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second), tz);
    const QDateTime there = at.toLocalTime();
    const QDate d = there.date();
    const QTime t = there.time();
    local = EncodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
    return true;
}

}  // namespace vx
