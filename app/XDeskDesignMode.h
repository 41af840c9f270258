// Design mode of the running program: the settings window over a design window per monitor, each showing its
// monitor's wallpaper as the window's pages change it; closing keeps every change and composes the wallpaper.
#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/desk/XFotoDeskEngine.h"
#include "vexa/ui/XFotoDesignDialog.h"
#include "vexa/ui/XPagePreview.h"

namespace vx {

class TXFotoPackHeaders;
class TXTemplatesBox;
class TXVCalendarStore;

class TXDeskDesignMode {
public:
    // What design mode takes from the job that wires it.
    struct TXHost {
        TXFotoDeskIni& Settings;
        TXFotoPackHeaders& Packs;
        const TXTemplatesBox& Layouts;
        std::function<TXFotoDeskEngine*()> Engine;
        // The calendar store of the holidays page; asked when the window opens.
        std::function<TXVCalendarStore*()> Calendars;
        std::function<int()> PrimaryMonitor;
        // The settings changed (saved as after a refresh).
        std::function<void()> Refreshed;
        // The "copyright" command: the photo's information box is open, its pack's ads go beside it.
        std::function<void(const std::string& photo)> ShowInfoFloat;
        // The editions page, where the program has one.
        std::function<std::function<QWidget*()>()> MakeEditionsPage;
        // Design mode ended: the wallpaper was composed from the kept settings.
        std::function<void()> OnEnded;
    };
    explicit TXDeskDesignMode(TXHost host) : m_host(std::move(host)) {}
    ~TXDeskDesignMode() { Discard(); }
    // The window and the design windows go without ending design mode (the program ends: nothing is composed
    // any more).
    void Discard();

    // Hooks the engine's design events and the commands that open design mode (after the engine came).
    void Start();
    // The settings window at a page (TXDesignPageId); a second call brings the open window to the front;
    // nothing opens while a refresh runs.
    void Open(int page);
    bool IsOpen() const { return m_dialog != nullptr; }
    TXFotoDesignDlg* Dialog() const { return m_dialog.data(); }
    // The design window of a monitor while design mode is open, else null.
    TXDesignBgForm* Window(int monitor) const;
    // Every design window composed anew (the calendar store was read again).
    void RefreshPreviews();

private:
    bool Command(int monitor, TXHitType hit, const std::string& args, const std::string& command);
    void ShowWindows();
    void Preview(int monitor);
    void Closed();
    TXFotoDeskEngine& Engine() const { return *m_host.Engine(); }

    TXHost m_host;
    QPointer<TXFotoDesignDlg> m_dialog;
    std::vector<std::unique_ptr<TXDesignBgForm>> m_windows;
    // A track bar dragged raises a command per step: the design windows are composed once per burst.
    QTimer m_previewTimer;
    std::vector<int> m_pendingPreviews;
};

}  // namespace vx
