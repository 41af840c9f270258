// The tray controller: the program's hidden main form. It owns the tray icon with its menu and actions, the
// clock gear of the minute check and the hide timer; it supplies the application wizard's handlers, wires
// the desk engine when the data are loaded, receives the engine's commands and keeps the start-at-login
// entry in line with the settings.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XClock.h"
#include "vexa/core/XComponent.h"
#include "vexa/core/XGears.h"
#include "vexa/ui/XTrayDesk.h"

class QAction;
class QMenu;
class QTimer;

namespace vx {

class IXAutostart;
class IXNotification;
class TXAppWizard;
class TXFotoDeskIni;
class TXFotoPackHeaders;
class TXTrayIcon;
class TXNetEngine;
class TXAdv;
class TXAdvData;

// What the tray controller works with; everything but the settings may be null in a test.
struct TXTrayServices {
    TXFotoDeskIni* Settings = nullptr;
    TXAppWizard* Wizard = nullptr;
    // Builds the desk engine when the data are loaded.
    std::function<std::unique_ptr<IXTrayDesk>()> CreateDesk;
    // The start-at-login entry; null in card and demo mode.
    IXAutostart* Autostart = nullptr;
    IXConnectionTest* Connection = nullptr;
    // The clock the minute check follows (the process's clock when null).
    TXAPClock* Clock = nullptr;
    // The folder of the companion programs (the executable's folder, with a trailing delimiter).
    std::string ExeFolder;
    std::string Version;
    // Demo mode (card and demo mode are also taken from the wizard's choice of the data folder).
    bool Demo = false;
    // No display to show an icon or a window on: the program runs without its menu.
    bool NoDisplay = false;
};

class TTrayForm {
public:
    explicit TTrayForm(TXTrayServices services);
    ~TTrayForm();
    TTrayForm(const TTrayForm&) = delete;
    TTrayForm& operator=(const TTrayForm&) = delete;

    // Sets the wizard's events to the handlers below.
    void BindWizard(TXAppWizard& wizard);
    // The wizard's identity and settings file, as the start-up sets them.
    static void InitWizard(TXAppWizard& wizard, TXFotoDeskIni& settings);

    // The application wizard's handlers.
    void AppWizInitApp(TXObject*);
    void AppWizLoadIni(TXObject*);
    void AppWizLoadData(TXObject*);
    void AppWizSaveIni(TXObject*);
    // A command from another program (a TXCommandRequest's text); answers with a TXCommandAnswer.
    intptr_t AppWizXMessage(TXObject*, intptr_t, const std::string& text, uintptr_t);
    void AppWizTerminate(TXObject*);

    // Form events.
    void FormCreate();
    bool FormCloseQuery();
    // What the editors hold is saved now, as when asked to end from outside (the session manager's commit
    // and save requests).
    void SaveEdits();
    void TrayClick();
    void LanguageChanged(TXObject*);
    void NetEngineActivate(TXObject* = nullptr);
    void NetEngineDeactivate(TXObject* = nullptr);
    void ClockMinute(TXObject*);
    void HideTimerTimer();

    // Checks a command of another program and runs it once the request has been answered (a window it
    // opens must not hold the sender); the answer says why it was refused.
    int RunCommand(const struct TXCommandRequest& request);

    // The desk engine's commands.
    void WEngineCommand(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                        const std::string& name);
    void WEngineIntCommand(int monitor, TXHitType hit, const std::string& args, int command,
                           const std::string& name);

    QMenu* TrayMenu() const { return m_menu.get(); }
    // An action by its name ("actOpen" …); null when there is none.
    QAction* Action(const std::string& name) const;
    // Runs an action as its menu entry would, when the entry is offered (enabled and, for the pairs, the
    // one the engine's state shows).
    void Execute(const std::string& name);
    // Brings the pairs of actions and the check mark in line with the engine and the settings (done each
    // time the menu is about to show).
    void UpdateActions();
    TXTrayIcon& Tray() const { return *m_tray; }
    // The network engine: its first running job sets the icon moving, its last one stops it.
    TXNetEngine& NetEngine() const { return *m_netEngine; }
    IXTrayDesk* Desk() const { return m_desk.get(); }
    // The advertising component: its data, loaded with the settings, and its refresh.
    TXAdv& Adv() const { return *m_adv; }
    bool CheckPending() const { return m_checkPending; }
    int Countdown() const { return m_countdown; }
    bool Exiting() const { return m_exiting; }

    // Candidate names of the companion programs, tried in order in the executable's folder.
    static const std::vector<std::string>& PhotoRecoveryPrograms();
    static const std::vector<std::string>& MyImagesPrograms();
    // A menu caption as a name in running text ("Vexa &My Images" → "Vexa My Images").
    static std::string PlainCaption(const std::string& caption);

private:
    using TXHandler = void (TTrayForm::*)();
    QAction* AddAction(const std::string& name, TXHandler handler);
    void BuildMenu();
    void SetCaptions();
    void SettingsChanged();
    void ApplyFeatures();
    bool Has(TXTrayFeature f) const { return m_desk && m_desk->Has(f); }
    void AppNotification(IXNotification* n);
    void RunCompanion(const std::vector<std::string>& candidates, const std::string& product);
    void AskForUpdates();
    // The advertising steps: loading with the display state, the refresh when its period has passed.
    void LoadAdv();
    // Now forces a refresh before its period has passed (the "refresh_ads" command).
    bool AdvRefreshDue(bool now = false) const;
    bool RefreshAdvWhenDue(bool now = false);
    void AdvDownloadComplete();
    void WhenOnline(std::function<void()> then);
    void HideIcons(bool hide);
    TXDateTime Today() const;
    bool Demo() const;
    bool NoStartEntry() const;

    void actOpen();
    void actJournals();
    void actQuickNote();
    void actMyImages();
    void actDPR();
    void actPrint();
    void actSlideShowOptions();
    void actStartSlideShow();
    void actStopSlideShow();
    void actHideDesktopIcons();
    void actRestoreDesktopIcons();
    void actRunEnable();
    void actSubscribeEditions();
    void actCheckUpdates();
    void actPluginsPage();
    void actHelp();
    void actAbout();
    void actExit();
    void Quit(bool interactive);
    void actStartScreenSaver() {}

    TXTrayServices m_services;
    std::unique_ptr<QMenu> m_menu;
    QMenu* m_startupMenu = nullptr;
    QMenu* m_languagesMenu = nullptr;
    std::map<std::string, QAction*> m_actions;
    std::unique_ptr<class TXQtLanguageMenu> m_languages;
    std::unique_ptr<TXTrayIcon> m_tray;
    std::unique_ptr<IXTrayDesk> m_desk;
    XComponentPtr<TXNetEngine> m_netEngine;
    XComponentPtr<TXClockGear> m_clock;
    XComponentPtr<TXAdv> m_adv;
    std::unique_ptr<TXAdvData> m_advClients;  // the clients file's data
    TXDateTime m_advNextTry = 0;              // a failed refresh waits until then
    std::unique_ptr<QTimer> m_hideTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_checkPending = false;
    int m_countdown = 0;
    bool m_testing = false;
    bool m_exiting = false;
};

}  // namespace vx
