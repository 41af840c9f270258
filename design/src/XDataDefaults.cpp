/*
 * Describes the stored properties of the background, image and live-image defaults, and keeps a
 * list of named defaults for the date, the format and a calendar engine. ApplyDefaultTo pushes a
 * default's values into whichever design item kind it fits, finding both kinds with dynamic_cast
 * chains. CaptureDefaultFrom reads the same values back from an item. Calendar data is copied from
 * an active calendar engine into a month item's per-day live objects, or into a schedule item's
 * month pointers. BuildPhotoDefaults turns a photo pack into image, month-colour and ad defaults,
 * replacing entries of the same name where they stand.
 */
#include "vexa/design/XDataDefaults.h"

#include <cstdio>

#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/calendar/XVDataClasses.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDateFormat.h"
#include "vexa/design/XLiveObjects.h"
#include "vexa/design/XPage.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/packs/XFotoPack.h"

namespace vx {

void TXDDefaultBg::DescribeProperties(TXPropertyList& p) {
    using D = TXDDefaultBg;
    TXPropertyBuilder<D> b(p);
    // Each line registers a stored name, the member and, where given, the default value used when
    // the property is absent.
    b.Enum("ImagePosition", &D::ImagePosition, ImagePositionInfo(), ipColorOnly);
    b.Color("BgColor", &D::BgColor, 0);
    b.Object("BgGradient", &D::BgGradient);
    b.Object("Image", &D::Image);
}

void TXDDefaultImage::DescribeProperties(TXPropertyList& p) {
    using D = TXDDefaultImage;
    TXPropertyBuilder<D> b(p);
    // Visible defaults to on, the transparent colour to none and the alpha to fully opaque (255).
    b.Boolean("Visible", &D::Visible, true);
    b.Enum("ImageStyle", &D::ImageStyle, ImageStyleInfo(), isFlat);
    b.Color("TransparentColor", &D::TransparentColor, clNone);
    b.Integer("Alpha", &D::Alpha, 255);
    b.Integer("BlendContrast", &D::BlendContrast);
    b.String("Copyright", &D::Copyright);
}

void TXDDefaultLiveImage::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultLiveImage> b(p);
    // Only the hit object is added here.
    b.Object("Hit", &TXDDefaultLiveImage::Hit);
}

// ---- the displayed month ----

void DisplayedMonth(int m, int y, int M, int Y, int& outMonth, int& outYear) {
    // m picks the month: 0 shows the default month (M, Y), 1 .. 12 a fixed month, 100 + k the
    // month k ahead, and −(100 + k) the month k back.
    outMonth = M;
    outYear = Y;
    // 0 leaves the default month and year as set above.
    if (m == 0) return;
    if (m >= 1 && m <= 12) {
        outMonth = m;
        // For a fixed month, y above 200 is an absolute year. 1 .. 200 is relative, with 100
        // meaning the default year, so 101 is the year after. A negative y counts back, so −101 is
        // the year before. y = 0 keeps the default year.
        if (y > 200)
            outYear = y;
        else if (y >= 1)
            outYear = Y + y - 100;
        else if (y < 0)
            outYear = Y + y + 100;
        return;
    }
    if (m >= 13) {  // 100 + k: k months forward
        const int64_t k = int64_t{m} - 100;
        // The month k ahead is wrapped into 1 .. 12. For M = 11 and m = 103, (3 + 11) mod 12 = 2,
        // so February.
        int64_t month = ((k + M) % 12 + 12) % 12;
        outMonth = month == 0 ? 12 : static_cast<int>(month);
        int64_t s = (k < 0 ? -k : k) + M;
        int64_t q = s / 12;
        // A sum that is an exact multiple of 12 is still December of the earlier year. For M = 9
        // and k = 3, s = 12 and q becomes 0, so the month is 12 of the same year. For M = 11 and k
        // = 3, s = 14, q = 1 and the year moves on by one.
        if (s % 12 == 0 && q > 0) --q;
        if (q > 0) outYear = static_cast<int>(Y + q);
        return;
    }
    // −(100 + k): k months back.
    const int64_t mm = m;
    // kp is k reduced modulo 12, always in 0 .. 11.
    const int64_t kp = mm < -100 ? (-mm - 100) % 12 : ((mm + 100) % 12 + 12) % 12;
    // Steps back kp months, wrapping below January. For M = 1 and m = −102, kp = 2 and the month
    // is (1 − 2 + 12) mod 12 = 11, November.
    int64_t month = M < kp ? (M - kp + 12) % 12 : (M - kp) % 12;
    outMonth = month == 0 ? 12 : static_cast<int>(month);
    const int64_t k = mm + 100 < 0 ? -(mm + 100) : mm + 100;
    // The year drops only when going back passes January. For M = 1 and k = 2, it drops by (2 − 1
    // + 12) / 12 = 1. For M = 5 and k = 2 it stays.
    if (M <= k) outYear = static_cast<int>(Y - (k - M + 12) / 12);
}

// ---- the list ----

TXDDefaultItem* TXDDefaultList::Find(const std::string& name) const {
    // Linear search that returns the first entry with exactly this name, or null. The list keeps
    // ownership.
    for (const auto& d : m_items)
        if (d->Name() == name) return d.get();
    return nullptr;
}

void TXDDefaultList::SetDate(int day, int month, int year) {
    // Only an existing Date entry is set. No entry is added, and the changed flag stays as it was
    // when there is none.
    auto* date = dynamic_cast<TXDDefaultDate*>(Find("Date"));
    if (!date) return;
    date->Day = day;
    date->Month = month;
    date->Year = year;
    m_changed = true;
}

void TXDDefaultList::SetFormat(const TXFormatRecord& format) {
    auto* f = dynamic_cast<TXDDefaultFormat*>(Find("Format"));
    if (!f) return;
    // The format is copied into the entry's own record, so the caller's record can go away.
    f->Format->Assign(&format);
    m_changed = true;
}

void TXDDefaultList::SetCalendar(TXVActiveCalendarEngine* engine) {
    auto* c = dynamic_cast<TXDDefaultVCalendar*>(Find("VCalendar"));
    // Unlike date and format, a missing calendar entry is created. Only the engine pointer is
    // stored.
    if (!c) c = Add<TXDDefaultVCalendar>("VCalendar");
    c->Engine = engine;
    m_changed = true;
}

// ---- the calendar default ----

namespace {
std::string DateArgs(int year, int month, int day) {
    char buf[16];
    // Eight digits: a four-digit year, then the month and the day with two digits each,
    // zero-padded.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

void AddPictureArea(TXImageAreaCollection& areas, const std::string& caption, const std::string& command,
                    const std::string& args, const TXImageObject& picture) {
    // The area is a custom hit carrying the caption, command, arguments and its own copy of the
    // picture.
    TXHitImageAreaItem* area = areas.Add();
    area->SetHit(xhtCustom);
    area->Caption = caption;
    area->Command = command;
    area->Args = args;
    area->Image->Assign(&picture);
}

void FillMonthLive(TXDMonthItem& item, TXVActiveCalendarEngine& engine) {
    const int year = item.ShownYear(), month = item.ShownMonth();
    // Months outside 1 .. 12 and years outside 1 .. 9999 leave the live data untouched.
    if (month < 1 || month > 12 || year < 1 || year > 9999) return;
    const TXVActiveMonth& records = engine.EnsureMonth(year, month);
    // Without a page, pictures are shown.
    const bool pictures = !item.Page() || item.Page()->ShowPictures;
    for (int d = 1; d <= DaysInMonth(year, month); ++d) {
        const TXVActiveDay& rec = records.days[static_cast<size_t>(d - 1)];
        // The live day is fetched before the record is checked, so days without a record still
        // have a live object, left empty.
        TXDDayLiveObject& live = item.Live().Day(d);
        if (rec.date == 0) continue;
        live.Holiday = rec.holiday;
        live.BgColor = rec.bgColor;
        live.TextColor = rec.textColor;
        live.HasEntries = rec.journal != nullptr;
        for (const TXVActiveEventObject& entry : rec.entries) {
            if (!entry.event) continue;
            // A holiday event sets PlainHoliday only on a day the record itself does not mark as a
            // holiday. Any other event marks the day as having entries.
            if (entry.event->InheritsFrom(TXVHolidayObject::StaticClass()))
                live.PlainHoliday = live.PlainHoliday || !rec.holiday;
            else
                live.HasEntries = true;
        }
        if (TXVJournalObject* journal = rec.journal) {
            // The hint is the journal summary or, when that is empty, the date in the item's short
            // format. The same hint becomes the picture's caption.
            live.Hint = !journal->Summary.empty()
                            ? journal->Summary
                            : FormatDate(item.Format().ShortDateFormat, rec.date, item.Format());
            if (pictures && !journal->Image->IsEmpty())
                AddPictureArea(live.Areas, live.Hint, "calendar_day", DateArgs(year, month, d),
                               *journal->Image);
        } else {
            live.Hint = TXLg::Current().Text(txt::DayWithoutJournal);
        }
        // Event pictures are added after the journal's, so a day's areas list the journal picture
        // first.
        if (!pictures) continue;
        for (const TXVActiveEventObject& entry : rec.entries) {
            const TXCustomVEventObject* event = entry.event;
            if (!event || event->Image->IsEmpty()) continue;
            const bool holiday = event->InheritsFrom(TXVHolidayObject::StaticClass());
            // The command tells holidays from other events, and the event's UID is passed as the
            // argument.
            AddPictureArea(live.Areas, event->Summary, holiday ? "calendar_holiday" : "calendar_event",
                           event->UID, *event->Image);
        }
    }
}

void FillScheduleLive(TXDCustomVScheduleItem& item, TXVActiveCalendarEngine& engine) {
    const TXDateParts first = DecodeDateTime(item.FirstShownDay());
    TXVCalendarLive& live = item.Live();
    // The month holding the first shown day is loaded, and so is the one after it, for schedules
    // that reach past the month's end.
    live.ThisMonth = &engine.EnsureMonth(first.year, first.month);
    const int nextMonth = first.month == 12 ? 1 : first.month + 1;
    const int nextYear = first.month == 12 ? first.year + 1 : first.year;
    // December rolls over to January of the next year; after 9999 there is no next month, and
    // NextMonth is left as it was.
    if (nextYear <= 9999) live.NextMonth = &engine.EnsureMonth(nextYear, nextMonth);
    TXVCalendars* data = engine.Calendars();
    // Notes is null when the engine has no calendars or no quick notes.
    live.Notes = data && data->QuickNotes ? data->QuickNotes->DefaultQuickNote() : nullptr;
}

void ApplyFontName(const TXFontObject& from, TXFontObject& to) {
    // Only the typeface name is carried across; size, style and colour stay the item's own.
    to.Name = from.Name;
}

template <class T>
T* As(TXDesignItem& item) {
    // Null when the item is not of kind T.
    return dynamic_cast<T*>(&item);
}
}  // namespace

// ---- apply and capture ----

bool ApplyDefaultTo(const TXDDefaultItem& def, TXDesignItem& item) {
    // Returns true when the item is a kind the default applies to. The value setters are used
    // where they exist, so change notifications and dirty marks fire. Index 0 of the bool setter
    // is Visible and index 2 is UseBgAlpha; byte indices 0 and 1 are Alpha and BgAlpha.
    if (auto* d = dynamic_cast<const TXDDefaultDate*>(&def)) {
        int month = 0, year = 0;
        // The shown month is worked out from the item's own Month and Year codes against the
        // default date, as DisplayedMonth explains.
        if (auto* t = As<TXDMonthTextItem>(item)) {
            DisplayedMonth(t->Month, t->Year, d->Month, d->Year, month, year);
            t->SetShownMonth(month, year);
            return true;
        }
        if (auto* g = As<TXDMonthItem>(item)) {
            DisplayedMonth(g->Month, g->Year, d->Month, d->Year, month, year);
            g->SetShownMonth(month, year);
            return true;
        }
        return false;
    }
    if (auto* d = dynamic_cast<const TXDDefaultFormat*>(&def)) {
        if (auto* t = As<TXDMonthTextItem>(item)) {
            t->SetFormat(*d->Format);
            return true;
        }
        if (auto* w = As<TXDWeekMonthItem>(item)) {
            w->SetFormat(*d->Format);
            return true;
        }
        return false;
    }
    if (auto* d = dynamic_cast<const TXDDefaultVCalendar*>(&def)) {
        // A calendar default without an engine applies to nothing.
        if (!d->Engine) return false;
        if (auto* g = As<TXDMonthItem>(item)) {
            FillMonthLive(*g, *d->Engine);
            return true;
        }
        if (auto* s = As<TXDCustomVScheduleItem>(item)) {
            FillScheduleLive(*s, *d->Engine);
            return true;
        }
        return false;
    }
    if (auto* d = dynamic_cast<const TXDDefaultVisible*>(&def)) {
        item.SetBoolValue(0, d->Visible);
        return true;
    }
    if (auto* d = dynamic_cast<const TXDDefaultAlpha*>(&def)) {
        item.SetBoolValue(2, d->UseBgAlpha);
        item.SetColorValue(0, d->TransparentColor);
        item.SetByteValue(0, d->Alpha);
        item.SetByteValue(1, d->BgAlpha);
        return true;
    }
    if (auto* d = dynamic_cast<const TXDDefaultNotesAlpha*>(&def)) {
        auto* s = As<TXDCustomVScheduleItem>(item);
        // Index 200 of the schedule's byte setter is NotesAlpha.
        if (s) s->SetByteValue(200, d->NotesAlpha);
        return s != nullptr;
    }
    if (auto* d = dynamic_cast<const TXDDefaultBg*>(&def)) {
        // Image and live-image defaults also arrive in this branch. Their extra values are applied
        // first, then the background values shared by every border item.
        auto* live = dynamic_cast<const TXDDefaultLiveImage*>(&def);
        auto* image = dynamic_cast<const TXDDefaultImage*>(&def);
        if (live) {
            auto* li = As<TXDLiveImageItem>(item);
            if (!li) return false;
            li->Hit->Assign(live->Hit.get());
        }
        if (image) {
            auto* ii = As<TXDImageItem>(item);
            if (!ii) return false;
            ii->SetBoolValue(0, image->Visible);
            if (ii->ImageStyle != image->ImageStyle) {
                ii->ImageStyle = image->ImageStyle;
                ii->MarkDirty();
            }
            ii->SetColorValue(0, image->TransparentColor);
            ii->SetByteValue(150, image->BlendContrast);
            ii->SetByteValue(0, image->Alpha);
            ii->SetTextValue(150, image->Copyright);
        }
        auto* b = As<TXDBorderItem>(item);
        if (!b) return false;
        b->ImagePosition = d->ImagePosition;
        // Colour index 100 of a border item is its background colour.
        b->SetColorValue(100, d->BgColor);
        b->BgGradient->Assign(d->BgGradient.get());
        b->Image->Assign(d->Image.get());
        b->MarkDirty();
        // Auto size is measured last, after the new picture has been assigned, so the item takes
        // that picture's size.
        if (auto* ii = As<TXDImageItem>(item); ii && image) ii->MeasureAutoSize();
        return true;
    }
    if (auto* d = dynamic_cast<const TXDDefaultBorderColor*>(&def)) {
        // A month-colour default also sets the calendar colours, and it requires a week/month
        // item.
        if (auto* m = dynamic_cast<const TXDDefaultMonthColor*>(&def)) {
            auto* w = As<TXDWeekMonthItem>(item);
            if (!w) return false;
            w->CalendarColors->Assign(m->CalendarColors.get());
        }
        auto* b = As<TXDBorderItem>(item);
        if (!b) return false;
        // Colour index 101 is the border colour.
        b->SetColorValue(101, d->BorderColor);
        b->BorderGradient->Assign(d->BorderGradient.get());
        b->MarkDirty();
        return true;
    }
    if (auto* d = dynamic_cast<const TXDDefaultBorderStyle*>(&def)) {
        if (auto* m = dynamic_cast<const TXDDefaultMonthStyle*>(&def)) {
            auto* w = As<TXDWeekMonthItem>(item);
            if (!w) return false;
            // Int index 150 is DayShadow on week/month items, and 203 is DaySpace on month items
            // only.
            w->SetIntValue(150, m->DayShadow);
            if (auto* g = As<TXDMonthItem>(item)) g->SetIntValue(203, m->DaySpace);
            ApplyFontName(*m->Font, *w->Font);
        }
        auto* b = As<TXDBorderItem>(item);
        if (!b) return false;
        b->BorderStyle = d->BorderStyle;
        // Int index 100 is BorderWidth, kept at 0 or more by the setter.
        b->SetIntValue(100, d->BorderWidth);
        b->MarkDirty();
        return true;
    }
    if (auto* d = dynamic_cast<const TXDDefaultFontStyle*>(&def)) {
        if (auto* w = As<TXDWeekMonthItem>(item)) {
            ApplyFontName(*d->Font, *w->Font);
            return true;
        }
        if (auto* t = As<TXDTextItem>(item)) {
            ApplyFontName(*d->Font, *t->Font);
            return true;
        }
        return false;
    }
    if (auto* d = dynamic_cast<const TXDDefaultBlendContrast*>(&def)) {
        auto* t = As<TXDTextItem>(item);
        // Byte index 100 of a text item is BlendContrast.
        if (t) t->SetByteValue(100, d->BlendContrast);
        return t != nullptr;
    }
    return false;
}

bool CaptureDefaultFrom(TXDDefaultItem& def, const TXDesignItem& source) {
    // Only reads the item; the cast exists only because As takes a non-const item.
    auto& item = const_cast<TXDesignItem&>(source);
    // Each branch checks every item kind it needs before writing, so a false return leaves the
    // default unchanged. Date, format and calendar defaults cannot be captured and fall through to
    // false.
    if (auto* d = dynamic_cast<TXDDefaultVisible*>(&def)) {
        d->Visible = item.Visible;
        return true;
    }
    if (auto* d = dynamic_cast<TXDDefaultAlpha*>(&def)) {
        d->UseBgAlpha = item.UseBgAlpha;
        d->TransparentColor = item.TransparentColor;
        d->Alpha = item.Alpha;
        d->BgAlpha = item.BgAlpha;
        return true;
    }
    if (auto* d = dynamic_cast<TXDDefaultNotesAlpha*>(&def)) {
        auto* s = As<TXDCustomVScheduleItem>(item);
        if (s) d->NotesAlpha = s->NotesAlpha;
        return s != nullptr;
    }
    if (auto* d = dynamic_cast<TXDDefaultBg*>(&def)) {
        auto* b = As<TXDBorderItem>(item);
        auto* ii = As<TXDImageItem>(item);
        auto* image = dynamic_cast<TXDDefaultImage*>(&def);
        auto* live = dynamic_cast<TXDDefaultLiveImage*>(&def);
        if (!b || (image && !ii) || (live && !As<TXDLiveImageItem>(item))) return false;
        if (live) live->Hit->Assign(As<TXDLiveImageItem>(item)->Hit.get());
        if (image) {
            image->Visible = ii->Visible;
            image->ImageStyle = ii->ImageStyle;
            image->TransparentColor = ii->TransparentColor;
            image->Alpha = ii->Alpha;
            image->BlendContrast = ii->BlendContrast;
            image->Copyright = ii->Copyright;
        }
        d->ImagePosition = b->ImagePosition;
        d->BgColor = b->BgColor;
        d->BgGradient->Assign(b->BgGradient.get());
        d->Image->Assign(b->Image.get());
        return true;
    }
    if (auto* d = dynamic_cast<TXDDefaultBorderColor*>(&def)) {
        auto* b = As<TXDBorderItem>(item);
        auto* m = dynamic_cast<TXDDefaultMonthColor*>(&def);
        if (!b || (m && !As<TXDWeekMonthItem>(item))) return false;
        if (m) m->CalendarColors->Assign(As<TXDWeekMonthItem>(item)->CalendarColors.get());
        d->BorderColor = b->BorderColor;
        d->BorderGradient->Assign(b->BorderGradient.get());
        return true;
    }
    if (auto* d = dynamic_cast<TXDDefaultBorderStyle*>(&def)) {
        auto* b = As<TXDBorderItem>(item);
        auto* m = dynamic_cast<TXDDefaultMonthStyle*>(&def);
        auto* w = As<TXDWeekMonthItem>(item);
        if (!b || (m && !w)) return false;
        if (m) {
            m->DayShadow = w->DayShadow;
            if (auto* g = As<TXDMonthItem>(item)) m->DaySpace = g->DaySpace;
            // As with applying, only the font name is captured.
            m->Font->Name = w->Font->Name;
        }
        d->BorderStyle = b->BorderStyle;
        d->BorderWidth = b->BorderWidth;
        return true;
    }
    if (auto* d = dynamic_cast<TXDDefaultFontStyle*>(&def)) {
        if (auto* w = As<TXDWeekMonthItem>(item)) {
            d->Font->Name = w->Font->Name;
            return true;
        }
        if (auto* t = As<TXDTextItem>(item)) {
            d->Font->Name = t->Font->Name;
            return true;
        }
        return false;
    }
    if (auto* d = dynamic_cast<TXDDefaultBlendContrast*>(&def)) {
        auto* t = As<TXDTextItem>(item);
        if (t) d->BlendContrast = t->BlendContrast;
        return t != nullptr;
    }
    return false;
}

// ---- photo defaults ----

void BuildPhotoDefaults(const TXFotoPack& pack, const TXPhotoDefaultsInput& input, TXDDefaultList& list) {
    // Names the new default, swaps it in place of the first entry with the same name, or appends
    // it, and returns a pointer to it either way.
    auto replace = [&list]<class T>(const std::string& name, std::unique_ptr<T> def) {
        def->SetNameText(name);
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i)->Name() == name) {
                // Entries are owned; swap the new one in at the same place.
                T* raw = def.get();
                list.Replace(i, std::move(def));
                return raw;
            }
        return list.Add(std::move(def));
    };
    const TXFotoItem& foto = pack.Foto();
    auto photo = MakeOwned<TXDDefaultImage>();
    // The default takes its own copy of the photo, flat, unblended and fully opaque.
    photo->Image->Assign(&foto.Data());
    photo->ImagePosition = input.ImagePosition;
    photo->ImageStyle = isFlat;
    photo->BlendContrast = 0;
    photo->Alpha = 255;
    if (const TXFotoDisplayObject* display = foto.Display())
        photo->Copyright = display->Copyright.GetText(input.LgID, true);
    replace("DefaultFoto", std::move(photo));

    auto month = MakeOwned<TXDDefaultMonthColor>();
    const TXFotoDisplayObject* display = foto.Display();
    const bool photoColors = display && !display->Colors->AnyNone();
    // The pack's choice (the photo's colours when it has all eleven, else the pack's) when the user asked for
    // it or the pack is older than header version 3; otherwise the user's colours.
    const TXCalendarColors* colors = photoColors ? display->Colors.get() : pack.Display.Colors.get();
    if (!input.UseDefaultColors && input.PackHeaderVersion >= 3 && input.UserColors)
        colors = input.UserColors;
    // A pack that brings no complete colour set (no photo colours, no pack colours) would leave the calendar
    // without colours, so invisible: the user's colours stand in.
    if (colors->AnyNone() && input.UserColors) colors = input.UserColors;
    // The colours are copied, so the default does not depend on the pack or the input outliving
    // it.
    month->CalendarColors->Assign(colors);
    // The border takes the chosen set's background colour.
    month->BorderColor = colors->BgColor;
    replace("DefaultMonth", std::move(month));

    // Four hidden ad defaults, DefaultAd1 .. DefaultAd4, replace any ads left from an earlier
    // pack.
    for (int i = 1; i <= 4; ++i) {
        auto ad = MakeOwned<TXDDefaultLiveImage>();
        ad->Visible = false;
        replace("DefaultAd" + std::to_string(i), std::move(ad));
    }
}

void RegisterDataDefaultClasses() {
    // These six default classes can then be created from their stored class names.
    TXClassRegistry::RegisterClasses<TXDDefaultDate, TXDDefaultFormat, TXDDefaultVCalendar, TXDDefaultBg,
                                     TXDDefaultImage, TXDDefaultLiveImage>();
}

}  // namespace vx
