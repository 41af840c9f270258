// An iCalendar file imported into the store: its items added, updated, moved between the tabs or removed.
#include "vexa/calendar/XVICalendar.h"

#include <filesystem>
#include <map>
#include <set>

#include "vexa/core/XSystem.h"
#include "vexa/storage/XFiler.h"

namespace vx {

// Imports in two passes. First it removes stored items that an earlier import of this file or rule
// group made and this read no longer makes. Then it adds or updates each read item by UID, moving
// it to the other tab when its holiday kind changed. Every outcome lands in the report's counts
// and item lists. A refused read, or a missing tab, returns the report just as ReadICalendar gave
// it.
TXVICalendarImportReport ImportICalendar(TXVCalendars& calendars, const std::string& bytes,
                                         const TXVICalendarImportOptions& options) {
    std::vector<std::unique_ptr<TXCustomVEventObject>> items;
    TXVICalendarImportReport report =
        ReadICalendar(bytes, options, items, &calendars.HolidayCategories, &calendars.EventCategories);
    if (report.refused || !calendars.Holidays || !calendars.Events) return report;
    // What an earlier import made of the file's events and does not make now goes first.
    std::set<std::string> uids, groups;
    for (const auto& read : items) {
        uids.insert(read->UID);
        groups.insert(read->SourceUID);
    }
    // An item with a SourceUID belongs to this read when that SourceUID was read now. One without
    // matches by its UID, or by the part before "/": "abc/2" matches the group "abc".
    auto ofGroup = [&](const TXCustomVEventObject& e) {
        if (!e.SourceUID.empty()) return groups.count(e.SourceUID) > 0;
        // Items of earlier versions: the occurrences of an expanded rule carried the UID before a "/".
        const size_t slash = e.UID.find('/');
        return groups.count(e.UID) > 0 ||
               (slash != std::string::npos && groups.count(e.UID.substr(0, slash)));
    };
    for (TXVTabObject* tab :
         {static_cast<TXVTabObject*>(calendars.Holidays), static_cast<TXVTabObject*>(calendars.Events)})
        for (int i = tab->Items.Count() - 1; i >= 0; --i) {
            auto* e = dynamic_cast<TXCustomVEventObject*>(tab->Items.Item(i));
            // Items the read still makes are kept, as the second pass updates them. An item whose
            // file failed to load is never removed here.
            if (!e || uids.count(e->UID) || e->Has(dsLoadFailed)) continue;
            // With an empty sourceFile this test is always false, so only membership in a group
            // can remove an item.
            const bool goneFromFile = !options.sourceFile.empty() && e->SourceFile == options.sourceFile;
            const bool group = ofGroup(*e);
            if (!group && !goneFromFile) continue;
            // Copied before RemoveItem, so the report uses no field of the removed item.
            const std::string uid = e->UID, summary = e->Summary, file = e->FilePath;
            tab->RemoveItem(e);
            std::error_code ec;
            // A file still present after RemoveItem means its deletion failed: this counts as a
            // failed save, not as a removal.
            if (!file.empty() && std::filesystem::exists(PathFromUtf8(file), ec)) {
                report.failedSave = true;
                report.removedItems.push_back({uid, summary, "cannot delete " + file});
                continue;
            }
            report.removedItems.push_back({uid, summary, group ? "no longer made" : "no longer in the file"});
            ++report.removed;
        }
    // Thousands of files into one folder: its leftovers of dead writers are looked for once.
    TXSafeSaveBatch batch;
    // UID to stored item across both tabs. For a duplicate UID, emplace keeps the first one met,
    // with Holidays walked before Events.
    std::map<std::string, TXCustomVEventObject*> stored;
    for (TXVTabObject* tab :
         {static_cast<TXVTabObject*>(calendars.Holidays), static_cast<TXVTabObject*>(calendars.Events)})
        for (int i = 0; i < tab->Items.Count(); ++i)
            if (auto* e = dynamic_cast<TXCustomVEventObject*>(tab->Items.Item(i)); e && !e->UID.empty())
                stored.emplace(e->UID, e);
    auto isHoliday = [](const TXCustomVEventObject* e) { return dynamic_cast<const TXVHolidayObject*>(e); };
    for (std::unique_ptr<TXCustomVEventObject>& read : items) {
        TXCustomVEventObject* target = nullptr;
        // Stored in the other tab: replaced by a new item of the same UID in this one.
        TXCustomVEventObject* moving = nullptr;
        bool added = false;
        if (auto found = stored.find(read->UID); found != stored.end()) {
            target = found->second;
            // A stored item that cannot be read fully is skipped rather than overwritten with the
            // read values.
            if (!target->LoadFully() || target->Has(dsLoadFailed)) {
                report.skippedItems.push_back(
                    {read->UID, read->Summary, "the stored item cannot be read; it is left as it is"});
                ++report.skipped;
                continue;
            }
            // The holiday kind differs. A new item is made in the right tab and keeps the old
            // Created. The old item goes only after the new one is committed.
            if (static_cast<bool>(isHoliday(target)) != static_cast<bool>(isHoliday(read.get()))) {
                moving = target;
                target = nullptr;
            }
        }
        if (!target) {
            TXVTabObject* tab = isHoliday(read.get()) ? static_cast<TXVTabObject*>(calendars.Holidays)
                                                      : static_cast<TXVTabObject*>(calendars.Events);
            target = static_cast<TXCustomVEventObject*>(tab->AddNewItem());
            target->UID = read->UID;
            if (moving) target->Created = moving->Created;
            added = true;
        }
        target->Summary = read->Summary;
        target->Description->SetBytes(read->Description->Bytes());
        // An empty read category keeps the stored one. Likewise, ColorType is taken only for a new
        // item, so an existing item keeps its colour.
        if (!read->Category.empty()) target->Category = read->Category;
        target->Enabled = true;
        target->DTStart->Assign(read->DTStart.get());
        target->DTEnd->Assign(read->DTEnd.get());
        target->RRule.Assign(&read->RRule);
        target->ExDates.Assign(&read->ExDates);
        target->RDates.Assign(&read->RDates);
        target->TimeZone = read->TimeZone;
        target->Location = read->Location;
        target->SourceUID = read->SourceUID;
        target->SourceFile = read->SourceFile;
        target->RuleText = read->RuleText;
        target->RuleStarts.Assign(&read->RuleStarts);
        target->RuleStartsFrom = read->RuleStartsFrom;
        target->RuleStartsTo = read->RuleStartsTo;
        target->RecurrenceID = read->RecurrenceID;
        target->TimeZoneDefinition = read->TimeZoneDefinition;
        if (added) target->ColorType = read->ColorType;
        target->LastModified = TXVClocks::Instance().UtcNow();
        // On a failed commit the item is reported as skipped.
        if (!target->Commit()) {
            report.failedSave = true;
            report.skippedItems.push_back({read->UID, read->Summary, "cannot write " + target->FilePath});
            ++report.skipped;
            // A new item that was never written goes again; a moving one stays where it was.
            if (added) target->OwningTab()->RemoveItem(target);
            continue;
        }
        // Points the UID at the committed item, so a later read item with the same UID updates it
        // and not the removed one.
        stored[read->UID] = target;
        if (!moving) {
            // Without a move, a new item counts as added and an existing one as updated.
            ++(added ? report.added : report.updated);
            continue;
        }
        // The item is in its new tab now: its file in the other one goes.
        const std::string oldFile = moving->FilePath;
        const std::string from = isHoliday(moving) ? "the holidays" : "the events";
        const std::string to = isHoliday(target) ? "the holidays" : "the events";
        moving->OwningTab()->RemoveItem(moving);
        std::error_code ec;
        // As in the removal pass, a file still present means the old copy could not be deleted.
        // The move is still counted, with the failure noted.
        if (!oldFile.empty() && std::filesystem::exists(PathFromUtf8(oldFile), ec)) {
            report.failedSave = true;
            report.movedItems.push_back(
                {read->UID, read->Summary,
                 "copied from " + from + " to " + to + ", but " + oldFile + " cannot be deleted"});
        } else {
            report.movedItems.push_back({read->UID, read->Summary, "moved from " + from + " to " + to});
        }
        ++report.moved;
    }
    return report;
}

}  // namespace vx
