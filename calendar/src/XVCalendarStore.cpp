/*
 * Owns the calendar tree read from a root folder and an active-calendar engine bound to that tree,
 * and tells registered listeners when the store reloads or goes away. Reload builds a new tree and
 * engine, swaps both in, and collects readable problem messages. SaveEdits asks each listener to
 * save; outside interactive use, an edit that cannot be saved is written as a recovery copy under
 * one of RecoveryFolders, keeping its path relative to the root. RestoreRecoveryCopy writes such a
 * copy back over the stored object, merging note texts so that neither side is lost, removes the
 * copy and reloads.
 */
#include "vexa/calendar/XVCalendarStore.h"

#include <algorithm>
#include <filesystem>

#include "vexa/calendar/XVDataFiler.h"
#include "vexa/core/XSystem.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/rtf/XRichTextWriter.h"
#include "vexa/storage/XFiler.h"

namespace fs = std::filesystem;

namespace vx {

namespace {

// The class of a stored object by its file's extension; null for the tree's own files.
const TXClassInfo* ItemClassOf(const std::string& path) {
    // The comparison is case-sensitive, so "a.XEVENT" gives null and is treated as not being a
    // stored object.
    const std::string ext = Utf8FromPath(PathFromUtf8(path).extension());
    if (ext == ".xjournal") return &TXVJournalObject::StaticClass();
    if (ext == ".xqnote") return &TXVQuickNoteObject::StaticClass();
    if (ext == ".xholiday") return &TXVHolidayObject::StaticClass();
    if (ext == ".xevent") return &TXVEventObject::StaticClass();
    return nullptr;
}

// Path relative to Folder when it lies inside it, else empty.
std::string Inside(const std::string& folder, const std::string& path) {
    // A path equal to the folder itself gives empty because its size must be strictly greater.
    // With prefix "/r/", the path "/r/2024/x.xjournal" gives "2024/x.xjournal".
    const std::string prefix = WithDelimiter(folder);
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0
               ? path.substr(prefix.size())
               : std::string();
}

}  // namespace

std::string OutsideTextLine(const std::string& time) {
    // Falls back to built-in English when the current language has no text.
    std::string text = TXLg::Current().Text(txt::OutsideTextLine, time);
    return text.empty() ? "Written meanwhile by another program (" + time + "):" : text;
}

// Identical bytes, the same plain text, or blank theirs keep ours; blank ours takes theirs. Only
// two differing, non-blank texts are joined with the line between them.
std::string JoinNoteTexts(const std::string& ours, const std::string& line, const std::string& theirs) {
    if (ours == theirs) return ours;
    const std::string mine = ReadRichText(ours).PlainText(), other = ReadRichText(theirs).PlainText();
    auto blank = [](const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; };
    if (blank(other) || mine == other) return ours;
    if (blank(mine)) return theirs;
    return JoinRichTexts(ours, line, theirs);
}

TXVCalendarStore::TXVCalendarStore(std::string root)
    : m_root(std::move(root)),
      m_calendars(std::make_unique<TXVCalendars>()),
      m_engine(MakeComponent<TXVActiveCalendarEngine>()) {
    // The engine reads objects from this tree; both are replaced together in Reload.
    m_engine->SetCalendars(m_calendars.get());
}

TXVCalendarStore::~TXVCalendarStore() {
    // Listeners hear of the end before the engine and tree are freed, so they can drop pointers
    // into them.
    ForEachListener([](IXVStoreListener& l) { l.StoreGone(); });
    m_listeners.clear();
    m_engine.reset();
    m_calendars.reset();
}

void TXVCalendarStore::AddListener(IXVStoreListener* listener) {
    // Null and duplicate listeners are ignored.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void TXVCalendarStore::RemoveListener(IXVStoreListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void TXVCalendarStore::ForEachListener(const std::function<void(IXVStoreListener&)>& fn) {
    // A copy is walked and membership is checked again, so a listener removed by an earlier
    // callback is skipped and one added during the walk waits for the next call.
    const std::vector<IXVStoreListener*> now = m_listeners;
    for (IXVStoreListener* l : now)
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end()) fn(*l);
}

bool TXVCalendarStore::Reload() {
    ForEachListener([](IXVStoreListener& l) { l.StoreReloading(); });
    m_problems.clear();
    auto calendars = std::make_unique<TXVCalendars>();
    // A failed open does not stop the swap: the new, possibly empty tree still replaces the old
    // one, and the result is returned.
    const bool opened = calendars->OpenStore(m_root);
    if (!opened) m_problems.push_back("the calendar store " + m_root + " cannot be opened");
    for (const std::string& file : calendars->DamagedFiles())
        m_problems.push_back("the calendar file " + file + " cannot be read; it is left as it is");
    // A new engine for the new tree: the old one's months point into the old tree, which goes with it. Edits
    // not yet on the wallpaper stay to be shown.
    XComponentPtr<TXVActiveCalendarEngine> engine = MakeComponent<TXVActiveCalendarEngine>();
    engine->SetCalendars(calendars.get());
    // The Changed handler is carried over, so whoever listened on the old engine keeps hearing
    // from the new one.
    engine->Changed = m_engine->Changed;
    // The engine is replaced before the tree, so the old tree is still alive while the old engine
    // that points into it is released.
    m_engine = std::move(engine);
    m_calendars = std::move(calendars);
    ForEachListener([](IXVStoreListener& l) { l.StoreReloaded(); });
    if (OnReloaded) OnReloaded();
    return opened;
}

bool TXVCalendarStore::WriteRecoveryCopy(TXCustomVDataObject& object, std::string& where) {
    // The copy mirrors the object's place under the root; an object outside the root keeps only
    // its file name.
    std::string place = Inside(m_root, object.FilePath);
    if (place.empty()) place = Utf8FromPath(PathFromUtf8(object.FilePath).filename());
    if (place.empty()) return false;
    // The first folder where the save succeeds is used. Directory creation errors are ignored; the
    // save itself reports failure.
    for (const std::string& folder : RecoveryFolders) {
        const std::string copy = WithDelimiter(folder) + place;
        std::error_code ec;
        fs::create_directories(PathFromUtf8(copy).parent_path(), ec);
        object.PrepareLabel();
        if (SafeSaveObjectToFile(object, FilerOf<TXVDataObjectFiler>(), vlkFull, copy)) {
            where = copy;
            return true;
        }
    }
    return false;
}

bool TXVCalendarStore::SaveEdits(bool interactive, std::vector<std::string>& said) {
    bool ok = true;
    // A listener that saves its own edits is done. In interactive use, or with no object to
    // rescue, the result turns false and nothing is written.
    ForEachListener([&](IXVStoreListener& l) {
        if (l.SaveEdits(interactive)) return;
        TXCustomVDataObject* object = l.UnsavedObject();
        if (interactive || !object) {
            ok = false;
            return;
        }
        const std::string name = object->FilePath.empty() ? object->DisplayText() : object->FilePath;
        std::string copy;
        if (WriteRecoveryCopy(*object, copy)) {
            said.push_back(name + " could not be saved; what was typed is kept in " + copy +
                           ", which Vexa offers back at its next start");
        } else {
            ok = false;
            said.push_back(name +
                           " could not be saved, nor a recovery copy of it written: what was typed is lost");
        }
        // Called whether or not the copy was written, so the listener drops the edit either way;
        // ok stays true only when the copy succeeded.
        l.EditsAbandoned();
    });
    return ok;
}

std::vector<std::string> TXVCalendarStore::RecoveryCopies() const {
    std::vector<std::string> out;
    for (const std::string& folder : RecoveryFolders) {
        std::error_code ec;
        // An error ends the walk of that folder silently. Only files with a known item extension
        // are listed.
        for (fs::recursive_directory_iterator it(PathFromUtf8(folder), ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file(ec) && ItemClassOf(Utf8FromPath(it->path())))
                out.push_back(Utf8FromPath(it->path()));
    }
    // Sorted, so the order does not depend on how the directory is iterated.
    std::sort(out.begin(), out.end());
    return out;
}

bool TXVCalendarStore::RestoreRecoveryCopy(const std::string& copy) {
    std::string place;
    for (const std::string& folder : RecoveryFolders)
        if (place = Inside(folder, copy); !place.empty()) break;
    const TXClassInfo* cls = ItemClassOf(copy);
    if (place.empty() || !cls) return false;
    std::unique_ptr<TXCustomVDataObject> recovered(static_cast<TXCustomVDataObject*>(cls->Create()));
    recovered->Bind(nullptr, copy);
    if (!recovered->LoadFully()) return false;
    const std::string target = WithDelimiter(m_root) + place;
    // A stored file that does not exist loads as an empty object, so restoring then creates the
    // file.
    std::unique_ptr<TXCustomVDataObject> stored(static_cast<TXCustomVDataObject*>(cls->Create()));
    stored->Bind(nullptr, target);
    if (!stored->LoadFully()) return false;  // a damaged page is never written over
    auto* note = dynamic_cast<TXCustomVNoteObject*>(recovered.get());
    auto* before = dynamic_cast<TXCustomVNoteObject*>(stored.get());
    // Only non-event notes are merged; any other kind replaces the stored object whole.
    if (note && before && !dynamic_cast<TXCustomVEventObject*>(note)) {
        std::string line = TXLg::Current().Text(txt::TextBeforeRecovery);
        if (line.empty()) line = "On the page before the recovered text was put back:";
        // The recovered text comes first and the stored page's text follows the line.
        note->Description->SetBytes(
            JoinNoteTexts(note->Description->Bytes(), line, before->Description->Bytes()));
    }
    recovered->FilePath = target;
    // The recovered object now targets the stored file; Commit marks it modified and saves over
    // that file.
    if (!recovered->Commit()) return false;
    std::error_code ec;
    // The copy is removed only after the commit succeeded; a removal error is ignored.
    fs::remove(PathFromUtf8(copy), ec);
    // Reload brings the tree in line with the restored file; its result does not change the
    // returned value.
    Reload();
    return true;
}

}  // namespace vx
