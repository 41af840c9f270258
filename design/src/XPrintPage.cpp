/*
 * Turns a template into a print page for a month. It copies the template, hides pictures, sets the
 * date, format and calendar of the data defaults, and sets the resample quality. With a photo
 * pack, it builds photo defaults from the print settings' colours, lets the optional Ads hook add
 * to them, and applies them. The print colours, style, alpha and font style are applied after
 * that.
 */
#include "vexa/design/XPrintPage.h"

#include "vexa/design/XDesignItems.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {

void ComposePrintPage(TXPageObject& page, const TXPageObject& templ, const TXPrintInput& in,
                      TXDDefaultList& photoDefaults) {
    page.Assign(&templ);
    page.ShowPictures = false;
    TXDDefaultList& data = page.DataDefaults();
    data.SetDate(1, in.Month, in.Year);
    if (in.Format) data.SetFormat(*in.Format);
    data.SetCalendar(in.Calendar);
    page.ResampleQuality = 1;

    // This object stands in when in.Print is null and lives until the function returns, so print
    // always refers to a live object.
    auto defaults = MakeOwned<TXFotoPrintDesignIniObject>();
    const TXFotoPrintDesignIniObject& print = in.Print ? *in.Print : *defaults;
    if (in.Pack) {
        TXPhotoDefaultsInput photo;
        photo.ImagePosition = ipCustom;
        photo.UseDefaultColors = true;
        photo.UserColors = print.prnMonthColors->CalendarColors.get();
        photo.LgID = in.LgID;
        BuildPhotoDefaults(*in.Pack, photo, photoDefaults);
        if (in.Ads) in.Ads(*in.Pack, photoDefaults);
        page.ApplyDefaults(photoDefaults);
    }
    if (auto* caption = dynamic_cast<TXDTextItem*>(page.FindItem("MonthText")))
        caption->SetByteValue(100, 150);
    // Photo-pack colours are kept only when a pack is given and the input asks for default
    // colours; otherwise the print colours are applied.
    if (!in.UseDefaultColors || !in.Pack) page.ApplyDefault(*print.prnMonthColors);
    page.ApplyDefault(*print.prnMonthStyle);
    page.ApplyDefault(*print.prnMonthAlpha);
    page.ApplyDefault(*print.prnMonthFontStyle);
    for (int i = 0; i < page.ItemCount(); ++i)
        if (auto* calendar = dynamic_cast<TXDWeekMonthItem*>(page.Item(i))) calendar->SetIntValue(150, 0);
}

}  // namespace vx
