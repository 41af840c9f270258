// iCalendar (.ics) files: holidays and events read into a calendar store and written out of it. Only the
// implementation knows the iCalendar library; this interface and the calendar model do not.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vexa/calendar/XVTree.h"

namespace vx {

// Where the date-only and the timed items of a file go.
enum TXVICalendarTarget : uint8_t {
    vitAuto,      // all-day items become holidays (ordinary day colours), timed ones events
    vitHolidays,  // everything becomes a holiday with the holiday colours; a timed item one of the days it
                  // touches (date-only, first to last day)
    vitEvents     // everything becomes an event
};

struct TXVICalendarImportOptions {
    TXVICalendarTarget target = vitAuto;
    // The years a rule our recurrence rules cannot express is spread over as single occurrences; 0 and 0
    // for this year and the next two.
    int windowFrom = 0, windowTo = 0;
    // The local time zone ("Europe/Berlin", "UTC"; the platform's SystemTimeZoneName tells the system's);
    // empty for UTC.
    std::string localZone;
    // Hard cap on the single occurrences one expanded item gives.
    int maxOccurrences = 2000;
};

struct TXVICalendarItemNote {
    std::string uid, summary, reason;
};

struct TXVICalendarImportReport {
    bool refused = false;  // the file is not iCalendar or is damaged: nothing was changed
    int line = 0;          // the line the refusal names (1 the first)
    std::string error;
    // Moved: stored in the other tab (a holiday read as an event, or the other way round), now in this one.
    int added = 0, updated = 0, moved = 0, expanded = 0, skipped = 0;
    // Why items were skipped, which rules were expanded into single occurrences (and over which years), and
    // which items moved from which tab to which.
    std::vector<TXVICalendarItemNote> skippedItems, expandedItems, movedItems;
    bool failedSave = false;  // an item could not be written (its file is named in the notes)
};

// Reads the bytes of an .ics file into holidays and events that belong to no store (their UIDs those of the
// file; single occurrences of an expanded rule get the UID, "/" and their start), nothing saved. The category
// lists, when given, are the choices a file's CATEGORIES are matched against.
TXVICalendarImportReport ReadICalendar(const std::string& bytes, const TXVICalendarImportOptions& options,
                                       std::vector<std::unique_ptr<TXCustomVEventObject>>& items,
                                       const TXStrings* holidayCategories = nullptr,
                                       const TXStrings* eventCategories = nullptr);

// Reads the bytes of an .ics file into the store's holidays and events tabs, saving every added or changed
// item. An item whose UID is already in its tab updates that item instead of adding one; one whose UID is
// stored in the other tab moves there: written into its tab with the same UID, then removed from the other.
TXVICalendarImportReport ImportICalendar(TXVCalendars& calendars, const std::string& bytes,
                                         const TXVICalendarImportOptions& options = {});

struct TXVICalendarExportOptions {
    bool holidays = true, events = true;
    std::string localZone;  // as for the import
};

// The holidays and events of the store as one iCalendar text.
std::string ExportICalendar(TXVCalendars& calendars, const TXVICalendarExportOptions& options = {});
// The same, saved through the safe save; false when the file cannot be written.
bool ExportICalendarFile(TXVCalendars& calendars, const std::string& fileName,
                         const TXVICalendarExportOptions& options = {});

}  // namespace vx
