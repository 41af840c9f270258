// The settings of the program: the desktop and each monitor's design, photo pack choice and desktop icons,
// print design, catalogue editions, locale formats and window positions.
#pragma once

#include <functional>

#include "vexa/core/XTime.h"
#include "vexa/settings/XDesignDefaults.h"
#include "vexa/settings/XIni.h"

namespace vx {

// The layout a monitor shows until the user chooses another (and when the chosen one does not exist).
inline constexpr const char* kDefaultLayout = "1_s";

class TXFormatSettingsObject;

// What the defaults take from the machine; the platform layer fills it in at start-up.
struct TXSettingsEnvironment {
    int ScreenWidth = 1280;        // pixels of the primary screen
    bool TahomaInstalled = false;  // the month font is "Tahoma" when installed, else "Arial"
    bool MeasuresInInches = false;
    std::function<void(TXFormatSettingsObject&)> LocaleFormats;  // empty: English formats
    static TXSettingsEnvironment& Instance();
};

// The 62 locale format settings.
class TXFormatSettingsObject : public TXPersistent {
    VX_CLASS(TXFormatSettingsObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void SetDefaults() override;  // the locale's current settings
    int32_t FirstDay = 0;         // the first day of the week: 1 Monday … 7 Sunday
    uint8_t CurrencyFormat = 0, NegCurrFormat = 0;
    std::string ThousandSeparator, DecimalSeparator;  // one character each
    uint8_t CurrencyDecimals = 2;
    std::string DateSeparator, TimeSeparator, ListSeparator;
    std::string CurrencyString, ShortDateFormat, LongDateFormat, TimeAMString, TimePMString, ShortTimeFormat,
        LongTimeFormat;
    uint16_t TwoDigitYearCenturyWindow = 50;
    std::string ShortMonthNames[12], LongMonthNames[12];
    std::string ShortDayNames[7], LongDayNames[7], UltraShortDayNames[7];  // Sunday first
};

class TXPageMargins : public TXPersistent {
    VX_CLASS(TXPageMargins, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    int32_t Left = 2500, Top = 2500, Right = 2500, Bottom = 2500;
};

enum TXPrintUnits : uint8_t { muHiMetric, muHiEnglish };

class TXPrintIniObject : public TXPersistent {
    VX_CLASS(TXPrintIniObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void SetDefaults() override;
    TXPrintUnits Units = muHiMetric;
    int32_t PageWidth = 21000, PageHeight = 29700;
    std::unique_ptr<TXPageMargins> Margins = MakeOwned<TXPageMargins>();
};

enum TXWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };

class TXWindowScreenState : public TXPersistent {
    VX_CLASS(TXWindowScreenState, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void SetDefaults() override;
    int32_t Scaling = 0, DesktopWidth = 0, DesktopHeight = 0;
    TXWindowState WindowState = wsNormal;
    int32_t Width = 0, Height = 0, Left = 0, Top = 0;
    bool StoreSize = true, StorePosition = true, FitToScreen = true;  // not saved
};

class TXJournalScreenState : public TXWindowScreenState {
    VX_CLASS(TXJournalScreenState, TXWindowScreenState)
public:
    static void DescribeProperties(TXPropertyList& p);
    int32_t MainSplitter = 0, TreeSplitter = 0;
};

class TXFotoDeskIconItem : public TXPersistentItem {
    VX_CLASS(TXFotoDeskIconItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    bool Visible = true;
    uint16_t HotKey = 0;
};

class TXFotoDeskIconIniObject : public TXPersistent {
    VX_CLASS(TXFotoDeskIconIniObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void SetDefaults() override;
    // An IconSize other than 24, 32 or 48 becomes 32; an IconAlpha below 50 becomes 50.
    void Validate() override;
    bool HiddenIcons = false;
    int32_t IconSize = 32;
    uint8_t IconAlpha = 128;
    typed::TXCollection<TXFotoDeskIconItem> Controls;
};

class TXFotoDesignIniObject : public TXPersistent {
    VX_CLASS(TXFotoDesignIniObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void SetDefaults() override;
    // Restores the default names, clears the lists of default names and fixes the month border style.
    void Validate() override;
    // The unsaved working copy of the six month objects (colours, style, font, opacity, contrast, notes) that
    // the design dialog edits: Backup fills it from the stored ones, Restore copies it back into them.
    void Backup();
    void Restore();
    bool HasWorkingCopy() const { return !m_saved.empty(); }
    // Forgets the working copy (the stored objects stay as they are).
    void DropWorkingCopy() { m_saved.clear(); }
    // The working objects; the stored ones while there is no working copy.
    TXDDefaultMonthColor& WorkingMonthColors() const;
    TXDDefaultMonthStyle& WorkingMonthStyle() const;
    TXDDefaultFontStyle& WorkingMonthFontStyle() const;
    TXDDefaultAlpha& WorkingMonthAlpha() const;
    TXDDefaultBlendContrast& WorkingMonthContrast() const;
    TXDDefaultNotesAlpha& WorkingNotesAlpha() const;
    // Target becomes this design with the working month objects in place of the stored ones.
    void AssignWorkingTo(TXFotoDesignIniObject& target) const;

    std::string LayoutID = kDefaultLayout;
    TXImagePosition ImagePosition = ipCustom;
    std::unique_ptr<TXDDefaultVisible> ShowCalendar = MakeOwned<TXDDefaultVisible>();
    std::unique_ptr<TXDDefaultVisible> ShowNotes = MakeOwned<TXDDefaultVisible>();
    bool UseDefaultColors = true;
    std::unique_ptr<TXDDefaultMonthColor> MonthColors = MakeOwned<TXDDefaultMonthColor>();
    std::unique_ptr<TXDDefaultMonthStyle> MonthStyle = MakeOwned<TXDDefaultMonthStyle>();
    std::unique_ptr<TXDDefaultFontStyle> MonthFontStyle = MakeOwned<TXDDefaultFontStyle>();
    std::unique_ptr<TXDDefaultAlpha> MonthAlpha = MakeOwned<TXDDefaultAlpha>();
    std::unique_ptr<TXDDefaultBlendContrast> MonthContrast = MakeOwned<TXDDefaultBlendContrast>();
    std::unique_ptr<TXDDefaultNotesAlpha> NotesAlpha = MakeOwned<TXDDefaultNotesAlpha>();

private:
    std::vector<TXDDefaultItem*> MonthObjects() const;
    template <class T>
    T& Working(size_t index, T& stored) const;
    std::vector<std::unique_ptr<TXDDefaultItem>> m_saved;
};

enum TXThnSize : uint8_t { thnSmall, thnMedium, thnLarge };
enum TXFotoChangeFrequency : uint8_t {
    wfMonthly,
    wfWeekly,
    wfDaily,
    wfHourly,
    wf30min,
    wf15min,
    wf10min,
    wf5min,
    wfCustom
};

class TXFotoPackIniObject : public TXPersistent {
    VX_CLASS(TXFotoPackIniObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Validate() override;
    TXThnSize ThnSize = thnMedium;
    bool RandomImages = false;
    uint64_t LastChange = 0;
    TXFotoChangeFrequency Frequency = wfDaily;
    uint64_t Interval = 1;
    std::string ActiveImage;
    TXStrings UnCheckedGroups;  // sorted, no duplicates
    TXStrings ClosedGroups;     // sorted, no duplicates

    // Whether the photo is due to change at local time Now; Store is the value to keep in LastChange after a
    // change. WeekDay (1 = Monday … 7 = Sunday) is the desk settings' day of the weekly change.
    bool ChangeDue(const TXDateParts& now, int weekDay, uint64_t& store) const;
};

class TXFotoDeskMonitorIniItem : public TXPersistentItem {
    VX_CLASS(TXFotoDeskMonitorIniItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Initialize() override;
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    std::unique_ptr<TXFotoDeskIconIniObject> DeskIcons = MakeOwned<TXFotoDeskIconIniObject>();
    std::unique_ptr<TXFotoDesignIniObject> Design = MakeOwned<TXFotoDesignIniObject>();
    std::unique_ptr<TXFotoPackIniObject> FotoPack = MakeOwned<TXFotoPackIniObject>();
};

class TXFotoDeskIniItem : public TXPersistentItem {
    VX_CLASS(TXFotoDeskIniItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    uint8_t Hidden = 0;  // set of monitors m0 … m7
    std::unique_ptr<TXCalendarColors> Colors = MakeOwned<TXCalendarColors>();
    bool Started = false;
};

class TXFotoDeskIniObject : public TXPersistent {
    VX_CLASS(TXFotoDeskIniObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Validate() override;
    // The monitor's item, created (reset and validated) when missing.
    TXFotoDeskMonitorIniItem* Monitor(int index);
    // The working copies of every monitor's month objects: filled from the stored ones, copied back.
    void Backup();
    void Restore();
    bool TransparentIcons = true;
    bool HideIcons = false;
    int32_t SlideInterval = 5;
    std::unique_ptr<TXWindowScreenState> QNoteState = MakeOwned<TXWindowScreenState>();
    std::unique_ptr<TXJournalScreenState> JournalState = MakeOwned<TXJournalScreenState>();
    typed::TXCollection<TXFotoDeskMonitorIniItem> Monitors;
    typed::TXCollection<TXFotoDeskIniItem> Fotos;
};

class TXFotoPrintDesignIniObject : public TXPersistent {
    VX_CLASS(TXFotoPrintDesignIniObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void SetDefaults() override;
    void Validate() override;
    std::unique_ptr<TXDDefaultMonthColor> prnMonthColors = MakeOwned<TXDDefaultMonthColor>();
    std::unique_ptr<TXDDefaultMonthStyle> prnMonthStyle = MakeOwned<TXDDefaultMonthStyle>();
    std::unique_ptr<TXDDefaultFontStyle> prnMonthFontStyle = MakeOwned<TXDDefaultFontStyle>();
    std::unique_ptr<TXDDefaultAlpha> prnMonthAlpha = MakeOwned<TXDDefaultAlpha>();
    std::string prnTemplate;  // the print template printed last, by name
};

// The user's choice of one action of an edition (the "check" action: download new packs of it).
class TXTocActionIniItem : public TXPersistentItem {
    VX_CLASS(TXTocActionIniItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    bool Checked = false;
};

class TXTocActionIniCollection : public typed::TXCollection<TXTocActionIniItem> {
    VX_CLASS(TXTocActionIniCollection, TXCustomCollection)
public:
    TXTocActionIniCollection() : typed::TXCollection<TXTocActionIniItem>(TXTocActionIniItem::StaticClass()) {}
    // False when no action has that name.
    bool IsChecked(const std::string& name) const;
    // Adds the action when it is missing.
    void SetChecked(const std::string& name, bool checked);
};

// The user's stored choices for one edition.
class TXTocIniItem : public TXPersistentItem {
    VX_CLASS(TXTocIniItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    std::string TocData;
    TXTocActionIniCollection Actions;
};

class TXTocIniCollection : public typed::TXCollection<TXTocIniItem> {
    VX_CLASS(TXTocIniCollection, TXCustomCollection)
public:
    TXTocIniCollection() : typed::TXCollection<TXTocIniItem>(TXTocIniItem::StaticClass()) {}
};

class TXServerItem : public TXPersistentItem {
    VX_CLASS(TXServerItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    std::string Domain;
};

// The five built-in domains of the content servers, in priority order. They lie in the ".example" domain,
// which never resolves: a user or a company points the lists at a server of their own.
const TXStrings& BuiltInServerDomains();

// Content servers in priority order.
class TXServerCollection : public typed::TXCollection<TXServerItem> {
    VX_CLASS(TXServerCollection, TXCustomCollection)
public:
    // The built-in server domains.
    void Reset() override;
    TXServerItem* AddServer(const std::string& domain);
    // Every domain followed by CR LF.
    std::string DomainsText() const;
};

class TXFotoEditionsIniObject : public TXPersistent {
    VX_CLASS(TXFotoEditionsIniObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Validate() override;
    TXDateTime LastUpdatesDate = 0, LastEditionsDate = 0, LastUpdateEditionsDate = 0;
    TXStrings HiddenToc;  // sorted, no duplicates
    TXTocIniCollection Editions;
    TXServerCollection TocServers, FotoServers, EditionServers;
};

class TXAdIniItem : public TXPersistentItem {
    VX_CLASS(TXAdIniItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    TXDateTime FirstShow = 0;
    uint32_t ShowCount = 0;
};

class TXAdIniCollection : public typed::TXCollection<TXAdIniItem> {
    VX_CLASS(TXAdIniCollection, TXCustomCollection)
public:
    std::string ActiveName;
};

class TXBillboardIniItem : public TXPersistentItem {
    VX_CLASS(TXBillboardIniItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    TXAdIniCollection Ads;
};

class TXAdvIni : public TXFilerableObject {
    VX_CLASS(TXAdvIni, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXDateTime CheckedDate = 0;
    typed::TXCollection<TXBillboardIniItem> Billboards;
    TXServerCollection Servers;
};

class TXCustomFotoDeskIni : public TXIni {
    VX_CLASS(TXCustomFotoDeskIni, TXIni)
public:
    using TXIni::TXIni;
    static void DescribeProperties(TXPropertyList& p);
    void AfterLoad() override;
    void BeforeSave() override;

    std::unique_ptr<TXFormatSettingsObject> CalendarFormat = MakeOwned<TXFormatSettingsObject>();
    bool RunAtStartup = true;
    std::string LoadRTFFolder, SaveRTFFolder;
    std::unique_ptr<TXPrintIniObject> Print = MakeOwned<TXPrintIniObject>();
    std::unique_ptr<TXFotoDeskIniObject> Desktop = MakeOwned<TXFotoDeskIniObject>();
    std::unique_ptr<TXFotoPrintDesignIniObject> PrintDesign = MakeOwned<TXFotoPrintDesignIniObject>();
    std::unique_ptr<TXFotoEditionsIniObject> Editions = MakeOwned<TXFotoEditionsIniObject>();
    std::unique_ptr<TXAdvIni> AdvIni = MakeOwned<TXAdvIni>();
};

// The settings object the program creates.
class TXFotoDeskIni : public TXCustomFotoDeskIni {
    VX_CLASS(TXFotoDeskIni, TXCustomFotoDeskIni)
public:
    using TXCustomFotoDeskIni::TXCustomFotoDeskIni;
};

void RegisterSettingsClasses();

}  // namespace vx
