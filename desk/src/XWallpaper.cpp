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
    KeepAdsClear(page, area);
}

namespace {

bool IsAdPlace(const TXDesignItem& item) {
    const std::string& name = item.Name();
    return name.size() == 3 && name.starts_with("Ad") && name[2] >= '0' && name[2] <= '9';
}

// What an ad must not cover: every shown item but the photo, the spacers and the other ad places.
bool InAdsWay(const TXDesignItem& item) {
    const std::string& name = item.Name();
    return item.Visible && !item.FullPage && name != "Background" &&
           name.find("Spacer") == std::string::npos && !IsAdPlace(item) &&
           !dynamic_cast<const TXDBgItem*>(&item) && !dynamic_cast<const TXDSpaceItem*>(&item);
}

}  // namespace

void KeepAdsClear(TXPageObject& page, const TXRect& workArea) {
    constexpr int kGap = 8;
    std::vector<TXDesignItem*> ads;
    for (int i = 0; i < page.ItemCount(); ++i)
        if (page.Item(i)->Visible && IsAdPlace(*page.Item(i))) ads.push_back(page.Item(i));
    if (ads.empty()) return;
    const TXRect area = workArea.IsEmpty() ? TXRect{0, 0, page.Width, page.Height} : workArea;
    auto layout = [&page] {
        page.SetNeedsLayout();
        page.Layout(page.DPI, page.DPI);
    };
    // The places move together (as the layout stacked them), towards the page's middle: sideways or upwards
    // (downwards), whichever is the shorter way clear of everything they overlap and stays in the work area.
    // Past one obstacle they may meet the next: a few rounds.
    auto blockOf = [&ads] {
        TXRect block = ads[0]->GetBoundsRect();
        for (TXDesignItem* ad : ads) {
            const TXRect r = ad->GetBoundsRect();
            block = {std::min(block.Left, r.Left), std::min(block.Top, r.Top), std::max(block.Right, r.Right),
                     std::max(block.Bottom, r.Bottom)};
        }
        return block;
    };
    layout();
    const TXRect start = blockOf();
    const bool left = start.Left + start.Right >= area.Left + area.Right;
    const bool up = start.Top + start.Bottom >= area.Top + area.Bottom;
    for (int round = 0; round < 8; ++round) {
        if (round > 0) layout();
        const TXRect block = blockOf();
        int needX = 0, needY = 0;
        for (TXDesignItem* ad : ads) {
            const TXRect r = ad->GetBoundsRect();
            for (int i = 0; i < page.ItemCount(); ++i) {
                if (!InAdsWay(*page.Item(i))) continue;
                const TXRect o = page.Item(i)->GetBoundsRect();
                if (o.Intersect(r).IsEmpty()) continue;
                needX = std::max(needX, left ? r.Right - o.Left + kGap : o.Right - r.Left + kGap);
                needY = std::max(needY, up ? r.Bottom - o.Top + kGap : o.Bottom - r.Top + kGap);
            }
        }
        if (needX == 0 && needY == 0) return;
        const bool fitsX = left ? block.Left - needX >= area.Left : block.Right + needX <= area.Right;
        const bool fitsY = up ? block.Top - needY >= area.Top : block.Bottom + needY <= area.Bottom;
        if (!fitsX && !fitsY) break;
        const bool sideways = fitsX && (!fitsY || needX <= needY);
        const int dx = sideways ? (left ? -needX : needX) : 0, dy = sideways ? 0 : (up ? -needY : needY);
        for (TXDesignItem* ad : ads) {
            if (dx != 0) (ad->AlRTo >= 0 ? ad->AlR : ad->AlL) += ad->AlRTo >= 0 ? -dx : dx;
            if (dy != 0) (ad->AlBTo >= 0 ? ad->AlB : ad->AlT) += ad->AlBTo >= 0 ? -dy : dy;
            ad->MarkDirty();
        }
    }
    // No way clear: the places still in the way, or outside the work area, are not shown.
    layout();
    for (TXDesignItem* ad : ads) {
        const TXRect r = ad->GetBoundsRect();
        bool blocked = r.Intersect(area) != r;
        for (int i = 0; i < page.ItemCount() && !blocked; ++i)
            blocked = InAdsWay(*page.Item(i)) && !page.Item(i)->GetBoundsRect().Intersect(r).IsEmpty();
        if (blocked) ad->SetBoolValue(0, false);
    }
    layout();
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
