// The data gears of the calendar windows (quick note, journal, holidays): the object being edited, the
// frames that show and write its values, saving it and telling the active calendar engine. The windows
// are the user interface's; what they show the gears through are the small interfaces below, so the gears
// run without any window in tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/calendar/XVCalendarStore.h"
#include "vexa/calendar/XVTree.h"
#include "vexa/core/XGears.h"

namespace vx {

class TXVTreeGear;

// A content frame: it loads the selected object's values (with nothing selected it is empty and disabled)
// and saves its values into the selected object (only while the gear's modified flag is set). Any change
// the user makes sends the gear DataChanged.
class IXVDataFrame {
public:
    virtual ~IXVDataFrame() = default;
    virtual void LoadFrame(TXVTreeGear& gear) = 0;
    virtual void SaveFrame(TXVTreeGear& gear) = 0;
};

// The tree of objects a window lists (journals newest first, holidays earliest first).
class IXVTreeView {
public:
    virtual ~IXVTreeView() = default;
    virtual void AddNode(TXCustomVDataObject* object) = 0;
    virtual void RemoveNode(TXCustomVDataObject* object) = 0;
    // Shows the object's display text and picture again.
    virtual void RefreshNode(TXCustomVDataObject* object) = 0;
    virtual bool HasNode(TXCustomVDataObject* object) const = 0;
    // Makes the object's node the selection (none: no selection) without telling the gear.
    virtual void SetSelectedNode(TXCustomVDataObject* object) = 0;
    virtual TXCustomVDataObject* SelectedNode() const = 0;
    // Lists every item of the tab that has a file (none: empty), without telling the gear.
    virtual void Fill(TXVTabObject* tab) = 0;
};

// The month calendar of the journal window.
class IXVMonthView {
public:
    virtual ~IXVMonthView() = default;
    virtual void ShowDate(TXDateTime date) = 0;
};

// The colours the colour types "Day" and "Holiday" stand for.
struct TXVDayColors {
    TXColor BgColor = 0xFFFFFF, DayColor = 0x000000;
    TXColor HolidayBgColor = 0xE0E0FF, HolidayColor = 0x0000C0;
};

// The colours a holiday's day cell shows for a colour type: the calendar's for vdcDay and vdcHoliday, the
// holiday's own for vdcCustom, where a clNone background becomes the calendar's holiday background and a
// clNone text colour the calendar's day colour.
void DayCellColors(const TXVDayColors& calendar, TXVDayColorType type, TXColor ownBg, TXColor ownText,
                   TXColor& bg, TXColor& text);

class TXCustomVDataGear : public TXGear {
    VX_CLASS(TXCustomVDataGear, TXGear)
public:
    explicit TXCustomVDataGear(TXComponent* owner = nullptr) : TXGear(owner) {}
    // The engine told about commits and deletions; may be null (then only the files change).
    TXVActiveCalendarEngine* Engine = nullptr;
    TXVDayColors Colors;
    bool Modified() const { return m_modified; }

protected:
    bool m_modified = false;
};

// What a window's tree lists: the tab it is filled from again after the store was read anew.
enum TXVTreeList : uint8_t { vtlNone, vtlJournals, vtlHolidays };

class TXVTreeGear : public TXCustomVDataGear, public IXVStoreListener {
    VX_CLASS(TXVTreeGear, TXCustomVDataGear)
public:
    explicit TXVTreeGear(TXComponent* owner = nullptr) : TXCustomVDataGear(owner) {}
    ~TXVTreeGear() override;

    TXVCalendars* Calendars = nullptr;
    IXVTreeView* Tree = nullptr;
    IXVMonthView* MonthView = nullptr;
    void AddFrame(IXVDataFrame* frame) { m_frames.push_back(frame); }
    void RemoveFrame(IXVDataFrame* frame);
    // Edits the objects of the store: Calendars and Engine are the store's and follow its reloads, where the
    // selected object is taken up again in the new tree (what was typed and not yet saved stays in the
    // frames). The gear leaves the store when it goes.
    void UseStore(TXVCalendarStore* store);
    TXVCalendarStore* Store() const { return m_store; }
    TXVTreeList TreeList = vtlNone;
    // Fills the tree from the tab of TreeList.
    void FillTree();

    // What the gear asks and says through the window: the delete question (true to delete) and a failed
    // save (the text stays in the window and stays modified).
    std::function<bool(const std::string& question)> Confirm;
    std::function<void(const std::string& message)> Report;
    // After the selection changed and the frames loaded.
    std::function<void()> OnSelectionChanged;
    // After every change of the user's (the window saves a moment later: AutoSave).
    std::function<void()> OnModified;

    // The selection: at most one of them is set.
    TXCustomVEventObject* Event() const { return m_event; }
    TXVJournalObject* Journal() const { return m_journal; }
    TXVQuickNoteObject* QuickNote() const { return m_quickNote; }
    TXCustomVDataObject* Selected() const;
    TXCustomVNoteObject* SelectedNote() const;
    TXDateTime CurrentDate() const { return m_date; }
    bool Busy() const { return m_busy; }

    // Selects the object (or none) and has every frame load it; the modified flag is cleared. Ignored while
    // busy.
    void Select(TXCustomVDataObject* object);
    // Saves the frames' values into the selected object and the object to its file, and tells the engine.
    // Nothing happens unless modified. When the file cannot be written, the modified flag stays, Report is
    // told and the answer is false. A page another program wrote since it was read is not overwritten: its
    // text is kept below a line that says so, the frames show both texts and Report says so.
    bool Commit();
    // The save a moment after typing: a commit whose tree node is refreshed; a failure is said only the first
    // time in a row (the next try comes with the next change).
    bool AutoSave();
    // A frame's change. Loading is no change. On a day without a page (nothing selected, a current date),
    // the day's journal is made, listed and saved with what the frames hold: typing starts the page.
    void DataChanged();
    void DataUnchanged() { m_modified = false; }
    // The tree's selection is about to leave its node: the node's object is committed and its node
    // refreshed.
    void TreeSelectionChanging();
    // The tree's selection moved to the object's node (none when null).
    void TreeSelectionChanged(TXCustomVDataObject* object);
    // Goes to the day: the current page committed; the day's page (found, or made in memory only) selected
    // when it is listed, else nothing; the month calendar shows the day.
    void GoToDate(TXDateTime date);
    // Deletes the tree's selected object after the question: node, engine entries, file and object. The
    // object is let go without being saved first. False when nothing was deleted.
    bool DeleteSelected();
    // A new holiday on the day (all day, the language's default text), saved at once, listed, selected.
    TXVHolidayObject* NewHoliday(TXDateTime date);
    // The window closes: the selection is committed; days visited without typing leave no page behind.
    void Close();

    // The store's reloads and the program's end.
    void StoreReloading() override;
    void StoreReloaded() override;
    bool SaveEdits(bool interactive) override;
    TXCustomVDataObject* UnsavedObject() const override { return m_modified ? Selected() : nullptr; }
    void EditsAbandoned() override { m_modified = false; }
    void StoreGone() override;

private:
    void LoadFrames();
    void NotifyCommitted(TXCustomVDataObject* object);
    void ReportFailure(TXCustomVDataObject& object);
    // Empties the tree and forgets the selection, the tree and the engine (the store's data go).
    void LetGo();

    std::vector<IXVDataFrame*> m_frames;
    TXVCalendarStore* m_store = nullptr;
    TXCustomVEventObject* m_event = nullptr;
    TXVJournalObject* m_journal = nullptr;
    TXVQuickNoteObject* m_quickNote = nullptr;
    TXDateTime m_date = 0;
    bool m_busy = false;
    bool m_loading = false;
    bool m_quiet = false;         // nothing is said (the program ends without anyone to read it)
    bool m_quietFailure = false;  // a failed save is not said (it was, or will be at the next try)
    bool m_failureSaid = false;   // the automatic save's failure was said since the last success
    // Across a reload: the selected object's file, kind and stamp.
    std::string m_keptPath;
    const TXClassInfo* m_keptClass = nullptr;
    TXVFileStamp m_keptStamp;
};

}  // namespace vx
