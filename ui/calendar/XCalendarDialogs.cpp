/*
 * Builds the calendar windows. The base dialog owns a TXVTreeGear bound to the store, wires its
 * auto-save, warnings and delete confirmation, and makes sure the gear is closed exactly once:
 * through Finish (reached from done and closeEvent) or, failing that, from the destructor.
 * Subclasses lay out their own content: a single note editor, a journal with a page tree and month
 * calendar kept in step with the gear's date, and a holidays page that must close on its own
 * before the gear commits.
 */
#include "vexa/ui/XCalendarDialogs.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "vexa/lang/XTexts.h"
#include "vexa/platform/XTrayIcon.h"
#include "vexa/ui/XMessages.h"
#include "vexa/ui/XUiText.h"

#include "XCalendarUi.h"

namespace vx {

using namespace calendar_ui;

TXVCalendarDialog::TXVCalendarDialog(TXVCalendarStore& store, QWidget* parent)
    : QDialog(parent), m_gear(MakeComponent<TXVTreeGear>()) {
    setWindowIcon(TrayIconFrame(0));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_gear->UseStore(&store);
    // Every change restarts the single-shot timer, so the auto-save runs kAutoSaveMs after the
    // last change, not once per change.
    m_autoSave.setSingleShot(true);
    m_autoSave.setInterval(kAutoSaveMs);
    connect(&m_autoSave, &QTimer::timeout, this, [this] { m_gear->AutoSave(); });
    m_gear->OnModified = [this] { m_autoSave.start(); };
    m_gear->Report = [this](const std::string& message) {
        Messages().Show(TXMessageKind::Warning, message, {UiText(txt::Ok, "OK").toStdString()});
    };
    // Only the first button (Delete) counts as yes; Cancel or any other answer returns false.
    m_gear->Confirm = [](const std::string& question) {
        return Messages().Show(TXMessageKind::Question, question,
                               {UiText(txt::Delete, "&Delete").toStdString(),
                                UiText(txt::Cancel, "Cancel").toStdString()}) == 0;
    };
}

TXVCalendarDialog::~TXVCalendarDialog() {
    // Going with the program: what can be saved is; the objects are let go either way.
    if (!m_finished) {
        m_finished = true;
        m_gear->Close();
        if (OnClosed) OnClosed();
    }
    // The store is let go in both cases, after Close.
    m_gear->UseStore(nullptr);
}

QWidget* TXVCalendarDialog::CloseButtons() {
    auto* box = new QDialogButtonBox(this);
    QPushButton* close = box->addButton(UiText(txt::Close, "&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName("Close");
    close->setAccessibleName(Spoken(close->text()));
    // Not auto-default, so Enter typed in the editor does not close the window.
    close->setAutoDefault(false);
    // close() goes through closeEvent and so through Finish, which may refuse.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return box;
}

bool TXVCalendarDialog::Finish() {
    // Finish can run from both done and closeEvent; once it has succeeded, further calls do
    // nothing.
    if (m_finished) return true;
    // A save that failed keeps the window open with its text (the gear said why).
    if (!m_gear->Commit()) return false;
    m_finished = true;
    // A pending auto-save is stopped so it cannot run after the gear is closed.
    m_autoSave.stop();
    m_gear->Close();
    if (OnClosed) OnClosed();
    return true;
}

void TXVCalendarDialog::done(int result) {
    // Escape and reject end here too; a failed save keeps the dialog open.
    if (!Finish()) return;
    QDialog::done(result);
}

void TXVCalendarDialog::closeEvent(QCloseEvent* event) {
    if (!Finish()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

namespace {

void SizeToScreen(QWidget* window, int width, int height) {
    // Sizes in the program's units (they scale with the screen's factor), within the screen's room.
    const QSize room = window->screen() ? window->screen()->availableSize() : QSize(1024, 768);
    // Each side is capped at 90% of the room: 860 wide on 800 available pixels becomes 720.
    window->resize(std::min(width, room.width() * 9 / 10), std::min(height, room.height() * 9 / 10));
}

}  // namespace

TXVQuickNoteDialog::TXVQuickNoteDialog(TXVCalendarStore& store, QWidget* parent)
    : TXVCalendarDialog(store, parent) {
    setObjectName("QuickNote");
    setWindowTitle(Spoken(UiText(txt::QuickNoteWindow, "Quick Note")));
    auto* layout = new QVBoxLayout(this);
    m_frame = new TXRichEditorFrame(this);
    m_frame->Bind(m_gear.get());
    layout->addWidget(m_frame, 1);
    layout->addWidget(CloseButtons());
    SizeToScreen(this, 560, 420);
    // No quick notes in the calendars means nothing is selected.
    if (m_gear->Calendars->QuickNotes) m_gear->Select(m_gear->Calendars->QuickNotes->DefaultQuickNote());
    m_frame->setFocus();
}

TXVSimpleJournalDialog::TXVSimpleJournalDialog(TXVCalendarStore& store, QWidget* parent)
    : TXVCalendarDialog(store, parent) {
    setObjectName("Journal");
    setWindowTitle(Spoken(UiText(txt::JournalWindow, "Journal")));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    auto* left = new QWidget(splitter);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    m_tree = new TXVTreeWidget(true, left);
    m_tree->setObjectName("Pages");
    auto* pages = new QLabel(UiText(txt::Pages, "&Pages"), left);
    pages->setBuddy(m_tree);
    m_tree->setAccessibleName(Spoken(pages->text()));
    m_tree->Bind(m_gear.get());
    // The tree lists journals.
    m_gear->TreeList = vtlJournals;
    m_calendar = new QCalendarWidget(left);
    m_calendar->setObjectName("Calendar");
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    auto* day = new QLabel(UiText(txt::CalendarDay, "&Day"), left);
    day->setBuddy(m_calendar);
    m_calendar->setAccessibleName(Spoken(day->text()));
    column->addWidget(pages);
    column->addWidget(m_tree, 1);
    column->addWidget(day);
    column->addWidget(m_calendar);
    m_frame = new TXRichEditorFrame(splitter);
    m_frame->Bind(m_gear.get());
    splitter->addWidget(left);
    splitter->addWidget(m_frame);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    layout->addWidget(CloseButtons());
    // The gear reaches this dialog as its MonthView.
    m_gear->MonthView = this;
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        const TXDateTime date = FromQDate(m_calendar->selectedDate());
        // Whole days are compared (floor of the date value), so reselecting the gear's day does
        // not move it again.
        if (std::floor(date) != std::floor(m_gear->CurrentDate())) m_gear->GoToDate(date);
    });
    setTabOrder(m_tree, m_calendar);
    setTabOrder(m_calendar, m_frame);
    SizeToScreen(this, 860, 560);
    // The left pane gets the calendar's preferred width plus 8, and the editor takes the rest.
    splitter->setSizes({m_calendar->sizeHint().width() + 8, 560});
}

void TXVSimpleJournalDialog::SetDate(TXDateTime date) {
    // The time of day is dropped: 45000.75 becomes 45000.
    m_date = std::floor(date);
    // The day's journal page is found or created when calendars and journals exist.
    if (m_gear->Calendars && m_gear->Calendars->Journals)
        m_gear->Calendars->Journals->FindOrCreateJournal(m_date);
    // Before the first show, the date is only stored; showEvent goes to it.
    if (m_shown) m_gear->GoToDate(m_date);
}

void TXVSimpleJournalDialog::ShowDate(TXDateTime date) {
    // Signals are blocked so a date set from the gear does not fire selectionChanged back into
    // GoToDate.
    const QSignalBlocker block(m_calendar);
    m_calendar->setSelectedDate(ToQDate(date));
}

void TXVSimpleJournalDialog::showEvent(QShowEvent* event) {
    TXVCalendarDialog::showEvent(event);
    // Only the first show fills the tree; later shows keep the current state.
    if (m_shown) return;
    m_shown = true;
    m_gear->FillTree();
    m_gear->Select(nullptr);
    m_gear->GoToDate(Today());
    // m_date of 0 means no date was set, so the window stays on today.
    if (m_date > 0) m_gear->GoToDate(m_date);
    m_frame->Editor()->setFocus();
}

TXVHolidaysDialog::TXVHolidaysDialog(TXVCalendarStore& store, QWidget* parent)
    : TXVCalendarDialog(store, parent) {
    setObjectName("Holidays");
    setWindowTitle(Spoken(UiText(txt::HolidaysWindow, "Holidays")));
    auto* layout = new QVBoxLayout(this);
    m_page = new TXVHolidaysPage(store, this);
    layout->addWidget(m_page, 1);
    layout->addWidget(CloseButtons());
    SizeToScreen(this, 720, 520);
}

bool TXVHolidaysDialog::Finish() {
    if (m_finished) return true;
    // If the page refuses to close, the dialog stays open before the gear tries to commit.
    if (m_page && !m_page->Close()) return false;
    return TXVCalendarDialog::Finish();
}

}  // namespace vx
