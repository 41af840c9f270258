// The calendar windows on Qt Widgets: the rich-text editor frame with its formatting bar, the tree of pages
// or holidays, the holiday frame, the holidays page (a widget that a window or the settings dialog hosts),
// and the quick-note, journal and holidays windows. What they edit goes through the data gear
// (vexa/calendar/XVDataGears.h); they only show and ask.
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>

#include "vexa/calendar/XVDataGears.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFontComboBox;
class QImage;
class QLabel;
class QLocale;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTextEdit;
class QToolButton;

namespace vx {

// Links in the texts open on a click only when they are web or mail addresses (http, https, mailto).
bool IsOpenableLink(const QUrl& url);
// The page set-up shows millimetres, or inches where the locale measures in them.
QPageLayout::Unit PageSetupUnit(const QLocale& locale);

// What the windows ask the desktop for; tests put their own in place (an empty function restores the
// toolkit's dialogs and the desktop's handlers).
struct TXEditorServices {
    std::function<void(const QUrl&)> OpenLink;
    // A picture file to insert or to attach; empty when the user cancelled.
    std::function<QString(QWidget* parent)> ChoosePicture;
    // A colour, starting from Current; invalid when the user cancelled.
    std::function<QColor(QWidget* parent, const QColor& current, const QString& title)> ChooseColor;
    static TXEditorServices& Instance();
};

// The rich-text editor under its formatting bar: font, size and character set; cut, copy, paste, print;
// bold, italic, underline, strike-out, text colour; alignment; bullets; insert picture.
class TXRichEditorFrame : public QWidget, public IXVDataFrame {
public:
    explicit TXRichEditorFrame(QWidget* parent = nullptr);
    void Bind(TXVTreeGear* gear);
    void LoadFrame(TXVTreeGear& gear) override;
    void SaveFrame(TXVTreeGear& gear) override;
    QTextEdit* Editor() const { return m_edit; }
    // The editor's commands.
    void InsertPicture();
    void ChooseTextColor();
    void Print();
    // The text the editor saves (RTF), its first line as the title.
    std::string RichText() const;
    std::string FirstLine() const;

private:
    QToolButton* Button(const QString& caption, const char* icon, const QString& fallbackText,
                        std::function<void()> run, bool checkable = false);
    void UpdateBar();
    void Changed();

    TXVTreeGear* m_gear = nullptr;
    QTextEdit* m_edit = nullptr;
    QFontComboBox* m_font = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_charset = nullptr;
    QToolButton *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr, *m_strike = nullptr;
    QToolButton *m_left = nullptr, *m_center = nullptr, *m_right = nullptr, *m_bullets = nullptr;
    bool m_updating = false;
};

// The tree of a window's pages or holidays, sorted by their date (newest or earliest first).
class TXVTreeWidget : public QTreeWidget, public IXVTreeView {
public:
    TXVTreeWidget(bool newestFirst, QWidget* parent = nullptr);
    void Bind(TXVTreeGear* gear);
    void AddNode(TXCustomVDataObject* object) override;
    void RemoveNode(TXCustomVDataObject* object) override;
    void RefreshNode(TXCustomVDataObject* object) override;
    bool HasNode(TXCustomVDataObject* object) const override { return Item(object) != nullptr; }
    void SetSelectedNode(TXCustomVDataObject* object) override;
    TXCustomVDataObject* SelectedNode() const override;
    void Fill(TXVTabObject* tab) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* Item(TXCustomVDataObject* object) const;
    static TXCustomVDataObject* Object(const QTreeWidgetItem* item);
    void ChangeIcon();

    TXVTreeGear* m_gear = nullptr;
    bool m_newestFirst;
    bool m_syncing = false;
};

// The holiday frame: summary and picture, category, colour type with the day's two colours, start and
// repetition.
class TXVHolidayFrame : public QWidget, public IXVDataFrame {
public:
    explicit TXVHolidayFrame(QWidget* parent = nullptr);
    void Bind(TXVTreeGear* gear, IXVTreeView* tree);
    void LoadFrame(TXVTreeGear& gear) override;
    void SaveFrame(TXVTreeGear& gear) override;
    // The colours the cell shows (background, text).
    QColor CellBackground() const { return m_cellBg; }
    QColor CellText() const { return m_cellText; }
    // Sets the cell's two colours and makes the type custom, as the colour dialog does.
    void SetCellColors(const QColor& background, const QColor& text);
    QComboBox* ColorTypeBox() const { return m_colorType; }
    QPlainTextEdit* SummaryBox() const { return m_summary; }

private:
    void Changed();
    void ShowCell();
    void ShowPicture(const QImage& image);
    void ColorTypeChosen(int index);
    void ChooseCellColors();
    void ChoosePicture();
    void RepeatChosen(int index);

    TXVTreeGear* m_gear = nullptr;
    IXVTreeView* m_tree = nullptr;
    bool m_loading = false;
    QPlainTextEdit* m_summary = nullptr;
    QPushButton* m_picture = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_colorType = nullptr;
    QPushButton* m_cell = nullptr;
    QColor m_cellBg, m_cellText;
    QDateEdit* m_start = nullptr;
    QComboBox* m_repeat = nullptr;
    QStackedWidget* m_repeatPages = nullptr;
    QSpinBox *m_weeks = nullptr, *m_months = nullptr;
    QCheckBox* m_weekDays[7] = {};
    QCheckBox* m_positions[5] = {};
    QCheckBox* m_monthDays[7] = {};
    QCheckBox* m_lastDay = nullptr;
    QCheckBox* m_until = nullptr;
    QDateEdit* m_untilDate = nullptr;
};

// What is typed into a window of the store is saved this long after the last change.
inline constexpr int kAutoSaveMs = 2000;

// The holidays page: "New" and "Delete" above the tree of holidays, the holiday frame beside it. A window
// of its own hosts it, and so can the settings dialog. It edits the store's holidays and follows its reloads.
class TXVHolidaysPage : public QWidget {
public:
    explicit TXVHolidaysPage(TXVCalendarStore& store, QWidget* parent = nullptr);
    ~TXVHolidaysPage() override;
    TXVTreeGear& Gear() const { return *m_gear; }
    TXVTreeWidget* Tree() const { return m_tree; }
    TXVHolidayFrame* Frame() const { return m_frame; }
    // Commits what is selected (the host closes); false when that failed.
    bool Close();

private:
    XComponentPtr<TXVTreeGear> m_gear;
    TXVTreeWidget* m_tree = nullptr;
    TXVHolidayFrame* m_frame = nullptr;
    QTimer m_autoSave;
};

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
