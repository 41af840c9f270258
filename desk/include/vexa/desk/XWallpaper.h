// A monitor's wallpaper page: the layout scaled to the monitor with its work area as margins, bound to the
// day, the locale, the calendar data, the photo and the user's style defaults in the order the desk engine
// uses.
#pragma once

#include <functional>

#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XPage.h"

namespace vx {

class TXFotoPack;
class TXFotoDesignIniObject;
class TXVActiveCalendarEngine;

// The page's colour where there is no photo to show (a calm slate; red in the low byte).
inline constexpr TXColor kNoPhotoBackground = 0x4A4036;

struct TXWallpaperInput {
    int Width = 0, Height = 0;  // the monitor
    TXRect WorkArea;            // relative to the monitor's origin; empty: the whole monitor
    TXDateTime Today = 0;
    const TXFormatSettingsObject* Format = nullptr;  // the locale's formats; none: the page's own
    TXVActiveCalendarEngine* Calendar = nullptr;
    const TXFotoPack* Pack = nullptr;               // with the photo to show as its current photo
    const TXFotoDesignIniObject* Design = nullptr;  // the monitor's style settings; none: the defaults
    uint32_t LgID = 9;
    // Fills the ad places' defaults ("DefaultAd0" … "DefaultAd4") for the pack, after its photo defaults.
    std::function<void(const TXFotoPack& pack, TXDDefaultList& defaults)> Ads;
};

// Makes Page the wallpaper of one monitor from Layout: copies it, marks the design transparent, rescales it
// to the monitor with the work area as margins, sets the data defaults and the resampling kernel, builds the
// photo defaults into PhotoDefaults and applies the style defaults (visibility, photo, colours, then month
// style, font, opacity, contrast, notes), then fits the backings to the colours (FitCalendarBackings). The
// page is then ready for the preview renderer.
void ComposeWallpaperPage(TXPageObject& page, const TXPageObject& layout, const TXWallpaperInput& input,
                          TXDDefaultList& photoDefaults);

// Keeps the shown ad places ("Ad1" … "Ad4") off what the page shows besides the photo (the calendar, its
// panels, the notes, the desk controls): an ad in their way moves towards the page's other side, anchored as
// before, until it lies clear of them; one that finds no room inside the work area is not shown. The page is
// laid out in the end. (The layouts put the places in the corner where most calendars are: an ad there would
// hide days and take their clicks.)
void KeepAdsClear(TXPageObject& page, const TXRect& workArea);

// Keeps a layout's calendar readable whatever colours the photo pack or the user chose: the panels behind the
// calendar (shape items whose name begins with "Backing") turn black behind a light day colour and white
// behind a dark one, or take the calendar's background colour when that is such a panel itself (a near-black
// or near-white keeping 4.5 : 1 with the day colour, as a photo's own colours bring it); a light panel is at
// least 78 % opaque. The month captions take the day colour. The colours are those of the page's first month
// grid or schedule; without one nothing changes.
void FitCalendarBackings(TXPageObject& page);

}  // namespace vx
