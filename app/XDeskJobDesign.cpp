// Design mode of the desk job: the design dialog over a design window per monitor, each showing its
// monitor's wallpaper as the dialog's pages change it; closing keeps every change and composes the wallpaper.
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "XDeskJob.h"
#include "vexa/core/XAppWizard.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/ui/XAboutDialog.h"
#include "vexa/ui/XMessages.h"

namespace vx {

void TXDeskJob::StartDesign() {
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(30);
    QObject::connect(&m_previewTimer, &QTimer::timeout, [this] {
        const std::vector<int> monitors = std::exchange(m_pendingPreviews, {});
        for (int monitor : monitors) DesignPreview(monitor);
    });
    m_engine->OnDesignPreview = [this](int monitor) {
        if (std::find(m_pendingPreviews.begin(), m_pendingPreviews.end(), monitor) == m_pendingPreviews.end())
            m_pendingPreviews.push_back(monitor);
        m_previewTimer.start();
    };
    m_engine->OnPacksChanged = [this] {
        if (m_design) m_design->PacksChanged();
    };
    m_engine->OnMonitorsChanged = [this] {
        if (!m_design) return;
        ShowDesignWindows();
        m_design->MonitorsChanged();
    };
    // The commands that open design mode; every command still reaches the tray controller.
    auto forward = m_engine->OnCommand;
    m_engine->OnCommand = [this, forward](int monitor, TXHitType hit, const std::string& args,
                                          const std::string& command, const std::string& name) {
        DesignCommand(monitor, hit, args, command);
        if (forward) forward(monitor, hit, args, command, name);
    };
}

bool TXDeskJob::DesignCommand(int monitor, TXHitType hit, const std::string& args,
                              const std::string& command) {
    if (hit != xhtCustom) return false;
    if (command == "copyright") {
        TXPhotoCredit credit;
        if (!m_headers || !PhotoCredit(*m_headers, args, credit)) return true;
        // Once the box is open, its pack's ads go beside it.
        QTimer::singleShot(0, [this, args] { ShowInfoFloat(args); });
        Messages().Show(TXMessageKind::Information, PhotoCreditText(credit), {TXLg::Current().Text(txt::Ok)});
        return true;
    }
    if (command == "delete") {
        if (m_headers &&
            DeletePhotoPack(*m_headers, args, DeletablePackFolders()) == TXDeletePackResult::Deleted)
            m_engine->Command(monitor, xhtCustom, "", "refresh", "refresh");
        return true;
    }
    if (command == "menu") {
        OpenMainWindow(dpImages);
        return true;
    }
    if (command == "calendar_holiday") {
        OpenMainWindow(dpHolidays);
        return true;
    }
    return false;
}

TXDesignBgForm* TXDeskJob::DesignWindow(int monitor) const {
    return monitor >= 0 && monitor < static_cast<int>(m_designWindows.size())
               ? m_designWindows[static_cast<size_t>(monitor)].get()
               : nullptr;
}

void TXDeskJob::OpenMainWindow(int page) {
    const TXDesignPageId id = static_cast<TXDesignPageId>(std::clamp(page, 0, static_cast<int>(dpHolidays)));
    if (m_design) {
        m_design->OpenPage(id);
        m_design->show();
        m_design->raise();
        m_design->activateWindow();
        return;
    }
    if (!m_engine || !m_engine->BeginDesignMode()) return;  // a refresh runs: the next click opens it
    ShowDesignWindows();

    TXDesignDialogInput in;
    in.Settings = &m_settings;
    in.Packs = m_headers.get();
    in.Layouts = &m_layouts;
    in.Calendars = &Calendars();
    m_calendars->SaveAtExit();
    in.Monitors = [this] {
        std::vector<TXDesignMonitor> out;
        for (int i = 0; i < m_engine->MonitorCount(); ++i) {
            const TXFotoDeskMonitor& m = m_engine->Monitor(i);
            out.push_back({m.Name, m.Bounds.Width(), m.Bounds.Height()});
        }
        return out;
    };
    in.Command = [this](int monitor, const std::string& command, const std::string& args) {
        // A selector of before a display change may name a monitor that has gone.
        if (!m_engine->ValidMonitor(monitor)) return;
        m_engine->Command(monitor, xhtCustom, args, command, command);
    };
    // Saved as after a refresh, so the file watcher knows the file as our own and does not read it back.
    in.SaveSettings = [this] { Refreshed(); };
    in.MakeEditionsPage = MakeEditionsPage;
    // The dialog belongs to the primary monitor's design window, so it always stays in front of it.
    TXDesignBgForm* owner = DesignWindow(PrimaryMonitor());
    auto* dialog = new TXFotoDesignDlg(in, owner ? owner->Form() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::Window, true);
    dialog->OnClosed = [this] { DesignClosed(); };
    m_design = dialog;
    dialog->SelectMonitor(PrimaryMonitor());
    dialog->OpenPage(id);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// One design window per monitor over its whole area, with the monitor's page composed from the working
// styles; the windows of monitors that went are closed.
void TXDeskJob::ShowDesignWindows() {
    const int count = m_engine->MonitorCount();
    while (static_cast<int>(m_designWindows.size()) > count) m_designWindows.pop_back();
    const qreal ratio = qApp->devicePixelRatio() > 0 ? qApp->devicePixelRatio() : 1.0;
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(m_designWindows.size()) <= i) {
            auto window = std::make_unique<TXDesignBgForm>();
            window->EscAction = [this] {
                if (m_design) m_design->reject();
            };
            m_designWindows.push_back(std::move(window));
        }
        const TXRect& b = m_engine->Monitor(i).Bounds;
        TXDesignBgForm& window = *m_designWindows[static_cast<size_t>(i)];
        window.SetRect(QRect(qRound(b.Left / ratio), qRound(b.Top / ratio), qRound(b.Width() / ratio),
                             qRound(b.Height() / ratio)));
        window.Show();
        DesignPreview(i);
    }
}

void TXDeskJob::DesignPreview(int monitor) {
    TXDesignBgForm* window = DesignWindow(monitor);
    if (!window || !m_engine->ValidMonitor(monitor)) return;
    TXPagePreview* preview = window->Form()->Preview();
    if (!m_engine->ComposeDesignPage(monitor, *preview->Page())) return;
    preview->RefreshImage();
}

// The pages have committed: the working styles are kept, the layouts read again, the wallpaper composed and
// the settings saved.
void TXDeskJob::DesignClosed() {
    m_design = nullptr;
    m_previewTimer.stop();
    m_pendingPreviews.clear();
    for (auto& window : m_designWindows) window->Hide();
    // The dialog belongs to a design window and is still closing: the windows go once that has returned.
    auto windows = std::make_shared<std::vector<std::unique_ptr<TXDesignBgForm>>>(std::move(m_designWindows));
    m_designWindows.clear();
    QTimer::singleShot(0, [windows] {});
    m_engine->EndDesignMode();
    // The hot keys of the desk controls as the options page left them.
    RegisterHotKeys();
    Refreshed();
}

}  // namespace vx
