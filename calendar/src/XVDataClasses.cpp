/*
 * Implements the stored calendar objects and their helpers: a base data object with UID,
 * timestamps, file path and state flags, then notes, journals, events and holidays. Their property
 * lists drive the filer. Objects are bound to a file and read lazily: Load reads either the header
 * or the full contents and records the outcome in the state flags. Save writes only modified
 * objects that are loaded or new, and never one whose load failed; Commit forces a save. Current
 * time and long date text come through TXVClocks.Instance(), whose hooks can be replaced.
 */
#include "vexa/calendar/XVDataClasses.h"

#include <climits>
#include <cmath>
#include <random>

#include <cstdio>
#include <filesystem>

#include "vexa/calendar/XVDataFiler.h"
#include "vexa/calendar/XVTree.h"
#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XStreams.h"

namespace vx {

const TXEnumInfo& FrequencyInfo() {
    // Built once, on first use, as a function-local static.
    static const TXEnumInfo info("TXVFrequency", {"vfqSecondly", "vfqMinutely", "vfqHourly", "vfqDaily",
                                                  "vfqWeekly", "vfqMonthly", "vfqYearly", "vfqNone"});
    return info;
}
const TXEnumInfo& RecurrenceEndTypeInfo() {
    static const TXEnumInfo info("TXVRecurrenceEndType", {"vreForever", "vreInstances", "vreEndDate"});
    return info;
}
const TXEnumInfo& SensitivityTypeInfo() {
    static const TXEnumInfo info("TXVSensitivityType", {"vcsPublic", "vcsPrivate"});
    return info;
}
const TXEnumInfo& DayColorTypeInfo() {
    static const TXEnumInfo info("TXVDayColorType", {"vdcDay", "vdcHoliday", "vdcCustom"});
    return info;
}
const TXEnumInfo& OrderTypeInfo() {
    static const TXEnumInfo info("TXVOrderType",
                                 {"vorCustom", "vorAlphaAsc", "vorAlphaDesc", "vorDateAsc", "vorDateDesc"});
    return info;
}

TXVClocks& TXVClocks::Instance() {
    // The default clocks read system local and UTC time; the last two hooks start null, and
    // DateText checks LongDate before calling it.
    static TXVClocks clocks{[] { return TXSystemTimeSource::Instance().LocalNow(); },
                            [] { return TXSystemTimeSource::Instance().UtcNow(); }, nullptr, nullptr};
    return clocks;
}

// Makes 128 random bits into a version-4 UUID text of 32 uppercase hex digits in groups of
// 8-4-4-4-12.
std::string NewUID() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const char hex[] = "0123456789ABCDEF";
    uint64_t a = rng(), b = rng();
    // Bits 12..15 of the first word become the first digit of the third group, so that digit is
    // always 4.
    a = (a & ~(uint64_t{0xF} << 12)) | (uint64_t{4} << 12);  // version 4
    // The top two bits of the second word become 10, so the fourth group starts with 8, 9, A or B.
    b = (b & ~(uint64_t{0x3} << 62)) | (uint64_t{2} << 62);  // variant 10
    std::string out;
    for (int i = 0; i < 32; ++i) {
        uint64_t word = i < 16 ? a : b;
        // i % 16 walks each word's nibbles from the highest to the lowest.
        out += hex[(word >> (4 * (15 - i % 16))) & 0xF];
        // Hyphens after digits 8, 12, 16 and 20 give 36 characters in all.
        if (i == 7 || i == 11 || i == 15 || i == 19) out += '-';
    }
    return out;
}

void TXVDateTimeItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXVDateTimeItem> b(p);
    b.Boolean("DateOnly", &TXVDateTimeItem::DateOnly);
    b.DateTime("DDate", &TXVDateTimeItem::DDate);
}

void TXVDateTimeItem::Reset() {
    TXPersistentItem::Reset();
    // A reset item defaults to the local time now.
    DDate = TXVClocks::Instance().LocalNow();
}

TXVDateTimeItem* TXVDateTimeCollection::AddDate(TXDateTime date, bool dateOnly) {
    TXVDateTimeItem* item = Add();
    item->DDate = date;
    item->DateOnly = dateOnly;
    return item;
}

void TXVWeekDayItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXVWeekDayItem> b(p);
    b.Integer("Value", &TXVWeekDayItem::Value);
    b.Integer("WeekDay", &TXVWeekDayItem::WeekDay);
}

TXVWeekDayItem* TXVWeekDayCollection::AddDay(int32_t value, uint16_t weekDay) {
    TXVWeekDayItem* item = Add();
    item->Value = value;
    item->WeekDay = weekDay;
    return item;
}

bool TXVWeekDayCollection::HasValue(int32_t value) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Value == value) return true;
    return false;
}

bool TXVWeekDayCollection::HasWeekDay(uint16_t weekDay) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->WeekDay == weekDay) return true;
    return false;
}

void TXVRecurrenceItem::DescribeProperties(TXPropertyList& p) {
    using R = TXVRecurrenceItem;
    TXPropertyBuilder<R> b(p);
    b.Enum("EndType", &R::EndType, RecurrenceEndTypeInfo(), vreForever);
    b.Integer("Instances", &R::Instances);
    b.DateTime("EndDate", &R::EndDate);
    b.Integer("FirstDayOfWeek", &R::FirstDayOfWeek);
    b.Enum("Frequency", &R::Frequency, FrequencyInfo(), vfqSecondly);
    b.Integer("Interval", &R::Interval);
    b.Collection("ByMonth", &R::ByMonth);
    b.Collection("ByWeek", &R::ByWeek);
    b.Collection("ByYearDay", &R::ByYearDay);
    b.Collection("ByMonthDay", &R::ByMonthDay);
    b.Collection("ByWeekDay", &R::ByWeekDay);
    b.Collection("ByDay", &R::ByDay);
    b.Collection("ByHour", &R::ByHour);
    b.Collection("ByMin", &R::ByMin);
    b.Collection("BySec", &R::BySec);
    b.Collection("ByPosition", &R::ByPosition);
}

void TXVRecurrenceItem::ClearLists() {
    // Clears the ten By lists only; frequency, interval and end settings stay as they are.
    for (TXPlatformCollection* c :
         std::initializer_list<TXPlatformCollection*>{&ByMonth, &ByWeek, &ByYearDay, &ByMonthDay, &ByWeekDay,
                                                      &ByDay, &ByHour, &ByMin, &BySec, &ByPosition})
        c->Clear();
}

std::string FreeItemPath(const std::string& folder, const std::string& name, const std::string& ext) {
    std::error_code ec;
    std::string path = folder + name + ext;
    // An error from exists counts as the path being free.
    if (!std::filesystem::exists(PathFromUtf8(path), ec)) return path;
    // When "/t/ABC.xevent" exists, tries "/t/ABC1.xevent", then "/t/ABC2.xevent", and so on; empty
    // only when every number is taken.
    for (int32_t n = 1; n < INT32_MAX; ++n) {
        path = folder + name + std::to_string(n) + ext;
        if (!std::filesystem::exists(PathFromUtf8(path), ec)) return path;
    }
    return {};
}

std::string DateText(TXDateTime date) {
    // The time part is dropped. The LongDate hook is used when set, else year-month-day with zero
    // padding, such as "2024-03-05".
    if (TXVClocks::Instance().LongDate) return TXVClocks::Instance().LongDate(std::floor(date));
    TXDateParts p = DecodeDateTime(std::floor(date));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

TXCustomVDataObject::TXCustomVDataObject() : m_label(MakeOwned<TXL>()) {}
TXCustomVDataObject::~TXCustomVDataObject() = default;

int TXCustomVDataObject::Compare(TXVOrderType order, const TXCustomVDataObject* a,
                                 const TXCustomVDataObject* b) {
    // Orders other than alphabetical compare every pair as equal, so a stable sort keeps the
    // existing order.
    if (order != vorAlphaAsc && order != vorAlphaDesc) return 0;
    try {
        int c = CompareTextAscii(a->DisplayText(), b->DisplayText());
        return order == vorAlphaAsc ? c : -c;
    } catch (...) {
        return 0;  // a comparison that fails counts as equal
    }
}

void TXCustomVDataObject::InitializeNew(TXCustomVDataObject* parent) {
    // A new object counts as loaded, so Load never reads a file over it.
    States = dsNew | dsLoaded;
    Parent = parent;
    UID = NewUID();
    Created = LastModified = TXVClocks::Instance().UtcNow();
    // The path is made last, because NewFilePath uses the UID and finds the tab through Parent.
    FilePath = NewFilePath();
}

void TXCustomVDataObject::Bind(TXCustomVDataObject* parent, const std::string& filePath) {
    Parent = parent;
    FilePath = filePath;
    // With no state flags, the next Load reads the file.
    States = 0;  // read from its file when needed
}

void TXCustomVDataObject::PrepareLabel() {
    // The label info is rebuilt before each write from class, UID and parent UID.
    Label().Info.Clear();
    Label().Info.SetValue("Class", ClassName());
    Label().Info.SetValue("UID", UID);
    Label().Info.SetValue("ParentUID", ParentUID);
}

TXVTabObject* TXCustomVDataObject::OwningTab() const {
    // Nearest tab ancestor; objects with no tab above them get null.
    for (TXCustomVDataObject* p = Parent; p; p = p->Parent)
        if (auto* tab = dynamic_cast<TXVTabObject*>(p)) return tab;
    return nullptr;
}

bool TXCustomVDataObject::Load(bool full) {
    // A full request is satisfied only by a full load; a header request by either kind.
    if (Has(dsLoaded) || (!full && Has(dsHeaderLoaded))) return true;
    std::error_code ec;
    auto done = [this](bool loaded, bool header) {
        Set(dsLoadFailed, false);
        Set(dsHeaderLoaded, header);
        Set(dsLoaded, loaded);
        Set(dsModified, false);
        Set(dsFolderMissing, false);
    };
    if (FilePath.empty() || !std::filesystem::exists(PathFromUtf8(FilePath), ec)) {
        FileStamp = {};
        // Counts as fully loaded even when only the header was asked for.
        done(true, false);  // a missing file is an empty object
        return true;
    }
    // What an editor will save over is remembered as it was read (headers alone are never saved).
    if (full) FileStamp = FileStampOf(FilePath);
    bool ok = LoadObjectFromFile(*this, FilerOf<TXVDataObjectFiler>(), full ? vlkFull : vlkHeader, FilePath);
    // dsLoadFailed blocks Save, so the unread file keeps its contents.
    if (!ok) {
        Set(dsLoadFailed, true);
        Set(dsHeaderLoaded, false);
        Set(dsLoaded, false);
        Set(dsModified, false);
        return false;
    }
    // After a header load, dsLoaded stays false, so a later LoadFully reads the file again.
    done(full, !full);
    return true;
}

TXVFileStamp FileStampOf(const std::string& path) {
    // Size and CRC32 of the file bytes; an unreadable file gives a stamp with Present false.
    TXVFileStamp stamp;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return stamp;
    stamp.Present = true;
    stamp.Size = bytes.size();
    stamp.Crc = Crc32(bytes);
    return stamp;
}

bool TXCustomVDataObject::LoadFully() {
    return Load(true);
}
bool TXCustomVDataObject::LoadHeader() {
    return Load(false);
}

bool TXCustomVDataObject::Save() {
    // A file that failed to load is never written over.
    if (!Has(dsModified) || !(Has(dsLoaded) || Has(dsNew)) || Has(dsLoadFailed)) return true;
    if (FilePath.empty()) return SetResult(false, errWrite, 0, 0, "no file name for " + ClassName());
    std::error_code ec;
    // Errors are ignored here; a missing folder makes the save fail instead.
    std::filesystem::create_directories(PathFromUtf8(FilePath).parent_path(), ec);
    PrepareLabel();
    if (!SafeSaveObjectToFile(*this, FilerOf<TXVDataObjectFiler>(), vlkFull, FilePath)) return false;
    // The stamp is taken again after writing, so it describes the object's own file.
    FileStamp = FileStampOf(FilePath);
    Set(dsNew, false);
    Set(dsModified, false);
    return true;
}

bool TXCustomVDataObject::Commit() {
    // Clearing dsNew means an object that is not loaded writes nothing and still returns true.
    Set(dsNew, false);
    Set(dsModified, true);
    return Save();
}

void TXCustomVDataObject::DescribeProperties(TXPropertyList& p) {
    using D = TXCustomVDataObject;
    TXPropertyBuilder<D> b(p);
    b.String("UID", &D::UID);
    b.String("ParentUID", &D::ParentUID);
    b.DateTime("Created", &D::Created);
    b.DateTime("LastModified", &D::LastModified);
}

void TXCustomVDataObject::Reset() {
    TXFilerableObject::Reset();
    UID = NewUID();
    Created = LastModified = TXVClocks::Instance().UtcNow();
}

void TXVDataObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXVDataObject> b(p);
    b.Enum("SensitivityType", &TXVDataObject::SensitivityType, SensitivityTypeInfo(), vcsPublic);
}

void TXCustomVNoteObject::DescribeProperties(TXPropertyList& p) {
    using N = TXCustomVNoteObject;
    TXPropertyBuilder<N> b(p);
    b.Integer("Priority", &N::Priority);
    b.String("Summary", &N::Summary);
    b.String("DescriptionTitle", &N::DescriptionTitle);
    b.Object("Description", &N::Description);
    b.Object("Image", &N::Image);
    b.Boolean("ShowSummary", &N::ShowSummary);
    b.Boolean("ShowDescription", &N::ShowDescription);
}

std::string TXCustomVNoteObject::DisplayText() const {
    // Summary unless it is only whitespace, then the description title.
    return Summary.find_first_not_of(" \t\r\n") != std::string::npos ? Summary : DescriptionTitle;
}

void TXCustomVNoteObject::SetDataInline(bool v) {
    // The inline flag is passed on to the description and image as well.
    TXVDataObject::SetDataInline(v);
    Description->SetDataInline(v);
    Image->SetDataInline(v);
}

std::string TXVQuickNoteObject::NewFilePath() const {
    TXVTabObject* tab = OwningTab();
    // With no owning tab the path is empty, and Save then fails with errWrite.
    return tab ? FreeItemPath(tab->Folder, UID, FileExtension()) : std::string();
}

std::string TXVEventObject::NewFilePath() const {
    TXVTabObject* tab = OwningTab();
    return tab ? FreeItemPath(tab->Folder, UID, FileExtension()) : std::string();
}

std::string TXVJournalObject::DisplayText() const {
    return DateText(DTStart->DDate) + " - " + DescriptionTitle;
}

std::string TXVJournalObject::NewFilePath() const {
    TXVTabObject* tab = OwningTab();
    if (!tab) return {};
    // One file per date with no uniqueness check: 5 March 2024 gives Folder + "2024" + delimiter +
    // "20240305" + extension.
    TXDateParts p = DecodeDateTime(std::floor(DTStart->DDate));
    char name[16];
    std::snprintf(name, sizeof name, "%04d%02d%02d", p.year, p.month, p.day);
    return tab->Folder + std::to_string(p.year) + PathDelimiter() + name + FileExtension();
}

std::string TXVHolidayObject::DisplayText() const {
    return DateText(DTStart->DDate) + " - " + Summary;
}

void TXVJournalObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXVJournalObject> b(p);
    b.Object("DTStart", &TXVJournalObject::DTStart);
}

void TXVJournalObject::Reset() {
    TXCustomVNoteObject::Reset();
    // Journals are date-only and show their description rather than the summary.
    DTStart->DateOnly = true;
    ShowSummary = false;
    ShowDescription = true;
}

void TXCustomVEventObject::DescribeProperties(TXPropertyList& p) {
    using E = TXCustomVEventObject;
    TXPropertyBuilder<E> b(p);
    b.Boolean("Enabled", &E::Enabled, true);
    b.String("Category", &E::Category);
    b.Object("DTStart", &E::DTStart);
    b.Object("DTEnd", &E::DTEnd);
    b.Collection("RRule", &E::RRule);
    b.Enum("ColorType", &E::ColorType, DayColorTypeInfo(), vdcDay);
    b.Color("TextColor", &E::TextColor, clNone);
    b.Color("BgColor", &E::BgColor, clNone);
    b.Collection("ExDates", &E::ExDates);
    b.Collection("RDates", &E::RDates);
    b.String("TimeZone", &E::TimeZone);
    b.String("Location", &E::Location);
    b.String("SourceUID", &E::SourceUID);
    b.String("SourceFile", &E::SourceFile);
    b.String("RuleText", &E::RuleText);
    b.Collection("RuleStarts", &E::RuleStarts);
    b.DateTime("RuleStartsFrom", &E::RuleStartsFrom);
    b.DateTime("RuleStartsTo", &E::RuleStartsTo);
    b.DateTime("RecurrenceID", &E::RecurrenceID);
    b.String("TimeZoneDefinition", &E::TimeZoneDefinition);
}

bool TXCustomVEventObject::Repeats() const {
    // Extra dates, rule text or any rule with a frequency other than vfqNone make it repeat;
    // exception dates alone do not.
    if (RDates.Count() || !RuleText.empty()) return true;
    for (int i = 0; i < RRule.Count(); ++i)
        if (RRule.Item(i)->Frequency != vfqNone) return true;
    return false;
}

void TXCustomVEventObject::Reset() {
    TXCustomVNoteObject::Reset();
    // Events show their summary and hide the description, the reverse of journals.
    ShowSummary = true;
    ShowDescription = false;
}

void RegisterCalendarClasses() {
    // Stream filer classes are registered before the calendar classes.
    RegisterStreamFilerClasses();
    TXClassRegistry::RegisterClasses<
        TXVDateTimeItem, TXVWeekDayItem, TXVRecurrenceItem, TXVQuickNoteObject, TXVJournalObject,
        TXVEventObject, TXVHolidayObject, TXVOrder, TXVTabObject, TXVQuickNoteTabObject, TXVJournalTabObject,
        TXVEventTabObject, TXVHolidayTabObject, TXVNotebookObject, TXVVolumeObject>();
}

}  // namespace vx
