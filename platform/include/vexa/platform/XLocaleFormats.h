// The locale's format settings for the settings' CalendarFormat, from the system locale.
#pragma once

namespace vx {

class TXFormatSettingsObject;

// Fills the 62 format settings from the system locale (Qt's view of it).
void FillFormatsFromLocale(TXFormatSettingsObject& formats);
// True when the system locale measures in inches.
bool LocaleMeasuresInInches();

}  // namespace vx
