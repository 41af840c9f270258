// Time zones from the platform's zone database: Windows zone names as IANA ones, and wall-clock times of a
// named zone as local times (what the calendar evaluator asks through TXVClocks::ZoneToLocal).
#pragma once

#include <string>

#include "vexa/core/XTime.h"

namespace vx {

// The IANA zone a Windows zone name stands for ("Pacific Standard Time": "America/Los_Angeles"); empty
// when the name is none.
std::string IanaZoneOfWindowsName(const std::string& name);
// The local date and time of a wall-clock time in the IANA zone; false for a zone the database lacks.
bool ZoneTimeToLocal(const std::string& zone, TXDateTime wall, TXDateTime& local);

}  // namespace vx
