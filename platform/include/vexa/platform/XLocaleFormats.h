// The locale's format settings for the settings' CalendarFormat and the user's languages, from the system
// locale.
#pragma once

#include <cstdint>
#include <vector>

class QLocale;

namespace vx {

class TXFormatSettingsObject;

// Fills the 62 format settings from the system locale (Qt's view of it).
void FillFormatsFromLocale(TXFormatSettingsObject& formats);
// The same from a locale of the user's choice.
void FillFormatsOfLocale(TXFormatSettingsObject& formats, const QLocale& locale);
// True when the system locale measures in inches.
bool LocaleMeasuresInInches();
// The primary language ids of the user's interface languages, most preferred first.
std::vector<uint32_t> PreferredLanguageIds();

}  // namespace vx
