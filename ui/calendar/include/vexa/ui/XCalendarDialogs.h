// The calendar windows: the quick note, the journal and the holidays, each on a gear of the calendar store.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

#include "vexa/calendar/XVDataGears.h"
#include "vexa/ui/XRichEditorFrame.h"
#include "vexa/ui/XVHolidayFrame.h"
#include "vexa/ui/XVTreeWidget.h"

class QCalendarWidget;

namespace vx {

// The base of the three windows: a gear on the store, saving a moment after typing; closing commits and then
// tells OnClosed.
class TXVCalendarDialog : public QDialog {
public:
    explicit TXVCalendarDialog(TXVCalendarStore& store, QWidget* parent = nullptr);
    ~TXVCalendarDialog() override;
    TXVTreeGear& Gear() const { return *m_gear; }
    std::function<void()> OnClosed;
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The "Close" button row.
    QWidget* CloseButtons();
    // Commits what is selected; false (the window stays, with the text) when that failed.
    virtual bool Finish();

    XComponentPtr<TXVTreeGear> m_gear;
    QTimer m_autoSave;
    bool m_finished = false;
};

// The quick note: the editor alone, on the calendar's default quick note.
class TXVQuickNoteDialog : public TXVCalendarDialog {
public:
    explicit TXVQuickNoteDialog(TXVCalendarStore& store, QWidget* parent = nullptr);
    TXRichEditorFrame* Frame() const { return m_frame; }

private:
    TXRichEditorFrame* m_frame = nullptr;
};

// The journal: the pages newest first and the month calendar with ISO week numbers on the left, the editor
// on the right; always opened at a day.
class TXVSimpleJournalDialog : public TXVCalendarDialog, public IXVMonthView {
public:
    explicit TXVSimpleJournalDialog(TXVCalendarStore& store, QWidget* parent = nullptr);
    // The day the window shows (its page found or made in memory).
    void SetDate(TXDateTime date);
    void ShowDate(TXDateTime date) override;
    TXRichEditorFrame* Frame() const { return m_frame; }
    TXVTreeWidget* Tree() const { return m_tree; }
    QCalendarWidget* Calendar() const { return m_calendar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TXRichEditorFrame* m_frame = nullptr;
    TXVTreeWidget* m_tree = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    TXDateTime m_date = 0;
    bool m_shown = false;
};

// The holidays page in a window of its own.
class TXVHolidaysDialog : public TXVCalendarDialog {
public:
    explicit TXVHolidaysDialog(TXVCalendarStore& store, QWidget* parent = nullptr);
    TXVHolidaysPage* Page() const { return m_page; }

protected:
    bool Finish() override;

private:
    TXVHolidaysPage* m_page = nullptr;
};

}  // namespace vx
