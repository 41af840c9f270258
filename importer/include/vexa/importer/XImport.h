// The import of the previous generation's diary, holidays and quick note into the calendar store: journals,
// holidays and the default quick note, written as the main program reads them at its next start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vexa/calendar/XVDataClasses.h"

namespace vx {

// The default calendar record of the store ("Default\Folder.xcalendar").
class TXVCalendarObject : public TXCustomVDataObject {
    VX_CLASS(TXVCalendarObject, TXCustomVDataObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool Enabled = true;
    std::string Summary, Version, ProdID, Calscale, Method;
    std::string FileExtension() const override { return ".xcalendar"; }
    std::string KindName() const override { return "Calendar"; }
};

// The question before anything is written: true to import.
class IXImportQuestion {
public:
    virtual ~IXImportQuestion() = default;
    virtual bool Ask(const std::string& message) = 0;
};

// The question's text.
extern const char* const kImportQuestion;

struct TXImportCounts {
    int imported = 0, skipped = 0, failed = 0;
};

struct TXImportReport {
    bool asked = false, declined = false;
    bool storeOpened = false;
    TXImportCounts pages, holidays, notes;
    // One line for every record or file that was damaged, could not be read or could not be written.
    std::vector<std::string> problems;
    bool Ok() const { return problems.empty(); }
    // "pages: 3 imported, 0 skipped, 0 failed; holidays: …; notes: …"
    std::string Summary() const;
};

struct TXImportRequest {
    // The previous generation's installation folder (with or without a trailing delimiter).
    std::string OldFolder;
    // The calendar root: the main program's data folder + "Calendars".
    std::string CalendarRoot;
    // The clock of the new objects' dates and stamps (local and UTC); the system's when empty.
    std::function<TXDateTime()> LocalNow, UtcNow;
    // Asked once before anything is written; no question service means yes.
    IXImportQuestion* Question = nullptr;
    // Called after every record (a window keeps painting).
    std::function<void()> Pump;
};

// The three files of the old folder that the import reads.
inline constexpr const char* kOldDiaryFile = "wdiary.dat";
inline constexpr const char* kOldHolidayFile = "wholiday.dat";
inline constexpr const char* kOldNotesFile = "wnotes.dat";
// Whether the folder holds at least one of them.
bool HasOldData(const std::string& folder);

// Runs the import: asks, opens the store, then the diary pages, the holidays and the quick note.
TXImportReport ImportOldData(const TXImportRequest& request);

// The day of an old record's key ("yyyy/mm/dd", "/" removed, then the day key's rules); false when it names
// no day of the years 1 to 9999.
bool OldDiaryDay(const std::string& idx, TXDateTime& day);
// The date of an old holiday: characters 1-4, 6-7 and 9-10, each falling back to Today's part; false when
// they give no valid date.
bool OldHolidayDate(const std::string& idx, TXDateTime today, TXDateTime& date);

}  // namespace vx
