// Dates as text in the locale's date formats ("d", "dd", "ddd", "dddd", "m" … "mmmm", "yy", "yyyy", "/" for
// the date separator, quoted literals).
#pragma once

#include <string>

#include "vexa/core/XProperties.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {

std::string FormatDate(const std::string& format, TXDateTime date, const TXFormatSettingsObject& formats);

}  // namespace vx
