// iCalendar (.ics) files: holidays and events read into a calendar store and written out of it. Only the
// implementation knows the iCalendar library; this interface and the calendar model do not.
#pragma once

#include <functional>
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
    // The file read (its full path): a later import of the same file removes what the earlier one made of
    // events that are no longer in it. Empty: only the events the file names are replaced.
    std::string sourceFile;
    // An IANA zone name for a name the iCalendar library does not know (the Windows names such as
    // "Pacific Standard Time"); an empty answer for none.
    std::function<std::string(const std::string&)> zoneResolver;
};

struct TXVICalendarItemNote {
    std::string uid, summary, reason;
};

struct TXVICalendarImportReport {
    bool refused = false;  // the file is not iCalendar or is damaged: nothing was changed
    int line = 0;          // the line the refusal names (1 the first)
    std::string error;
    // Moved: stored in the other tab (a holiday read as an event, or the other way round), now in this one.
    // Removed: made by an earlier import of the file's events, and no longer made (an occurrence of a
    // series that is one now, an event gone from the file).
    int added = 0, updated = 0, moved = 0, expanded = 0, skipped = 0, removed = 0;
    // Why items were skipped, which rules were expanded into single occurrences (and over which years),
    // which items moved from which tab to which and which were removed; and what was left out or taken
    // otherwise than written (a damaged property with its line, an unknown time zone).
    std::vector<TXVICalendarItemNote> skippedItems, expandedItems, movedItems, removedItems, notes;
    bool failedSave = false;  // an item could not be written (its file is named in the notes)
};

// Reads the bytes of an .ics file into holidays and events that belong to no store, nothing saved. An event
// stays one item: its rules, its left-out dates (EXDATE, and the original starts of moved or cancelled
// occurrences) and its extra dates (RDATE); a series in a zone other than the local one keeps its zone. A
// moved or changed occurrence (RECURRENCE-ID) is an item of its own, with its start in the series. A rule
// our rules cannot express is kept as the file wrote it (RuleText, its starts over the window in
// RuleStarts); only those of holidays made of timed occurrences, and the rules of a series in a zone that
// has no name others know, are spread over the window as single occurrences. Item UIDs are the file's (a
// moved occurrence and a single occurrence get the UID, "/" and their start; a second event with the same UID
// the UID, "#2"); SourceUID is the file's UID and SourceFile the options' sourceFile. A damaged property is
// left out (a damaged start leaves out the event), said with its line in the notes; a byte-order mark is
// skipped. The category lists, when given, are the choices a file's CATEGORIES are matched against.
TXVICalendarImportReport ReadICalendar(const std::string& bytes, const TXVICalendarImportOptions& options,
                                       std::vector<std::unique_ptr<TXCustomVEventObject>>& items,
                                       const TXStrings* holidayCategories = nullptr,
                                       const TXStrings* eventCategories = nullptr);

// Reads the bytes of an .ics file into the store's holidays and events tabs, saving every added or changed
// item. An item whose UID is already in its tab updates that item instead of adding one; one whose UID is
// stored in the other tab moves there: written into its tab with the same UID, then removed from the other.
// Stored items of the file's events that the import no longer makes are removed, and so are those an
// earlier import of the same sourceFile made of events the file no longer has: the store then holds what a
// fresh import of the file gives.
TXVICalendarImportReport ImportICalendar(TXVCalendars& calendars, const std::string& bytes,
                                         const TXVICalendarImportOptions& options = {});

struct TXVICalendarExportOptions {
    bool holidays = true, events = true;
    std::string localZone;  // as for the import
};

// The conversion of wall-clock times in a named zone into the local zone through the iCalendar library's
// zones, for TXVClocks::ZoneToLocal.
bool ICalendarZoneToLocal(const std::string& zone, TXDateTime wall, const std::string& localZone,
                          TXDateTime& local);

// The starts of an event's kept iCalendar rules (RuleText) from From up to To, as wall-clock times of its
// zone (its TimeZone, or LocalZone), for TXVClocks::KeptRuleStarts.
bool ICalendarKeptRuleStarts(const TXCustomVEventObject& event, TXDateTime from, TXDateTime to,
                             const std::string& localZone, std::vector<TXDateTime>& starts);
// The conversion of wall-clock times in a zone an iCalendar file defined (its VTIMEZONE text) into the
// local zone, for TXVClocks::DefinedZoneToLocal.
bool ICalendarDefinedZoneToLocal(const std::string& definition, TXDateTime wall, const std::string& localZone,
                                 TXDateTime& local);
// Lets the month evaluator use the library: sets TXVClocks::KeptRuleStarts and DefinedZoneToLocal, which
// ask LocalZone for the local zone's name at every call.
void UseICalendarEvaluation(std::function<std::string()> localZone);

// The holidays and events of the store as one iCalendar text.
std::string ExportICalendar(TXVCalendars& calendars, const TXVICalendarExportOptions& options = {});
// The same, saved through the safe save; false when the file cannot be written.
bool ExportICalendarFile(TXVCalendars& calendars, const std::string& fileName,
                         const TXVICalendarExportOptions& options = {});

}  // namespace vx
