#include "XDeskDesignMode.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "vexa/calendar/XVCalendarStore.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/ui/XAboutDialog.h"
#include "vexa/ui/XMessages.h"

namespace vx {

void TXDeskDesignMode::Discard() {
    if (m_dialog) {
        m_dialog->OnClosed = nullptr;
        delete m_dialog.data();
    }
    m_windows.clear();
}

void TXDeskDesignMode::Start() {
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(30);
    QObject::connect(&m_previewTimer, &QTimer::timeout, [this] {
        const std::vector<int> monitors = std::exchange(m_pendingPreviews, {});
        for (int monitor : monitors) Preview(monitor);
    });
    Engine().OnDesignPreview = [this](int monitor) {
        if (std::find(m_pendingPreviews.begin(), m_pendingPreviews.end(), monitor) == m_pendingPreviews.end())
            m_pendingPreviews.push_back(monitor);
        m_previewTimer.start();
    };
    Engine().OnPacksChanged = [this] {
        if (m_dialog) m_dialog->PacksChanged();
    };
    Engine().OnMonitorsChanged = [this] {
        if (!m_dialog) return;
        ShowWindows();
        m_dialog->MonitorsChanged();
    };
    // The commands that open design mode; every command still reaches the tray controller.
    auto forward = Engine().OnCommand;
    Engine().OnCommand = [this, forward](int monitor, TXHitType hit, const std::string& args,
                                         const std::string& command, const std::string& name) {
        Command(monitor, hit, args, command);
        if (forward) forward(monitor, hit, args, command, name);
    };
}

bool TXDeskDesignMode::Command(int monitor, TXHitType hit, const std::string& args,
                               const std::string& command) {
    if (hit != xhtCustom) return false;
    if (command == "copyright") {
        TXPhotoCredit credit;
        if (!PhotoCredit(m_host.Packs, args, credit)) return true;
        // Once the box is open, its pack's ads go beside it.
        QTimer::singleShot(0, [this, args] {
            if (m_host.ShowInfoFloat) m_host.ShowInfoFloat(args);
        });
        Messages().Show(TXMessageKind::Information, PhotoCreditText(credit), {TXLg::Current().Text(txt::Ok)});
        return true;
    }
    if (command == "delete") {
        if (DeletePhotoPack(m_host.Packs, args, DeletablePackFolders()) == TXDeletePackResult::Deleted)
            Engine().Command(monitor, xhtCustom, "", "refresh", "refresh");
        return true;
    }
    if (command == "menu") {
        Open(dpImages);
        return true;
    }
    if (command == "calendar_holiday") {
        Open(dpHolidays);
        return true;
    }
    return false;
}

TXDesignBgForm* TXDeskDesignMode::Window(int monitor) const {
    return monitor >= 0 && monitor < static_cast<int>(m_windows.size())
               ? m_windows[static_cast<size_t>(monitor)].get()
               : nullptr;
}

void TXDeskDesignMode::Open(int page) {
    const TXDesignPageId id = static_cast<TXDesignPageId>(std::clamp(page, 0, static_cast<int>(dpHolidays)));
    if (m_dialog) {
        m_dialog->OpenPage(id);
        m_dialog->show();
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    if (!m_host.Engine() || !Engine().BeginDesignMode()) return;  // a refresh runs: the next click opens it
    ShowWindows();

    TXDesignDialogInput in;
    in.Settings = &m_host.Settings;
    in.Packs = &m_host.Packs;
    in.Layouts = &m_host.Layouts;
    in.Calendars = m_host.Calendars ? m_host.Calendars() : nullptr;
    in.Monitors = [this] {
        std::vector<TXDesignMonitor> out;
        for (int i = 0; i < Engine().MonitorCount(); ++i) {
            const TXFotoDeskMonitor& m = Engine().Monitor(i);
            out.push_back({m.Name, m.Bounds.Width(), m.Bounds.Height()});
        }
        return out;
    };
    in.Command = [this](int monitor, const std::string& command, const std::string& args) {
        // A selector of before a display change may name a monitor that has gone.
        if (!Engine().ValidMonitor(monitor)) return;
        Engine().Command(monitor, xhtCustom, args, command, command);
    };
    // Saved as after a refresh, so the file watcher knows the file as our own and does not read it back.
    in.SaveSettings = [this] { m_host.Refreshed(); };
    if (m_host.MakeEditionsPage) in.MakeEditionsPage = m_host.MakeEditionsPage();
    // The dialog belongs to the primary monitor's design window, so it always stays in front of it.
    TXDesignBgForm* owner = Window(m_host.PrimaryMonitor());
    auto* dialog = new TXFotoDesignDlg(in, owner ? owner->Form() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::Window, true);
    dialog->OnClosed = [this] { Closed(); };
    m_dialog = dialog;
    dialog->SelectMonitor(m_host.PrimaryMonitor());
    dialog->OpenPage(id);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// One design window per monitor over its whole area, with the monitor's page composed from the working
// styles; the windows of monitors that went are closed.
void TXDeskDesignMode::ShowWindows() {
    const int count = Engine().MonitorCount();
    while (static_cast<int>(m_windows.size()) > count) m_windows.pop_back();
    const qreal ratio = qApp->devicePixelRatio() > 0 ? qApp->devicePixelRatio() : 1.0;
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(m_windows.size()) <= i) {
            auto window = std::make_unique<TXDesignBgForm>();
            window->EscAction = [this] {
                if (m_dialog) m_dialog->reject();
            };
            m_windows.push_back(std::move(window));
        }
        const TXRect& b = Engine().Monitor(i).Bounds;
        TXDesignBgForm& window = *m_windows[static_cast<size_t>(i)];
        window.SetRect(QRect(qRound(b.Left / ratio), qRound(b.Top / ratio), qRound(b.Width() / ratio),
                             qRound(b.Height() / ratio)));
        window.Show();
        Preview(i);
    }
}

void TXDeskDesignMode::Preview(int monitor) {
    TXDesignBgForm* window = Window(monitor);
    if (!window || !Engine().ValidMonitor(monitor)) return;
    TXPagePreview* preview = window->Form()->Preview();
    if (!Engine().ComposeDesignPage(monitor, *preview->Page())) return;
    preview->RefreshImage();
}

// The pages have committed: the working styles are kept, the layouts read again, the wallpaper composed and
// the settings saved.
void TXDeskDesignMode::Closed() {
    m_dialog = nullptr;
    m_previewTimer.stop();
    m_pendingPreviews.clear();
    for (auto& window : m_windows) window->Hide();
    // The dialog belongs to a design window and is still closing: the windows go once that has returned.
    auto windows = std::make_shared<std::vector<std::unique_ptr<TXDesignBgForm>>>(std::move(m_windows));
    m_windows.clear();
    QTimer::singleShot(0, [windows] {});
    Engine().EndDesignMode();
    if (m_host.OnEnded) m_host.OnEnded();
}

void TXDeskDesignMode::RefreshPreviews() {
    for (int i = 0; i < static_cast<int>(m_windows.size()); ++i) Preview(i);
}

}  // namespace vx
