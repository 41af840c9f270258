#include "vexa/calendar/XVDataGears.h"

#include <algorithm>
#include <cmath>

#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"

namespace vx {

namespace {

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
    for (IXVDataFrame* frame : m_frames) frame->SaveFrame(*this);
    if (!object->Commit()) {
        // The text stays in the window and the flag stays set: the next commit tries again.
        object->Set(dsModified, true);
        if (Report) {
            const std::string file = object->FilePath.empty() ? object->DisplayText() : object->FilePath;
            Report(Say(txt::SaveFailed, kSaveFailed, file));
        }
        return false;
    }
    m_modified = false;
    NotifyCommitted(object);
    return true;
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

}  // namespace vx
