// The calendar data model: stored nodes with identifiers, notes, journals, events and holidays with their
// dates and recurrence rules.
#pragma once

#include <functional>
#include <string>

#include "vexa/core/XCollections.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

enum TXVFrequency : uint8_t { vfqSecondly, vfqMinutely, vfqHourly, vfqDaily, vfqWeekly, vfqMonthly, vfqYearly, vfqNone };
enum TXVRecurrenceEndType : uint8_t { vreForever, vreInstances, vreEndDate };
enum TXVSensitivityType : uint8_t { vcsPublic, vcsPrivate };
enum TXVDayColorType : uint8_t { vdcDay, vdcHoliday, vdcCustom };
enum TXVOrderType : uint8_t { vorCustom, vorAlphaAsc, vorAlphaDesc, vorDateAsc, vorDateDesc };
const TXEnumInfo& FrequencyInfo();
const TXEnumInfo& RecurrenceEndTypeInfo();
const TXEnumInfo& SensitivityTypeInfo();
const TXEnumInfo& DayColorTypeInfo();
const TXEnumInfo& OrderTypeInfo();

// The clocks the model reads for start values (local now, UTC now); tests replace them.
struct TXVClocks {
    std::function<TXDateTime()> LocalNow;
    std::function<TXDateTime()> UtcNow;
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

// State flags of stored nodes.
enum TXVState : uint8_t { vsNew = 1, vsLoaded = 2, vsHeaderLoaded = 4, vsModified = 8, vsLoadFailed = 16,
                          vsFolderMissing = 32 };

class TXCustomVDataObject : public TXFilerableObject {
    VX_CLASS(TXCustomVDataObject, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Reset() override;  // a new identifier and creation stamps
    std::string UID, ParentUID;
    TXDateTime Created = 0, LastModified = 0;
    TXCustomVDataObject* Parent = nullptr;
    int32_t OrderIndex = 2147483647;
    uint8_t States = 0;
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
    int32_t Priority = 0;
    std::string Summary, DescriptionTitle;
    std::unique_ptr<TXStreamObject> Description = MakeOwned<TXStreamObject>();
    std::unique_ptr<TXImageObject> Image = MakeOwned<TXImageObject>();
    bool ShowSummary = false, ShowDescription = false;
};

class TXVQuickNoteObject : public TXCustomVNoteObject {
    VX_CLASS(TXVQuickNoteObject, TXCustomVNoteObject)
};

class TXVJournalObject : public TXCustomVNoteObject {
    VX_CLASS(TXVJournalObject, TXCustomVNoteObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Reset() override;
    std::unique_ptr<TXVDateTimeItem> DTStart = MakeOwned<TXVDateTimeItem>();
};

class TXCustomVEventObject : public TXCustomVNoteObject {
    VX_CLASS(TXCustomVEventObject, TXCustomVNoteObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Reset() override;
    // The rule the evaluation uses: the first item, or none.
    const TXVRecurrenceItem* Rule() const { return RRule.Count() ? RRule.Item(0) : nullptr; }
    bool Enabled = true;
    std::string Category;
    std::unique_ptr<TXVDateTimeItem> DTStart = MakeOwned<TXVDateTimeItem>();
    std::unique_ptr<TXVDateTimeItem> DTEnd = MakeOwned<TXVDateTimeItem>();
    TXVRecurrenceCollection RRule;
    TXVDayColorType ColorType = vdcDay;
    TXColor TextColor = clNone, BgColor = clNone;
};

class TXVEventObject : public TXCustomVEventObject {
    VX_CLASS(TXVEventObject, TXCustomVEventObject)
};

class TXVHolidayObject : public TXVEventObject {
    VX_CLASS(TXVHolidayObject, TXVEventObject)
};

void RegisterCalendarClasses();

}  // namespace vx
