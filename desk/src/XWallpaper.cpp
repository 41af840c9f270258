#include "vexa/desk/XWallpaper.h"

#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/core/XTime.h"
#include "vexa/media/XPhotoColors.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {

void ComposeWallpaperPage(TXPageObject& page, const TXPageObject& layout, const TXWallpaperInput& in,
                          TXDDefaultList& photoDefaults) {
    page.Assign(&layout);
    page.TransparentDesign = true;
    page.SetZoom(1.0f);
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

    auto defaults = MakeOwned<TXFotoDesignIniObject>();
    const TXFotoDesignIniObject& design = in.Design ? *in.Design : *defaults;
    if (in.Pack) {
        TXPhotoDefaultsInput photo;
        photo.ImagePosition = design.ImagePosition;
        photo.UseDefaultColors = design.UseDefaultColors;
        photo.UserColors = design.MonthColors->CalendarColors.get();
        photo.LgID = in.LgID;
        BuildPhotoDefaults(*in.Pack, photo, photoDefaults);
        if (in.Ads) in.Ads(*in.Pack, photoDefaults);
    }
    page.ApplyDefault(*design.ShowCalendar);
    page.ApplyDefault(*design.ShowNotes);
    page.ApplyDefaults(photoDefaults);
    if (!in.Pack) {
        // No photo at all: the calendar on a calm slate instead of a glaring white page.
        page.BgColor = kNoPhotoBackground;
        page.ApplyDefault(*design.MonthColors);
    }
    for (const TXDDefaultItem* def : {static_cast<const TXDDefaultItem*>(design.MonthStyle.get()),
                                      static_cast<const TXDDefaultItem*>(design.MonthFontStyle.get()),
                                      static_cast<const TXDDefaultItem*>(design.MonthAlpha.get()),
                                      static_cast<const TXDDefaultItem*>(design.MonthContrast.get()),
                                      static_cast<const TXDDefaultItem*>(design.NotesAlpha.get())})
        page.ApplyDefault(*def);
    FitCalendarBackings(page);
}

namespace {
constexpr uint8_t kLightPanelAlpha = 199;  // 78 %
}  // namespace

void FitCalendarBackings(TXPageObject& page) {
    TXColor day = clNone, calendarBg = clNone;
    for (int i = 0; i < page.ItemCount() && day == clNone; ++i)
        if (auto* grid = dynamic_cast<const TXDWeekMonthItem*>(page.Item(i)))
            if (IsRgbColor(grid->CalendarColors->DayColor)) {
                day = grid->CalendarColors->DayColor;
                calendarBg = grid->CalendarColors->BgColor;
            }
    if (day == clNone) return;
    // Light text is read best on black; the threshold is where both give the same contrast ratio.
    const bool lightText = RelativeLuminance(day) > 0.18;
    TXColor panel = lightText ? 0x000000 : 0xFFFFFF;
    // A calendar background that is itself a panel (near black behind light text, near white behind dark
    // text, as a photo's own colours give it: tinted by the photo) is the panel: it stays about as dark or
    // light as black or white over any photo.
    if (IsRgbColor(calendarBg) && ContrastRatio(day, calendarBg) >= kPaletteMinContrast &&
        (lightText ? RelativeLuminance(calendarBg) <= 0.02 : RelativeLuminance(calendarBg) >= 0.8))
        panel = calendarBg;
    for (int i = 0; i < page.ItemCount(); ++i) {
        TXDesignItem* item = page.Item(i);
        if (auto* shape = dynamic_cast<TXDShapeItem*>(item); shape && item->Name().starts_with("Backing")) {
            shape->SetColorValue(100, panel);
            // Dark text needs more of a light panel than light text of a dark one: a photo's dark detail
            // shows through white sooner than its light detail through black.
            if (!lightText && shape->Alpha < kLightPanelAlpha) shape->SetByteValue(0, kLightPanelAlpha);
        } else if (auto* caption = dynamic_cast<TXDMonthTextItem*>(item))
            caption->SetColorValue(100, day);
    }
}

}  // namespace vx
