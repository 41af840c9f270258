/*
 * Builds the property descriptions, defaults and repairs of the program's settings tree, plus the
 * little logic the tree holds. Defaults that depend on the machine (screen width, Tahoma, inches,
 * locale formats) are read from the TXSettingsEnvironment singleton when SetDefaults runs, so it
 * must be filled in before then. The Validate methods restore the fixed default names, pin some
 * month style values and sort the string lists, and TXCustomFotoDeskIni runs them for Desktop,
 * PrintDesign and Editions after each load and before each save. Each design keeps an optional
 * working copy of its six month objects for editing. The photo pack decides from LastChange
 * whether its photo is due to change.
 */
#include "vexa/settings/XFotoDeskIni.h"

#include <algorithm>

namespace vx {

namespace {
// Each name table is a function-local static, built on first use and shared by every property that
// uses it.
const TXEnumInfo& PrintUnitsInfo() {
    static const TXEnumInfo info("TXPrintUnits", {"muHiMetric", "muHiEnglish"});
    return info;
}
const TXEnumInfo& WindowStateInfo() {
    static const TXEnumInfo info("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
    return info;
}
const TXEnumInfo& ThnSizeInfo() {
    static const TXEnumInfo info("TXThnSize", {"thnSmall", "thnMedium", "thnLarge"});
    return info;
}
const TXEnumInfo& FrequencyInfo() {
    static const TXEnumInfo info("TXFotoChangeFrequencies",
                                 {"wfMonthly", "wfWeekly", "wfDaily", "wfHourly", "wf30min", "wf15min",
                                  "wf10min", "wf5min", "wfCustom"});
    return info;
}
// Eight names for the eight bits of TXFotoDeskIniItem::Hidden, a uint8_t set.
const TXEnumInfo& MonitorsInfo() {
    static const TXEnumInfo info("TXMonitor8", {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7"});
    return info;
}

// std::unique only removes adjacent duplicates, so the list must be sorted first: {"b", "a", "b"}
// becomes {"a", "b"}.
void SortUnique(TXStrings& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Reads the environment at each call, so the font depends on what the platform layer reported
// before the defaults were set.
std::string MonthFont() {
    return TXSettingsEnvironment::Instance().TahomaInstalled ? "Tahoma" : "Arial";
}

// Clearing DefaultNames together with setting the name lets Validate put back the fixed name
// whatever the file held.
void NameDefault(TXDDefaultItem& d, const char* name) {
    d.SetNameText(name);
    d.DefaultNames.clear();
}
}  // namespace

// A function-local static, so every caller shares one environment. Until the platform layer writes
// to it, its fields keep their initial values, such as a width of 1280.
TXSettingsEnvironment& TXSettingsEnvironment::Instance() {
    static TXSettingsEnvironment env;
    return env;
}

// ---- formats ----

void TXFormatSettingsObject::DescribeProperties(TXPropertyList& p) {
    using F = TXFormatSettingsObject;
    TXPropertyBuilder<F> b(p);
    // FirstDay has no stated default. The defaults given for CurrencyDecimals and
    // TwoDigitYearCenturyWindow match the fields' own initialisers.
    b.Integer("FirstDay", &F::FirstDay);
    b.Integer("CurrencyFormat", &F::CurrencyFormat);
    b.Integer("NegCurrFormat", &F::NegCurrFormat);
    b.String("ThousandSeparator", &F::ThousandSeparator);
    b.String("DecimalSeparator", &F::DecimalSeparator);
    b.Integer("CurrencyDecimals", &F::CurrencyDecimals, 2);
    b.String("DateSeparator", &F::DateSeparator);
    b.String("TimeSeparator", &F::TimeSeparator);
    b.String("ListSeparator", &F::ListSeparator);
    b.String("CurrencyString", &F::CurrencyString);
    b.String("ShortDateFormat", &F::ShortDateFormat);
    b.String("LongDateFormat", &F::LongDateFormat);
    b.String("TimeAMString", &F::TimeAMString);
    b.String("TimePMString", &F::TimePMString);
    b.String("ShortTimeFormat", &F::ShortTimeFormat);
    b.String("LongTimeFormat", &F::LongTimeFormat);
    b.Integer("TwoDigitYearCenturyWindow", &F::TwoDigitYearCenturyWindow, 50);
    // The five name arrays cannot be named as single fields, so each element becomes its own
    // string property named after the array plus a 1-based index (ShortMonthNames1 …
    // ShortMonthNames12, LongDayNames1 … LongDayNames7). That gives 2×12 + 3×7 = 45 properties,
    // which with the 17 above makes 62.
    static const char* kArrays[] = {"ShortMonthNames", "LongMonthNames", "ShortDayNames", "LongDayNames",
                                    "UltraShortDayNames"};
    for (int a = 0; a < 5; ++a) {
        // The first two arrays hold months (12 entries); the other three hold days (7 entries).
        int count = a < 2 ? 12 : 7;
        for (int i = 0; i < count; ++i) {
            TXPropInfo info;
            info.name = std::string(kArrays[a]) + std::to_string(i + 1);
            info.kind = TXPropKind::String;
            // The property is tied to the owner the list holds while this class is being
            // described.
            info.owner = p.currentOwner;
            // a and i are captured by value, so each property keeps its own array and index after
            // the loop moves on.
            auto field = [a, i](F& f) -> std::string& {
                switch (a) {
                    case 0:
                        return f.ShortMonthNames[i];
                    case 1:
                        return f.LongMonthNames[i];
                    case 2:
                        return f.ShortDayNames[i];
                    case 3:
                        return f.LongDayNames[i];
                    default:
                        return f.UltraShortDayNames[i];
                }
            };
            // The getter receives a const object. The const_cast lets one non-const accessor serve
            // both the getter and the setter; here it only reads.
            info.getStr = [field](const TXObject& o) {
                return field(const_cast<F&>(static_cast<const F&>(o)));
            };
            info.setStr = [field](TXObject& o, const std::string& v) { field(static_cast<F&>(o)) = v; };
            p.Add(std::move(info));
        }
    }
}

// The base defaults run first. A locale hook, when one is set, fills every format, and the return
// skips the English values below; with no hook the result is US English.
void TXFormatSettingsObject::SetDefaults() {
    TXPersistent::SetDefaults();
    if (auto& fill = TXSettingsEnvironment::Instance().LocaleFormats) {
        fill(*this);
        return;
    }
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    static const char* days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
    // On the header's scale of 1 = Monday … 7 = Sunday.
    FirstDay = 7;  // Sunday
    ThousandSeparator = ",";
    DecimalSeparator = ".";
    DateSeparator = "/";
    TimeSeparator = ":";
    ListSeparator = ",";
    CurrencyString = "$";
    ShortDateFormat = "M/d/yyyy";
    LongDateFormat = "dddd, MMMM d, yyyy";
    TimeAMString = "AM";
    TimePMString = "PM";
    ShortTimeFormat = "h:mm AMPM";
    LongTimeFormat = "h:mm:ss AMPM";
    for (int i = 0; i < 12; ++i) {
        LongMonthNames[i] = months[i];
        // Short month names are the first three letters: "September" gives "Sep". Short day names
        // take three letters and ultra-short day names two, so "Sunday" gives "Sun" and "Su". The
        // arrays start with Sunday.
        ShortMonthNames[i] = std::string(months[i]).substr(0, 3);
    }
    for (int i = 0; i < 7; ++i) {
        LongDayNames[i] = days[i];
        ShortDayNames[i] = std::string(days[i]).substr(0, 3);
        UltraShortDayNames[i] = std::string(days[i]).substr(0, 2);
    }
}

// ---- print ----

void TXPageMargins::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXPageMargins> b(p);
    b.Integer("Left", &TXPageMargins::Left, 2500);
    b.Integer("Top", &TXPageMargins::Top, 2500);
    b.Integer("Right", &TXPageMargins::Right, 2500);
    b.Integer("Bottom", &TXPageMargins::Bottom, 2500);
}

void TXPrintIniObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXPrintIniObject> b(p);
    b.Enum("Units", &TXPrintIniObject::Units, PrintUnitsInfo(), muHiMetric);
    b.Integer("PageWidth", &TXPrintIniObject::PageWidth, 21000);
    b.Integer("PageHeight", &TXPrintIniObject::PageHeight, 29700);
    b.Object("Margins", &TXPrintIniObject::Margins);
}

// After the base defaults, the units follow the machine: muHiEnglish when it measures in inches,
// otherwise muHiMetric.
void TXPrintIniObject::SetDefaults() {
    TXPersistent::SetDefaults();
    Units = TXSettingsEnvironment::Instance().MeasuresInInches ? muHiEnglish : muHiMetric;
}

// ---- window states ----

void TXWindowScreenState::DescribeProperties(TXPropertyList& p) {
    using W = TXWindowScreenState;
    // StoreSize, StorePosition and FitToScreen are not described here, so they are neither written
    // nor read.
    TXPropertyBuilder<W> b(p);
    b.Integer("Scaling", &W::Scaling);
    b.Integer("DesktopWidth", &W::DesktopWidth);
    b.Integer("DesktopHeight", &W::DesktopHeight);
    b.Enum("WindowState", &W::WindowState, WindowStateInfo(), wsNormal);
    b.Integer("Width", &W::Width);
    b.Integer("Height", &W::Height);
    b.Integer("Left", &W::Left);
    b.Integer("Top", &W::Top);
}

// These three flags have no property description, so SetDefaults sets them explicitly.
void TXWindowScreenState::SetDefaults() {
    TXPersistent::SetDefaults();
    StoreSize = StorePosition = FitToScreen = true;
}

void TXJournalScreenState::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXJournalScreenState> b(p);
    b.Integer("MainSplitter", &TXJournalScreenState::MainSplitter);
    b.Integer("TreeSplitter", &TXJournalScreenState::TreeSplitter);
}

// ---- desktop icons ----

void TXFotoDeskIconItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFotoDeskIconItem> b(p);
    b.Boolean("Visible", &TXFotoDeskIconItem::Visible, true);
    b.Integer("HotKey", &TXFotoDeskIconItem::HotKey);
}

void TXFotoDeskIconIniObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFotoDeskIconIniObject> b(p);
    b.Boolean("HiddenIcons", &TXFotoDeskIconIniObject::HiddenIcons);
    b.Integer("IconSize", &TXFotoDeskIconIniObject::IconSize, 32);
    b.Integer("IconAlpha", &TXFotoDeskIconIniObject::IconAlpha, 128);
    b.Collection("Controls", &TXFotoDeskIconIniObject::Controls);
}

// Icons are 32 on a primary screen wider than 1024 pixels and 24 otherwise: a width of 1024 gives
// 24, and 1280 gives 32.
void TXFotoDeskIconIniObject::SetDefaults() {
    TXPersistent::SetDefaults();
    IconSize = TXSettingsEnvironment::Instance().ScreenWidth > 1024 ? 32 : 24;
}

// For example, an IconSize of 40 becomes 32 while 24 stays 24; an IconAlpha of 49 becomes 50 while
// 50 stays 50.
void TXFotoDeskIconIniObject::Validate() {
    if (IconSize != 24 && IconSize != 32 && IconSize != 48) IconSize = 32;
    if (IconAlpha < 50) IconAlpha = 50;
}

// ---- design ----

void TXFotoDesignIniObject::DescribeProperties(TXPropertyList& p) {
    using D = TXFotoDesignIniObject;
    TXPropertyBuilder<D> b(p);
    b.String("LayoutID", &D::LayoutID, kDefaultLayout);
    b.Enum("ImagePosition", &D::ImagePosition, ImagePositionInfo(), ipCustom);
    b.Object("ShowCalendar", &D::ShowCalendar);
    b.Object("ShowNotes", &D::ShowNotes);
    b.Boolean("UseDefaultColors", &D::UseDefaultColors, true);
    b.Object("MonthColors", &D::MonthColors);
    b.Object("MonthStyle", &D::MonthStyle);
    b.Object("MonthFontStyle", &D::MonthFontStyle);
    b.Object("MonthAlpha", &D::MonthAlpha);
    b.Object("MonthContrast", &D::MonthContrast);
    b.Object("NotesAlpha", &D::NotesAlpha);
}

// After the base defaults, each of the eight default objects gets its fixed name and its starting
// values. These differ from the class defaults (notes hidden, BgAlpha 63), which is why the
// descriptions use noDefault.
void TXFotoDesignIniObject::SetDefaults() {
    TXPersistent::SetDefaults();
    NameDefault(*ShowCalendar, "DefaultCalendar");
    ShowCalendar->Visible = true;
    NameDefault(*ShowNotes, "DefaultSchedule");
    ShowNotes->Visible = false;
    NameDefault(*MonthColors, "DefaultMonth");
    // The eleven values go into the fields in the order that TXCalendarColors::Set uses.
    MonthColors->CalendarColors->Set({0x333333, 0x384F6E, 0x0020C2, 0xE6EEFF, 0xE0E0E0, 0xFFFFFF, 0xCCE8FF,
                                      0xFFFFFF, 0x00FFFF, 0x27274E, 0x333333});
    NameDefault(*MonthStyle, "DefaultCalendar");
    MonthStyle->Font->Name = MonthFont();
    MonthStyle->Font->Style = 0;
    MonthStyle->BorderStyle = bsFlat;
    MonthStyle->BorderWidth = 0;
    MonthStyle->DayShadow = 1;
    MonthStyle->DaySpace = 2;
    NameDefault(*MonthFontStyle, "DefaultCalendar");
    // The font is copied only after MonthStyle's font is complete, so both objects start with the
    // same font.
    MonthFontStyle->Font->Assign(MonthStyle->Font.get());
    NameDefault(*MonthAlpha, "DefaultMonth");
    MonthAlpha->Alpha = 255;
    MonthAlpha->BgAlpha = 63;
    MonthAlpha->UseBgAlpha = true;
    MonthAlpha->TransparentColor = clNone;
    NameDefault(*MonthContrast, "DefaultMonthText");
    MonthContrast->BlendContrast = 63;
    NameDefault(*NotesAlpha, "DefaultSchedule");
    NotesAlpha->NotesAlpha = 127;
}

// Runs after every load, so the fixed names come back whatever the file held. BorderStyle,
// BorderWidth and DayShadow are also pinned. DaySpace, the colours and the alphas keep the values
// read from the file.
void TXFotoDesignIniObject::Validate() {
    NameDefault(*ShowCalendar, "DefaultCalendar");
    NameDefault(*ShowNotes, "DefaultSchedule");
    NameDefault(*MonthColors, "DefaultMonth");
    NameDefault(*MonthStyle, "DefaultCalendar");
    NameDefault(*MonthFontStyle, "DefaultCalendar");
    NameDefault(*MonthAlpha, "DefaultMonth");
    NameDefault(*MonthContrast, "DefaultMonthText");
    NameDefault(*NotesAlpha, "DefaultSchedule");
    MonthStyle->BorderStyle = bsFlat;
    MonthStyle->BorderWidth = 0;
    MonthStyle->DayShadow = 1;
}

// This order fixes the indexes that Working uses (0 colours … 5 notes alpha) and the pairing that
// Restore and AssignWorkingTo rely on; the six Working accessors must change along with it.
std::vector<TXDDefaultItem*> TXFotoDesignIniObject::MonthObjects() const {
    return {MonthColors.get(), MonthStyle.get(),    MonthFontStyle.get(),
            MonthAlpha.get(),  MonthContrast.get(), NotesAlpha.get()};
}

// Each copy is created from the object's own runtime class and then filled by Assign, so Working's
// dynamic_cast finds the type it expects. Calling Backup again throws away the previous working
// copy.
void TXFotoDesignIniObject::Backup() {
    m_saved.clear();
    for (TXDDefaultItem* d : MonthObjects()) {
        std::unique_ptr<TXDDefaultItem> copy(static_cast<TXDDefaultItem*>(d->ClassType().Create()));
        copy->Assign(d);
        m_saved.push_back(std::move(copy));
    }
}

// Copies the working values back, pairing them by index. m_saved is kept, so the working copy
// still exists afterwards. Without an earlier Backup nothing changes.
void TXFotoDesignIniObject::Restore() {
    std::vector<TXDDefaultItem*> current = MonthObjects();
    for (size_t i = 0; i < m_saved.size() && i < current.size(); ++i) current[i]->Assign(m_saved[i].get());
}

// Returns the copy only when the index is in range and the copy has type T; otherwise it returns
// the stored object. So without a Backup, edits through the Working accessors go straight into the
// stored settings.
template <class T>
T& TXFotoDesignIniObject::Working(size_t index, T& stored) const {
    if (index < m_saved.size())
        if (auto* copy = dynamic_cast<T*>(m_saved[index].get())) return *copy;
    return stored;
}

TXDDefaultMonthColor& TXFotoDesignIniObject::WorkingMonthColors() const {
    return Working(0, *MonthColors);
}
TXDDefaultMonthStyle& TXFotoDesignIniObject::WorkingMonthStyle() const {
    return Working(1, *MonthStyle);
}
TXDDefaultFontStyle& TXFotoDesignIniObject::WorkingMonthFontStyle() const {
    return Working(2, *MonthFontStyle);
}
TXDDefaultAlpha& TXFotoDesignIniObject::WorkingMonthAlpha() const {
    return Working(3, *MonthAlpha);
}
TXDDefaultBlendContrast& TXFotoDesignIniObject::WorkingMonthContrast() const {
    return Working(4, *MonthContrast);
}
TXDDefaultNotesAlpha& TXFotoDesignIniObject::WorkingNotesAlpha() const {
    return Working(5, *NotesAlpha);
}

// The whole design is copied first, then the target's six month objects are overwritten with the
// working copies. With no working copy, the target is a plain copy of the stored design.
void TXFotoDesignIniObject::AssignWorkingTo(TXFotoDesignIniObject& target) const {
    target.Assign(this);
    std::vector<TXDDefaultItem*> objects = target.MonthObjects();
    for (size_t i = 0; i < m_saved.size() && i < objects.size(); ++i) objects[i]->Assign(m_saved[i].get());
}

// ---- photo packs ----

void TXFotoPackIniObject::DescribeProperties(TXPropertyList& p) {
    using P = TXFotoPackIniObject;
    TXPropertyBuilder<P> b(p);
    b.Enum("ThnSize", &P::ThnSize, ThnSizeInfo(), thnMedium);
    b.Boolean("RandomImages", &P::RandomImages);
    b.Integer("LastChange", &P::LastChange);
    b.Enum("Frequency", &P::Frequency, FrequencyInfo(), wfDaily);
    b.Integer("Interval", &P::Interval, 1);
    b.String("ActiveImage", &P::ActiveImage);
    b.Strings("UnCheckedGroups", &P::UnCheckedGroups);
    b.Strings("ClosedGroups", &P::ClosedGroups);
}

// Keeps the header's rule that both lists are sorted and free of duplicates.
void TXFotoPackIniObject::Validate() {
    SortUnique(UnCheckedGroups);
    SortUnique(ClosedGroups);
}

bool TXFotoPackIniObject::ChangeDue(const TXDateParts& now, int weekDay, uint64_t& store) const {
    // A LastChange with any bit above the low 32 set always counts as due. Every value stored here
    // stays far below that (at most 86399 seconds in a day).
    const bool highHalf = (LastChange >> 32) != 0;
    auto differs = [&](uint64_t value) {
        // Store is written before the comparison, so the caller gets it whether or not a change is
        // due. Daily example: LastChange 14 and today the 15th means due, with store 15.
        store = value;
        return highHalf || LastChange != value;
    };
    // Minutes or seconds of the day: due on a new day (the clock went back) or once the step has passed.
    auto stepped = [&](uint64_t value, uint64_t step) {
        store = value;
        // 15-minute example: LastChange 600 (10:00). At 10:14 (614) it is not due, since 600 + 15
        // > 614. At 10:15 (615) it is due. At 0:05 (5) it is due because 5 < 600.
        return highHalf || value < LastChange || LastChange + step <= value;
    };
    // Ranges from 0 to 1439.
    const uint64_t minuteOfDay = static_cast<uint64_t>(now.hour) * 60 + static_cast<uint64_t>(now.minute);
    switch (Frequency) {
        case wfMonthly:
            return differs(static_cast<uint64_t>(now.month));
        case wfWeekly: {
            const int dow = DayOfWeek(EncodeDate(now.year, now.month, now.day));  // Sunday = 1
            // Converts to Monday = 1: Sunday (1) gives 7, Monday (2) gives 1, and Saturday (7)
            // gives 6.
            const int mondayFirst = (dow + 5) % 7 + 1;
            // differs runs first, so store holds today's day even on other weekdays. A change is
            // due only on the chosen weekday, and only once that day.
            return differs(static_cast<uint64_t>(now.day)) && mondayFirst == weekDay;
        }
        case wfDaily:
            return differs(static_cast<uint64_t>(now.day));
        case wfHourly:
            return differs(static_cast<uint64_t>(now.hour));
        case wf30min:
            return stepped(minuteOfDay, 30);
        case wf15min:
            return stepped(minuteOfDay, 15);
        case wf10min:
            return stepped(minuteOfDay, 10);
        case wf5min:
            return stepped(minuteOfDay, 5);
        case wfCustom:
            // Counted in seconds of the day, with Interval in seconds. With Interval 90 and
            // LastChange 36000 (10:00:00), it is due from 36090 (10:01:30). With Interval 0 it is
            // always due.
            return stepped(minuteOfDay * 60 + static_cast<uint64_t>(now.second), Interval);
    }
    // Reached only for a Frequency outside the enumerators; store is then left unchanged.
    return false;
}

void TXFotoDeskMonitorIniItem::DescribeProperties(TXPropertyList& p) {
    using M = TXFotoDeskMonitorIniItem;
    TXPropertyBuilder<M> b(p);
    b.Object("DeskIcons", &M::DeskIcons);
    b.Object("Design", &M::Design);
    b.Object("FotoPack", &M::FotoPack);
}

// Right after the base initialisation, a new monitor item gets its icon limits and its design's
// fixed names, so it is valid before anything is read into it.
void TXFotoDeskMonitorIniItem::Initialize() {
    TXPersistentItem::Initialize();
    DeskIcons->Validate();
    Design->Validate();
}

void TXFotoDeskIniItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFotoDeskIniItem> b(p);
    // Stored as a set: one bit for each monitor, m0 to m7.
    b.Set("Hidden", &TXFotoDeskIniItem::Hidden, MonitorsInfo());
    b.Object("Colors", &TXFotoDeskIniItem::Colors);
    b.Boolean("Started", &TXFotoDeskIniItem::Started);
}

// ---- desktop ----

void TXFotoDeskIniObject::DescribeProperties(TXPropertyList& p) {
    using D = TXFotoDeskIniObject;
    TXPropertyBuilder<D> b(p);
    b.Boolean("TransparentIcons", &D::TransparentIcons, true);
    b.Boolean("HideIcons", &D::HideIcons);
    b.Integer("SlideInterval", &D::SlideInterval, 5);
    b.Object("QNoteState", &D::QNoteState);
    b.Object("JournalState", &D::JournalState);
    b.Collection("Monitors", &D::Monitors);
    b.Collection("Fotos", &D::Fotos);
}

// Only the Monitors collection is repaired; the Fotos items are stored as they were read.
void TXFotoDeskIniObject::Validate() {
    for (int i = 0; i < Monitors.Count(); ++i) {
        Monitors.Item(i)->DeskIcons->Validate();
        Monitors.Item(i)->Design->Validate();
        Monitors.Item(i)->FotoPack->Validate();
    }
}

// A negative index gives nullptr. Otherwise the collection grows until the index exists:
// Monitor(2) on an empty collection adds three items and returns the third.
TXFotoDeskMonitorIniItem* TXFotoDeskIniObject::Monitor(int index) {
    if (index < 0) return nullptr;
    while (Monitors.Count() <= index) Monitors.Add();
    return Monitors.Item(index);
}

// Covers only the monitors present now; a monitor added after Backup has no working copy.
void TXFotoDeskIniObject::Backup() {
    for (int i = 0; i < Monitors.Count(); ++i) Monitors.Item(i)->Design->Backup();
}

void TXFotoDeskIniObject::Restore() {
    for (int i = 0; i < Monitors.Count(); ++i) Monitors.Item(i)->Design->Restore();
}

// ---- print design ----

void TXFotoPrintDesignIniObject::DescribeProperties(TXPropertyList& p) {
    using D = TXFotoPrintDesignIniObject;
    TXPropertyBuilder<D> b(p);
    b.Object("prnMonthColors", &D::prnMonthColors);
    b.Object("prnMonthStyle", &D::prnMonthStyle);
    b.Object("prnMonthFontStyle", &D::prnMonthFontStyle);
    b.Object("prnMonthAlpha", &D::prnMonthAlpha);
    b.String("prnTemplate", &D::prnTemplate);
}

// Validate runs first so the four objects carry their fixed names. Unlike the screen design, no
// print style values are pinned later, so values read from a file survive.
void TXFotoPrintDesignIniObject::SetDefaults() {
    TXPersistent::SetDefaults();
    Validate();
    // Ink on paper: dark text on light, every text colour at least 4.5 : 1 against every background (a pale
    // sage panel, a deeper sage for the weekday row and Saturdays, pale terracotta for the caption row and
    // Sundays, a deeper one for holidays; near-black figures, sage and terracotta weekends, a blue today).
    prnMonthColors->CalendarColors->Set({0xEAF3EE, 0xD6E8DC, 0xDAE4F7, 0xC8D4F2, 0x242B22, 0x3A5D2F, 0x1E2DA3,
                                         0x16248E, 0xA05F1F, 0xEAF3EE, 0xB0C7B5});
    prnMonthStyle->Font->Name = MonthFont();
    prnMonthStyle->BorderStyle = bsFlat;  // a raised edge prints as a grey shadow line
    prnMonthStyle->BorderWidth = 0;
    prnMonthStyle->DayShadow = 0;  // shadows print muddy
    prnMonthStyle->DaySpace = 0;
    // The font is copied only after the name is set, so both print fonts match.
    prnMonthFontStyle->Font->Assign(prnMonthStyle->Font.get());
    prnMonthAlpha->Alpha = 255;
    prnMonthAlpha->BgAlpha = 255;
    prnMonthAlpha->UseBgAlpha = true;
    prnMonthAlpha->TransparentColor = clNone;
}

void TXFotoPrintDesignIniObject::Validate() {
    NameDefault(*prnMonthColors, "DefaultMonth");
    NameDefault(*prnMonthStyle, "DefaultCalendar");
    NameDefault(*prnMonthFontStyle, "DefaultCalendar");
    NameDefault(*prnMonthAlpha, "DefaultMonth");
}

// ---- editions and advertising ----

void TXTocActionIniItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXTocActionIniItem> b(p);
    b.Boolean("Checked", &TXTocActionIniItem::Checked);
}

// An action stored with Checked false and an action that does not exist both give false.
bool TXTocActionIniCollection::IsChecked(const std::string& name) const {
    const TXTocActionIniItem* a = FindByName(name);
    return a && a->Checked;
}

// An existing action is looked up first, and one is added only when it is missing. Checked is set
// in both cases.
void TXTocActionIniCollection::SetChecked(const std::string& name, bool checked) {
    TXTocActionIniItem* a = FindByName(name);
    if (!a) {
        a = Add();
        a->SetName(name);
    }
    a->Checked = checked;
}

void TXTocIniItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXTocIniItem> b(p);
    b.String("TocData", &TXTocIniItem::TocData);
    b.Collection("Actions", &TXTocIniItem::Actions);
}

void TXServerItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXServerItem> b(p);
    b.String("Domain", &TXServerItem::Domain);
}

// A function-local static, built once. Its order is the priority order that Reset copies into each
// list.
const TXStrings& BuiltInServerDomains() {
    static const TXStrings domains = {"vexa.example", "vexa-content.example", "vexa-mirror1.example",
                                      "vexa-mirror2.example", "vexa-mirror3.example"};
    return domains;
}

void TXServerCollection::Reset() {
    // The bracket makes the clearing and the five additions count as one update. The result is
    // five items, in built-in order.
    BeginUpdate();
    Clear();
    for (const std::string& d : BuiltInServerDomains()) AddServer(d);
    EndUpdate();
}

TXServerItem* TXServerCollection::AddServer(const std::string& domain) {
    TXServerItem* item = Add();
    item->Domain = domain;
    return item;
}

// Servers "a" and "b" give "a\r\nb\r\n"; an empty list gives an empty string.
std::string TXServerCollection::DomainsText() const {
    std::string text;
    for (int i = 0; i < Count(); ++i) text += Item(i)->Domain + "\r\n";
    return text;
}

void TXFotoEditionsIniObject::DescribeProperties(TXPropertyList& p) {
    using E = TXFotoEditionsIniObject;
    TXPropertyBuilder<E> b(p);
    b.DateTime("LastUpdatesDate", &E::LastUpdatesDate);
    b.DateTime("LastEditionsDate", &E::LastEditionsDate);
    b.DateTime("LastUpdateEditionsDate", &E::LastUpdateEditionsDate);
    b.Strings("HiddenToc", &E::HiddenToc);
    b.Collection("Editions", &E::Editions);
    b.Collection("TocServers", &E::TocServers);
    b.Collection("FotoServers", &E::FotoServers);
    b.Collection("EditionServers", &E::EditionServers);
}

void TXFotoEditionsIniObject::Validate() {
    // Keeps HiddenToc sorted and free of duplicates, as the header states.
    SortUnique(HiddenToc);
}

void TXAdIniItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXAdIniItem> b(p);
    b.DateTime("FirstShow", &TXAdIniItem::FirstShow);
    b.Integer("ShowCount", &TXAdIniItem::ShowCount);
}

void TXBillboardIniItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXBillboardIniItem> b(p);
    b.Collection("Ads", &TXBillboardIniItem::Ads);
}

void TXAdvIni::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXAdvIni> b(p);
    b.DateTime("CheckedDate", &TXAdvIni::CheckedDate);
    b.Collection("Billboards", &TXAdvIni::Billboards);
    b.Collection("Servers", &TXAdvIni::Servers);
}

// ---- the root ----

void TXCustomFotoDeskIni::DescribeProperties(TXPropertyList& p) {
    using R = TXCustomFotoDeskIni;
    TXPropertyBuilder<R> b(p);
    b.Object("CalendarFormat", &R::CalendarFormat);
    b.Boolean("RunAtStartup", &R::RunAtStartup, true);
    b.String("LoadRTFFolder", &R::LoadRTFFolder);
    b.String("SaveRTFFolder", &R::SaveRTFFolder);
    b.Object("Print", &R::Print);
    b.Object("Desktop", &R::Desktop);
    b.Object("PrintDesign", &R::PrintDesign);
    b.Object("Editions", &R::Editions);
    b.Object("AdvIni", &R::AdvIni);
}

// Only the three objects that have repair rules are validated; CalendarFormat, Print and AdvIni
// stay as they were read.
void TXCustomFotoDeskIni::AfterLoad() {
    Desktop->Validate();
    PrintDesign->Validate();
    Editions->Validate();
}

// Runs the same repairs before writing, so a saved file always has sorted lists and the fixed
// default names.
void TXCustomFotoDeskIni::BeforeSave() {
    AfterLoad();
}

void RegisterSettingsClasses() {
    // The design default classes are registered first. The list below names TXFotoDeskIni but not
    // TXCustomFotoDeskIni.
    RegisterDesignDefaultClasses();
    TXClassRegistry::RegisterClasses<TXFotoDeskIni, TXFormatSettingsObject, TXPrintIniObject, TXPageMargins,
                                     TXWindowScreenState, TXJournalScreenState, TXFotoDeskIconItem,
                                     TXFotoDeskIconIniObject, TXFotoDesignIniObject, TXFotoPackIniObject,
                                     TXFotoDeskMonitorIniItem, TXFotoDeskIniItem, TXFotoDeskIniObject,
                                     TXFotoPrintDesignIniObject, TXTocActionIniItem, TXTocActionIniCollection,
                                     TXTocIniItem, TXTocIniCollection, TXServerItem, TXServerCollection,
                                     TXFotoEditionsIniObject, TXAdIniItem, TXBillboardIniItem, TXAdvIni>();
}

}  // namespace vx
