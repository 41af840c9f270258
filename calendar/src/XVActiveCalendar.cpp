/*
 * Builds per-day entry lists for calendar months on demand and keeps months that are already built
 * up to date as events change. FindOrAddYear creates a year of 12 months with 31 day slots each.
 * EnsureMonth fills a month once: it links journals, expands holidays and events through
 * EvaluateMonth into entries, and then Summarize sorts each day and derives its holiday flag and
 * colours. EventAdded and EventRemoved patch the lists in place instead of recomputing months.
 * Years are held through unique_ptr in m_years, so appending a year never moves the months and
 * days that callers hold references to.
 */
#include "vexa/calendar/XVActiveCalendar.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {
// Minutes since midnight, with seconds dropped; 14:30 gives 14 * 60 + 30 = 870.
int16_t MinuteOfDay(TXDateTime dt) {
    TXDateParts p = DecodeDateTime(dt);
    return static_cast<int16_t>(p.hour * 60 + p.minute);
}
}  // namespace

int TXVActiveCalendarEngine::FindOrAddYear(int year) {
    // Linear search; years sit in the order they were first asked for, not sorted.
    for (size_t i = 0; i < m_years.size(); ++i)
        if (m_years[i]->year == year) return static_cast<int>(i);
    auto y = std::make_unique<TXVActiveYear>();
    y->year = static_cast<uint16_t>(year);
    y->firstDay = EncodeDate(year, 1, 1);
    for (int m = 1; m <= 12; ++m) {
        TXVActiveMonth& month = y->months[static_cast<size_t>(m - 1)];
        month.year = static_cast<uint16_t>(year);
        month.month = static_cast<uint16_t>(m);
        month.firstDay = EncodeDate(year, m, 1);
        // All 31 slots are filled in every month, so a day can be indexed by day number without a
        // range check against the month's length.
        for (int d = 1; d <= 31; ++d) {
            TXVActiveDay& day = month.days[static_cast<size_t>(d - 1)];
            day.year = month.year;
            day.month = month.month;
            day.day = static_cast<uint16_t>(d);
            // In a month whose Length() is 30, slot 31 gets date 0 and slot 5 gets firstDay + 4; a
            // zero date matches no journal.
            day.date = d <= month.Length() ? month.firstDay + d - 1 : 0;  // 30 February has no date
        }
    }
    m_years.push_back(std::move(y));
    return static_cast<int>(m_years.size()) - 1;
}

TXVActiveMonth& TXVActiveCalendarEngine::EnsureMonth(int year, int month) {
    // The month is 1-based and is not range-checked, so it must lie in 1..12.
    TXVActiveMonth& m = Year(FindOrAddYear(year)).months[static_cast<size_t>(month - 1)];
    // Once computed, a month is never rebuilt here; later changes reach it only through
    // EventAdded, EventRemoved and the journal calls.
    if (!m.computed) {
        LinkJournals(m);
        ComputeEntries(m);
        m.computed = true;
    }
    return m;
}

void TXVActiveCalendarEngine::LinkJournals(TXVActiveMonth& m) {
    // With no tree or journal tab, each day keeps whatever journal pointer it already had.
    if (!m_calendars || !m_calendars->Journals) return;
    const TXVDataList& items = m_calendars->Journals->Items;
    for (int d = 1; d <= m.Length(); ++d) {
        TXVActiveDay& day = m.days[static_cast<size_t>(d - 1)];
        day.journal = nullptr;
        for (int i = 0; i < items.Count(); ++i) {
            auto* j = static_cast<TXVJournalObject*>(items.Item(i));
            // The time part is dropped with floor before comparing to the day's serial date. The
            // first matching item ends the search even when it fails to load, which leaves that
            // day without a journal.
            if (std::floor(j->DTStart->DDate) != day.date) continue;
            j->LoadFully();
            if (j->Has(dsLoaded)) day.journal = j;
            break;
        }
    }
}

TXVMonthMask TXVActiveCalendarEngine::AddEntries(TXVActiveMonth& m, TXCustomVEventObject* event) {
    ++m_evaluations;
    TXVMonthMask mask = EvaluateMonth(*event, m.year, m.month);
    const int16_t start = MinuteOfDay(event->DTStart->DDate), end = MinuteOfDay(event->DTEnd->DDate);
    for (int d = 1; d <= m.Length(); ++d) {
        uint8_t bits = mask.days[static_cast<size_t>(d - 1)];
        if (!bits) continue;
        // Serial date of day d, counted from the month's first day.
        auto dayNumber = static_cast<int32_t>(m.firstDay) + d - 1;
        const int16_t ownStart = mask.startMinute[static_cast<size_t>(d - 1)],
                      ownEnd = mask.endMinute[static_cast<size_t>(d - 1)];
        // Minutes the mask gives for this day override the event's own start and end time;
        // kVNoMinute means the mask gives none.
        const int16_t s = ownStart != kVNoMinute ? ownStart : start, e = ownEnd != kVNoMinute ? ownEnd : end;
        std::vector<TXVActiveEventObject>& entries = m.days[static_cast<size_t>(d - 1)].entries;
        // One entry per bit, in the order 1, 8, 4, 2, 16.
        if (bits & vdmAllDay) entries.push_back({dayNumber, -1, -1, event});
        if (bits & vdmMiddleDay) entries.push_back({dayNumber, -1, 1441, event});
        if (bits & vdmFirstDay) entries.push_back({dayNumber, s, 1441, event});
        if (bits & vdmTimed) entries.push_back({dayNumber, s, e, event});
        if (bits & vdmLastDay) entries.push_back({dayNumber, -1, e, event});
    }
    return mask;
}

void TXVActiveCalendarEngine::ComputeEntries(TXVActiveMonth& m) {
    // Cleared first, so that recomputing a month does not append a second copy of each entry.
    for (int d = 1; d <= m.Length(); ++d) m.days[static_cast<size_t>(d - 1)].entries.clear();
    // Holidays first, then the stored events: the day summary puts holidays before events either way.
    if (m_calendars)
        for (TXVTabObject* tab : {static_cast<TXVTabObject*>(m_calendars->Holidays),
                                  static_cast<TXVTabObject*>(m_calendars->Events)}) {
            if (!tab) continue;
            for (int i = 0; i < tab->Items.Count(); ++i)
                if (auto* event = dynamic_cast<TXCustomVEventObject*>(tab->Items.Item(i)))
                    AddEntries(m, event);
        }
    for (int d = 1; d <= m.Length(); ++d) Summarize(m.days[static_cast<size_t>(d - 1)]);
}

void TXVActiveCalendarEngine::Summarize(TXVActiveDay& d) {
    d.holiday = false;
    d.bgColor = d.textColor = clNone;
    // Each entry is tagged once with whether its event is a holiday object, so the sort never
    // repeats the dynamic_cast.
    auto isHoliday = [](const TXVActiveEventObject& e) {
        return dynamic_cast<TXVHolidayObject*>(e.event) != nullptr;
    };
    // Holidays first, among them by order index (equal: list order); other events by start minute. Whether
    // an entry is a holiday is asked once per entry, not at every comparison.
    std::vector<std::pair<TXVActiveEventObject, bool>> tagged;
    tagged.reserve(d.entries.size());
    for (const TXVActiveEventObject& e : d.entries) tagged.emplace_back(e, isHoliday(e));
    // The stable sort keeps list order among equal keys. Non-holiday entries with start -1
    // (all-day or middle-day) come before timed ones.
    std::stable_sort(tagged.begin(), tagged.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second;
        if (a.second) return a.first.event->OrderIndex < b.first.event->OrderIndex;
        return a.first.startMinute < b.first.startMinute;
    });
    for (size_t i = 0; i < tagged.size(); ++i) d.entries[i] = tagged[i].first;
    // A vdcHoliday entry only sets the flag and the scan goes on, so a later vdcCustom holiday
    // still supplies the colours. The first custom one wins, and the loop stops there.
    for (const auto& [e, holiday] : tagged) {
        if (!holiday) continue;
        if (e.event->ColorType == vdcHoliday) {
            d.holiday = true;
        } else if (e.event->ColorType == vdcCustom) {
            d.holiday = true;
            d.bgColor = e.event->BgColor;
            d.textColor = e.event->TextColor;
            break;
        }
    }
}

// Only computed months are patched; a month computed later reads the event from its tab. Old
// entries for the event are removed before adding, so updating an event does not double its
// entries.
void TXVActiveCalendarEngine::EventAdded(TXCustomVEventObject* event) {
    for (auto& y : m_years)
        for (TXVActiveMonth& m : y->months) {
            if (!m.computed) continue;
            // A month computed after the item joined its tab holds it already.
            bool had = false;
            for (TXVActiveDay& d : m.days)
                for (size_t i = d.entries.size(); i-- > 0;)
                    if (d.entries[i].event == event) {
                        // Erasing from the back keeps the remaining indices valid.
                        d.entries.erase(d.entries.begin() + static_cast<long>(i));
                        had = true;
                    }
            // Days are resummarized only when the event now falls in the month or had entries
            // there before.
            if (!AddEntries(m, event).touched && !had) continue;
            for (int d = 1; d <= m.Length(); ++d) Summarize(m.days[static_cast<size_t>(d - 1)]);
        }
}

// All months are scanned, computed or not; only days that actually lost entries are resummarized.
void TXVActiveCalendarEngine::EventRemoved(TXCustomVEventObject* event) {
    for (auto& y : m_years)
        for (TXVActiveMonth& m : y->months)
            for (TXVActiveDay& d : m.days) {
                size_t before = d.entries.size();
                for (size_t i = d.entries.size(); i-- > 0;)
                    if (d.entries[i].event == event)
                        d.entries.erase(d.entries.begin() + static_cast<long>(i));
                if (d.entries.size() != before) Summarize(d);
            }
}

// Creates the year when it is missing. Month and day from the decoded date index the slots
// directly.
TXVActiveDay* TXVActiveCalendarEngine::DayOf(TXDateTime date) {
    TXDateParts p = DecodeDateTime(std::floor(date));
    TXVActiveYear& y = Year(FindOrAddYear(p.year));
    return &y.months[static_cast<size_t>(p.month - 1)].days[static_cast<size_t>(p.day - 1)];
}

// Sets the pointer even in a month not yet computed; EnsureMonth later rebuilds it from the
// journal tab through LinkJournals.
void TXVActiveCalendarEngine::JournalAttached(TXVJournalObject* journal) {
    TXVActiveDay* day = DayOf(journal->DTStart->DDate);
    journal->LoadFully();
    if (journal->Has(dsLoaded)) day->journal = journal;
}

// Clears whatever journal the day holds, whether or not it is this one.
void TXVActiveCalendarEngine::JournalDetached(TXVJournalObject* journal) {
    DayOf(journal->DTStart->DDate)->journal = nullptr;
}

}  // namespace vx
