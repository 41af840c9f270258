/*
 * Runs the tray icon. It builds the tray menu and its named actions, binds itself to the
 * application wizard's start, settings, data, message and end events, and owns the net engine, the
 * advertising data and the minute clock. The wizard first loads the settings, and AppWizLoadIni
 * reads the advertising data from them. AppWizLoadData then creates the desk engine, starts the
 * clock and shows the icon. Requests sent as text by other instances arrive at AppWizXMessage, are
 * checked by RunCommand and run later on the event loop. Each minute, ClockMinute counts down,
 * tests the connection, then refreshes the advertising data or asks about updates. The shared
 * m_alive flag stops deferred calls and test answers once the form is gone, and m_exiting stops
 * commands once quitting has begun.
 */
#include "vexa/ui/XTrayForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "vexa/core/XAppWizard.h"
#include "vexa/core/XAspects.h"
#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XSystem.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/net/XAdvRefresh.h"
#include "vexa/net/XNetEngine.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/platform/XAutostart.h"
#include "vexa/platform/XPlatformServices.h"
#include "vexa/platform/XTrayIcon.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/ui/XAboutDialog.h"
#include "vexa/ui/XMessages.h"
#include "vexa/ui/XRichTextWindow.h"
#include "vexa/ui/XTrayCommands.h"
#include "vexa/ui/XUiText.h"

namespace vx {

namespace {

// The action that opens the about box when it arrives through the application engine.
constexpr int32_t kAboutAction = -200;

}  // namespace

// The languages submenu: one radio entry per offered language, filled and checked by the wizard.
class TXQtLanguageMenu : public IXLanguageMenu {
public:
    // The action group has the menu as its Qt parent and is deleted with it.
    explicit TXQtLanguageMenu(QMenu* menu) : m_menu(menu), m_group(new QActionGroup(menu)) {
        m_group->setExclusive(true);
    }
    void FillLanguages(const std::vector<std::string>& names, int current) override {
        // The old entries are removed from the group and the menu and then deleted, so filling
        // again does not add duplicates.
        for (QAction* a : m_group->actions()) {
            m_group->removeAction(a);
            m_menu->removeAction(a);
            delete a;
        }
        for (size_t i = 0; i < names.size(); ++i) {
            QAction* a = m_menu->addAction(QString::fromStdString(names[i]));
            a->setCheckable(true);
            // A current index out of range leaves no entry checked.
            a->setChecked(static_cast<int>(i) == current);
            m_group->addAction(a);
            const int index = static_cast<int>(i);
            // The index is captured by value, and OnChoose is read at click time, so it may be set
            // after the menu is filled.
            QObject::connect(a, &QAction::triggered, [this, index] {
                if (OnChoose) OnChoose(index);
            });
        }
    }
    void CheckLanguage(int index) override {
        const QList<QAction*> all = m_group->actions();
        // An index out of range is ignored.
        if (index >= 0 && index < all.size()) all[index]->setChecked(true);
    }

private:
    QMenu* m_menu;
    QActionGroup* m_group;
};

TTrayForm::TTrayForm(TXTrayServices services)
    : m_services(std::move(services)),
      m_menu(std::make_unique<QMenu>()),
      m_hideTimer(std::make_unique<QTimer>()) {
    // The menu is built before the tray icon exists, so SetCaptions skips the tool tip on this
    // first run.
    BuildMenu();
    m_tray = std::make_unique<TXTrayIcon>(m_menu.get());
    m_tray->AnimationInterval = 500;
    m_tray->OnClick = [this] { TrayClick(); };
    // A single two-and-a-half-second shot, which HideTimerTimer stops again when it fires.
    m_hideTimer->setInterval(2500);
    m_hideTimer->setSingleShot(true);
    QObject::connect(m_hideTimer.get(), &QTimer::timeout, [this] { HideTimerTimer(); });
    m_netEngine = MakeComponent<TXNetEngine>();
    m_netEngine->OnActivate = TXNotifyEvent::Of<&TTrayForm::NetEngineActivate>(this);
    m_netEngine->OnDeactivate = TXNotifyEvent::Of<&TTrayForm::NetEngineDeactivate>(this);
    m_netEngine->WatchApplication(TXAPCoreApp::Instance());
    // The wallpaper's ad places show pictures: a simple one and the first of a map's. Parts of other formats
    // are never chosen, and the ads that have no other part are dropped when the data is loaded.
    RegisterShownAdFormat(adfSimpleMap);
    RegisterShownAdFormat(adfMap);
    m_adv = MakeComponent<TXAdv>();
    m_adv->Data().AddDefaultBillboards();
    m_adv->OnDownloadComplete = [this] { AdvDownloadComplete(); };
    // An empty clients object until AppWizLoadIni loads the real one.
    m_advClients = MakeOwned<TXAdvData>();
    m_clock = MakeComponent<TXClockGear>(nullptr, m_services.Clock);
    m_clock->SetOnMinute(TXNotifyEvent::Of<&TTrayForm::ClockMinute>(this));
    TXAPCoreApp::Instance().Engine().AddObserver(TXAppOpenAspect::StaticClass(),
                                                 TXObserverHandler::Of<&TTrayForm::AppNotification>(this));
    TXAPCoreApp::Instance().Engine().AddObserver(TXActionAspect::StaticClass(),
                                                 TXObserverHandler::Of<&TTrayForm::AppNotification>(this));
    // Registered under this form's address and unregistered by it in the destructor.
    TXLgListeners::Instance().Register([this] { SetCaptions(); }, this);
    FormCreate();
}

TTrayForm::~TTrayForm() {
    *m_alive = false;
    // With the shared flag cleared above, any deferred timer or connection answer that still holds
    // it returns at once.
    TXLgListeners::Instance().Unregister(this);
    if (TXAPCoreApp::Exists())
        TXAPCoreApp::Instance().Engine().RemoveHandler(
            TXObserverHandler::Of<&TTrayForm::AppNotification>(this));
    if (m_services.Wizard && m_languages) m_services.Wizard->RemoveLanguageMenu(m_languages.get());
    // The clock goes first so that no minute check runs while the rest is torn down. Then the
    // desk's callbacks are cleared before the desk is destroyed, and the net engine is shut down
    // before its events are cleared.
    m_clock.reset();
    if (m_desk) {
        m_desk->OnCommand = nullptr;
        m_desk->OnIntCommand = nullptr;
    }
    m_desk.reset();
    m_adv->OnDownloadComplete = nullptr;
    m_netEngine->Shutdown();
    m_netEngine->OnActivate = nullptr;
    m_netEngine->OnDeactivate = nullptr;
    m_netEngine.reset();
    m_tray.reset();
}

// ---- the menu ----

QAction* TTrayForm::AddAction(const std::string& name, TXHandler handler) {
    // The menu owns the action. Its name serves as the object name, the map key and the first
    // caption, until SetCaptions replaces the text; a repeated name replaces the earlier map
    // entry.
    auto* action = new QAction(QString::fromStdString(name), m_menu.get());
    action->setObjectName(QString::fromStdString(name));
    // A null handler leaves the action unconnected.
    if (handler) QObject::connect(action, &QAction::triggered, [this, handler] { (this->*handler)(); });
    m_actions[name] = action;
    return action;
}

void TTrayForm::BuildMenu() {
    m_menu->setObjectName("TrayMenu");
    QMenu& m = *m_menu;
    m.addAction(AddAction("actOpen", &TTrayForm::actOpen));
    m.addAction(AddAction("actJournals", &TTrayForm::actJournals));
    m.addAction(AddAction("actQuickNote", &TTrayForm::actQuickNote));
    m.addAction(AddAction("actMyImages", &TTrayForm::actMyImages));
    m.addSeparator();
    m.addAction(AddAction("actDPR", &TTrayForm::actDPR));
    m.addAction(AddAction("actPrint", &TTrayForm::actPrint));
    m.addSeparator();
    m.addAction(AddAction("actSlideShowOptions", &TTrayForm::actSlideShowOptions));
    m.addAction(AddAction("actStartSlideShow", &TTrayForm::actStartSlideShow));
    m.addAction(AddAction("actStopSlideShow", &TTrayForm::actStopSlideShow));
    m.addSeparator();
    m.addAction(AddAction("actHideDesktopIcons", &TTrayForm::actHideDesktopIcons));
    m.addAction(AddAction("actRestoreDesktopIcons", &TTrayForm::actRestoreDesktopIcons));
    QAction* hidden = m.addAction(QString());
    hidden->setObjectName("N1");
    hidden->setVisible(false);
    m.addSeparator();
    m_startupMenu = m.addMenu(QString());
    m_startupMenu->setObjectName("RunAtStartupOptions");
    QAction* run = AddAction("actRunEnable", &TTrayForm::actRunEnable);
    run->setCheckable(true);
    m_startupMenu->addAction(run);
    m_languagesMenu = m.addMenu(QString());
    m_languagesMenu->setObjectName("Languages");
    m.addSeparator();
    m.addAction(AddAction("actSubscribeEditions", &TTrayForm::actSubscribeEditions));
    m.addAction(AddAction("actCheckUpdates", &TTrayForm::actCheckUpdates));
    m.addAction(AddAction("actPluginsPage", &TTrayForm::actPluginsPage));
    m.addSeparator();
    m.addAction(AddAction("actHelp", &TTrayForm::actHelp));
    m.addAction(AddAction("actAbout", &TTrayForm::actAbout));
    m.addSeparator();
    m.addAction(AddAction("actExit", &TTrayForm::actExit));
    // This action is registered but never added to the menu, so it can be reached only by name
    // through Execute.
    AddAction("actStartScreenSaver", &TTrayForm::actStartScreenSaver);
    // Restore and Stop start hidden, and UpdateActions shows the right entry of each pair before
    // every display of the menu.
    m_actions["actRestoreDesktopIcons"]->setVisible(false);
    m_actions["actStopSlideShow"]->setVisible(false);
    QObject::connect(m_menu.get(), &QMenu::aboutToShow, [this] { UpdateActions(); });
    SetCaptions();
    ApplyFeatures();
}

// Returns null for an unknown name.
QAction* TTrayForm::Action(const std::string& name) const {
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

void TTrayForm::Execute(const std::string& name) {
    // The states are brought up to date first, and only an existing, enabled action is triggered;
    // for example, "actPrint" does nothing without the print feature.
    UpdateActions();
    if (QAction* a = Action(name); a && a->isEnabled()) a->trigger();
}

void TTrayForm::SetCaptions() {
    static const std::pair<const char*, uint32_t> kCaptions[] = {
        {"actOpen", txt::TrayOpen},
        {"actJournals", txt::TrayJournals},
        {"actQuickNote", txt::TrayQuickNote},
        {"actMyImages", txt::TrayMyImages},
        {"actDPR", txt::TrayPhotoRecovery},
        {"actPrint", txt::TrayPrint},
        {"actSlideShowOptions", txt::TraySlideShowOptions},
        {"actStartSlideShow", txt::TrayStartSlideShow},
        {"actStopSlideShow", txt::TrayStopSlideShow},
        {"actHideDesktopIcons", txt::TrayHideDesktopIcons},
        {"actRestoreDesktopIcons", txt::TrayRestoreDesktopIcons},
        {"actRunEnable", txt::TrayRunAtStartup},
        {"actSubscribeEditions", txt::TrayEditions},
        {"actCheckUpdates", txt::TrayCheckUpdates},
        {"actPluginsPage", txt::TrayPluginsPage},
        {"actHelp", txt::TrayHelp},
        {"actAbout", txt::TrayAbout},
        {"actExit", txt::TrayExit},
    };
    for (const auto& [name, key] : kCaptions) {
        const QString text = UiText(key);
        // An empty text keeps the caption the action already has, which at first is its name.
        if (!text.isEmpty()) m_actions[name]->setText(text);
    }
    m_startupMenu->setTitle(UiText(txt::TrayRunAtStartupOptions));
    m_languagesMenu->setTitle(UiText(txt::TrayLanguages));
    // m_tray is still null during construction.
    if (m_tray) m_tray->SetToolTip(QString::fromStdString(TXApplication::Instance().Title()));
}

// Entries whose windows the desk engine does not offer stay in the menu, disabled.
void TTrayForm::ApplyFeatures() {
    static const std::pair<const char*, TXTrayFeature> kNeeds[] = {
        {"actOpen", TXTrayFeature::MainWindow},
        {"actSubscribeEditions", TXTrayFeature::Catalogue},
        {"actJournals", TXTrayFeature::Journals},
        {"actQuickNote", TXTrayFeature::QuickNote},
        {"actPrint", TXTrayFeature::Print},
        {"actSlideShowOptions", TXTrayFeature::SlideShow},
        {"actStartSlideShow", TXTrayFeature::SlideShow},
        {"actStopSlideShow", TXTrayFeature::SlideShow},
        {"actHideDesktopIcons", TXTrayFeature::HideIcons},
        {"actRestoreDesktopIcons", TXTrayFeature::HideIcons},
        {"actCheckUpdates", TXTrayFeature::Catalogue},
    };
    // operator[] is safe here because every name in the table is added by BuildMenu.
    for (const auto& [name, feature] : kNeeds) m_actions[name]->setEnabled(Has(feature));
}

void TTrayForm::UpdateActions() {
    const bool running = m_desk && m_desk->SlideShowRunning();
    m_actions["actStartSlideShow"]->setVisible(!running);
    m_actions["actStopSlideShow"]->setVisible(running);
    const bool hidden = m_services.Settings && m_services.Settings->Desktop->HideIcons;
    m_actions["actHideDesktopIcons"]->setVisible(!hidden);
    m_actions["actRestoreDesktopIcons"]->setVisible(hidden);
    if (m_services.Settings) m_actions["actRunEnable"]->setChecked(m_services.Settings->RunAtStartup);
}

// ---- the wizard's handlers ----

void TTrayForm::BindWizard(TXAppWizard& wizard) {
    m_services.Wizard = &wizard;
    wizard.OnInitApp = TXNotifyEvent::Of<&TTrayForm::AppWizInitApp>(this);
    wizard.OnLoadIni = TXNotifyEvent::Of<&TTrayForm::AppWizLoadIni>(this);
    wizard.OnLoadData = TXNotifyEvent::Of<&TTrayForm::AppWizLoadData>(this);
    wizard.OnSaveIni = TXNotifyEvent::Of<&TTrayForm::AppWizSaveIni>(this);
    wizard.OnWMCopyData = TXMsgWindow::CopyDataEvent::Of<&TTrayForm::AppWizXMessage>(this);
    wizard.OnTerminate = TXNotifyEvent::Of<&TTrayForm::AppWizTerminate>(this);
    // The language menu is made and handed to the wizard only once, however often the wizard is
    // bound.
    if (!m_languages) {
        m_languages = std::make_unique<TXQtLanguageMenu>(m_languagesMenu);
        wizard.AddLanguageMenu(m_languages.get());
    }
}

void TTrayForm::AppWizInitApp(TXObject*) {
    // Nothing is set up unless both the wizard and the settings are present.
    if (m_services.Wizard && m_services.Settings) InitWizard(*m_services.Wizard, *m_services.Settings);
}

void TTrayForm::InitWizard(TXAppWizard& wizard, TXFotoDeskIni& settings) {
    wizard.AppID = "vexa";
    wizard.AppRelease = "VX";
    wizard.RegKey = "Tarvel\\Vexa";
    wizard.BindSettings(&settings, "<data>vexa.ini", 1);
}

// ---- advertising ----

namespace {

TXAdEnvironment AdvEnvironment(const TXAPClock& clock, uint32_t lgId) {
    TXAdEnvironment env;
    env.Now = clock.LocalNow();
    // A language ID of zero is replaced by the fixed value 9, as in the refresh request.
    env.Locale = lgId ? lgId : 9;
    return env;
}

}  // namespace

// The identity of the program's files, the clients file with the updates beside the program, and the data
// file with the display state of the settings.
void TTrayForm::AppWizLoadIni(TXObject*) {
    if (!m_services.Settings) return;
    const std::string data = ExpandMacros("<data>");
    // The clients object is replaced with an empty one before loading, so no clients from an
    // earlier load remain.
    m_advClients = MakeOwned<TXAdvData>();
    TXAdvFolders folders{data, m_services.ExeFolder};
    const TXAPClock& clock = m_services.Clock ? *m_services.Clock : TXAPClock::Instance();
    LoadAdvAtSettingsLoad(m_adv->Data(), *m_advClients, folders, {}, m_services.Settings->AdvIni.get(),
                          AdvEnvironment(clock, m_services.Settings->lgID));
    m_adv->Data().AddDefaultBillboards();
    if (m_desk) m_desk->AdvChanged();
}

void TTrayForm::AppWizSaveIni(TXObject*) {
    // The advertising data's display state is written back into the settings before they are
    // saved.
    if (m_services.Settings) CopyDisplayState(m_adv->Data(), *m_services.Settings->AdvIni);
}

// The data file again, with the display state as it is now.
void TTrayForm::LoadAdv() {
    if (!m_services.Settings) return;
    const TXAPClock& clock = m_services.Clock ? *m_services.Clock : TXAPClock::Instance();
    // The display state is written into the settings first so that the reload reads it, and the
    // clients kept from the settings load are put back before loading.
    CopyDisplayState(m_adv->Data(), *m_services.Settings->AdvIni);
    m_adv->Data().Clients.Assign(&m_advClients->Clients);
    m_adv->Load(AdvDataFileName(ExpandMacros("<data>")), {}, m_services.Settings->AdvIni.get(),
                AdvEnvironment(clock, m_services.Settings->lgID));
    m_adv->Data().AddDefaultBillboards();
    if (m_desk) m_desk->AdvChanged();
}

void TTrayForm::AdvDownloadComplete() {
    // A refresh that did not complete is tried again an hour later, not at every minute.
    if (m_adv->RefreshDue(Today())) m_advNextTry = Today() + 1.0 / 24;
    LoadAdv();
}

// The refresh of the advertising data once its period has passed and the partner site answers; true when a
// connection test for it was started.
bool TTrayForm::AdvRefreshDue(bool now) const {
    // No test starts without settings, a connection tester or an advertising server among the
    // settings' servers, or while a refresh is running.
    if (!m_services.Settings || !m_services.Connection || m_adv->Running() ||
        !NamesAdvServer(m_services.Settings->AdvIni->Servers))
        return false;
    const TXAPClock& clock = m_services.Clock ? *m_services.Clock : TXAPClock::Instance();
    // A forced refresh skips both the period and the next-try time.
    if (now) return true;
    const TXDateTime time = clock.LocalNow();
    return m_adv->RefreshDue(time) && time >= m_advNextTry;
}

bool TTrayForm::RefreshAdvWhenDue(bool now) {
    if (!AdvRefreshDue(now)) return false;
    // The minute countdown restarts, and m_testing holds off ClockMinute until the answer arrives.
    m_countdown = 6;
    m_testing = true;
    m_services.Connection->Test([this, alive = m_alive](bool online) {
        if (!*alive) return;
        m_testing = false;
        if (!online || !m_services.Settings) return;
        TXAdvRefreshRequest request;
        request.Engine = m_netEngine.get();
        request.FileName = AdvDataFileName(ExpandMacros("<data>"));
        request.State = m_services.Settings->AdvIni.get();
        // The client IDs of the loaded packs' publishers go with the request.
        if (m_desk && m_desk->Packs())
            for (const std::string& id : m_desk->Packs()->PublisherClients()) request.Clients.push_back(id);
        request.Client.App = "vexa";
        request.Client.Release = "VX";
        request.Client.LgID = m_services.Settings->lgID ? m_services.Settings->lgID : 9;
        request.Client.Version = m_services.Version;
        if (!m_adv->StartRefresh(request)) return;
        m_services.Settings->BeginUpdate();
        m_services.Settings->EndUpdate();
    });
    return true;
}

void TTrayForm::AppWizLoadData(TXObject*) {
    // Without a desk factory there is no desk, and RunCommand answers caNotAvailable.
    if (m_services.CreateDesk) m_desk = m_services.CreateDesk();
    if (m_desk) {
        m_desk->OnCommand = [this](int monitor, TXHitType hit, const std::string& args,
                                   const std::string& command, const std::string& name) {
            WEngineCommand(monitor, hit, args, command, name);
        };
        m_desk->OnIntCommand = [this](int monitor, TXHitType hit, const std::string& args, int command,
                                      const std::string& name) {
            WEngineIntCommand(monitor, hit, args, command, name);
        };
        // The callbacks, net engine and advertising data are given to the desk before it starts.
        m_desk->SetNetEngine(m_netEngine.get());
        m_desk->SetAdv(m_adv.get());
        m_desk->Start();
    }
    // The features and the menu states are applied again now that the desk may exist.
    ApplyFeatures();
    UpdateActions();
    m_clock->Start();
    // Icons saved as hidden are covered again at start, but only where the feature exists.
    if (m_services.Settings && m_services.Settings->Desktop->HideIcons && Has(TXTrayFeature::HideIcons))
        actHideDesktopIcons();
    // In no-display mode the icon is not shown.
    if (!m_services.NoDisplay)
        m_tray->Show(QString::fromStdString(TXApplication::Instance().Title()),
                     QString::fromStdString(TXApplication::Instance().Title()), UiText(txt::NoTrayNote));
    if (m_services.Wizard) {
        m_services.Wizard->OnLanguageChanged = TXNotifyEvent::Of<&TTrayForm::LanguageChanged>(this);
        // The first-run question needs a desk to ask it.
        if (m_services.Wizard->FirstRun() && m_desk) m_desk->FirstRunQuestion();
    }
}

intptr_t TTrayForm::AppWizXMessage(TXObject*, intptr_t, const std::string& text, uintptr_t) {
    TXCommandRequest request;
    // Text that does not parse is refused without running anything.
    if (!ParseCommandRequest(text, request)) return caRefused;
    return RunCommand(request);
}

int TTrayForm::RunCommand(const TXCommandRequest& r) {
    // The name and page are checked first to return their specific codes. CommandRequestProblem
    // then catches the rest, such as overlong or control-character arguments.
    if (!IsCommandName(r.Command)) return caUnknownCommand;
    if (r.Page < -1 || r.Page >= static_cast<int>(MainWindowPageNames().size())) return caNoSuchPage;
    if (!CommandRequestProblem(r).empty()) return caRefused;
    if (!m_desk) return caNotAvailable;
    // The monitor list may have changed since the sender counted it.
    if (r.Monitor < -1 || r.Monitor >= m_desk->MonitorCount()) return caNoSuchMonitor;
    // Names whose window or feature this copy does not have.
    static const std::pair<const char*, TXTrayFeature> kNeeds[] = {
        {"open", TXTrayFeature::MainWindow},
        {"menu", TXTrayFeature::MainWindow},
        {"calendar_holiday", TXTrayFeature::MainWindow},
        {"journals", TXTrayFeature::Journals},
        {"calendar_day", TXTrayFeature::Journals},
        {"quick_note", TXTrayFeature::QuickNote},
        {"active_print", TXTrayFeature::Print},
        {"print", TXTrayFeature::Print},
        {"start_slide_show", TXTrayFeature::SlideShow},
        {"stop_slide_show", TXTrayFeature::SlideShow},
        {"hide_icons", TXTrayFeature::HideIcons},
        {"restore_icons", TXTrayFeature::HideIcons},
        {"toggle_icons", TXTrayFeature::HideIcons},
        {"check_updates", TXTrayFeature::Catalogue},
        {"editions", TXTrayFeature::Catalogue},
        {"refresh_ads", TXTrayFeature::Catalogue},
    };
    // A command not in this table needs no feature.
    for (const auto& [name, feature] : kNeeds)
        if (r.Command == name && !Has(feature)) return caNotAvailable;
    // -1 stands for the desk's primary monitor.
    const int monitor = r.Monitor < 0 ? m_desk->PrimaryMonitor() : r.Monitor;
    // The command runs on the next turn of the event loop with a copy of the request, so the
    // sender gets caDone at once: caDone means accepted, not finished. The deferred call does
    // nothing once the form is gone, the desk is missing or quitting has begun.
    QTimer::singleShot(0, [this, alive = m_alive, r, monitor] {
        if (!*alive || !m_desk || m_exiting) return;
        const std::string& c = r.Command;
        if (c == "open" || c == "menu" || c == "calendar_holiday") {
            actStopSlideShow();
            // menu opens page 1 and calendar_holiday opens page 4, the holidays page. open uses
            // the requested page, or page 1 without one, so open with page 3 shows the options
            // page.
            const int page = c == "menu" ? 1 : c == "calendar_holiday" ? 4 : r.Page >= 0 ? r.Page : 1;
            m_desk->OpenMainWindow(page);
        } else if (c == "journals" || (c == "calendar_day" && r.Args.empty())) {
            actJournals();
        } else if (c == "calendar_day") {
            m_desk->OpenJournal(r.Args);
        } else if (c == "quick_note") {
            actQuickNote();
        } else if (c == "start_slide_show") {
            actStartSlideShow();
        } else if (c == "stop_slide_show") {
            actStopSlideShow();
        } else if (c == "hide_icons" || c == "restore_icons") {
            // Nothing happens when the icons are already in the requested state.
            if (m_services.Settings && m_services.Settings->Desktop->HideIcons != (c == "hide_icons"))
                HideIcons(c == "hide_icons");
        } else if (c == "check_updates") {
            actCheckUpdates();
        } else if (c == "refresh_ads") {
            // A forced refresh is skipped while a connection test is waiting for its answer.
            if (!m_testing) RefreshAdvWhenDue(true);
        } else if (c == "my_images") {
            actMyImages();
        } else if (c == "plugins") {
            actPluginsPage();
        } else if (c == "help") {
            actHelp();
        } else if (c == "about") {
            actAbout();
        } else {
            // The engine's own commands (and those it passes on to this controller).
            m_desk->Command(monitor, xhtCustom, r.Args, c, c);
        }
    });
    return caDone;
}

// Asked to end from outside (vexa --quit, a signal, the session's end): nobody can answer a question now.
void TTrayForm::AppWizTerminate(TXObject*) {
    // Not interactive, so a failed save goes to a recovery copy and does not stop the exit.
    Quit(false);
}

// ---- form events ----

void TTrayForm::FormCreate() {
    m_checkPending = true;
    // The first check comes at the fourth change of minute: the countdown goes 2, 1, 0, and then
    // -1 lets it pass.
    m_countdown = 3;
    // Dialogs come and go; only "Exit" ends the program.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
}

bool TTrayForm::FormCloseQuery() {
    // The start entry is brought in line with the setting only where an autostart service exists
    // and this mode may have one. A failure is only logged, and closing goes on.
    if (m_services.Autostart && m_services.Settings && !NoStartEntry()) {
        std::string error;
        if (!m_services.Autostart->Reconcile(m_services.Settings->RunAtStartup, error))
            std::fprintf(stderr, "vexa: start at login: %s\n", error.c_str());
    }
    return true;
}

void TTrayForm::SaveEdits() {
    if (m_desk) m_desk->SaveEdits(false);
}

// The main window opens where there is one; until then the click shows the menu, as a right click does.
void TTrayForm::TrayClick() {
    if (Has(TXTrayFeature::MainWindow)) {
        actOpen();
        return;
    }
    m_tray->PopupMenu();
}

void TTrayForm::LanguageChanged(TXObject*) {
    if (m_desk) m_desk->ApplyLanguage();
}

void TTrayForm::NetEngineActivate(TXObject*) {
    m_tray->SetAnimated(true);
}

void TTrayForm::NetEngineDeactivate(TXObject*) {
    m_tray->SetAnimated(false);
}

void TTrayForm::HideTimerTimer() {
    m_hideTimer->stop();
    // Handles events that are waiting before the timer's work ends.
    QCoreApplication::processEvents();
}

void TTrayForm::AppNotification(IXNotification* n) {
    // Opening the application from outside acts as a tray click.
    if (AspectAs<TXAppOpenAspect>(n)) {
        TrayClick();
    } else if (auto* action = AspectAs<TXActionAspect>(n); action && action->Action == kAboutAction) {
        // The about action posted by actAbout comes back here, so the box opens from the engine's
        // notification and not directly from the menu.
        ShowAboutDialog(m_services.Version, m_desk ? m_desk->Packs() : nullptr);
    }
}

// ---- the minute check ----

bool TTrayForm::Demo() const {
    return m_services.Demo || ModeFlags().demo;
}

// A card's or a demo's program must not start at login.
bool TTrayForm::NoStartEntry() const {
    return Demo() || ModeFlags().card;
}

TXDateTime TTrayForm::Today() const {
    const TXAPClock& clock = m_services.Clock ? *m_services.Clock : TXAPClock::Instance();
    // The floor drops the time of day, leaving midnight of the current day; for example, 45000.75
    // becomes 45000.
    return std::floor(clock.LocalNow());
}

void TTrayForm::ClockMinute(TXObject*) {
    // Nothing is checked in demo mode or while the main window is open.
    if (Demo() || (m_desk && m_desk->MainWindowOpen())) return;
    // Run every minute, before the checks for a connection.
    m_adv->CheckTimeLimit();
    // The advertising refresh keeps its period while the program runs for weeks; the updates are asked for
    // once a run.
    if (!m_checkPending && !AdvRefreshDue()) return;
    // The minutes count on while a connection test is under way; a second test waits for its answer.
    if (--m_countdown >= 0 || m_testing || !m_services.Settings) return;
    // The advertising check comes first; then the updates.
    if (RefreshAdvWhenDue() || !m_checkPending) return;
    // While the last updates check is under 30 days old, only the editions are checked, and only
    // when their last check is 7 or more days old. With updates 10 days ago and editions 3 days
    // ago, the checks end for this run without a test. With editions 8 days ago, they are checked
    // once the site answers. With updates 31 days ago, the user is asked about updates.
    const TXFotoEditionsIniObject& editions = *m_services.Settings->Editions;
    const TXDateTime today = Today();
    if (std::floor(editions.LastUpdatesDate) + 30 > today) {
        if (std::floor(editions.LastUpdateEditionsDate) + 7 > today) {
            m_checkPending = false;
            return;
        }
        WhenOnline([this] {
            if (m_desk) m_desk->CheckEditions();
        });
        return;
    }
    WhenOnline([this] { AskForUpdates(); });
}

// Tests the connection (the next test comes at the seventh change of minute) and, when the site answers,
// ends the checks of this run and does Then.
void TTrayForm::WhenOnline(std::function<void()> then) {
    m_countdown = 6;
    // Without a tester the countdown still restarts, and the checks stay pending.
    if (!m_services.Connection) return;
    m_testing = true;
    m_services.Connection->Test([this, alive = m_alive, then = std::move(then)](bool online) {
        if (!*alive) return;
        m_testing = false;
        if (!online) return;
        // Only a test that succeeds ends the checks of this run.
        m_checkPending = false;
        then();
    });
}

void TTrayForm::AskForUpdates() {
    const TXLg& lg = TXLg::Current();
    const int answer = Messages().Show(TXMessageKind::Question, lg.Text(txt::UpdatesQuestion),
                                       {lg.Text(txt::CheckNow), lg.Text(txt::NoThanks)});
    // Answer 0 is the first button, "check now".
    if (answer == 0) {
        if (m_desk) m_desk->CheckCatalogue(true);
        return;
    }
    // Asked again ten days later.
    TXFotoDeskIni& settings = *m_services.Settings;
    settings.BeginUpdate();
    // Twenty days back leaves 30 − 20 = 10 days before the 30-day limit in ClockMinute is reached
    // again.
    settings.Editions->LastUpdatesDate = Today() - 20;
    settings.EndUpdate();
}

// ---- the desk engine's commands ----

void TTrayForm::WEngineCommand(int monitor, TXHitType hit, const std::string& args,
                               const std::string& command, const std::string&) {
    // Only custom hits are handled; any other hit type is ignored.
    if (hit != xhtCustom) return;
    // print with arguments opens that photo (PACK!PHOTO), and print without arguments opens the
    // monitor's photo, like active_print.
    if (command == "print" && !args.empty()) {
        if (m_desk && Has(TXTrayFeature::Print)) m_desk->OpenPrintPhoto(monitor, args);
    } else if (command == "print" || command == "active_print") {
        if (m_desk && Has(TXTrayFeature::Print)) m_desk->OpenPrint(monitor);
    } else if (command == "toc") {
        // Visiting the catalogue counts as today's updates check and ends the checks of this run.
        m_checkPending = false;
        if (!m_services.Settings) return;
        m_services.Settings->BeginUpdate();
        m_services.Settings->Editions->LastUpdatesDate = Today();
        m_services.Settings->EndUpdate();
    } else if (command == "dpr") {
        actDPR();
    } else if (command == "toggle_icons") {
        if (m_services.Settings && m_services.Settings->Desktop->HideIcons)
            actRestoreDesktopIcons();
        else
            actHideDesktopIcons();
    }
}

// Numbered commands from the desk are accepted and ignored.
void TTrayForm::WEngineIntCommand(int, TXHitType, const std::string&, int, const std::string&) {}

// ---- actions ----

void TTrayForm::actOpen() {
    actStopSlideShow();
    // Opening it again brings the open window to the front.
    if (m_desk && Has(TXTrayFeature::MainWindow)) m_desk->OpenMainWindow(1);
}

void TTrayForm::actJournals() {
    if (!m_desk) return;
    const TXAPClock& clock = m_services.Clock ? *m_services.Clock : TXAPClock::Instance();
    // Sixteen bytes hold the eight digits and the terminating null, with room to spare.
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", clock.Year, clock.Month, clock.Day);
    m_desk->OpenJournal(date);
}

void TTrayForm::actQuickNote() {
    if (m_desk) m_desk->OpenQuickNote();
}

const std::vector<std::string>& TTrayForm::PhotoRecoveryPrograms() {
    return CompanionProgramFiles(TXCompanion::PhotoRecovery);
}

const std::vector<std::string>& TTrayForm::MyImagesPrograms() {
    return CompanionProgramFiles(TXCompanion::MyImages);
}

// Starts the first companion program found in the executable's folder, detached from this one; when none
// is installed, says so and offers the plug-ins page.
void TTrayForm::RunCompanion(const std::vector<std::string>& candidates, const std::string& product) {
    const QString folder = QString::fromStdString(m_services.ExeFolder);
    for (const std::string& name : candidates) {
        const QFileInfo file(QDir(folder).filePath(QString::fromStdString(name)));
        if (file.isFile() && file.isExecutable()) {
            // The program starts with its own folder as the working directory. If it fails to
            // start, the next candidate is tried.
            if (QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath())) return;
            std::fprintf(stderr, "vexa: %s cannot be started\n",
                         file.absoluteFilePath().toUtf8().constData());
        }
    }
    // Reached only when no candidate was started.
    const TXLg& lg = TXLg::Current();
    const int answer = Messages().Show(TXMessageKind::Information, lg.Text(txt::NotInstalled, product),
                                       {lg.Text(txt::OpenPluginsPage), lg.Text(txt::Close)});
    if (answer == 0) actPluginsPage();
}

// A menu caption as a name in running text: without the "&" that marks its key ("&&" is a plain "&").
std::string TTrayForm::PlainCaption(const std::string& caption) {
    // "&My && Images" becomes "My & Images", and a trailing lone "&" is dropped.
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == '&')
            continue;
        out += caption[i];
    }
    return out;
}

void TTrayForm::actMyImages() {
    RunCompanion(MyImagesPrograms(), "Vexa " + PlainCaption(TXLg::Current().Text(txt::TrayMyImages)));
}

void TTrayForm::actDPR() {
    RunCompanion(PhotoRecoveryPrograms(),
                 "Vexa " + PlainCaption(TXLg::Current().Text(txt::CmdPhotoRecovery)));
}

void TTrayForm::actPrint() {
    if (!m_desk) return;
    // Deferred, so the menu is gone before the print window comes.
    QTimer::singleShot(0, [this, alive = m_alive] {
        if (*alive && m_desk) m_desk->Command(m_desk->PrimaryMonitor(), xhtCustom, "", "active_print", "");
    });
}

void TTrayForm::actSlideShowOptions() {
    if (!m_desk || !m_services.Settings) return;
    TXFotoDeskIni& settings = *m_services.Settings;
    int32_t interval = settings.Desktop->SlideInterval;
    const int result = m_desk->SlideShowOptions(interval);
    // Any result other than 1 or 6 leaves the interval setting as it was.
    if (result != 1 && result != 6) return;
    settings.BeginUpdate();
    settings.Desktop->SlideInterval = interval;
    settings.EndUpdate();
    if (result == 6) actStartSlideShow();
}

void TTrayForm::actStartSlideShow() {
    if (m_desk && Has(TXTrayFeature::SlideShow)) m_desk->StartSlideShow();
    // The menu pair switches even when there is no desk or no slide-show feature.
    m_actions["actStartSlideShow"]->setVisible(false);
    m_actions["actStopSlideShow"]->setVisible(true);
}

void TTrayForm::actStopSlideShow() {
    // The slide show is stopped only if it is running, but the menu pair is reset in every case.
    if (m_desk && Has(TXTrayFeature::SlideShow) && m_desk->SlideShowRunning()) m_desk->StopSlideShow();
    m_actions["actStartSlideShow"]->setVisible(true);
    m_actions["actStopSlideShow"]->setVisible(false);
}

void TTrayForm::actHideDesktopIcons() {
    // The restore caption is refreshed from the current language before the entry is shown.
    m_actions["actRestoreDesktopIcons"]->setText(UiText(txt::TrayRestoreDesktopIcons));
    HideIcons(true);
}

void TTrayForm::actRestoreDesktopIcons() {
    HideIcons(false);
}

// Within one settings update: the slide show stops, the other entry of the pair shows, the engine covers (or
// uncovers) the icons and the setting follows.
void TTrayForm::HideIcons(bool hide) {
    if (!m_services.Settings) return;
    TXFotoDeskIni& settings = *m_services.Settings;
    settings.BeginUpdate();
    // The slide show stops inside the same settings update as the icon change.
    actStopSlideShow();
    m_actions["actHideDesktopIcons"]->setVisible(!hide);
    m_actions["actRestoreDesktopIcons"]->setVisible(hide);
    if (m_desk) m_desk->CoverDesktopIcons(hide);
    settings.Desktop->HideIcons = hide;
    settings.EndUpdate();
}

void TTrayForm::actRunEnable() {
    if (!m_services.Settings) return;
    TXFotoDeskIni& settings = *m_services.Settings;
    settings.BeginUpdate();
    // The setting flips even when the start entry cannot be changed; that failure is only logged,
    // and the check mark follows the setting.
    settings.RunAtStartup = !settings.RunAtStartup;
    if (m_services.Autostart && !NoStartEntry()) {
        std::string error;
        const bool done = settings.RunAtStartup ? m_services.Autostart->Enable(error)
                                                : m_services.Autostart->Disable(error);
        if (!done) std::fprintf(stderr, "vexa: start at login: %s\n", error.c_str());
    }
    m_actions["actRunEnable"]->setChecked(settings.RunAtStartup);
    settings.EndUpdate();
}

void TTrayForm::actSubscribeEditions() {
    // Page 0 is the editions page.
    if (m_desk && Has(TXTrayFeature::Catalogue)) m_desk->OpenMainWindow(0);
}

void TTrayForm::actCheckUpdates() {
    // A manual check ends the minute checks for this run.
    m_checkPending = false;
    if (m_desk) m_desk->CheckCatalogue(true);
}

// There are no web pages: the plug-ins page is a rich text of the language, in the help's window.
void TTrayForm::actPluginsPage() {
    ShowRichTextWindow("plugins",
                       QString::fromStdString(PlainCaption(TXLg::Current().Text(txt::TrayPluginsPage))));
}

void TTrayForm::actHelp() {
    ShowRichTextWindow("help", UiText(txt::HelpCaption));
}

void TTrayForm::actAbout() {
    // The action is posted to the engine and not shown directly; AppNotification opens the box
    // when the notification arrives.
    TXAPCoreApp::Instance().Engine().PostNotification(
        MakeNotification<TXActionAspect>(nullptr, kAboutAction, 0));
}

void TTrayForm::actExit() {
    Quit(true);
}

// What the editors hold is saved first. From the menu a save that fails keeps the program running with the
// text in its window (the window said why); asked from outside, what cannot be saved goes to a recovery copy.
void TTrayForm::Quit(bool interactive) {
    // A second call during quitting does nothing.
    if (m_exiting) return;
    if (m_desk && !m_desk->SaveEdits(interactive)) {
        const TXLg& lg = TXLg::Current();
        Messages().Show(TXMessageKind::Warning, lg.Text(txt::ExitRefused), {lg.Text(txt::Ok)});
        return;
    }
    // Set before the windows close, so commands still deferred by RunCommand stop.
    m_exiting = true;
    actStopSlideShow();
    // Run for its start-entry check; its answer is not used here.
    FormCloseQuery();
    m_tray->SetAnimated(false);
    QApplication::closeAllWindows();
    TXApplication::Instance().Terminate(0);
}

}  // namespace vx
