// The design dialog: one tabbed window (editions, photo images, layout and style, options, holidays) over
// the desktop while design mode is open, with a monitor selector when there is more than one monitor. Every
// change is written into the selected monitor's settings at once and raises the command that lets the desk
// engine show it in that monitor's design window; closing the window keeps every change.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>
#include "vexa/ui/XDesignPage.h"
#include "vexa/ui/XFotoImagesPage.h"
#include "vexa/ui/XFotoLayoutPage.h"
#include "vexa/ui/XFotoOptionsPage.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace vx {

class TXVHolidaysPage;
// The selector: one line per monitor ("1. name (1920 × 1080)"); the selection is kept when still valid.
class TXMonitorsComboBox;

class TXFotoDesignDlg : public QDialog {
public:
    explicit TXFotoDesignDlg(const TXDesignDialogInput& input, QWidget* parent = nullptr);
    ~TXFotoDesignDlg() override;

    void OpenPage(TXDesignPageId page);
    TXDesignPageId CurrentPage() const;
    // The selected monitor (0 when none is).
    int Monitor() const;
    void SelectMonitor(int monitor);
    // The monitors changed: the selector is made anew and the pages show the selected monitor.
    void MonitorsChanged();
    void PacksChanged();

    TXFotoImagesFre* ImagesPage() const { return m_images; }
    TXFotoLEDesignFre* LayoutPage() const { return m_layout; }
    TXFotoLEOptionsFre* OptionsPage() const { return m_options; }
    TXVHolidaysPage* HolidaysPage() const { return m_holidays; }
    QWidget* EditionsPage() const { return m_editions; }
    QTabWidget* Tabs() const { return m_tabs; }
    QComboBox* MonitorBox() const;
    QPushButton* CloseButton() const { return m_close; }
    // After the pages committed (the window closes).
    std::function<void()> OnClosed;

protected:
    void done(int result) override;
    void closeEvent(class QCloseEvent* event) override;

private:
    void BuildPages();
    void MonitorSelected(int monitor);
    void UpdateSelectorVisibility();
    TXDesignDialogInput m_in;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_monitorLabel = nullptr;
    TXMonitorsComboBox* m_monitors = nullptr;
    QPushButton* m_close = nullptr;
    QWidget* m_editions = nullptr;
    TXFotoImagesFre* m_images = nullptr;
    TXFotoLEDesignFre* m_layout = nullptr;
    TXFotoLEOptionsFre* m_options = nullptr;
    TXVHolidaysPage* m_holidays = nullptr;
    std::vector<std::pair<TXDesignPageId, QWidget*>> m_pages;
    int m_monitor = 0;
    bool m_finished = false;
};

}  // namespace vx
