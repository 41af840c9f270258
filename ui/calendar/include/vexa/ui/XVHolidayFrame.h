// The holiday frame and the holidays page, which a window of its own or the settings window hosts.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include "vexa/calendar/XVDataGears.h"
#include "vexa/ui/XVTreeWidget.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QImage;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace vx {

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

}  // namespace vx
