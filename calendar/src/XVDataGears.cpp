#include "vexa/calendar/XVDataGears.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "vexa/core/XTime.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/rtf/XRichText.h"

namespace vx {

namespace {

const char* const kOutsideChange =
    "%s was changed by another program while it was open here. Both texts are kept: the other program's text "
    "follows below a line that says so.";

const char* const kSaveFailed =
    "%s could not be saved. Your text stays in the window: check that the disk has room and the folder can "
    "be written to, then close the window or choose another day to save again.";

// A text of the current language, the English words when the language has none; %s becomes Value.
std::string Say(uint32_t key, const char* english, const std::string& value = {}) {
    std::string text = value.empty() ? TXLg::Current().Text(key) : TXLg::Current().Text(key, value);
    if (!text.empty()) return text;
    text = english;
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// A page of the journal or the quick note: what another program may write while it is open.
TXCustomVNoteObject* PageOf(TXCustomVDataObject* object) {
    if (dynamic_cast<TXVJournalObject*>(object) || dynamic_cast<TXVQuickNoteObject*>(object))
        return static_cast<TXCustomVNoteObject*>(object);
    return nullptr;
}

// The text another program wrote into the page's file since the page read or wrote it; false when nobody
// did (or the file cannot be read now).
bool OutsideText(const TXCustomVNoteObject& page, std::string& text) {
    if (page.FilePath.empty()) return false;
    const TXVFileStamp now = FileStampOf(page.FilePath);
    if (now.Missing() || now == page.FileStamp) return false;
    std::unique_ptr<TXCustomVNoteObject> disk(static_cast<TXCustomVNoteObject*>(page.ClassType().Create()));
    disk->Bind(nullptr, page.FilePath);
    if (!disk->LoadFully()) return false;
    text = disk->Description->Bytes();
    return text != page.Description->Bytes();
}

// "yyyy-mm-dd hh:mm" of now, for the line above another program's text.
std::string NowText() {
    const TXDateParts p = DecodeDateTime(TXVClocks::Instance().LocalNow());
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
    return text;
}

}  // namespace

void DayCellColors(const TXVDayColors& calendar, TXVDayColorType type, TXColor ownBg, TXColor ownText,
                   TXColor& bg, TXColor& text) {
    switch (type) {
        case vdcDay:
            bg = calendar.BgColor;
            text = calendar.DayColor;
            break;
        case vdcHoliday:
            bg = calendar.HolidayBgColor;
            text = calendar.HolidayColor;
            break;
        default:
            bg = ownBg == clNone ? calendar.HolidayBgColor : ownBg;
            text = ownText == clNone ? calendar.DayColor : ownText;
            break;
    }
}

void TXVTreeGear::RemoveFrame(IXVDataFrame* frame) {
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), frame), m_frames.end());
}

TXCustomVDataObject* TXVTreeGear::Selected() const {
    if (m_event) return m_event;
    if (m_journal) return m_journal;
    return m_quickNote;
}

TXCustomVNoteObject* TXVTreeGear::SelectedNote() const {
    return dynamic_cast<TXCustomVNoteObject*>(Selected());
}

void TXVTreeGear::LoadFrames() {
    m_loading = true;
    for (IXVDataFrame* frame : m_frames) frame->LoadFrame(*this);
    m_loading = false;
}

void TXVTreeGear::Select(TXCustomVDataObject* object) {
    if (m_busy) return;
    m_busy = true;
    m_event = nullptr;
    m_journal = nullptr;
    m_quickNote = nullptr;
    if (auto* event = dynamic_cast<TXCustomVEventObject*>(object)) {
        m_event = event;
    } else if (auto* journal = dynamic_cast<TXVJournalObject*>(object)) {
        m_journal = journal;
        if (MonthView) {
            m_date = std::floor(journal->DTStart->DDate);
            MonthView->ShowDate(m_date);
        }
    } else if (auto* note = dynamic_cast<TXVQuickNoteObject*>(object)) {
        m_quickNote = note;
    }
    if (object) object->LoadFully();
    LoadFrames();
    if (OnSelectionChanged) OnSelectionChanged();
    m_busy = false;
    m_modified = false;
}

bool TXVTreeGear::Commit() {
    if (m_busy || !m_modified) return true;
    TXCustomVDataObject* object = Selected();
    if (!object) {
        m_modified = false;
        return true;
    }
    // Another program's text, read before the frames write ours into the page (which then still holds the
    // text it read or wrote itself).
    TXCustomVNoteObject* page = PageOf(object);
    std::string theirs;
    const bool outside = page && OutsideText(*page, theirs);
    const std::string base = outside ? page->Description->Bytes() : std::string();
    for (IXVDataFrame* frame : m_frames) frame->SaveFrame(*this);
    bool joined = false;
    if (outside) {
        const std::string ours = page->Description->Bytes();
        // Text we did not change gives way to theirs; text both changed is kept twice.
        const std::string kept =
            ours == base ? theirs : JoinNoteTexts(ours, OutsideTextLine(NowText()), theirs);
        joined = kept != ours && ours != base;
        page->Description->SetBytes(kept);
        if (kept != ours) {
            const TXRichDocument doc = ReadRichText(kept);
            const std::string plain = doc.PlainText();
            page->DescriptionTitle = plain.substr(0, plain.find('\n'));
        }
    }
    if (!object->Commit()) {
        // The text stays in the window and the flag stays set: the next commit tries again.
        object->Set(dsModified, true);
        if (!m_quiet && !m_quietFailure) ReportFailure(*object);
        return false;
    }
    m_modified = false;
    m_failureSaid = false;
    NotifyCommitted(object);
    if (outside) {
        // The frames show what the page holds now: both texts, or the other program's.
        LoadFrames();
        if (joined && Report && !m_quiet) Report(Say(txt::OutsideChange, kOutsideChange, object->FilePath));
    }
    return true;
}

void TXVTreeGear::ReportFailure(TXCustomVDataObject& object) {
    m_failureSaid = true;
    if (!Report) return;
    const std::string file = object.FilePath.empty() ? object.DisplayText() : object.FilePath;
    Report(Say(txt::SaveFailed, kSaveFailed, file));
}

bool TXVTreeGear::AutoSave() {
    if (!m_modified) return true;
    TXCustomVDataObject* object = Selected();
    m_quietFailure = m_failureSaid;
    const bool ok = Commit();
    m_quietFailure = false;
    if (ok && object && Tree && Tree->HasNode(object)) Tree->RefreshNode(object);
    return ok;
}

void TXVTreeGear::NotifyCommitted(TXCustomVDataObject* object) {
    if (!Engine) return;
    if (auto* event = dynamic_cast<TXCustomVEventObject*>(object)) {
        Engine->EventRemoved(event);
        Engine->EventAdded(event);
    } else if (auto* journal = dynamic_cast<TXVJournalObject*>(object)) {
        Engine->JournalDetached(journal);
        Engine->JournalAttached(journal);
    } else {
        return;  // a quick note is not on the calendar
    }
    Engine->Changed = true;
}

void TXVTreeGear::DataChanged() {
    // Filling the frames with a loaded object is not the user's change.
    if (m_loading || m_busy) return;
    m_modified = true;
    if (OnModified) OnModified();
    if (Selected() || m_date <= 0 || !Calendars || !Calendars->Journals) return;
    // Typing on a day without a page starts it: made, listed, selected (the frames keep what was typed,
    // and it is saved right away).
    TXVJournalObject* journal = Calendars->Journals->FindOrCreateJournal(m_date);
    if (!journal) return;
    m_journal = journal;
    if (!Commit()) return;
    m_busy = true;
    if (Tree) {
        if (!Tree->HasNode(journal)) Tree->AddNode(journal);
        Tree->SetSelectedNode(journal);
    }
    if (OnSelectionChanged) OnSelectionChanged();
    m_busy = false;
}

void TXVTreeGear::TreeSelectionChanging() {
    TXCustomVDataObject* object = Selected();
    Commit();
    if (object && Tree && Tree->HasNode(object)) Tree->RefreshNode(object);
}

void TXVTreeGear::TreeSelectionChanged(TXCustomVDataObject* object) {
    if (m_busy) return;
    Select(object);
}

void TXVTreeGear::GoToDate(TXDateTime date) {
    if (m_busy) return;
    date = std::floor(date);
    TXCustomVDataObject* next = nullptr;
    if (Tree) {
        TreeSelectionChanging();
        if (date > 0 && Calendars && Calendars->Journals) {
            TXVJournalObject* journal = Calendars->Journals->FindOrCreateJournal(date);
            if (journal && Tree->HasNode(journal)) next = journal;
        }
        m_busy = true;
        Tree->SetSelectedNode(next);
        m_busy = false;
    }
    // The page of the day is shown (or none); the day is the current one already while the frames load.
    m_date = date;
    IXVMonthView* month = MonthView;
    MonthView = nullptr;
    Select(next);
    MonthView = month;
    m_date = date;
    if (MonthView) MonthView->ShowDate(date);
}

bool TXVTreeGear::DeleteSelected() {
    if (m_busy || !Tree) return false;
    TXCustomVDataObject* object = Tree->SelectedNode();
    if (!object) return false;
    if (Confirm && !Confirm(Say(txt::DeleteQuestion, "Do you want to delete \"%s\"?", object->DisplayText())))
        return false;
    // The object is let go first, unsaved: nothing writes it back on the way out.
    m_busy = true;
    m_event = nullptr;
    m_journal = nullptr;
    m_quickNote = nullptr;
    m_modified = false;
    Tree->SetSelectedNode(nullptr);
    Tree->RemoveNode(object);
    m_busy = false;
    if (Engine) {
        if (auto* event = dynamic_cast<TXCustomVEventObject*>(object))
            Engine->EventRemoved(event);
        else if (auto* journal = dynamic_cast<TXVJournalObject*>(object))
            Engine->JournalDetached(journal);
        Engine->Changed = true;
    }
    if (TXVTabObject* tab = object->OwningTab()) tab->RemoveItem(object);
    Select(nullptr);
    return true;
}

TXVHolidayObject* TXVTreeGear::NewHoliday(TXDateTime date) {
    if (m_busy || !Calendars || !Calendars->Holidays) return nullptr;
    TreeSelectionChanging();
    auto* holiday = static_cast<TXVHolidayObject*>(Calendars->Holidays->AddNewItem());
    holiday->DTStart->DateOnly = true;
    holiday->DTStart->DDate = std::floor(date);
    holiday->DTEnd->DateOnly = true;
    holiday->DTEnd->DDate = std::floor(date);
    holiday->ColorType = vdcHoliday;
    holiday->Summary = Say(txt::NewHoliday, "New holiday");
    if (!holiday->Commit() && Report) Report(Say(txt::SaveFailed, kSaveFailed, holiday->FilePath));
    if (Tree) {
        m_busy = true;
        Tree->AddNode(holiday);
        Tree->SetSelectedNode(holiday);
        m_busy = false;
    }
    Select(holiday);
    if (Engine) {
        Engine->EventAdded(holiday);
        Engine->Changed = true;
    }
    return holiday;
}

void TXVTreeGear::Close() {
    Commit();
    Select(nullptr);
    if (!Calendars || !Calendars->Journals) return;
    // The pages made in memory for days only visited go; the engine may have linked them to their days.
    TXVDataList& items = Calendars->Journals->Items;
    for (int i = 0; i < items.Count() && Engine; ++i)
        if (items.Node(i)->Has(dsNew)) Engine->JournalDetached(static_cast<TXVJournalObject*>(items.Node(i)));
    Calendars->Journals->DropUncommitted();
}

TXVTreeGear::~TXVTreeGear() {
    if (m_store) m_store->RemoveListener(this);
}

void TXVTreeGear::UseStore(TXVCalendarStore* store) {
    if (m_store) m_store->RemoveListener(this);
    m_store = store;
    if (!store) return;
    store->AddListener(this);
    Calendars = &store->Calendars();
    Engine = &store->Engine();
}

void TXVTreeGear::FillTree() {
    if (!Tree) return;
    TXVTabObject* tab = nullptr;
    if (Calendars && TreeList == vtlJournals) tab = Calendars->Journals;
    if (Calendars && TreeList == vtlHolidays) tab = Calendars->Holidays;
    const bool busy = std::exchange(m_busy, true);
    Tree->Fill(tab);
    m_busy = busy;
}

namespace {

TXCustomVDataObject* FindByPath(TXVTabObject* tab, const std::string& path) {
    for (int i = 0; tab && i < tab->Items.Count(); ++i)
        if (tab->Items.Node(i)->FilePath == path) return tab->Items.Node(i);
    return nullptr;
}

}  // namespace

void TXVTreeGear::StoreReloading() {
    // What was typed is saved first (another program's text on the same page kept beside it); a save that
    // fails leaves it in the frames, modified, and is said at the next try.
    m_quietFailure = true;
    Commit();
    m_quietFailure = false;
    TXCustomVDataObject* object = Selected();
    m_keptPath = object ? object->FilePath : std::string();
    m_keptClass = object ? &object->ClassType() : nullptr;
    m_keptStamp = object ? object->FileStamp : TXVFileStamp{};
    LetGo();
}

void TXVTreeGear::LetGo() {
    const bool busy = std::exchange(m_busy, true);
    if (Tree) Tree->Fill(nullptr);
    m_busy = busy;
    m_event = nullptr;
    m_journal = nullptr;
    m_quickNote = nullptr;
    Calendars = nullptr;
    Engine = nullptr;
}

void TXVTreeGear::StoreReloaded() {
    if (!m_store) return;
    Calendars = &m_store->Calendars();
    Engine = &m_store->Engine();
    FillTree();
    // The same object in the new tree: a page by its day, the quick note, anything else by its file.
    TXCustomVDataObject* found = nullptr;
    if (m_keptClass == &TXVJournalObject::StaticClass() && Calendars->Journals && m_date > 0)
        found = Calendars->Journals->FindOrCreateJournal(m_date);
    else if (m_keptClass == &TXVQuickNoteObject::StaticClass() && Calendars->QuickNotes)
        found = Calendars->QuickNotes->DefaultQuickNote();
    else if (!m_keptPath.empty() && !(found = FindByPath(Calendars->Holidays, m_keptPath)))
        found = FindByPath(Calendars->Events, m_keptPath);
    // A page that is not listed (a day without a page, or one another program deleted) stays unselected
    // unless it holds text still to be saved.
    if (found && Tree && !Tree->HasNode(found) && !m_modified) found = nullptr;
    const bool busy = std::exchange(m_busy, true);
    if (Tree) Tree->SetSelectedNode(found);
    m_busy = busy;
    m_event = dynamic_cast<TXCustomVEventObject*>(found);
    m_journal = dynamic_cast<TXVJournalObject*>(found);
    m_quickNote = dynamic_cast<TXVQuickNoteObject*>(found);
    if (found) found->LoadFully();
    // What was typed and not saved stays in the frames; otherwise they show the file again when another
    // program changed it (or took it away).
    const bool same = found ? found->FileStamp == m_keptStamp : m_keptPath.empty();
    if (!m_modified && !same) {
        LoadFrames();
        if (OnSelectionChanged) OnSelectionChanged();
    }
}

bool TXVTreeGear::SaveEdits(bool interactive) {
    m_quiet = !interactive;
    const bool ok = Commit();
    m_quiet = false;
    return ok;
}

void TXVTreeGear::StoreGone() {
    m_store = nullptr;
    LetGo();
}

}  // namespace vx
