// What the calendar default computes for a month grid or a schedule: per day the holiday mark, custom
// colours, the hint and the clickable pictures; for a schedule the month records and notes it lists.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "vexa/core/XPersistent.h"
#include "vexa/design/XHitItems.h"

namespace vx {

struct TXVActiveMonth;
class TXVQuickNoteObject;

class TXDesignLiveObject : public TXPersistent {
    VX_CLASS(TXDesignLiveObject, TXPersistent)
public:
    // Hands the object's clickable areas to a collection.
    virtual void ExportHits(int /*n*/, TXAreaCollection& /*hits*/) const {}
};

class TXDDayLiveObject : public TXDesignLiveObject {
    VX_CLASS(TXDDayLiveObject, TXDesignLiveObject)
public:
    bool Holiday = false;
    TXColor BgColor = clNone, TextColor = clNone;
    // The day has an event or a journal page; a holiday that keeps the day colours falls on it.
    bool HasEntries = false, PlainHoliday = false;
    std::string Hint;
    TXImageAreaCollection Areas;  // one per picture shown on the day
    std::unique_ptr<TXHitImageAreasItem> DayHit = MakeOwned<TXHitImageAreasItem>();
    void Clear();
    // With at most N areas, copies of all of them; otherwise one area that holds them all, at Rect.
    void ExportHits(int n, TXAreaCollection& hits) const override;
    void ExportHits(int n, TXAreaCollection& hits, const TXRect& rect) const;
};

class TXDMonthLive : public TXDesignLiveObject {
    VX_CLASS(TXDMonthLive, TXDesignLiveObject)
public:
    TXDMonthLive();
    // Day 1..31.
    TXDDayLiveObject& Day(int day) const { return *m_days.at(static_cast<size_t>(day - 1)); }
    // Resets every day; each day's own hit gets DefaultImage when given.
    void Clear(const TXImageObject* defaultImage = nullptr);
    // The largest number of picture areas of any day.
    int MaxAreas() const;

private:
    std::array<std::unique_ptr<TXDDayLiveObject>, 31> m_days;
};

class TXVCalendarLive : public TXDesignLiveObject {
    VX_CLASS(TXVCalendarLive, TXDesignLiveObject)
public:
    const TXVActiveMonth* ThisMonth = nullptr;  // not owned
    const TXVActiveMonth* NextMonth = nullptr;
    TXVQuickNoteObject* Notes = nullptr;
    TXAreaCollection Areas;
    void Clear();
    void ExportHits(int n, TXAreaCollection& hits) const override;
};

// The picture every day's own hit area shows when the program has set one.
void SetDefaultDayImage(const TXImageObject* image);
const TXImageObject* DefaultDayImage();

}  // namespace vx
