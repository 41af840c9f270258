/*
 * Builds a monitor's wallpaper page from a layout: the layout is copied, rescaled to the picture's
 * size with the work area's margins, given the day's date, format and calendar, then the design's
 * defaults and the photo pack's defaults are applied in turn. PhotoDefaults is filled here when a
 * pack is given and used as is otherwise.
 */
#include "vexa/design/XWallpaper.h"

#include <cmath>

#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/core/XTime.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {

void ComposeWallpaperPage(TXPageObject& page, const TXPageObject& layout, const TXWallpaperInput& in,
                          TXDDefaultList& photoDefaults) {
    page.Assign(&layout);
    page.TransparentDesign = true;
    page.SetZoom(1.0f);
    // An empty work area means the whole picture; the margins are distances from each edge, so a
    // 1920×1080 picture whose work area ends at 1040 gives a bottom margin of 40.
    const TXRect area = in.WorkArea.IsEmpty() ? TXRect{0, 0, in.Width, in.Height} : in.WorkArea;
    page.RescaleToPage(in.Width, in.Height, area.Left, area.Top, in.Width - area.Right,
                       in.Height - area.Bottom);
    page.DPI = 0;
    TXDDefaultList& data = page.DataDefaults();
    if (in.Today != 0) {
        const TXDateParts today = DecodeDateTime(in.Today);
        data.SetDate(today.day, today.month, today.year);
    }
    if (in.Format) data.SetFormat(*in.Format);
    data.SetCalendar(in.Calendar);
    page.ResampleQuality = 1;

    // Freshly built design settings stand in when none are given, and must live while Design
    // refers to them.
    auto defaults = MakeOwned<TXFotoDesignIniObject>();
    const TXFotoDesignIniObject& design = in.Design ? *in.Design : *defaults;
    if (in.Pack) {
        TXPhotoDefaultsInput photo;
        photo.ImagePosition = design.ImagePosition;
        photo.UseDefaultColors = design.UseDefaultColors;
        photo.UserColors = design.MonthColors->CalendarColors.get();
        photo.LgID = in.LgID;
        BuildPhotoDefaults(*in.Pack, photo, photoDefaults);
    }
    page.ApplyDefault(*design.ShowCalendar);
    page.ApplyDefault(*design.ShowNotes);
    page.ApplyDefaults(photoDefaults);
    // With a pack the month colours reach the page as user colours through BuildPhotoDefaults;
    // only without one are they applied directly.
    if (!in.Pack) page.ApplyDefault(*design.MonthColors);
    for (const TXDDefaultItem* def : {static_cast<const TXDDefaultItem*>(design.MonthStyle.get()),
                                      static_cast<const TXDDefaultItem*>(design.MonthFontStyle.get()),
                                      static_cast<const TXDDefaultItem*>(design.MonthAlpha.get()),
                                      static_cast<const TXDDefaultItem*>(design.MonthContrast.get()),
                                      static_cast<const TXDDefaultItem*>(design.NotesAlpha.get())})
        page.ApplyDefault(*def);
}

}  // namespace vx
