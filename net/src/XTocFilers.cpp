/*
 * Moves catalogue entries and photo packs between objects, ".toc" files, a folder, and the tag
 * text of a server answer. Single entries go through the stream filer, with caps on file size,
 * action count and entry count. In an answer, each entry's serialized bytes sit entity-encoded in
 * a "bin" element. The tag-filer groups never abort a parse; they collect entries that cannot be
 * used, and the filer's LoadFromText deletes those entries afterwards and reports them in Refused.
 * Photo packs are checked by opening them, and may be written under the data folder's Pictures
 * folder.
 */
#include "vexa/net/XTocFilers.h"

#include <algorithm>
#include <filesystem>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetNames.h"
#include "vexa/net/XNetParams.h"
#include "vexa/packs/XFotoPackFiler.h"

namespace fs = std::filesystem;

namespace vx {

namespace {

// How often an element's opening tag occurs in a text (the tag followed by a blank or ">").
int CountElements(const std::string& text, const std::string& tag) {
    const std::string open = "<" + tag;
    int n = 0;
    // The search resumes after the matched "<tag", so overlapping matches are not counted twice.
    for (size_t pos = text.find(open); pos != std::string::npos; pos = text.find(open, pos + open.size())) {
        size_t after = pos + open.size();
        // Only a blank or ">" right after the tag name counts, so "<toc_items" is not counted as
        // "<toc_item", and a "<tag" at the very end of the text is not counted either.
        if (after < text.size() && (text[after] == ' ' || text[after] == '>')) ++n;
    }
    return n;
}

// The payload of a value element of a block, entities decoded; false when there is none. A tag block puts a
// CR LF after its opening tag and another before its closing tag; they frame the payload and are not part of
// it. Servers that write the payload right after the opening tag are read as well.
bool PayloadOf(const std::string& block, const std::string& tag, std::string& bytes) {
    std::string raw;
    if (!TagContent(block, tag, raw)) return false;
    // "\r\nAB\r\n" yields "AB". Content shorter than four characters, or framed on one side only,
    // is kept whole.
    if (raw.size() >= 4 && raw.starts_with("\r\n") && raw.ends_with("\r\n"))
        raw = raw.substr(2, raw.size() - 4);
    bytes = DecodeTagEntities(raw);
    return true;
}

// A value element as a tag block. Entities keep "<" out of the payload, so no closing tag can appear inside
// it.
std::string PayloadBlock(const std::string& tag, const std::string& bytes) {
    return TagBlock(tag, EncodeTagEntities(bytes));
}

template <class T>
void DeleteItems(typed::TXCollection<T>& coll, const std::vector<TXObject*>& doomed) {
    // Each index is looked up at the moment of deletion, because every earlier deletion shifts the
    // indices; an object not found in the collection is skipped.
    for (TXObject* o : doomed) {
        // The cast goes through T first, so the TXObject pointer becomes the collection-item base
        // pointer that IndexOf compares against.
        int i = coll.IndexOf(static_cast<TXPlatformCollectionItem*>(static_cast<T*>(o)));
        if (i >= 0) coll.Delete(i);
    }
}

bool OpensAsPack(const std::string& bytes) {
    auto pack = MakeOwned<TXFotoPack>();
    TXMemoryStream s(bytes);
    // The bytes are loaded into a throwaway pack; only whether loading succeeds is used.
    return LoadObjectFromStream(*pack, FilerOf<TXFotoPackFiler>(), 1, s);
}

}  // namespace

// ---- ".toc" files ----

void TXTocItemFiler::Prepare(TXObject* obj, int kind) {
    TXRStreamFiler::Prepare(obj, kind);
    // The item group is added only for catalogue entries, so other objects are handled by the base
    // filer alone.
    if (dynamic_cast<TXTocItem*>(obj)) AddGroup<TXTocItemFilerGroup>(obj, "TocItem");
}

bool LoadTocItemFromBytes(TXTocItem& item, const std::string& bytes) {
    // Oversized input is refused before it is parsed.
    if (static_cast<int64_t>(bytes.size()) > kMaxTocFileSize) return SetResult(false, errRead);
    TXMemoryStream s(bytes);
    if (!LoadObjectFromStream(item, FilerOf<TXTocItemFiler>(), 0, s)) return false;
    // The action cap is checked only after loading, so an entry with too many actions stays loaded
    // even though the result is false.
    return SetResult(item.Actions.Count() <= kMaxTocActions, errRead);
}

bool SaveTocItemToBytes(TXTocItem& item, std::string& bytes) {
    TXMemoryStream s;
    if (!SaveObjectToStream(item, FilerOf<TXTocItemFiler>(), 0, s)) return false;
    bytes = s.Bytes();
    return true;
}

bool LoadTocItemFromFile(TXTocItem& item, const std::string& fileName) {
    std::error_code ec;
    // Checking the size first keeps oversized files from being read at all. A size error is
    // reported as a missing file, with the file name.
    auto size = fs::file_size(PathFromUtf8(fileName), ec);
    if (ec) return SetResult(false, errFileNotFound, 0, 0, fileName);
    if (size > static_cast<uintmax_t>(kMaxTocFileSize)) return SetResult(false, errRead, 0, 0, fileName);
    if (!LoadObjectFromFile(item, FilerOf<TXTocItemFiler>(), 0, fileName)) return false;
    return SetResult(item.Actions.Count() <= kMaxTocActions, errRead, 0, 0, fileName);
}

int LoadTocFolder(TXTocCollection& toc, const std::string& folder) {
    std::error_code ec;
    std::vector<fs::path> files;
    // Only the top folder is read. An iteration error stops the listing quietly, and any files
    // found so far are still loaded.
    for (fs::directory_iterator it(PathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // Only regular files are taken, and the ".toc" extension matches in any case.
        if (it->is_regular_file(ec) && SameTextAscii(Utf8FromPath(p.extension()), ".toc")) files.push_back(p);
    }
    // Sorting the paths fixes the load order, which matters once the item cap is reached.
    std::sort(files.begin(), files.end());
    int added = 0;
    for (const fs::path& p : files) {
        // The cap counts entries that were already in the collection, not just those added here.
        if (toc.Count() >= kMaxTocItems) break;
        TXTocItem* item = toc.Add();
        // The file name is not used as the entry's name; the name read from the file must make a
        // safe ".toc" file name, or the entry is removed again.
        if (!LoadTocItemFromFile(*item, Utf8FromPath(p)) || !IsSafeFileName(item->GetName() + ".toc")) {
            toc.Delete(toc.IndexOf(item));
            continue;
        }
        ++added;
    }
    // Only the entries added by this call are counted.
    return added;
}

bool SaveTocFolder(TXTocCollection& toc, const std::string& folder) {
    std::error_code ec;
    // A failure to create the folder is not reported here; it shows up later as failed writes.
    fs::create_directories(PathFromUtf8(folder), ec);
    bool all = true;
    for (int i = 0; i < toc.Count(); ++i) {
        TXTocItem* item = toc.Item(i);
        // Each entry is written to "<name>.toc"; a name that SafeDestination refuses sets
        // errNetUnsafe and skips that entry.
        std::string path = SafeDestination(folder, item->GetName() + ".toc");
        if (path.empty()) {
            SetError(errNetUnsafe, 0, item->GetName());
            all = false;
            continue;
        }
        std::string bytes;
        // Later entries are still written after a failure; the result is true only if every entry
        // was written.
        if (!SaveTocItemToBytes(*item, bytes) || !SafeWriteFile(path, bytes)) all = false;
    }
    return all;
}

// ---- the catalogue in an answer ----

std::string TXTocItemTagFilerGroup::WriteElementContent(TXObject* element) {
    std::string bytes;
    // For an element that is not a catalogue entry, an empty "bin" element is written.
    if (auto* item = dynamic_cast<TXTocItem*>(element)) SaveTocItemToBytes(*item, bytes);
    return PayloadBlock("bin", bytes);
}

bool TXTocItemTagFilerGroup::ReadElementContent(TXObject* element, const std::string& block) {
    auto* item = dynamic_cast<TXTocItem*>(element);
    if (!item) return true;
    // Loading overwrites the entry's name, so the name from the answer is saved first.
    const std::string shown = item->GetName();
    // Refusals are only recorded here; TXTocItemTagFiler::LoadFromText deletes those entries after
    // the whole text is read.
    auto refuse = [&](const std::string& why) { Unreadable.emplace_back(element, why); };
    std::string bytes;
    if (!PayloadOf(block, "bin", bytes)) {
        refuse("the entry has no \"bin\" element");
    } else if (static_cast<int64_t>(bytes.size()) > kMaxTocFileSize) {
        refuse("its catalogue file is larger than " + std::to_string(kMaxTocFileSize) + " bytes");
    } else if (!LoadTocItemFromBytes(*item, bytes)) {
        // A failed load with more actions than the cap is reported as such; any other failure is
        // reported with the payload's size.
        refuse(item->Actions.Count() > kMaxTocActions
                   ? "it has more than " + std::to_string(kMaxTocActions) + " actions"
                   : "its \"bin\" element holds no readable catalogue file (" + std::to_string(bytes.size()) +
                         " bytes)");
    } else if (!IsSafeFileName(item->GetName() + ".toc")) {
        refuse("its name \"" + item->GetName() + "\" is no safe file name");
    }
    // The name the answer gave the entry names it in the refusal.
    if (!Unreadable.empty() && Unreadable.back().first == element) item->SetName(shown);
    // Always returning true keeps one bad entry from stopping the rest of the answer from being
    // read.
    return true;
}

void TXTocItemTagFiler::Prepare(TXObject* obj, int kind) {
    TXTagFiler::Prepare(obj, kind);
    // Refused is cleared for each Prepare, so it reports only on the most recent load.
    Refused.clear();
    if (auto* toc = dynamic_cast<TXTocCollection*>(obj))
        Groups.Add<TXTocItemTagFilerGroup>(this, nullptr, "toc", toc);
}

bool TXTocItemTagFiler::LoadFromText(const std::string& text) {
    // Without a prior Prepare on a catalogue there is no group, and the load fails.
    if (Groups.Count() == 0) return SetResult(false, errRead);
    // Entries are counted before parsing, so an answer with too many is refused as a whole.
    if (CountElements(text, "toc_item") > kMaxTocItems) return SetResult(false, errRead);
    auto* group = static_cast<TXTocItemTagFilerGroup*>(Groups.Item(0));
    auto* toc = static_cast<TXTocCollection*>(group->Collection);
    group->Unreadable.clear();
    // The base filer calls ReadElementContent for each entry, which fills Unreadable.
    bool ok = TXTagFiler::LoadFromText(text);
    std::vector<TXObject*> doomed;
    for (const auto& [o, why] : group->Unreadable) {
        const std::string name = static_cast<TXTocItem*>(o)->GetName();
        // An entry whose name is empty is reported as "an entry without a name".
        Refused.push_back((name.empty() ? std::string("an entry without a name") : name) + ": " + why);
        doomed.push_back(o);
    }
    DeleteItems(*toc, doomed);
    group->Unreadable.clear();
    // Deleted entries do not change the result; the caller has to check Refused.
    return ok;
}

// ---- photo-pack files in an answer ----

std::string TXWfpItemTagFilerGroup::WriteElementContent(TXObject* element) {
    auto* item = dynamic_cast<TXWfpItem*>(element);
    if (!item) return {};
    std::string content = PayloadBlock("file", item->Name());
    // The "bin" element follows on its own line and is written only when the item has data.
    if (!item->Data.empty()) content += "\r\n" + PayloadBlock("bin", item->Data);
    return content;
}

bool TXWfpItemTagFilerGroup::ReadElementContent(TXObject* element, const std::string& block) {
    auto* item = dynamic_cast<TXWfpItem*>(element);
    auto* filer = static_cast<TXWfpItemTagFiler*>(Filer);
    if (!item) return true;
    std::string name;
    if (!PayloadOf(block, "file", name)) {
        Unsafe.emplace_back(element, "the entry has no \"file\" element");
        return true;
    }
    // The name comes from the "file" element and is set before the safety check, so a refusal can
    // name the entry.
    item->SetName(name);
    // FileName keeps the "<data>" macro and a backslash, while the written target below is
    // resolved with "/".
    item->FileName = "<data>Pictures\\" + name + ".wft";
    // Without its own DataFolder, the filer uses the expanded "<data>" macro.
    const std::string dataFolder = filer->DataFolder.empty() ? ExpandMacros("<data>") : filer->DataFolder;
    std::string target =
        IsSafeFileName(name) ? SafeDestination(dataFolder, "Pictures/" + name + ".wft") : std::string();
    if (target.empty()) {
        // Entries with unsafe names are recorded in Unsafe and later deleted by LoadFromText.
        Unsafe.emplace_back(element, "its name is no safe file name");
        return true;
    }
    std::string bytes;
    // An entry without a "bin" element is kept as a name only, with no data.
    if (!PayloadOf(block, "bin", bytes)) return true;
    if (!OpensAsPack(bytes)) {
        // A payload that is not a photo pack is only reported in Refused; the entry stays in the
        // collection without data.
        filer->Refused.push_back(name + ": its \"bin\" element holds no photo pack");
        return true;
    }
    item->Data = bytes;
    // Files are written only when WriteFiles is set; a failed write is reported but leaves the
    // data in the item.
    if (filer->WriteFiles && !SafeWriteFile(target, bytes))
        filer->Refused.push_back(name + ": " + target + " cannot be written");
    return true;
}

void TXWfpItemTagFiler::Prepare(TXObject* obj, int kind) {
    TXTagFiler::Prepare(obj, kind);
    Refused.clear();
    if (auto* files = dynamic_cast<TXWfpCollection*>(obj))
        Groups.Add<TXWfpItemTagFilerGroup>(this, nullptr, "wfp", files);
}

bool TXWfpItemTagFiler::LoadFromText(const std::string& text) {
    if (Groups.Count() == 0) return SetResult(false, errRead);
    // As with catalogues, the number of entries is capped before parsing.
    if (CountElements(text, "wfp_item") > kMaxWfpItems) return SetResult(false, errRead);
    auto* group = static_cast<TXWfpItemTagFilerGroup*>(Groups.Item(0));
    auto* files = static_cast<TXWfpCollection*>(group->Collection);
    group->Unsafe.clear();
    bool ok = TXTagFiler::LoadFromText(text);
    std::vector<TXObject*> doomed;
    // Only Unsafe entries are deleted. Refused lines written during the parse remain, and the list
    // also gains these deletions.
    for (const auto& [o, why] : group->Unsafe) {
        const std::string name = static_cast<TXWfpItem*>(o)->Name();
        Refused.push_back((name.empty() ? std::string("an entry without a name") : name) + ": " + why);
        doomed.push_back(o);
    }
    DeleteItems(*files, doomed);
    group->Unsafe.clear();
    return ok;
}

std::string WriteTocAnswerData(TXTocCollection& toc) {
    TXTocItemTagFiler filer;
    // Prepare must come before SaveToText, since it adds the group that writes the entries. Kind 0
    // is the kind used for saving here.
    filer.Prepare(&toc, 0);
    std::string text;
    // The result of SaveToText is not checked; a failure returns whatever text was produced.
    filer.SaveToText(text);
    return text;
}

std::string WriteWfpAnswerData(TXWfpCollection& files) {
    TXWfpItemTagFiler filer;
    filer.Prepare(&files, 0);
    std::string text;
    filer.SaveToText(text);
    return text;
}

TXStrings ReadEditionLines(const std::string& data) {
    TXStrings lines;
    for (std::string& line : ParamLinesFromText(data)) {
        // Each line is trimmed of blanks and tabs, and blank lines are dropped.
        size_t a = line.find_first_not_of(" \t");
        if (a == std::string::npos) continue;
        size_t b = line.find_last_not_of(" \t");
        lines.push_back(line.substr(a, b - a + 1));
    }
    std::sort(lines.begin(), lines.end());
    // Sorted and with duplicates removed, the lines can be compared with ExpectedEditionLines.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

}  // namespace vx
