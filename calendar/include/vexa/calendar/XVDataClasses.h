// The calendar data model: stored nodes with identifiers, notes, journals, events and holidays with their
// dates and recurrence rules.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vexa/core/XCollections.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

enum TXVFrequency : uint8_t {
    vfqSecondly,
    vfqMinutely,
    vfqHourly,
    vfqDaily,
    vfqWeekly,
    vfqMonthly,
    vfqYearly,
    vfqNone
};
enum TXVRecurrenceEndType : uint8_t { vreForever, vreInstances, vreEndDate };
enum TXVSensitivityType : uint8_t { vcsPublic, vcsPrivate };
enum TXVDayColorType : uint8_t { vdcDay, vdcHoliday, vdcCustom };
enum TXVOrderType : uint8_t { vorCustom, vorAlphaAsc, vorAlphaDesc, vorDateAsc, vorDateDesc };
const TXEnumInfo& FrequencyInfo();
const TXEnumInfo& RecurrenceEndTypeInfo();
const TXEnumInfo& SensitivityTypeInfo();
const TXEnumInfo& DayColorTypeInfo();
const TXEnumInfo& OrderTypeInfo();

class TXCustomVEventObject;

// What the model takes from its surroundings: the clocks for start values (tests replace them) and the
// locale's long date format for display texts (ISO dates until the program sets it).
struct TXVClocks {
    std::function<TXDateTime()> LocalNow;
    std::function<TXDateTime()> UtcNow;
    std::function<std::string(TXDateTime)> LongDate;
    // The local date and time of a wall-clock time in a named time zone ("America/New_York"); false when
    // the zone is unknown. Unset, zoned events are shown at their own wall-clock times.
    std::function<bool(const std::string& zone, TXDateTime wall, TXDateTime& local)> ZoneToLocal;
    // The same for a zone an iCalendar file defined itself (TXCustomVEventObject::TimeZoneDefinition).
    // Unset, such events are shown at their own wall-clock times.
    std::function<bool(const std::string& definition, TXDateTime wall, TXDateTime& local)> DefinedZoneToLocal;
    // The occurrence starts of an event's kept iCalendar rules (TXCustomVEventObject::RuleText) from From
    // up to To, as wall-clock times of the event's zone, in order; false when they cannot be made. Unset
    // (a build without the iCalendar library) or failing, the event's RuleStarts are shown instead.
    std::function<bool(const TXCustomVEventObject& event, TXDateTime from, TXDateTime to,
                       std::vector<TXDateTime>& starts)>
        KeptRuleStarts;
    static TXVClocks& Instance();
};

// A new identifier: 36 upper-case hexadecimal characters in groups 8-4-4-4-12, without braces.
std::string NewUID();

class TXVDateTimeItem : public TXPersistentItem {
    VX_CLASS(TXVDateTimeItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Reset() override;  // DDate: local now
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    bool DateOnly = false;
    TXDateTime DDate = 0;
};

class TXVDateTimeCollection : public typed::TXCollection<TXVDateTimeItem> {
    VX_CLASS(TXVDateTimeCollection, TXCustomCollection)
public:
    TXVDateTimeItem* AddDate(TXDateTime date, bool dateOnly);
};

class TXVWeekDayItem : public TXPersistentItem {
    VX_CLASS(TXVWeekDayItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    int32_t Value = 0;     // 1 … 5 the n-th, -1 the last, 0 every
    uint16_t WeekDay = 0;  // 1 Monday … 7 Sunday
};

class TXVWeekDayCollection : public typed::TXCollection<TXVWeekDayItem> {
    VX_CLASS(TXVWeekDayCollection, TXCustomCollection)
public:
    TXVWeekDayItem* AddDay(int32_t value, uint16_t weekDay);
    bool HasValue(int32_t value) const;
    bool HasWeekDay(uint16_t weekDay) const;
};

class TXVRecurrenceItem : public TXPersistentItem {
    VX_CLASS(TXVRecurrenceItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    // Empties the ten collections.
    void ClearLists();
    TXVRecurrenceEndType EndType = vreForever;
    int32_t Instances = 0;
    TXDateTime EndDate = 0;
    uint8_t FirstDayOfWeek = 0;
    TXVFrequency Frequency = vfqSecondly;
    uint32_t Interval = 0;
    TXIntegerCollection ByMonth, ByWeek, ByYearDay, ByMonthDay;
    TXVWeekDayCollection ByWeekDay;
    TXIntegerCollection ByDay, ByHour, ByMin, BySec, ByPosition;
};

class TXVRecurrenceCollection : public typed::TXCollection<TXVRecurrenceItem> {
    VX_CLASS(TXVRecurrenceCollection, TXCustomCollection)
};

// What a file holds, in short: its size and the checksum of its bytes; Missing for a file that cannot be
// read. Two stamps that differ tell that someone wrote the file in between.
struct TXVFileStamp {
    bool Present = false;
    uint64_t Size = 0;
    uint32_t Crc = 0;
    bool Missing() const { return !Present; }
    friend bool operator==(const TXVFileStamp&, const TXVFileStamp&) = default;
};
TXVFileStamp FileStampOf(const std::string& path);

// State flags of stored nodes.
enum TXVDataState : uint8_t {
    dsLoadFailed = 1,
    dsNew = 2,
    dsHeaderLoaded = 4,
    dsLoaded = 8,
    dsModified = 16,
    dsFolderMissing = 32
};

class TXFiler;
class TXL;
class TXVTabObject;

class TXCustomVDataObject : public TXFilerableObject {
    VX_CLASS(TXCustomVDataObject, TXFilerableObject)
public:
    TXCustomVDataObject();
    ~TXCustomVDataObject() override;
    static void DescribeProperties(TXPropertyList& p);
    void Reset() override;  // a new identifier and creation stamps
    std::string UID, ParentUID;
    TXDateTime Created = 0, LastModified = 0;
    TXCustomVDataObject* Parent = nullptr;
    int32_t OrderIndex = 2147483647;
    uint8_t States = dsNew | dsLoaded;
    // The file label: the full file path and the name/value list rebuilt before every save.
    std::string FilePath;
    // The file as this object last read or wrote it (Missing when it was not there): a file whose stamp
    // differs now was written by someone else since.
    TXVFileStamp FileStamp;
    TXL& Label() const { return *m_label; }

    bool Has(uint8_t flag) const { return (States & flag) != 0; }
    void Set(uint8_t flag, bool on) { States = on ? (States | flag) : (States & ~flag); }

    // Created in memory under a parent: exactly dsNew + dsLoaded, a new UID, creation stamps, a file path.
    virtual void InitializeNew(TXCustomVDataObject* parent);
    // For an existing file.
    virtual void Bind(TXCustomVDataObject* parent, const std::string& filePath);
    virtual std::string DisplayText() const { return {}; }
    // Compares two nodes for a sort order: alphabetical by display text (case ignored) ascending or
    // descending; every other order leaves the insertion order (all equal).
    static int Compare(TXVOrderType order, const TXCustomVDataObject* a, const TXCustomVDataObject* b);
    virtual std::string FileExtension() const { return {}; }
    // The kind name of the container and group ("QuickNote", "Tab", …).
    virtual std::string KindName() const { return {}; }
    void PrepareLabel();
    // The tab that owns this object, following parent links; none for notebooks and volumes.
    TXVTabObject* OwningTab() const;

    // Load fully, load the header (no description), save when modified (never over a file that failed to
    // load), commit (mark modified and save).
    bool LoadFully();
    bool LoadHeader();
    bool Save();
    bool Commit();

protected:
    // The file path a new object gets.
    virtual std::string NewFilePath() const { return {}; }

private:
    bool Load(bool full);
    std::unique_ptr<TXL> m_label;
};

class TXVDataObject : public TXCustomVDataObject {
    VX_CLASS(TXVDataObject, TXCustomVDataObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXVSensitivityType SensitivityType = vcsPublic;
};

class TXCustomVNoteObject : public TXVDataObject {
    VX_CLASS(TXCustomVNoteObject, TXVDataObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    // Summary when it has a non-blank character, else DescriptionTitle.
    std::string DisplayText() const override;
    // The description and image streams follow the object's keep-data-inline flag.
    void SetDataInline(bool v) override;
    int32_t Priority = 0;
    std::string Summary, DescriptionTitle;
    std::unique_ptr<TXStreamObject> Description = MakeOwned<TXStreamObject>();
    std::unique_ptr<TXImageObject> Image = MakeOwned<TXImageObject>();
    bool ShowSummary = false, ShowDescription = false;
};

class TXVQuickNoteObject : public TXCustomVNoteObject {
    VX_CLASS(TXVQuickNoteObject, TXCustomVNoteObject)
public:
    std::string FileExtension() const override { return ".xqnote"; }
    std::string KindName() const override { return "QuickNote"; }

protected:
    std::string NewFilePath() const override;
};

class TXVJournalObject : public TXCustomVNoteObject {
    VX_CLASS(TXVJournalObject, TXCustomVNoteObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Reset() override;
    std::string DisplayText() const override;
    std::string FileExtension() const override { return ".xjournal"; }
    std::string KindName() const override { return "Journal"; }
    std::unique_ptr<TXVDateTimeItem> DTStart = MakeOwned<TXVDateTimeItem>();

protected:
    // Tab folder + year + delimiter + yyyymmdd + ".xjournal".
    std::string NewFilePath() const override;
};

class TXCustomVEventObject : public TXCustomVNoteObject {
    VX_CLASS(TXCustomVEventObject, TXCustomVNoteObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Reset() override;
    // The rule the editors show: the first item, or none. The evaluation joins the occurrences of every
    // item whose frequency repeats.
    const TXVRecurrenceItem* Rule() const { return RRule.Count() ? RRule.Item(0) : nullptr; }
    // Whether the event repeats: a repeating rule item or extra dates.
    bool Repeats() const;
    bool Enabled = true;
    std::string Category;
    std::unique_ptr<TXVDateTimeItem> DTStart = MakeOwned<TXVDateTimeItem>();
    std::unique_ptr<TXVDateTimeItem> DTEnd = MakeOwned<TXVDateTimeItem>();
    TXVRecurrenceCollection RRule;
    TXVDayColorType ColorType = vdcDay;
    TXColor TextColor = clNone, BgColor = clNone;
    // Added later; each defaults to what files without it meant.
    // Occurrences of the rules that do not take place (their start: the day for date-only events, else the
    // date and time), and extra occurrence starts, all in the event's zone.
    TXVDateTimeCollection ExDates, RDates;
    // The time zone the start, the end and the rules are wall-clock times of ("America/New_York"); empty
    // for local time.
    std::string TimeZone;
    std::string Location;
    // For items read from an iCalendar file: the file's UID of the event they come from (a series, one of
    // its moved occurrences or an occurrence spread out of a rule) and the file they were read from.
    std::string SourceUID, SourceFile;
    // Rules of an iCalendar file that the rule items cannot hold (BYSETPOS, BYWEEKNO, several times a day,
    // …), as the file wrote them: RRULE values, one a line, in the event's zone. They add their occurrences
    // to the rule items'; the iCalendar library makes them (TXVClocks::KeptRuleStarts).
    std::string RuleText;
    // The occurrence starts of RuleText over the years of the import (from RuleStartsFrom up to
    // RuleStartsTo, both 0 when unknown), in order: the months they cover are shown from them, the others
    // through the library, and all from them in builds without that library.
    TXVDateTimeCollection RuleStarts;
    TXDateTime RuleStartsFrom = 0, RuleStartsTo = 0;
    // A moved or changed occurrence of a series (the item whose UID is SourceUID): its start in the series
    // (RECURRENCE-ID), in the series' zone; 0 for every other item.
    TXDateTime RecurrenceID = 0;
    // A zone that only the iCalendar file defined (no zone database knows TimeZone): its VTIMEZONE text.
    std::string TimeZoneDefinition;
};

class TXVEventObject : public TXCustomVEventObject {
    VX_CLASS(TXVEventObject, TXCustomVEventObject)
public:
    std::string FileExtension() const override { return ".xevent"; }
    std::string KindName() const override { return "Event"; }

protected:
    std::string NewFilePath() const override;
};

class TXVHolidayObject : public TXVEventObject {
    VX_CLASS(TXVHolidayObject, TXVEventObject)
public:
    std::string DisplayText() const override;
    std::string FileExtension() const override { return ".xholiday"; }
    std::string KindName() const override { return "Holiday"; }
};

// A file name in a folder that is not taken: Folder + Name + Ext, or with 1, 2, … inserted before Ext.
std::string FreeItemPath(const std::string& folder, const std::string& name, const std::string& ext);
// A date in the locale's long date format (TXVClocks::LongDate), or "yyyy-mm-dd".
std::string DateText(TXDateTime date);

void RegisterCalendarClasses();

}  // namespace vx
