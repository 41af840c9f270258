/*
 * Shows the design settings in tabbed pages, with a monitor selector above them and a close button
 * below. BuildPages creates the pages once. Each page that is a TXDesignPage follows one protocol:
 * Commit stores what it shows for the current monitor, and Load(monitor) shows another monitor.
 * Choosing another monitor, or a change in the monitor list, commits every page before reloading.
 * Any way of closing ends in done. done first lets the holiday page refuse, then commits all
 * pages, saves the settings and calls OnClosed; m_finished makes every later done call a plain
 * QDialog::done.
 */
#include "vexa/ui/XFotoDesignDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/platform/XTrayIcon.h"
#include "vexa/ui/XCalendarEditors.h"

namespace vx {

// ---- the monitor selector ----

class TXMonitorsComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // One line per monitor; the selection is kept when still valid, else the first line.
    void Rebuild(const std::vector<TXDesignMonitor>& monitors) {
        // The index is read before clear() resets it, so the same monitor can stay selected.
        const int selected = currentIndex();
        // Blocks signals until the end of the method, so clearing, adding and reselecting never
        // reach MonitorSelected.
        QSignalBlocker block(this);
        clear();
        const QString pattern = UiText(txt::MonitorLine);
        for (size_t i = 0; i < monitors.size(); ++i) {
            QString line = pattern;
            // The numbered "%d. " is replaced first, leaving only the two size placeholders for
            // the expression below.
            line.replace("%d. ", QString::number(i + 1) + ". ");
            line.replace("%s", QString::fromStdString(monitors[i].Name));
            // The greedy match spans from the first to the last remaining %d, and \1 keeps the
            // text between them. So "%d x %d" becomes, for example, "1920 x 1080".
            line.replace(QRegularExpression("%d(.*)%d"),
                         QString::number(monitors[i].Width) + "\\1" + QString::number(monitors[i].Height));
            addItem(line);
        }
        // Keeps the old selection when it still exists, else picks 0, or -1 when the list is
        // empty.
        setCurrentIndex(selected >= 0 && selected < count() ? selected : count() > 0 ? 0 : -1);
    }
    // The selected line's index, 0 when nothing is selected.
    int Monitor() const { return std::max(0, currentIndex()); }
};

// ---- the dialog ----

TXFotoDesignDlg::TXFotoDesignDlg(const TXDesignDialogInput& input, QWidget* parent)
    : QDialog(parent), m_in(input) {
    setObjectName("FotoDesignDlg");
    setWindowTitle(UiText(txt::DesignCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(TrayIconFrame(0));

    m_monitorLabel = new QLabel(UiText(txt::ChangeSettingsForMonitor));
    m_monitors = new TXMonitorsComboBox;
    m_monitors->setObjectName("MonitorsBox");
    m_monitors->setAccessibleName(Spoken(m_monitorLabel->text()));
    m_monitorLabel->setBuddy(m_monitors);
    auto* top = new QHBoxLayout;
    top->addWidget(m_monitorLabel);
    top->addWidget(m_monitors, 1);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName("Pages");
    m_tabs->setDocumentMode(false);

    auto* note = new QLabel(UiText(txt::DesignKeptNote));
    note->setObjectName("KeptNote");
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    auto* buttons = new QDialogButtonBox;
    m_close = buttons->addButton(UiText(txt::Close), QDialogButtonBox::RejectRole);
    m_close->setObjectName("Close");
    m_close->setAccessibleName(Spoken(m_close->text()));
    m_close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(buttons);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(m_tabs, 1);
    all->addLayout(bottom);

    // The pages must exist before the first Load below.
    BuildPages();
    // Without a Monitors source the selector stays empty and Monitor() gives 0.
    if (m_in.Monitors) m_monitors->Rebuild(m_in.Monitors());
    m_monitor = m_monitors->Monitor();
    // Only pages that are TXDesignPage take part in loading; another page, such as a supplied
    // editions page, is skipped.
    for (const auto& [id, page] : m_pages)
        if (auto* p = dynamic_cast<TXDesignPage*>(page)) p->Load(m_monitor);
    UpdateSelectorVisibility();
    // Connected only after the first load, so setting up the selector cannot start a commit and
    // reload.
    connect(m_monitors, &QComboBox::currentIndexChanged, this, [this] { MonitorSelected(Monitor()); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { UpdateSelectorVisibility(); });
    // The nominal size of the window (633 × 480 at 96 dpi) is the least it takes; the layouts make it larger
    // where the texts need it.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(633, 480)));
    QSize size = sizeHint().expandedTo(QSize(880, 620));
    // Caps the window at 90% of the screen's free area; for example, 1280 x 720 limits it to 1152
    // x 648.
    if (QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    // The minimum still wins over the screen cap.
    resize(size.expandedTo(minimumSize()));
}

TXFotoDesignDlg::~TXFotoDesignDlg() = default;

// The one place that lists the pages, in their order.
void TXFotoDesignDlg::BuildPages() {
    // The editions page exists only when its factory is given and returns a page.
    if (m_in.MakeEditionsPage) {
        m_editions = m_in.MakeEditionsPage();
        if (m_editions) m_pages.push_back({dpEditions, m_editions});
    }
    m_images = new TXFotoImagesFre(m_in);
    m_pages.push_back({dpImages, m_images});
    m_layout = new TXFotoLEDesignFre(m_in);
    m_pages.push_back({dpLayout, m_layout});
    m_options = new TXFotoLEOptionsFre(m_in);
    m_pages.push_back({dpOptions, m_options});
    if (m_in.Calendars) {
        m_holidays = new TXVHolidaysPage(*m_in.Calendars);
        m_pages.push_back({dpHolidays, m_holidays});
    }
    // Every id added to m_pages above has an entry here, so at() finds each one.
    const std::map<TXDesignPageId, uint32_t> captions = {{dpEditions, txt::EditionsPage},
                                                         {dpImages, txt::ImagesPage},
                                                         {dpLayout, txt::LayoutPage},
                                                         {dpOptions, txt::OptionsPage},
                                                         {dpHolidays, txt::HolidaysPage}};
    for (const auto& [id, page] : m_pages) {
        const QString caption = UiText(captions.at(id));
        page->setAccessibleName(Spoken(caption));
        m_tabs->addTab(page, caption);
    }
}

void TXFotoDesignDlg::OpenPage(TXDesignPageId page) {
    // Shows the first page registered under this id.
    for (const auto& [id, widget] : m_pages)
        if (id == page) {
            m_tabs->setCurrentWidget(widget);
            return;
        }
    // A page the program does not have (the editions before they arrive): the photos.
    m_tabs->setCurrentWidget(m_images);
}

TXDesignPageId TXFotoDesignDlg::CurrentPage() const {
    for (const auto& [id, widget] : m_pages)
        if (widget == m_tabs->currentWidget()) return id;
    // Falls back to the photos page when the current tab is not in m_pages.
    return dpImages;
}

int TXFotoDesignDlg::Monitor() const {
    return m_monitors->Monitor();
}

QComboBox* TXFotoDesignDlg::MonitorBox() const {
    return m_monitors;
}

void TXFotoDesignDlg::SelectMonitor(int monitor) {
    // An index outside the list is ignored; a valid new index emits currentIndexChanged and so
    // runs MonitorSelected.
    if (monitor >= 0 && monitor < m_monitors->count()) m_monitors->setCurrentIndex(monitor);
}

// The pages keep what they hold for the monitor shown so far, then show the selected one.
void TXFotoDesignDlg::MonitorSelected(int monitor) {
    // Committing must come before m_monitor changes, or the pages would store their fields under
    // the new monitor.
    for (const auto& [id, page] : m_pages)
        if (auto* p = dynamic_cast<TXDesignPage*>(page)) p->Commit();
    m_monitor = monitor;
    for (const auto& [id, page] : m_pages)
        if (auto* p = dynamic_cast<TXDesignPage*>(page)) p->Load(monitor);
}

void TXFotoDesignDlg::MonitorsChanged() {
    // The pages keep what they hold for their monitor while it is still there.
    for (const auto& [id, page] : m_pages)
        if (auto* p = dynamic_cast<TXDesignPage*>(page)) p->Commit();
    {
        // The selector is rebuilt silently; the explicit Load below shows the resulting monitor
        // instead of MonitorSelected.
        QSignalBlocker block(m_monitors);
        if (m_in.Monitors) m_monitors->Rebuild(m_in.Monitors());
    }
    m_monitor = Monitor();
    for (const auto& [id, page] : m_pages)
        if (auto* p = dynamic_cast<TXDesignPage*>(page)) p->Load(m_monitor);
    UpdateSelectorVisibility();
}

void TXFotoDesignDlg::PacksChanged() {
    if (m_images) m_images->PacksChanged();
}

// The selector shows only with more than one monitor, on the pages that work on one.
void TXFotoDesignDlg::UpdateSelectorVisibility() {
    const TXDesignPageId page = CurrentPage();
    // The editions and holiday pages are left out because they do not work on one monitor.
    const bool show = m_monitors->count() > 1 && page != dpEditions && page != dpHolidays;
    m_monitorLabel->setVisible(show);
    m_monitors->setVisible(show);
}

void TXFotoDesignDlg::done(int result) {
    if (!m_finished) {
        // m_finished stays false, so the next close attempt asks the holiday page again.
        if (m_holidays && !m_holidays->Close()) return;  // the holiday could not be saved: the window stays
        // Set before committing, so a done call that arrives while saving or in OnClosed just
        // forwards.
        m_finished = true;
        for (const auto& [id, page] : m_pages)
            if (auto* p = dynamic_cast<TXDesignPage*>(page)) p->Commit();
        if (m_in.SaveSettings) m_in.SaveSettings();
        // QDialog::done runs before OnClosed, so the callback sees the dialog already finished.
        QDialog::done(result);
        if (OnClosed) OnClosed();
        return;
    }
    QDialog::done(result);
}

void TXFotoDesignDlg::closeEvent(QCloseEvent* event) {
    // The close is turned into reject, so the title-bar close takes the same path through done,
    // and a failed holiday save can keep the window open.
    event->ignore();
    reject();
}

}  // namespace vx
