/*
 * Holds the live per-day state of a month and the calendar's hit areas, from which the painters'
 * hits are exported. A month keeps one owned object per day. Clearing a day resets its flags, hint
 * and areas and gives it a new DayHit, so a default image must be assigned after Clear. The
 * default day image is a shared pointer that is not owned.
 */
#include "vexa/design/XLiveObjects.h"

#include <algorithm>

namespace vx {

namespace {
const TXImageObject*& DayImage() {
    static const TXImageObject* image = nullptr;
    return image;
}
}  // namespace

void SetDefaultDayImage(const TXImageObject* image) {
    DayImage() = image;
}
const TXImageObject* DefaultDayImage() {
    return DayImage();
}

void TXDDayLiveObject::Clear() {
    Holiday = false;
    BgColor = clNone;
    TextColor = clNone;
    HasEntries = false;
    PlainHoliday = false;
    Hint.clear();
    Areas.Clear();
    DayHit = MakeOwned<TXHitImageAreasItem>();
}

void TXDDayLiveObject::ExportHits(int n, TXAreaCollection& hits) const {
    ExportHits(n, hits, DayHit->Area);
}

void TXDDayLiveObject::ExportHits(int n, TXAreaCollection& hits, const TXRect& rect) const {
    // Up to n areas are copied one by one. More areas than n become a single item over rect
    // holding them all.
    if (Areas.Count() <= n) {
        for (int i = 0; i < Areas.Count(); ++i) hits.AddCopy(*Areas.Item(i));
    } else {
        hits.AddAll(Areas, rect);
    }
}

TXDMonthLive::TXDMonthLive() {
    for (auto& day : m_days) day = MakeOwned<TXDDayLiveObject>();
}

void TXDMonthLive::Clear(const TXImageObject* defaultImage) {
    for (auto& day : m_days) {
        day->Clear();
        // DayHit was just replaced by Clear, so the image is copied into the new item.
        if (defaultImage) day->DayHit->Image->Assign(defaultImage);
    }
}

int TXDMonthLive::MaxAreas() const {
    int most = 0;
    for (const auto& day : m_days) most = std::max(most, day->Areas.Count());
    return most;
}

void TXVCalendarLive::Clear() {
    ThisMonth = nullptr;
    NextMonth = nullptr;
    Notes = nullptr;
    Areas.Clear();
}

void TXVCalendarLive::ExportHits(int, TXAreaCollection& hits) const {
    for (int i = 0; i < Areas.Count(); ++i) hits.AddCopy(*Areas.Item(i));
}

}  // namespace vx
