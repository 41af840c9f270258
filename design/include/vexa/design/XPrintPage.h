// A printed calendar page: a print template bound to a month, the locale, the calendar data, the photo and
// the user's print styles, as the print dialog shows and prints it.
#pragma once

#include <functional>

#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XPage.h"

namespace vx {

class TXFotoPack;
class TXFotoPrintDesignIniObject;
class TXVActiveCalendarEngine;

struct TXPrintInput {
    int Month = 1, Year = 2000;                      // the month printed
    const TXFormatSettingsObject* Format = nullptr;  // the locale's formats; none: the page's own
    TXVActiveCalendarEngine* Calendar = nullptr;
    const TXFotoPack* Pack = nullptr;                   // with the photo to print as its current photo
    const TXFotoPrintDesignIniObject* Print = nullptr;  // the print styles; none: the defaults
    // The photo pack's colours rather than the print colours. A pack's colours are made for a wallpaper (a
    // photo's own are often a dark panel), so paper gets the print colours unless the user asks for them.
    bool UseDefaultColors = false;
    uint32_t LgID = 9;
    // Fills the ad places' defaults ("DefaultAd0" … "DefaultAd4") for the pack, after its photo defaults.
    std::function<void(const TXFotoPack& pack, TXDDefaultList& defaults)> Ads;
};

// Makes Page the printed page of Template: copies it without pictures on the calendar, sets "Date" to day 1
// of the month, "Format" and "VCalendar", builds the photo defaults into PhotoDefaults and applies them (the
// photo covers its box: a print box rarely has the photo's proportions, and stretching would distort it),
// gives the caption "MonthText" a contrast of 150, then the print colours unless the default colours are
// used, and the print month style, opacity and font. Calendar items print without glyph shadows (they print
// muddy), whatever the style says. The page is then ready for the print renderer at its DPI.
void ComposePrintPage(TXPageObject& page, const TXPageObject& templ, const TXPrintInput& input,
                      TXDDefaultList& photoDefaults);

}  // namespace vx
