// Defaults that only the design layer knows (the date, the locale formats, the calendar data, pictures and
// clickable pictures), the page's default list, and the application of every default to design items
// (apply: default → item; capture: item → default).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vexa/design/XDesignItems.h"
#include "vexa/design/XHitItems.h"
#include "vexa/settings/XDesignDefaults.h"

namespace vx {

class TXVActiveCalendarEngine;
class TXFotoPack;
class TXFotoItem;

class TXDDefaultDate : public TXDDefaultItem {
    VX_CLASS(TXDDefaultDate, TXDDefaultItem)
public:
    int Day = 0, Month = 0, Year = 0;
};

class TXDDefaultFormat : public TXDDefaultItem {
    VX_CLASS(TXDDefaultFormat, TXDDefaultItem)
public:
    std::unique_ptr<TXFormatRecord> Format = MakeOwned<TXFormatRecord>();
};

class TXDDefaultVCalendar : public TXDDefaultItem {
    VX_CLASS(TXDDefaultVCalendar, TXDDefaultItem)
public:
    TXVActiveCalendarEngine* Engine = nullptr;  // not owned
};

class TXDDefaultBg : public TXDDefaultItem {
    VX_CLASS(TXDDefaultBg, TXDDefaultItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXImagePosition ImagePosition = ipColorOnly;
    TXColor BgColor = 0;
    std::unique_ptr<TXGradientObject> BgGradient = MakeOwned<TXGradientObject>();
    std::unique_ptr<TXImageObject> Image = MakeOwned<TXImageObject>();
};

class TXDDefaultImage : public TXDDefaultBg {
    VX_CLASS(TXDDefaultImage, TXDDefaultBg)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool Visible = true;
    TXDImageStyle ImageStyle = isFlat;
    TXColor TransparentColor = clNone;
    uint8_t Alpha = 255, BlendContrast = 0;
    std::string Copyright;
};

class TXDDefaultLiveImage : public TXDDefaultImage {
    VX_CLASS(TXDDefaultLiveImage, TXDDefaultImage)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::unique_ptr<TXHitItem> Hit = MakeOwned<TXHitItem>();
};

// Writes a default's values into an item through the item's setters; false (nothing written) when the
// default does not apply to that kind of item.
bool ApplyDefaultTo(const TXDDefaultItem& def, TXDesignItem& item);
// Reads an item's current values into a default; false when the default does not fit the item.
bool CaptureDefaultFrom(TXDDefaultItem& def, const TXDesignItem& item);

// An owning list of defaults, found by name (first match), with a changed mark that the date, format and
// calendar setters set and the page's layout clears.
class TXDDefaultList {
public:
    TXDDefaultList() = default;
    TXDDefaultList(const TXDDefaultList&) = delete;
    TXDDefaultList& operator=(const TXDDefaultList&) = delete;
    int Count() const { return static_cast<int>(m_items.size()); }
    TXDDefaultItem* Item(int i) const { return m_items[static_cast<size_t>(i)].get(); }
    TXDDefaultItem* Find(const std::string& name) const;
    // Takes the default and returns it.
    template <class T>
    T* Add(std::unique_ptr<T> def) {
        T* p = def.get();
        m_items.push_back(std::move(def));
        return p;
    }
    template <class T>
    T* Add(const std::string& name) {
        auto def = MakeOwned<T>();
        def->SetNameText(name);
        return Add(std::move(def));
    }
    template <class T>
    void Replace(int i, std::unique_ptr<T> def) {
        m_items[static_cast<size_t>(i)] = std::move(def);
    }
    void Clear() { m_items.clear(); }
    // Only when an entry "Date" of the date class exists.
    void SetDate(int day, int month, int year);
    // Only when "Format" exists.
    void SetFormat(const TXFormatRecord& format);
    // Creates "VCalendar" when missing.
    void SetCalendar(TXVActiveCalendarEngine* engine);
    bool Changed() const { return m_changed; }
    void SetChanged(bool v) { m_changed = v; }

private:
    std::vector<std::unique_ptr<TXDDefaultItem>> m_items;
    bool m_changed = false;
};

// The displayed month of a calendar item from its Month and Year and today's month and year.
void DisplayedMonth(int month, int year, int todayMonth, int todayYear, int& outMonth, int& outYear);

// What the photo defaults are built from besides the pack: the user's choices.
struct TXPhotoDefaultsInput {
    TXImagePosition ImagePosition = ipCustom;
    bool UseDefaultColors = true;  // the pack's colours instead of the user's
    const TXCalendarColors* UserColors = nullptr;
    uint32_t LgID = 9;
    int PackHeaderVersion = 3;
};

// Builds "DefaultFoto" and "DefaultMonth" from the pack's current photo, and invisible placeholders
// "DefaultAd1" .. "DefaultAd4", into List (replacing entries of those names).
void BuildPhotoDefaults(const TXFotoPack& pack, const TXPhotoDefaultsInput& input, TXDDefaultList& list);

void RegisterDataDefaultClasses();

}  // namespace vx
