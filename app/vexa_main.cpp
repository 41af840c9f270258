// vexa: the entry point. Brings up the core services, refuses a second instance, chooses the data folder,
// loads the settings and runs the main message loop until it is asked to end.
#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "XDeskJob.h"
#include "vexa/calendar/XVDataClasses.h"
#include "vexa/core/XAppWizard.h"
#include "vexa/core/XClock.h"
#include "vexa/core/XStrings.h"
#include "vexa/design/XDesign.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/platform/XAutostart.h"
#include "vexa/platform/XDesktops.h"
#include "vexa/platform/XLocaleFormats.h"
#include "vexa/platform/XPlatform.h"
#include "vexa/platform/XPlatformServices.h"
#include "vexa/platform/XQtGui.h"
#include "vexa/resources/XBuiltInLanguages.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamFiler.h"
#include "vexa/ui/XMessages.h"
#include "vexa/ui/XPartnerSiteTest.h"
#include "vexa/ui/XTrayCommands.h"
#include "vexa/ui/XTrayForm.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: blocks that the system's D-Bus library (asked by the toolkit for a tray) and fontconfig
// keep until the process ends are theirs, not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}
#endif

namespace {

const char* const kTitle = "Tarvel Vexa - Desk Almanac";

std::string PageList() {
    std::string list;
    for (const std::string& p : vx::MainWindowPageNames()) list += (list.empty() ? "" : ", ") + p;
    return list;
}

void PrintHelp() {
    std::printf(
        "Usage: vexa [OPTION]...\n"
        "Puts a calendar onto the desktop wallpaper and keeps it current.\n\n"
        "  --demo, /demo  use a separate demo data folder, removed again at exit (the pictures are only\n"
        "                 written there, the desktop keeps its wallpaper)\n"
        "  --once         compose the wallpaper once, set it and exit\n"
        "  --desktop NAME set the wallpaper on this desktop: gnome, kde, xfce, x11, windows or headless\n"
        "                 (found from the session by default)\n"
        "  --headless     only write the pictures (the same as --desktop headless)\n"
        "  --monitors SPEC  the monitors without a display: WxH+X+Y[,work=L,T,R,B];... (default "
        "1920x1080+0+0)\n"
        "  --refresh, --next, --prev  ask the running instance to compose again or show another photo\n"
        "  --command NAME [--monitor N] [--page P] [--args TEXT]\n"
        "                 run a command in the running instance (for shortcuts and scripts); N counts\n"
        "                 the monitors from 0 (the primary one when not given), P is a page of the main\n"
        "                 window: %s (or its number from 0)\n"
        "  --quit         ask the running instance to end, then exit\n"
        "  --help         show this help and exit\n"
        "  --version      show the version and exit\n"
        "\nCommands:\n",
        PageList().c_str());
    for (const vx::TXCommandName& c : vx::CommandNames()) std::printf("  %-18s %s\n", c.Name, c.Help);
    std::printf(
        "\nExit status of --command and the other requests: 0 done, 1 Vexa is not running in this session,\n"
        "2 the request was refused (an unknown command, monitor or page), 3 Vexa runs but did not answer in\n"
        "time (it may be busy and still carry the request out).\n");
}

// The wizard's handlers of a single composition (--once): no tray, the program ends after the first picture.
struct OnceHandlers {
    void Terminate(vx::TXObject*) { vx::TXApplication::Instance().Terminate(0); }
    // 100 ms after the settings are loaded: the desk engine composes the wallpaper.
    void LoadData(vx::TXObject*) {
        job = std::make_unique<vx::TXDeskJob>(*settings, *wizard, *desktop);
        started = job->Start();
        vx::TXApplication::Instance().Terminate(started ? 0 : 1);
    }
    vx::TXFotoDeskIni* settings = nullptr;
    vx::TXAppWizard* wizard = nullptr;
    vx::IXDesktop* desktop = nullptr;
    std::unique_ptr<vx::TXDeskJob> job;
    bool started = false;
};

// Sends a request ("refresh", "next", "prev", a command's text, or "quit" for the terminate request) to the
// instance running in this session. What names the request in messages is Option ("--next", "--command
// journals").
int SendCommand(int argc, char** argv, const std::string& text, const std::string& option) {
    QCoreApplication qapp(argc, argv);
    const vx::TXInstanceRequest request =
        text == "quit" ? vx::TXInstanceRequest{vx::TXInstanceRequest::Activate, 2, 0, {}}
                       : vx::TXInstanceRequest{vx::TXInstanceRequest::CopyData, 0, 0, text};
    // A copy composing a large wallpaper may take a while to read its requests.
    const int answer = vx::SendInstanceRequestAnswer(kTitle, request, 5000);
    if (answer == vx::kInstanceNoAnswer) {
        std::fprintf(
            stderr,
            "vexa: Vexa is running in this session but did not answer %s within 5 seconds; it may still "
            "carry it out when it is less busy\n",
            option.c_str());
        return 3;
    }
    if (answer < 0) {
        std::fprintf(
            stderr,
            "vexa: Vexa is not running in this session, so %s has nothing to do (start it with: vexa)\n",
            option.c_str());
        return 1;
    }
    const char* why = nullptr;
    switch (answer) {
        case vx::caDone:
            return 0;
        case vx::caUnknownCommand:
            why = "the running Vexa does not know this command";
            break;
        case vx::caNoSuchMonitor:
            why = "the running Vexa has no such monitor";
            break;
        case vx::caNoSuchPage:
            why = "the main window has no such page";
            break;
        case vx::caNotAvailable:
            why = "the running Vexa does not offer this yet";
            break;
        default:
            why = "the running Vexa refused the request";
            break;
    }
    std::fprintf(stderr, "vexa: %s: %s\n", option.c_str(), why);
    return 2;
}

// "--command NAME [--monitor N] [--page P] [--args TEXT]" from argument I on: checked, then sent.
int SendCommandRequest(int argc, char** argv, int i) {
    vx::TXCommandRequest r;
    if (i + 1 >= argc) {
        std::fprintf(stderr, "vexa: --command needs a command name (vexa --help lists them)\n");
        return 2;
    }
    r.Command = argv[++i];
    for (++i; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--monitor" || a == "--page" || a == "--args") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--args") {
                r.Args = v;
            } else if (a == "--page") {
                r.Page = vx::MainWindowPage(v);
                if (r.Page < 0) {
                    std::fprintf(stderr, "vexa: --page %s: the main window's pages are %s (or 0 to %d)\n",
                                 v.c_str(), PageList().c_str(),
                                 static_cast<int>(vx::MainWindowPageNames().size()) - 1);
                    return 2;
                }
            } else {
                char* end = nullptr;
                const long n = std::strtol(v.c_str(), &end, 10);
                if (v.empty() || *end || n < 0 || n > 63) {
                    std::fprintf(stderr, "vexa: --monitor %s: monitors are counted from 0\n", v.c_str());
                    return 2;
                }
                r.Monitor = static_cast<int>(n);
            }
        } else {
            std::fprintf(stderr, "vexa: --command: '%s' %s (try --help)\n", a.c_str(),
                         a.rfind("--", 0) == 0 ? "needs a value or is not an option of --command"
                                               : "is not an option of --command");
            return 2;
        }
    }
    if (const std::string problem = vx::CommandRequestProblem(r); !problem.empty()) {
        std::fprintf(stderr, "vexa: --command: %s\n", problem.c_str());
        return 2;
    }
    return SendCommand(argc, argv, vx::EncodeCommandRequest(r), "--command " + r.Command);
}

// What the command line asks for.
struct TXOptions {
    bool once = false, demo = false;
    vx::TXDesktopOptions desktop;
    std::vector<std::string> params;
};

// Reads the command line. Returns -1 to go on, else the exit code of what was done already (help, version,
// a command to the running copy) or of a mistake.
int ReadOptions(int argc, char** argv, TXOptions& o) {
    o.params = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        o.params.push_back(a);
        if (a == "--desktop" || a == "--monitors") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vexa: %s needs a value (try --help)\n", a.c_str());
                return 2;
            }
            (a == "--desktop" ? o.desktop.Forced : o.desktop.MonitorSpec) = argv[++i];
            o.params.push_back(argv[i]);
        } else if (a == "--headless") {
            o.desktop.Forced = "headless";
        } else if (a == "--refresh" || a == "--next" || a == "--prev" || a == "--quit") {
            return SendCommand(argc, argv, a.substr(2), a);
        } else if (a == "--command") {
            return SendCommandRequest(argc, argv, i);
        } else if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else if (a == "--version") {
            std::printf("vexa %s\n", VEXA_VERSION);
            return 0;
        } else if (a == "--once") {
            o.once = true;
        } else if (vx::SameTextAscii(a, "/demo") || a == "--demo") {
            o.demo = true;
        } else if (a != "/a") {
            std::fprintf(stderr, "vexa: unknown option '%s' (try --help)\n", a.c_str());
            return 2;
        }
    }
    // A demo's folder goes at exit: a desktop must not be left pointing at its pictures.
    if (o.demo && o.desktop.Forced.empty()) o.desktop.Forced = "headless";
    return -1;
}

// Chooses the toolkit's platform before it starts. A display that cannot be opened would abort the toolkit:
// a single composition writes the pictures without it, the resident program ends. Returns -1 to go on, else
// the exit code; NoDisplay tells whether the program runs without a display.
int PrepareDisplay(TXOptions& o, bool& noDisplay) {
    // The session's bus for the tray and the desktop settings; none is started where the session has none.
    vx::PrepareSessionBus();
    noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (const std::string problem = vx::DisplayProblem(vx::ProcessEnvironment); !problem.empty()) {
        if (!o.once) {
            std::fprintf(stderr,
                         "vexa: %s; Vexa needs a display for its menu (vexa --once --headless writes the "
                         "pictures without one)\n",
                         problem.c_str());
            return 1;
        }
        std::fprintf(stderr, "vexa: %s; the wallpaper is written to files only\n", problem.c_str());
        noDisplay = true;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (o.desktop.Forced.empty()) o.desktop.Forced = "headless";
    }
    // Pictures are painted with Qt's fonts, which need a GUI application; without a display (or when only the
    // files are wanted once) it runs off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        (noDisplay || (o.once && o.desktop.Forced == "headless")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return -1;
}

// The framework's process-wide services, from the start of the program to its end: the main loop on Qt's
// event loop, the application, its parameters and folders, the clock, the stored classes, the locale's
// formats and the canvas the design items paint through.
class TXCoreServices {
public:
    explicit TXCoreServices(const std::vector<std::string>& params)
        : m_driver(vx::CreateLoopDriver()), m_platform(vx::CreatePlatformServices()) {
        vx::TXMessageLoop::Main().SetDriver(m_driver.get());
        vx::TXApplication::Instance().SetTitle(kTitle);
        vx::TXAPCoreApp::Instance();
        vx::TXAPParams::Instance().Set(params);
        vx::TXAPSystem::Instance().Initialize(m_platform->Folders());
        vx::TXAPSystem::Instance().SetShell(&m_platform->Shell());
        vx::TXAPClock::Instance();
        vx::RegisterStreamFilerClasses();
        vx::RegisterSettingsClasses();
        vx::RegisterLanguageClasses();
        vx::RegisterDesignClasses();
        vx::RegisterFotoPackClasses();
        vx::RegisterCalendarClasses();
        vx::RegisterStreamObjectClasses();
        vx::TXSettingsEnvironment& env = vx::TXSettingsEnvironment::Instance();
        env.LocaleFormats = vx::FillFormatsFromLocale;
        env.MeasuresInInches = vx::LocaleMeasuresInInches();
        // It paints once the application object is a QGuiApplication.
        vx::InstallQtCanvas();
        vx::TXAPApp::Instance().SetSingleInstanceGuard(&m_platform->SingleInstance());
        vx::TXAPApp::Instance().ExeFolder =
            vx::WithDelimiter(QCoreApplication::applicationDirPath().toStdString());
        vx::TXAPApp::Instance().ExeName = QCoreApplication::applicationFilePath().toStdString();
    }
    ~TXCoreServices() {
        vx::TXAPApp::Finalize();
        vx::TXApplication::Finalize();
        vx::TXAPClock::Finalize();
        vx::TXAPCoreApp::Finalize();
        vx::TXMessageLoop::Main().SetDriver(nullptr);
    }
    TXCoreServices(const TXCoreServices&) = delete;
    TXCoreServices& operator=(const TXCoreServices&) = delete;
    vx::IXPlatformServices& Platform() { return *m_platform; }

private:
    std::unique_ptr<vx::IXLoopDriver> m_driver;
    std::unique_ptr<vx::IXPlatformServices> m_platform;
};

// What takes the wizard's events: the handlers of a single composition, or the tray controller with the
// start-at-login entry and the connection test it uses. Released before the core services go.
struct TXFrontEnd {
    OnceHandlers once;
    std::unique_ptr<vx::IXAutostart> autostart;
    std::unique_ptr<vx::TXPartnerSiteTest> partnerSite;
    std::unique_ptr<vx::TTrayForm> tray;
    void Release() {
        tray.reset();
        partnerSite.reset();
        once.job.reset();
    }
};

void WireFrontEnd(const TXOptions& o, bool noDisplay, vx::TXFotoDeskIni& settings, vx::TXAppWizard& wizard,
                  vx::IXDesktop& desktop, TXFrontEnd& front) {
    if (o.once) {
        front.once.settings = &settings;
        front.once.wizard = &wizard;
        front.once.desktop = &desktop;
        wizard.OnTerminate = vx::TXNotifyEvent::Of<&OnceHandlers::Terminate>(&front.once);
        wizard.OnLoadData = vx::TXNotifyEvent::Of<&OnceHandlers::LoadData>(&front.once);
        vx::TTrayForm::InitWizard(wizard, settings);
        return;
    }
    front.autostart = vx::CreateAutostart(vx::TXAPApp::Instance().ExeName);
    vx::TXTrayServices services;
    services.Settings = &settings;
    services.CreateDesk = [&settings, &wizard, &desktop] {
        return std::make_unique<vx::TXDeskJob>(settings, wizard, desktop);
    };
    services.Autostart = front.autostart.get();
    front.partnerSite = std::make_unique<vx::TXPartnerSiteTest>(settings);
    services.Connection = front.partnerSite.get();
    services.ExeFolder = vx::TXAPApp::Instance().ExeFolder;
    services.Version = VEXA_VERSION;
    services.Demo = o.demo;
    services.NoDisplay = noDisplay;
    front.tray = std::make_unique<vx::TTrayForm>(services);
    front.tray->BindWizard(wizard);
}

// The line that tells where the program keeps its data and what it found there.
void PrintStart(const vx::TXAppWizard& wizard, const vx::TXLanguageList& languages,
                bool residentWithoutDisplay) {
    const int lgIndex = languages.CurrentIndex();
    const std::string language = lgIndex >= 0 ? languages.Offered(lgIndex).LanguageName : "none";
    if (wizard.SettingsDamaged()) std::fprintf(stderr, "vexa: %s\n", wizard.SettingsWarning().c_str());
    const char* settingsState = wizard.SettingsDamaged() ? "at their defaults (the file could not be read)"
                                : wizard.FirstRun()      ? "at their defaults (first run)"
                                                         : "loaded";
    std::printf("vexa: data folder %s, settings %s, language %s\n", wizard.DataFolder().c_str(),
                settingsState, language.c_str());
    if (residentWithoutDisplay)
        std::printf(
            "vexa: there is no display, so Vexa has no menu; it keeps the pictures in %s current "
            "(vexa --quit ends it)\n",
            wizard.DataFolder().c_str());
    std::fflush(stdout);
}

// The program from the desktop it paints for to its end. DemoFolder is the demo's data folder, to be removed
// once everything that might write to it is gone.
int Run(const TXOptions& options, bool noDisplay, QApplication& qapp, std::string& demoFolder) {
    std::string desktopNote;
    std::unique_ptr<vx::IXDesktop> desktop = vx::CreateDesktop(options.desktop, desktopNote);
    if (!desktop) {
        std::fprintf(stderr, "vexa: %s\n", desktopNote.c_str());
        return 2;
    }
    if (!desktopNote.empty()) std::fprintf(stderr, "vexa: %s\n", desktopNote.c_str());

    TXCoreServices core(options.params);
    vx::TXApplication& app = vx::TXApplication::Instance();
    // A second copy in the same session ends at once and sends nothing to the first.
    if (!vx::TXAPApp::Instance().SingleInstance(kTitle)) {
        std::fprintf(stderr,
                     "vexa: Vexa is already running in this session (vexa --refresh, --next and --quit "
                     "reach it)\n");
        return 0;
    }

    // The data module: the settings and the wizard that chooses the data folder and loads them.
    auto* settings = vx::New<vx::TXFotoDeskIni>(&app);
    auto* wizard = vx::New<vx::TXAppWizard>(&app, app);
    wizard->UserStore = &core.Platform().UserStore();
    wizard->DefaultDataRoot = vx::ExpandMacros("<appdata>") + "Tarvel" + vx::PathDelimiter() + "Desktop";
    // Without a display the messages are lines on the standard error: a box would wait for ever.
    vx::TXConsoleMessages console("vexa");
    if (noDisplay) vx::SetMessages(&console);
    // A settings file that cannot be written is said once for each run of failures: a line, then a box once
    // the work under way is done.
    wizard->OnSaveFailed = [](const std::string& file) {
        std::string why = vx::TXLg::Current().Text(vx::txt::SettingsNotSaved, file);
        if (why.empty()) why = "The settings could not be written to " + file + ".";
        std::fprintf(stderr, "vexa: %s\n", why.c_str());
        QTimer::singleShot(0, [why] {
            vx::Messages().Show(vx::TXMessageKind::Warning, why, {vx::TXLg::Current().Text(vx::txt::Ok)});
        });
    };
    TXFrontEnd front;
    WireFrontEnd(options, noDisplay, *settings, *wizard, *desktop, front);

    // The built-in languages, offered in the order of the user's interface languages.
    vx::TXLanguageList languages;
    wizard->Languages = &languages;
    languages.SuspendCallbacks();
    for (const vx::TXEmbeddedFile& f : vx::BuiltInLanguages()) wizard->AddLanguageStream(f.Data, f.Size);
    wizard->SetPreferredLanguages(vx::PreferredLanguageIds());
    languages.ResumeCallbacks(false);

    vx::TXMessageLoop& loop = vx::TXMessageLoop::Main();
    std::unique_ptr<vx::IXInstanceChannel> channel = vx::CreateInstanceChannel(loop);
    if (!channel->Listen(kTitle))
        std::fprintf(stderr,
                     "vexa: the command channel cannot be opened: vexa --refresh, --next and --quit "
                     "will not reach this copy\n");
    // Asked to end from outside (logout, kill, Ctrl+C): the way "Exit" and vexa --quit take.
    vx::InstallQuitSignals([&loop] {
        vx::DeliverInstanceRequest(loop, kTitle, {vx::TXInstanceRequest::Activate, 2, 0, {}});
    });
    // The session manager's last call before logout: the start-at-login entry is brought in line now.
    // What the editors hold is saved for both of its requests.
    QObject::connect(&qapp, &QGuiApplication::commitDataRequest, [&front](QSessionManager&) {
        if (!front.tray) return;
        front.tray->SaveEdits();
        front.tray->FormCloseQuery();
    });
    QObject::connect(&qapp, &QGuiApplication::saveStateRequest, [&front](QSessionManager&) {
        if (front.tray) front.tray->SaveEdits();
    });

    int code = 1;
    if (wizard->Start()) {
        PrintStart(*wizard, languages, !options.once && noDisplay);
        code = app.Run();
    } else {
        std::fprintf(stderr, "vexa: %s; nothing was started\n", wizard->FolderError().c_str());
    }
    vx::InstallQuitSignals(nullptr);
    if (vx::ModeFlags().demo) demoFolder = wizard->DataFolder();
    // What the program holds goes before the services it was built on.
    front.Release();
    channel.reset();
    vx::SetMessages(nullptr);
    vx::TXAPCoreApp::Instance().Terminate();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    TXOptions options;
    if (const int code = ReadOptions(argc, argv, options); code >= 0) return code;
    bool noDisplay = false;
    if (const int code = PrepareDisplay(options, noDisplay); code >= 0) return code;
    QApplication qapp(argc, argv);
    std::string demoFolder;
    const int code = Run(options, noDisplay, qapp, demoFolder);
    if (!demoFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(demoFolder, ec);  // the demo leaves nothing behind
    }
    return code;
}
