/*
 * Keeps the user's edition choices in step with the catalogue. Edition lines of the form
 * "name_edition" are built and sorted so that the expected list and the server's list can be
 * compared. AddEditionActions gives each catalogue entry "check", "info" and "read" actions and
 * restores the stored check state. StoreEditionChoices writes the state back. PendingPacks lists
 * the requested photo packs that are missing on disk.
 */
#include "vexa/net/XTocEditions.h"

#include <algorithm>
#include <filesystem>

#include "vexa/core/XSystem.h"
#include "vexa/net/XNetNames.h"
#include "vexa/storage/XTagFiler.h"

namespace fs = std::filesystem;

namespace vx {

TXStrings ExpectedEditionLines(const TXTocIniCollection& editions) {
    TXStrings lines;
    for (int i = 0; i < editions.Count(); ++i) {
        std::string edition;
        // The edition comes from the entry's TocData tag and is entity-decoded before it joins the
        // name.
        TagContent(editions.Item(i)->TocData, "edition", edition);
        lines.push_back(editions.Item(i)->Name() + "_" + DecodeTagEntities(edition));
    }
    // Sorting lets this list be compared line by line with the one ServerEditionLines returns.
    std::sort(lines.begin(), lines.end());
    return lines;
}

TXStrings ServerEditionLines(const TXStrings& lines) {
    TXStrings out;
    for (const std::string& l : lines)
        if (l.find("group") == std::string::npos) out.push_back(l);
    std::sort(out.begin(), out.end());
    return out;
}

std::string CheckedEditionNames(const TXTocIniCollection& editions) {
    std::string names;
    for (int i = 0; i < editions.Count(); ++i) {
        // Names are joined with ";" in collection order, and only for entries whose "check" action
        // is set.
        if (!editions.Item(i)->Actions.IsChecked("check")) continue;
        if (!names.empty()) names += ';';
        names += editions.Item(i)->Name();
    }
    return names;
}

void AddEditionActions(TXTocCollection& toc, const TXTocIniCollection& editions, uint32_t lgId) {
    for (int i = 0; i < toc.Count(); ++i) {
        TXTocItem* item = toc.Item(i);
        const TXTocIniItem* stored = editions.FindByName(item->GetName());
        for (const char* name : {"check", "info", "read"}) {
            // An action that already exists is reused, so repeated calls add no duplicates.
            TXTocActionItem* a = item->FindAction(name);
            if (!a) a = item->Actions.AddAction(name, "", lgId);
            if (std::string(name) == "check") {
                a->ControlType = 1;
                // Only the "check" action's control type and state are set, and they are reset on
                // every call; an entry with no stored edition starts unchecked.
                a->Checked = stored && stored->Actions.IsChecked("check");
            }
        }
    }
}

void StoreEditionChoices(const TXTocCollection& toc, TXTocIniCollection& editions) {
    for (int i = 0; i < toc.Count(); ++i) {
        const TXTocItem* item = toc.Item(i);
        // Entries that are missing are created, while stored editions with no matching catalogue
        // entry are kept unchanged.
        TXTocIniItem* stored = editions.FindByName(item->GetName());
        if (!stored) {
            stored = editions.Add();
            stored->SetName(item->GetName());
        }
        stored->TocData = item->TocData;
        const TXTocActionItem* check = item->FindAction("check");
        stored->Actions.SetChecked("check", check && check->Checked);
    }
}

TXStrings PendingPacks(const TXStrings& wanted, const std::string& picturesFolder) {
    TXStrings pending;
    const fs::path folder = PathFromUtf8(picturesFolder);
    for (const std::string& name : wanted) {
        // A name is skipped when it, or it with ".wft" appended, is no safe file name, or when it
        // was already listed; the order of wanted is kept.
        if (!IsSafeFileName(name) || !IsSafeFileName(name + ".wft") ||
            std::find(pending.begin(), pending.end(), name) != pending.end())
            continue;
        std::error_code ec;
        // A pack counts as present if either its ".wfp" or its ".wft" file exists. When exists
        // fails with an error it returns false, so the name is listed as pending.
        if (fs::exists(folder / PathFromUtf8(name + ".wfp"), ec) ||
            fs::exists(folder / PathFromUtf8(name + ".wft"), ec))
            continue;
        pending.push_back(name);
    }
    return pending;
}

}  // namespace vx
