// The calendar store for the program's life: the tree of the folder store and the active calendar engine
// over it, read anew when another program changes the files. A reload replaces both; whoever holds objects of
// the tree (the editors' gears, a print preview) is told before the old tree goes and after the new one came,
// so nothing ever points into freed data. It also saves what the editors hold when the program ends, and
// keeps what could not be saved as recovery copies that a later start offers back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/calendar/XVTree.h"

namespace vx {

// What holds objects of the store's tree.
class IXVStoreListener {
public:
    virtual ~IXVStoreListener() = default;
    // The tree is about to be replaced: save what can be saved and let go of every object of it.
    virtual void StoreReloading() {}
    // The new tree and engine are in place: take up the same objects again (found by their files).
    virtual void StoreReloaded() {}
    // The program ends: save what was typed. Interactive, a failure may be said in a box. False when it
    // could not be saved; UnsavedObject then holds it.
    virtual bool SaveEdits(bool /*interactive*/) { return true; }
    virtual TXCustomVDataObject* UnsavedObject() const { return nullptr; }
    // The program ends without saving them (a recovery copy was written, or the loss said): no more tries.
    virtual void EditsAbandoned() {}
    // The store goes before the listener: it must not be used any more.
    virtual void StoreGone() {}
};

class TXVCalendarStore {
public:
    // Root is the store's folder (the data folder + "Calendars"); nothing is read before Reload.
    explicit TXVCalendarStore(std::string root);
    ~TXVCalendarStore();
    TXVCalendarStore(const TXVCalendarStore&) = delete;
    TXVCalendarStore& operator=(const TXVCalendarStore&) = delete;

    const std::string& Root() const { return m_root; }
    // Reads the folder store (anew): the listeners are told before and after; False when the store cannot
    // be opened (the tree is then empty). Problems() says what went wrong.
    bool Reload();
    TXVCalendars& Calendars() const { return *m_calendars; }
    TXVActiveCalendarEngine& Engine() const { return *m_engine; }
    // What the last reload found wrong, one sentence each: a store that cannot be opened, damaged files.
    const std::vector<std::string>& Problems() const { return m_problems; }
    // After every reload, once the listeners took up the new tree.
    std::function<void()> OnReloaded;

    // A listener stays registered until removed or until the store goes (then StoreGone).
    void AddListener(IXVStoreListener* listener);
    void RemoveListener(IXVStoreListener* listener);

    // The program ends: every listener saves. Interactive, the answer is false when any save failed (the
    // listener said why and the program should stay). Otherwise every object that could not be saved is
    // written into the first recovery folder that takes it, and Said gets a sentence for each (where it
    // went, or that it is lost); the answer is then true when nothing is lost.
    bool SaveEdits(bool interactive, std::vector<std::string>& said);
    // Where recovery copies go, first choice first (normally the data folder + "Recovered"). A copy keeps
    // the object's place in the store: "Recovered/Default/Journals/2026/20261214.xjournal".
    std::vector<std::string> RecoveryFolders;
    // The recovery copies waiting in the recovery folders.
    std::vector<std::string> RecoveryCopies() const;
    // Puts a recovery copy back into its place in the store and removes it: a note's text becomes the
    // page's (the stored text kept below a line when the copy does not already hold it); any other object
    // replaces the stored one. The store is read anew. False when it could not be put back (it stays).
    bool RestoreRecoveryCopy(const std::string& copy);

private:
    std::string m_root;
    std::unique_ptr<TXVCalendars> m_calendars;
    XComponentPtr<TXVActiveCalendarEngine> m_engine;
    std::vector<IXVStoreListener*> m_listeners;
    std::vector<std::string> m_problems;
    // Calls Fn for every listener registered now and still registered when its turn comes.
    void ForEachListener(const std::function<void(IXVStoreListener&)>& fn);
    bool WriteRecoveryCopy(TXCustomVDataObject& object, std::string& where);
};

// The line a note's text is kept under when another program changed the note while it was open, or when a
// recovery copy is put back (Time in the locale's words).
std::string OutsideTextLine(const std::string& time);
// A note's two texts as one: Ours, then Theirs under Line. Either alone when the other is empty or already
// holds it, or when both say the same.
std::string JoinNoteTexts(const std::string& ours, const std::string& line, const std::string& theirs);

}  // namespace vx
