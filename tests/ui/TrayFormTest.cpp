// The tray controller on Qt's offscreen platform against a fake desk engine: the menu, the pairs of entries,
// the captions in two languages, what every action does, start at login, the minute check and the engine's
// commands.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "mock/ManualLoop.h"
#include "mock/WidgetsApp.h"
#include "vexa/core/XAppWizard.h"
#include "vexa/core/XClock.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLg.h"
#include "vexa/net/XAdvRefresh.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/platform/XAutostart.h"
#include "vexa/platform/XTrayIcon.h"
#include "vexa/resources/XBuiltInLanguages.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/ui/XAboutDialog.h"
#include "vexa/ui/XMessages.h"
#include "vexa/ui/XTrayCommands.h"
#include "vexa/ui/XTrayForm.h"

// Returns LeakSanitizer's suppression list, one "leak:" pattern per line, so allocations that
// fontconfig keeps until exit are not reported as leaks of these tests.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace vx {
namespace {

namespace fs = std::filesystem;

using test::UseWidgets;

// Stands in for the desk engine. Each call the form makes becomes a short text in the shared log,
// so a test compares the whole sequence of effects with one vector. The public flags let a test
// steer what the form sees before it acts.
struct FakeDesk : IXTrayDesk {
    // The log is held by reference, so the vector must outlive the fake; the fixture owns it and
    // Make passes it in.
    explicit FakeDesk(std::vector<std::string>& log, bool features = true) : log(log), features(features) {}
    // The comma operator logs first and then yields true, so starting always succeeds.
    bool Start() override { return Log("start"), true; }
    // One flag answers for every feature, so passing false turns off all feature-gated entries and
    // commands at once.
    bool Has(TXTrayFeature) const override { return features; }
    bool MainWindowOpen() const override { return mainOpen; }
    void OpenMainWindow(int page) override { Log("main " + std::to_string(page)); }
    void OpenJournal(const std::string& date) override { Log("journal " + date); }
    void OpenQuickNote() override { Log("quick note"); }
    // Logs the interval it was handed, then writes 9 back as the user's choice and returns the
    // preset result. EachActionHasItsEffect reads 9 back from the settings after a non-zero
    // result.
    int SlideShowOptions(int32_t& interval) override {
        Log("slide options " + std::to_string(interval));
        interval = 9;
        return optionsResult;
    }
    bool SlideShowRunning() const override { return running; }
    // Flipping running here lets later menu updates and actions see the show as started or
    // stopped.
    void StartSlideShow() override { running = true, Log("slide start"); }
    void StopSlideShow() override { running = false, Log("slide stop"); }
    void CoverDesktopIcons(bool cover) override { Log(cover ? "cover" : "uncover"); }
    void CheckCatalogue(bool report) override { Log(report ? "catalogue, reporting" : "catalogue"); }
    void CheckEditions() override { Log("editions"); }
    void ApplyLanguage() override { Log("language"); }
    // Primary monitor 1 of 3: requests without a monitor are logged with 1, and monitor 3 falls
    // outside 0 to 2 in CommandsOfOtherProgramsAreCheckedThenRun.
    int PrimaryMonitor() const override { return 1; }
    int MonitorCount() const override { return 3; }
    // Only the monitor and the command text reach the log; the hit type and the other strings are
    // dropped, so the tests cannot tell them apart.
    void Command(int monitor, TXHitType, const std::string&, const std::string& command,
                 const std::string&) override {
        Log("command " + std::to_string(monitor) + " " + command);
    }
    // Declared const so the const overrides can log; only the referenced vector changes, never the
    // fake itself.
    void Log(const std::string& s) const { log.push_back(s); }
    std::vector<std::string>& log;
    bool features;
    bool mainOpen = false, running = false;
    int optionsResult = 0;
};

// Records every message text and the button captions of the last one, and returns the preset
// answer as the index of the chosen button. SetUp installs it before any form exists.
struct FakeMessages : IXMessages {
    int Show(TXMessageKind, const std::string& text, const std::vector<std::string>& buttons) override {
        shown.push_back(text);
        lastButtons = buttons;
        return answer;
    }
    std::vector<std::string> shown;
    std::vector<std::string> lastButtons;
    int answer = 0;
};

// Keeps each callback instead of connecting, so a test decides when the connection test answers
// and with what; the size of pending is the number of tests under way.
struct FakeConnection : IXConnectionTest {
    void Test(std::function<void(bool)> done) override { pending.push_back(std::move(done)); }
    // The callbacks are moved out before being called. A callback that starts a new test therefore
    // appends to a fresh list, not to the one being walked, and that new test stays pending. The
    // clear is needed because a moved-from vector is valid but holds an unspecified state.
    void Answer(bool online) {
        auto calls = std::move(pending);
        pending.clear();
        for (auto& c : calls) c(online);
    }
    std::vector<std::function<void(bool)>> pending;
};

// Each test builds its form with Make; the manual loop from the base class is where the clock and
// the advertising refresh run.
class TrayFormTest : public test::ManualLoopTest {
protected:
    // The order matters: the message fake and the English texts must be in place before any form
    // builds captions or shows a message.
    void SetUp() override {
        ManualLoopTest::SetUp();
        UseWidgets();
        SetMessages(&messages);
        // The texts in English.
        for (const TXEmbeddedFile& f : BuiltInLanguages()) languages.AddLanguageStream(f.Data, f.Size);
        // The entry with ID 9 becomes current; if none matches, whatever was current stays.
        for (int i = 0; i < languages.LanguageCount(); ++i)
            if (languages.LanguageIDAt(i) == 9) languages.MakeCurrent(i);
        // Now is fixed at 13 December 2026, 10:00:30, with local and UTC equal, so dates in
        // expectations such as "journal 20261213" and the LastUpdatesDate arithmetic stay
        // predictable.
        time.Local = time.Utc = EncodeDateTime({2026, 12, 13, 10, 0, 30});
        TXAPCoreApp::Instance().SetTimeSource(&time);
        // The clock reads the manual time source and runs on the manual loop, so minutes change
        // only when NextMinute says so.
        clock.reset(New<TXAPClock>(time, Loop(), &TXAPCoreApp::Instance().Engine()));
        clock->ReadTime();
        // A raw pointer owned by the fixture and deleted in TearDown. Both update dates start at 1
        // December 2026; tests that need other paths overwrite them before Make.
        settings = New<TXFotoDeskIni>(nullptr);
        settings->Editions->LastUpdatesDate = EncodeDate(2026, 12, 1);
        settings->Editions->LastUpdateEditionsDate = EncodeDate(2026, 12, 1);
        // The folder is unique to the process, so test processes running side by side do not share
        // autostart files. Removing it first drops leftovers of an earlier run.
        config = fs::temp_directory_path() / ("vexa-tray-" + std::to_string(::getpid()));
        fs::remove_all(config);
        fs::create_directories(config / "autostart");
    }
    // The form goes first, so it never outlives the services Make handed it. Then every top-level
    // window the tests opened is closed and deleted, so the next test's TopLevel finds none of
    // them. The settings, clock and temporary folder go after that.
    void TearDown() override {
        form.reset();
        QApplication::closeAllWindows();
        for (QWidget* w : QApplication::topLevelWidgets()) delete w;
        SetMessages(nullptr);
        autostart.reset();
        delete settings;
        clock.reset();
        fs::remove_all(config);
        ManualLoopTest::TearDown();
    }
    // The form with a fake engine; LoadData runs the wizard's data step.
    void Make(bool features = true, bool demo = false, bool loadData = true) {
        // A fresh XDG autostart helper on each Make writes into config/autostart and names
        // /opt/vexa/bin/vexa as the program, the same Exec that StartAtLoginFollowsTheCheckItem
        // writes by hand.
        autostart = CreateXdgAutostart(config.string(), "/opt/vexa/bin/vexa");
        TXTrayServices s;
        s.Settings = settings;
        // The form creates the desk through this factory, so the fixture learns the fake's address
        // only then. desk does not own it and is valid only while the form holds it.
        s.CreateDesk = [this, features] {
            auto d = std::make_unique<FakeDesk>(log, features);
            desk = d.get();
            return d;
        };
        s.Autostart = autostart.get();
        s.Connection = &connection;
        s.Clock = clock.get();
        // Ends with a separator because program names are joined on directly; the
        // companion-program test puts its script in config/bin.
        s.ExeFolder = (config / "bin").string() + "/";
        s.Version = "1.2.3";
        s.Demo = demo;
        // On a second Make the new form is built while the old one still exists; the old one is
        // destroyed when the assignment replaces it.
        form = std::make_unique<TTrayForm>(s);
        // Passing false lets a test bind a wizard or change settings before the data step. This
        // step is where the desk gets started, as the "start" entry in
        // HiddenIconsAreHiddenAgainAfterAStart shows.
        if (loadData) form->AppWizLoadData(nullptr);
        // Drops whatever start-up logged, so each test sees only the calls that it triggers
        // itself.
        log.clear();
    }
    // The next change of minute.
    void NextMinute() {
        // Dates count in days, so 1/1440 is one minute: 10:00:30 becomes 10:01:30. The ticks
        // advance the matching 60000 ms, and Tick lets the clock see the change.
        time.Local += 1.0 / 1440;
        time.Utc = time.Local;
        time.Ticks += 60000;
        clock->Tick();
    }
    // Only visible windows count, so a window closed earlier but not yet deleted is not found.
    QWidget* TopLevel(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }
    // Sorting makes the comparison independent of the order in which the directory is listed.
    std::vector<std::string> AutostartFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(config / "autostart"))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    TXLanguageList languages;
    TXManualTimeSource time;
    std::unique_ptr<TXAPClock> clock;
    TXFotoDeskIni* settings = nullptr;
    fs::path config;
    std::unique_ptr<IXAutostart> autostart;
    FakeMessages messages;
    FakeConnection connection;
    std::vector<std::string> log;
    FakeDesk* desk = nullptr;
    std::unique_ptr<TTrayForm> form;
};

// The keys ("&" letters) of the visible entries of one menu level, lower case; a key used twice does not
// choose an entry (the menu only moves between them).
std::vector<QString> Keys(QMenu* menu) {
    // Collects the first mnemonic of each visible entry. An escaped "&&" is skipped by jumping two
    // characters on. For example, "A&&B &C" finds "&" at 1, sees "&" at 2 and goes on; the next
    // search from 3 finds 5, and the key is "c".
    std::vector<QString> keys;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString text = a->text();
        // The bound i + 1 < size keeps a trailing "&" from reading past the text, so such an entry
        // yields no key.
        for (qsizetype i = text.indexOf('&'); i >= 0 && i + 1 < text.size(); i = text.indexOf('&', i + 2)) {
            if (text[i + 1] == '&') continue;
            keys.push_back(text.mid(i + 1, 1).toLower());
            break;
        }
    }
    return keys;
}

// The entries as names: separators "-", submenus with their entries in brackets.
std::string Describe(QMenu* menu) {
    // Walks the menu recursively. A submenu appears by its object name with its own entries in
    // brackets, and a plain entry by its object name, or by its text when that name is empty.
    std::string out;
    for (QAction* a : menu->actions()) {
        if (!out.empty()) out += " ";
        if (a->isSeparator())
            out += "-";
        else if (a->menu())
            out += a->menu()->objectName().toStdString() + "[" + Describe(a->menu()) + "]";
        else
            out += a->objectName().isEmpty() ? a->text().toStdString() : a->objectName().toStdString();
    }
    return out;
}

// Checks the full order against one string. Languages[] stays empty here because this fixture
// binds no wizard.
TEST_F(TrayFormTest, MenuHasEveryEntryInOrderWithTheRightOnesVisible) {
    Make();
    EXPECT_EQ(Describe(form->TrayMenu()),
              "actOpen actJournals actQuickNote actMyImages - actDPR actPrint - actSlideShowOptions "
              "actStartSlideShow actStopSlideShow - actHideDesktopIcons actRestoreDesktopIcons N1 - "
              "RunAtStartupOptions[actRunEnable] Languages[] - actSubscribeEditions actCheckUpdates "
              "actPluginsPage - "
              "actHelp actAbout - actExit");
    // Looks the actions up by name, so actStartScreenSaver is checked to exist although it has no
    // place in the menu's description; all 19 must resolve.
    int actions = 0;
    for (const char* name :
         {"actOpen", "actJournals", "actQuickNote", "actMyImages", "actDPR", "actPrint",
          "actSlideShowOptions", "actStartSlideShow", "actStopSlideShow", "actHideDesktopIcons",
          "actRestoreDesktopIcons", "actRunEnable", "actSubscribeEditions", "actCheckUpdates",
          "actPluginsPage", "actHelp", "actAbout", "actExit", "actStartScreenSaver"})
        actions += form->Action(name) != nullptr;
    EXPECT_EQ(actions, 19);
    // Counting non-separators from 0, index 14 is the entry that Describe shows as N1.
    EXPECT_FALSE(form->TrayMenu()->actions()[14]->isVisible());  // the entry without an action
    EXPECT_TRUE(form->Action("actStartSlideShow")->isVisible());
    EXPECT_FALSE(form->Action("actStopSlideShow")->isVisible());
    EXPECT_TRUE(form->Action("actHideDesktopIcons")->isVisible());
    EXPECT_FALSE(form->Action("actRestoreDesktopIcons")->isVisible());
    EXPECT_TRUE(form->Action("actRunEnable")->isChecked());
    // A tray program has no main window of its own, so closing its last window must not end the
    // application.
    EXPECT_FALSE(qobject_cast<QApplication*>(QCoreApplication::instance())->quitOnLastWindowClosed());
}

TEST_F(TrayFormTest, EntriesWhoseWindowsAreMissingStayDisabled) {
    // With features off, each entry that needs the engine's windows is disabled, while entries
    // independent of the engine stay usable.
    Make(/*features=*/false);
    for (const char* name :
         {"actOpen", "actJournals", "actQuickNote", "actPrint", "actSlideShowOptions", "actStartSlideShow",
          "actHideDesktopIcons", "actSubscribeEditions", "actCheckUpdates"})
        EXPECT_FALSE(form->Action(name)->isEnabled()) << name;
    for (const char* name :
         {"actMyImages", "actDPR", "actRunEnable", "actPluginsPage", "actHelp", "actAbout", "actExit"})
        EXPECT_TRUE(form->Action(name)->isEnabled()) << name;
    // Executing a disabled action has no effect: the desk logs nothing.
    form->Execute("actOpen");
    EXPECT_EQ(log, std::vector<std::string>{});
}

// The start/stop and hide/restore pairs and the check mark are refreshed from the engine and the
// settings when the menu pops up, not when those values change.
TEST_F(TrayFormTest, PairsFollowTheEngineWhenTheMenuOpens) {
    Make();
    settings->Desktop->HideIcons = true;
    // Set straight on the fake, bypassing the form, as if the show had been started or stopped
    // outside it.
    desk->running = true;  // started (or stopped) elsewhere
    form->TrayMenu()->popup(QPoint(10, 10));
    EXPECT_FALSE(form->Action("actStartSlideShow")->isVisible());
    EXPECT_TRUE(form->Action("actStopSlideShow")->isVisible());
    EXPECT_FALSE(form->Action("actHideDesktopIcons")->isVisible());
    EXPECT_TRUE(form->Action("actRestoreDesktopIcons")->isVisible());
    // Hidden before the next popup so the menu is shown afresh and updates again.
    form->TrayMenu()->hide();
    desk->running = false;  // Escape in the slide show
    settings->RunAtStartup = false;
    form->TrayMenu()->popup(QPoint(10, 10));
    EXPECT_TRUE(form->Action("actStartSlideShow")->isVisible());
    EXPECT_FALSE(form->Action("actStopSlideShow")->isVisible());
    EXPECT_FALSE(form->Action("actRunEnable")->isChecked());
    form->TrayMenu()->hide();
}

TEST_F(TrayFormTest, CaptionsFollowTheLanguage) {
    TXApplication& app = TXApplication::Instance();
    // The wizard is deleted by hand at the end, after the form that is bound to it has gone.
    auto* wizard = New<TXAppWizard>(nullptr, app);
    TXLanguageList languages;
    wizard->Languages = &languages;
    for (const TXEmbeddedFile& f : BuiltInLanguages()) wizard->AddLanguageStream(f.Data, f.Size);
    Make(true, false, /*loadData=*/false);
    // Bound before the data step, so the captions come from the wizard's language list.
    form->BindWizard(*wizard);
    form->AppWizLoadData(nullptr);
    int english = -1, german = -1;
    for (int i = 0; i < languages.LanguageCount(); ++i) {
        if (languages.LanguageIDAt(i) == 9) english = i;
        if (languages.LanguageIDAt(i) == 7) german = i;
    }
    ASSERT_GE(english, 0);
    ASSERT_GE(german, 0);
    // The menu has 20 entries that are not separators. One of each of the two pairs is hidden and
    // so is N1, which leaves 17 visible entries, each needing a key.
    auto everyEntryHasItsOwnKey = [&](const char* language) {
        // Either entry of each pair may show.
        for (bool alternate : {false, true}) {
            // The same value for both means false shows the start and hide entries and true shows
            // stop and restore, so both halves of each pair are checked for clashes.
            desk->running = alternate;
            settings->Desktop->HideIcons = alternate;
            form->UpdateActions();
            std::vector<QString> keys = Keys(form->TrayMenu());
            EXPECT_EQ(keys.size(), 17u) << language;  // every visible entry has a key
            std::sort(keys.begin(), keys.end());
            // On sorted keys any duplicate is adjacent, so adjacent_find reaching the end means
            // every key is unique.
            EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end())
                << language << ": a key is used twice";
        }
    };
    ASSERT_TRUE(wizard->SwitchLanguage(english));
    everyEntryHasItsOwnKey("English");
    EXPECT_EQ(form->Action("actExit")->text(), "E&xit");
    EXPECT_EQ(form->Action("actRunEnable")->text(), "&Run at Startup");
    // The two submenu entries have no action names, so they are reached by their positions, 16 and
    // 17.
    EXPECT_EQ(form->TrayMenu()->actions()[16]->text(), "Run at Start&up Options");
    EXPECT_EQ(form->TrayMenu()->actions()[17]->text(), "&Languages");
    ASSERT_TRUE(wizard->SwitchLanguage(german));
    everyEntryHasItsOwnKey("German");
    EXPECT_EQ(form->Action("actExit")->text(), "&Beenden");
    EXPECT_EQ(form->Action("actRunEnable")->text(), "Beim &Anmelden starten");
    EXPECT_EQ(form->TrayMenu()->actions()[16]->text(), "Autostart-Opt&ionen");
    EXPECT_EQ(form->TrayMenu()->actions()[17]->text(), "Sp&rachen");
    // The languages submenu offers both, the current one checked.
    QMenu* submenu = form->TrayMenu()->actions()[17]->menu();
    // One entry per language, in list order, so the list's index for German addresses its entry in
    // the submenu too.
    ASSERT_EQ(submenu->actions().size(), languages.LanguageCount());
    EXPECT_TRUE(submenu->actions()[german]->isChecked());
    // Choosing English in the submenu switches the captions back and makes the engine apply the
    // language, which the log shows last.
    submenu->actions()[english]->trigger();
    EXPECT_EQ(form->Action("actExit")->text(), "E&xit");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "language");  // the engine re-applies the language too
    form.reset();
    delete wizard;
}

// One row per action: the fake's state before it runs and the exact desk calls expected after.
struct ActionCase {
    const char* action;
    bool mainOpen, running;
    int optionsResult;
    bool iconsHidden;
    std::vector<std::string> expected;
};

TEST_F(TrayFormTest, EachActionHasItsEffect) {
    // The cases also show the order of effects: an open main window or hiding the icons stops a
    // running show first, and a non-zero options result starts the show. The journal uses the
    // clock's day, and print goes to primary monitor 1.
    const ActionCase cases[] = {
        {"actOpen", false, false, 0, false, {"main 1"}},
        // The main window is already open: it is asked for again (and comes to the front).
        {"actOpen", true, true, 0, false, {"slide stop", "main 1"}},
        {"actJournals", false, false, 0, false, {"journal 20261213"}},
        {"actQuickNote", false, false, 0, false, {"quick note"}},
        {"actPrint", false, false, 0, false, {"command 1 active_print"}},
        {"actSlideShowOptions", false, false, 0, false, {"slide options 5"}},
        {"actSlideShowOptions", false, false, 6, false, {"slide options 5", "slide start"}},
        {"actStartSlideShow", false, false, 0, false, {"slide start"}},
        {"actStopSlideShow", false, true, 0, false, {"slide stop"}},
        {"actHideDesktopIcons", false, true, 0, false, {"slide stop", "cover"}},
        {"actRestoreDesktopIcons", false, false, 0, true, {"uncover"}},
        {"actSubscribeEditions", false, false, 0, false, {"main 0"}},
        {"actCheckUpdates", false, false, 0, false, {"catalogue, reporting"}},
        {"actStartScreenSaver", false, false, 0, false, {}},
    };
    // Make runs for each case, so every case starts with a fresh form and an empty log.
    for (const ActionCase& c : cases) {
        Make();
        desk->mainOpen = c.mainOpen;
        desk->running = c.running;
        desk->optionsResult = c.optionsResult;
        settings->Desktop->HideIcons = c.iconsHidden;
        form->Execute(c.action);
        // Lets queued work run before the log is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(log, c.expected) << c.action << (c.mainOpen ? ", main window open" : "");
    }
    // What the actions leave behind.
    Make();
    form->Execute("actHideDesktopIcons");
    EXPECT_TRUE(settings->Desktop->HideIcons);
    EXPECT_TRUE(form->Action("actRestoreDesktopIcons")->isVisible());
    EXPECT_FALSE(form->Action("actHideDesktopIcons")->isVisible());
    form->Execute("actRestoreDesktopIcons");
    EXPECT_FALSE(settings->Desktop->HideIcons);
    // With a non-zero result the interval the fake wrote back, 9, ends up in the settings.
    desk->optionsResult = 1;
    form->Execute("actSlideShowOptions");
    EXPECT_EQ(settings->Desktop->SlideInterval, 9);
    form->Execute("actCheckUpdates");
    // A check for updates started from the menu leaves no check pending.
    EXPECT_FALSE(form->CheckPending());
}

TEST_F(TrayFormTest, AboutHelpAndExit) {
    Make();
    form->Execute("actAbout");
    // The action only queues the window; it appears once the application engine is drained.
    EXPECT_EQ(TopLevel("About"), nullptr);  // it comes through the application engine
    TXAPCoreApp::Instance().Engine().Drain();
    QWidget* about = TopLevel("About");
    ASSERT_NE(about, nullptr);
    const QString text = about->findChild<QTextBrowser*>("Text")->toPlainText();
    EXPECT_TRUE(text.contains("1.2.3"));
    EXPECT_TRUE(text.contains("Qt " + QString(qVersion())));
    EXPECT_TRUE(text.contains("libpng"));
    // The agreement, from the language's rich text.
    about->findChild<QPushButton*>("Agreement")->click();
    QWidget* agreement = TopLevel("license");
    ASSERT_NE(agreement, nullptr);
    // The agreement window shows the language's rich text, which names the program.
    EXPECT_TRUE(agreement->findChild<QTextBrowser*>("Text")->toPlainText().contains("Vexa"));
    agreement->close();
    about->close();
    QCoreApplication::processEvents();
    // Closing these windows must not set Exiting; with quitOnLastWindowClosed false they cannot
    // end the program either.
    EXPECT_FALSE(form->Exiting());  // closing a window does not end the program

    // The help, and the plug-ins page of its own.
    const struct {
        const char *action, *window, *says;
    } pages[] = {{"actHelp", "help", "notification area"}, {"actPluginsPage", "plugins", "vexa-my-images"}};
    for (const auto& page : pages) {
        form->Execute(page.action);
        QWidget* window = TopLevel(page.window);
        ASSERT_NE(window, nullptr) << page.action;
        EXPECT_TRUE(window->findChild<QTextBrowser*>("Text")->toPlainText().contains(page.says))
            << page.action;
        window->close();
        QCoreApplication::processEvents();
    }

    // Exit brings the autostart folder in line with RunAtStartup, which starts on (the check item
    // is checked), so exactly one entry exists afterwards.
    form->Execute("actExit");
    EXPECT_TRUE(form->Exiting());
    EXPECT_EQ(AutostartFiles(), std::vector<std::string>{"vexa.desktop"});  // reconciled with the setting
}

// Adding two identical pack headers must still give one credit. The About text must name the pack,
// its publisher and licence, and the libraries.
TEST(AboutBox, CreditsEveryPackOnceAndNamesTheLibraries) {
    UseWidgets();
    TXFotoPackHeaders packs;
    TXFotoPackHeader h;
    h.Title.SetText(9, "Nature");
    h.Publisher = "MATE";
    h.Description.SetText(9, "Photos under CC BY-SA");
    packs.AddHeader(h);
    packs.AddHeader(h);
    const std::vector<TXPhotoCredit> credits = PhotoCredits(packs);
    ASSERT_EQ(credits.size(), 1u);
    const QString html = AboutHtml("1.0", credits, LibraryNotices());
    for (const char* part : {"Nature", "MATE", "CC BY-SA", "zlib", "pugixml", "LGPL"})
        EXPECT_TRUE(html.contains(part)) << part;
}

TEST_F(TrayFormTest, StartAtLoginFollowsTheCheckItem) {
    Make();
    // A lambda, so each use builds the path afresh from the config folder.
    auto entry = [&] { return config / "autostart" / "vexa.desktop"; };
    // Off and on twice: exactly one entry of ours.
    for (int i = 0; i < 2; ++i) {
        // Each toggle changes the setting, the check mark and the file together; two rounds show
        // that switching on again writes no second entry.
        form->Execute("actRunEnable");
        EXPECT_FALSE(settings->RunAtStartup);
        EXPECT_FALSE(fs::exists(entry()));
        EXPECT_FALSE(form->Action("actRunEnable")->isChecked());
        form->Execute("actRunEnable");
        EXPECT_TRUE(settings->RunAtStartup);
        EXPECT_TRUE(form->Action("actRunEnable")->isChecked());
    }
    EXPECT_EQ(AutostartFiles(), std::vector<std::string>{"vexa.desktop"});
    // An entry written by hand with this executable goes when switched off; another program's stays.
    std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nName=Vexa\nExec=/opt/vexa/bin/vexa\n";
    // This entry mentions the same path only as an argument, not as its program.
    std::ofstream(config / "autostart" / "other.desktop")
        << "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other --with /opt/vexa/bin/vexa\n";
    // Switching off removes every entry that runs this executable, even one not written by the
    // form, and keeps the other program's entry.
    form->Execute("actRunEnable");
    EXPECT_EQ(AutostartFiles(), std::vector<std::string>{"other.desktop"});
    // Closing brings a missing entry back when the setting wants it.
    settings->RunAtStartup = true;
    // Closing is allowed and writes the missing entry again because the setting asks for it.
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_EQ(AutostartFiles(), (std::vector<std::string>{"other.desktop", "vexa.desktop"}));
}

// In demo mode nothing is written, even after toggling twice back to on and closing. A
// LastUpdatesDate of 0 would otherwise make a check due, yet twenty minutes bring no connection
// test and no message.
TEST_F(TrayFormTest, DemoModeWritesNoEntryAndNeverChecks) {
    Make(true, /*demo=*/true);
    form->Execute("actRunEnable");
    form->Execute("actRunEnable");
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_TRUE(AutostartFiles().empty());
    settings->Editions->LastUpdatesDate = 0;
    for (int i = 0; i < 20; ++i) NextMinute();
    EXPECT_TRUE(connection.pending.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TrayFormTest, MinuteCheckAsksAtTheThirdMinuteAndRetriesEverySeventh) {
    settings->Editions->LastUpdatesDate = EncodeDate(2026, 10, 1);  // more than 30 days ago
    Make();  // loading the data started the clock: the first call
    // Loading the data was the clock's first call, so two more minute changes pass before the
    // countdown runs out.
    EXPECT_EQ(form->Countdown(), 2);
    NextMinute();
    NextMinute();
    EXPECT_TRUE(connection.pending.empty());
    NextMinute();  // the third change of minute
    ASSERT_EQ(connection.pending.size(), 1u);
    // While a test is under way, further minutes start no second one.
    NextMinute();  // no second test while one is under way
    EXPECT_EQ(connection.pending.size(), 1u);
    // Offline gives no message, and the check stays pending for a retry.
    connection.Answer(false);  // offline: silent
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(form->CheckPending());
    // Counts from the minute already passed since the test; the next test comes when the count
    // reaches 7.
    int minutes = 1;  // one change of minute has passed since the test
    while (connection.pending.empty() && minutes < 20) NextMinute(), ++minutes;
    EXPECT_EQ(minutes, 7);
    // Button index 1 is the refusal.
    messages.answer = 1;  // no, thanks
    connection.Answer(true);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("check now"), std::string::npos);
    EXPECT_FALSE(form->CheckPending());
    // Refusing stores today minus 20 days: 13 December 2026 minus 20 is 23 November 2026.
    EXPECT_DOUBLE_EQ(settings->Editions->LastUpdatesDate, EncodeDate(2026, 12, 13) - 20);
    // Once the check is answered, twenty more minutes start no new test.
    for (int i = 0; i < 20; ++i) NextMinute();
    EXPECT_TRUE(connection.pending.empty());  // once cleared, no more checks until the next start
}

TEST_F(TrayFormTest, MinuteCheckPathsByTheStoredDates) {
    // One row per path: the stored dates, whether the main window is open, the button answered,
    // whether a test was started, the desk calls and whether a check is still pending.
    struct Case {
        const char* what;
        TXDateTime updates, editions;
        bool windowOpen;
        int answer;
        bool tested;
        std::vector<std::string> expected;
        bool pendingAfter;
    };
    // Now is 13 December 2026. An edition date of 10 December leads to nothing, 6 December to the
    // silent editions check, and an update date of 13 November (30 days) to the offer, answered
    // with button 0. An open main window starts no test, and the check waits.
    const Case cases[] = {
        {"recent updates and editions: nothing to do",
         EncodeDate(2026, 12, 1),
         EncodeDate(2026, 12, 10),
         false,
         0,
         false,
         {},
         false},
        {"editions a week old: the silent editions check",
         EncodeDate(2026, 12, 1),
         EncodeDate(2026, 12, 6),
         false,
         0,
         true,
         {"editions"},
         false},
        {"updates 30 days old: check now",
         EncodeDate(2026, 11, 13),
         0,
         false,
         0,
         true,
         {"catalogue, reporting"},
         false},
        {"main window open: waits", EncodeDate(2026, 11, 1), 0, true, 0, false, {}, true},
    };
    // Dates are set before Make, so the form reads them when it loads its data.
    for (const Case& c : cases) {
        settings->Editions->LastUpdatesDate = c.updates;
        settings->Editions->LastUpdateEditionsDate = c.editions;
        Make();
        desk->mainOpen = c.windowOpen;
        // Three minute changes reach the first test, as in the test above.
        for (int i = 0; i < 3; ++i) NextMinute();
        EXPECT_EQ(!connection.pending.empty(), c.tested) << c.what;
        messages.answer = c.answer;
        // When no test was started the pending list is empty and this answer calls nothing.
        connection.Answer(true);
        EXPECT_EQ(log, c.expected) << c.what;
        EXPECT_EQ(form->CheckPending(), c.pendingAfter) << c.what;
    }
}

TEST_F(TrayFormTest, EngineCommands) {
    Make();
    // Each toggle_icons flips HideIcons and covers or uncovers accordingly; three toggles log
    // cover, uncover, cover.
    form->WEngineCommand(0, xhtCustom, "", "toggle_icons", "");
    EXPECT_TRUE(settings->Desktop->HideIcons);
    form->WEngineCommand(0, xhtCustom, "", "toggle_icons", "");
    EXPECT_FALSE(settings->Desktop->HideIcons);
    form->WEngineCommand(0, xhtCustom, "", "toggle_icons", "");
    EXPECT_EQ(log, (std::vector<std::string>{"cover", "uncover", "cover"}));

    // toc runs the check at once, clears the pending check and stores today as the last update
    // date.
    form->WEngineCommand(0, xhtCustom, "", "toc", "");
    EXPECT_FALSE(form->CheckPending());
    EXPECT_DOUBLE_EQ(settings->Editions->LastUpdatesDate, EncodeDate(2026, 12, 13));

    messages.answer = 0;
    // config/bin holds no photo-recovery program, so the command shows one message instead.
    form->WEngineCommand(0, xhtCustom, "", "dpr", "");
    ASSERT_EQ(messages.shown.size(), 1u);  // no photo-recovery program here

    log.clear();
    // A web hit type and an integer command change nothing: the log stays empty and HideIcons
    // keeps the value of the third toggle.
    form->WEngineCommand(0, xhtWeb, "", "toggle_icons", "");  // only custom commands count
    form->WEngineIntCommand(0, xhtCustom, "", 3, "hot key");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(settings->Desktop->HideIcons);
}

TEST(CommandRequest, TextOnTheChannelReadsBack) {
    // The fields are command, monitor, page and args, and -1 means no monitor or no page was
    // given.
    struct Case {
        const char* text;
        bool valid;
        TXCommandRequest expected;
    };
    // Bare "refresh" is the short form. Otherwise command must be the first field, numbers must be
    // whole and within range, every field needs "=", and an unknown field makes the whole text
    // invalid.
    const Case cases[] = {
        // The plain form of --refresh, --next and --prev.
        {"refresh", true, {"refresh", -1, -1, ""}},
        {"command=next", true, {"next", -1, -1, ""}},
        {"command=next\nmonitor=2", true, {"next", 2, -1, ""}},
        {"command=open\npage=4", true, {"open", -1, 4, ""}},
        {"command=calendar_day\nmonitor=0\nargs=20261224", true, {"calendar_day", 0, -1, "20261224"}},
        {"command=image\nargs=Pack!photo=1", true, {"image", -1, -1, "Pack!photo=1"}},
        {"", false, {}},
        {"command=", false, {}},
        {"monitor=1\ncommand=next", false, {}},         // the name comes first
        {"command=next\nmonitor=two", false, {}},       // no number
        {"command=next\nmonitor=99999999", false, {}},  // far too large
        {"command=next\nwindow=3", false, {}},          // a field of a later program
        {"command=next\nmonitor", false, {}},
        {"next\nprev", false, {}},
    };
    // The parsed value is compared only for valid text, since nothing is promised about a refused
    // one.
    for (const Case& c : cases) {
        TXCommandRequest r;
        EXPECT_EQ(ParseCommandRequest(c.text, r), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(r, c.expected) << c.text;
        }
    }
    // Every request that may be sent reads back as itself.
    for (const TXCommandRequest& r :
         {TXCommandRequest{"next", -1, -1, ""}, TXCommandRequest{"open", 0, 2, ""},
          TXCommandRequest{"print", 3, -1, "Nature!Ängste 1"}}) {
        TXCommandRequest back;
        ASSERT_TRUE(ParseCommandRequest(EncodeCommandRequest(r), back)) << EncodeCommandRequest(r);
        EXPECT_EQ(back, r);
    }
}

TEST(CommandRequest, ProblemsAreFoundBeforeSending) {
    struct Case {
        TXCommandRequest request;
        const char* problem;  // a part of the words, or "" for none
    };
    // Command names are case-sensitive ("NEXT" fails). -1 is the only negative monitor accepted,
    // and 64 is out of range. Page 5 does not exist; "holidays" maps to 4 below. Args may hold no
    // control characters and have a length limit that 2000 characters exceed.
    const Case cases[] = {
        {{"next", -1, -1, ""}, ""},
        {{"open", 1, 4, ""}, ""},
        {{"nosuch", -1, -1, ""}, "no command of Vexa"},
        {{"NEXT", -1, -1, ""}, "no command of Vexa"},
        {{"next", -2, -1, ""}, "does not exist"},
        {{"next", 64, -1, ""}, "does not exist"},
        {{"open", -1, 5, ""}, "no page 5"},
        {{"image", -1, -1, "a\nb"}, "control character"},
        {{"image", -1, -1, std::string(2000, 'x')}, "longer than"},
    };
    for (const Case& c : cases) {
        const std::string problem = CommandRequestProblem(c.request);
        // An empty expected problem is tested by its first character being the terminating zero.
        if (*c.problem == 0)
            EXPECT_EQ(problem, "") << c.request.Command;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.request.Command << ": " << problem;
    }
    // Every command name in the list must also pass IsCommandName.
    for (const TXCommandName& n : CommandNames()) EXPECT_TRUE(IsCommandName(n.Name)) << n.Name;
    EXPECT_EQ(MainWindowPage("editions"), 0);
    EXPECT_EQ(MainWindowPage("holidays"), 4);
    // A page may be named by its number only within 0 to 4; a number outside that range and an
    // unknown name both give -1.
    EXPECT_EQ(MainWindowPage("3"), 3);
    EXPECT_EQ(MainWindowPage("5"), -1);
    EXPECT_EQ(MainWindowPage("-1"), -1);
    EXPECT_EQ(MainWindowPage("Photos"), -1);
}

TEST_F(TrayFormTest, CommandsOfOtherProgramsAreCheckedThenRun) {
    Make();
    // AppWizXMessage returns its answer at once and the command runs later from the event loop, so
    // the log is read only after processing events.
    auto run = [&](const TXCommandRequest& r) {
        const intptr_t answer = form->AppWizXMessage(nullptr, 0, EncodeCommandRequest(r), 0);
        QCoreApplication::processEvents();  // they run once the sender has its answer
        return answer;
    };
    struct Case {
        TXCommandRequest request;
        intptr_t answer;
        std::vector<std::string> log;
    };
    // Without a monitor the primary one, 1, is used; monitor 3 is out of range on three monitors.
    // open without a page, and menu, open page 1. A second hide_icons does nothing because the
    // icons are already hidden.
    const Case cases[] = {
        {{"next", -1, -1, ""}, caDone, {"command 1 next"}},  // the primary monitor
        {{"prev", 2, -1, ""}, caDone, {"command 2 prev"}},
        {{"toggle_calendar", 0, -1, ""}, caDone, {"command 0 toggle_calendar"}},
        {{"next", 3, -1, ""}, caNoSuchMonitor, {}},  // the fake has three monitors
        {{"open", -1, 3, ""}, caDone, {"main 3"}},
        {{"open", -1, -1, ""}, caDone, {"main 1"}},
        {{"menu", -1, -1, ""}, caDone, {"main 1"}},
        {{"calendar_holiday", -1, -1, ""}, caDone, {"main 4"}},
        {{"open", -1, 7, ""}, caNoSuchPage, {}},
        {{"journals", -1, -1, ""}, caDone, {"journal 20261213"}},
        {{"calendar_day", -1, -1, "20261224"}, caDone, {"journal 20261224"}},
        {{"quick_note", -1, -1, ""}, caDone, {"quick note"}},
        {{"check_updates", -1, -1, ""}, caDone, {"catalogue, reporting"}},
        {{"hide_icons", -1, -1, ""}, caDone, {"cover"}},
        {{"hide_icons", -1, -1, ""}, caDone, {}},  // already hidden
        {{"restore_icons", -1, -1, ""}, caDone, {"uncover"}},
        {{"nosuch", -1, -1, ""}, caUnknownCommand, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(run(c.request), c.answer) << EncodeCommandRequest(c.request);
        EXPECT_EQ(log, c.log) << EncodeCommandRequest(c.request);
    }
    // The plain form of --next; text that is no request is refused.
    log.clear();
    // The bare "next" is accepted; the text with a non-numeric monitor is refused and runs
    // nothing, so the log holds one call.
    EXPECT_EQ(form->AppWizXMessage(nullptr, 0, "next", 0), caDone);
    EXPECT_EQ(form->AppWizXMessage(nullptr, 0, "command=next\nmonitor=x", 0), caRefused);
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"command 1 next"}));
}

TEST_F(TrayFormTest, CommandsWhoseWindowsAreMissingAreRefused) {
    Make(false);
    // Without features, each command that needs the engine's windows or checks is answered
    // caNotAvailable before anything runs.
    for (const char* name : {"open", "journals", "quick_note", "active_print", "check_updates", "hide_icons"})
        EXPECT_EQ(form->RunCommand({name, -1, -1, ""}), caNotAvailable) << name;
    // next goes to the engine's command handler and still runs.
    EXPECT_EQ(form->RunCommand({"next", -1, -1, ""}), caDone);
}

// HideIcons is stored as true before the start, so the data step starts the desk and then covers
// the icons again.
TEST_F(TrayFormTest, HiddenIconsAreHiddenAgainAfterAStart) {
    settings->Desktop->HideIcons = true;
    Make(true, false, /*loadData=*/false);
    form->AppWizLoadData(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "cover"}));
    EXPECT_TRUE(form->Action("actRestoreDesktopIcons")->isVisible());
    EXPECT_FALSE(form->Action("actHideDesktopIcons")->isVisible());
}

TEST_F(TrayFormTest, CompanionProgramsStartOrOfferThePluginsPage) {
    Make();
    // Named as in running text, without the menu's key marks; the buttons say what they do.
    messages.answer = 1;  // close
    form->Execute("actMyImages");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].rfind("\"Vexa My Images\" is not installed", 0), 0u) << messages.shown[0];
    EXPECT_EQ(messages.lastButtons, (std::vector<std::string>{"Open Plug-ins &Page", "&Close"}));
    // Closing opens no plug-ins window.
    EXPECT_EQ(TopLevel("plugins"), nullptr);
    messages.answer = 0;  // the plug-ins page
    form->Execute("actDPR");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[1].find("\"Vexa Photo Recovery\""), std::string::npos) << messages.shown[1];
    EXPECT_NE(TopLevel("plugins"), nullptr);
    messages.shown.clear();

    // Installed beside the program: started detached, in its folder.
    fs::create_directories(config / "bin");
    // The last of the known photo-recovery program names, put beside the program in ExeFolder.
    const fs::path program = config / "bin" / TTrayForm::PhotoRecoveryPrograms().back();
    const fs::path mark = config / "started";
    // The script writes its working folder to the mark, so the file's presence proves that the
    // program ran.
    std::ofstream(program) << "#!/bin/sh\npwd > '" << mark.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    form->Execute("actDPR");
    QElapsedTimer waited;
    waited.start();
    while (!fs::exists(mark) && waited.elapsed() < 5000) QThread::msleep(20);
    ASSERT_TRUE(fs::exists(mark));
    EXPECT_TRUE(messages.shown.empty());  // no message when the program is there
}

// A click on the icon opens the main window where there is one, else the menu.
TEST_F(TrayFormTest, AClickOnTheIconOpensTheMainWindowOrTheMenu) {
    // Without features a click shows the menu and calls nothing on the desk; with them it opens
    // main page 1 and leaves the menu hidden.
    Make(/*features=*/false);
    form->TrayClick();
    EXPECT_TRUE(form->TrayMenu()->isVisible());
    EXPECT_EQ(log, std::vector<std::string>{});
    form->TrayMenu()->hide();
    // The second Make replaces the form, so the click goes to a form with every feature.
    Make(/*features=*/true);
    form->TrayClick();
    EXPECT_FALSE(form->TrayMenu()->isVisible());
    EXPECT_EQ(log, std::vector<std::string>{"main 1"});
}

// The program attaches the submenu before the languages arrive, with the callbacks held: the start fills it.
TEST_F(TrayFormTest, TheLanguagesSubmenuIsFilledAtTheStart) {
    TXApplication& app = TXApplication::Instance();
    auto* wizard = New<TXAppWizard>(nullptr, app);
    Make(true, false, /*loadData=*/false);
    form->BindWizard(*wizard);
    TXLanguageList languages;
    wizard->Languages = &languages;
    // Languages are added while callbacks are suspended, so the submenu is filled only when
    // ApplyLanguage runs.
    languages.SuspendCallbacks();
    for (const TXEmbeddedFile& f : BuiltInLanguages()) wizard->AddLanguageStream(f.Data, f.Size);
    languages.ResumeCallbacks(false);
    ASSERT_TRUE(wizard->ApplyLanguage());
    QMenu* submenu = form->TrayMenu()->actions()[17]->menu();
    // One submenu entry per language, at least two, and the filled submenu can pop up.
    ASSERT_EQ(submenu->actions().size(), languages.LanguageCount());
    EXPECT_GE(languages.LanguageCount(), 2);
    submenu->popup(QPoint(10, 10));
    EXPECT_TRUE(submenu->isVisible());
    submenu->hide();
    form.reset();
    delete wizard;
}

TEST_F(TrayFormTest, TheIconMovesWhileTheNetworkIsActive) {
    Make();
    // Frames advance on a timer, so the test processes events for up to three seconds until a
    // frame other than 0 appears.
    form->NetEngineActivate();
    EXPECT_TRUE(form->Tray().Animated());
    QElapsedTimer waited;
    waited.start();
    while (form->Tray().Frame() == 0 && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_NE(form->Tray().Frame(), 0);
    // Stopping the animation returns the icon to frame 0.
    form->NetEngineDeactivate();
    EXPECT_FALSE(form->Tray().Animated());
    EXPECT_EQ(form->Tray().Frame(), 0);
    // Without a tray (as here, off screen) the small window stands in, with the same menu.
    ASSERT_NE(form->Tray().Window(), nullptr);
    EXPECT_TRUE(form->Tray().Window()->isVisible());
    // Every control there has a name a screen reader can say.
    for (QAbstractButton* b : form->Tray().Window()->findChildren<QAbstractButton*>())
        EXPECT_FALSE(b->accessibleName().isEmpty() && b->text().isEmpty()) << b->objectName().toStdString();
}

// With a server of the user's for the ads, their refresh comes first at the third minute and takes the
// partner site's answer; the placeholders the settings start with ask no one. The display state of the ads
// goes into the settings when they are saved.
TEST_F(TrayFormTest, TheAdvertisingRefreshComesFirstOnlyWithAServerOfTheUsers) {
    // The placeholders (nullptr) start no connection test. The port-9 address starts one at the
    // third minute, and when it answers online the refresh starts.
    struct Case {
        const char* server;
        bool refreshes;
    } cases[] = {{nullptr, false}, {"http://127.0.0.1:9", true}};
    // An edition date of today makes sure that only the advertising refresh can start a connection
    // test.
    settings->Editions->LastUpdateEditionsDate = EncodeDate(2026, 12, 13);  // no update check due
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server ? c.server : "the placeholders");
        // Reset puts back the servers the settings start with; one of the user's may then be added
        // on top.
        settings->AdvIni->Servers.Reset();
        if (c.server) settings->AdvIni->Servers.AddServer(c.server);
        Make();
        for (int i = 0; i < 3; ++i) NextMinute();
        ASSERT_EQ(connection.pending.size(), c.refreshes ? 1u : 0u);
        if (c.refreshes) {
            connection.Answer(true);
            EXPECT_TRUE(form->Adv().Running());
            // The update check is still pending and follows the refresh.
            EXPECT_TRUE(form->CheckPending());  // the updates come after it
            // The refresh runs on the manual loop, so the test pumps it with short sleeps for up
            // to twenty seconds.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (form->Adv().Running() && std::chrono::steady_clock::now() < end) {
                Loop().ProcessMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_FALSE(form->Adv().Running());
            // Nobody listens on port 9, so no refresh is recorded.
            EXPECT_EQ(form->Adv().LastRefresh, 0);  // nobody answered
        }
        // Saving writes the billboards' display state into the advertising settings.
        form->AppWizSaveIni(nullptr);
        EXPECT_TRUE(settings->AdvIni->Billboards.FindByName("Desktop1"));
        EXPECT_TRUE(settings->AdvIni->Billboards.FindByName("InfoFloat"));
        form.reset();
    }
}

// "refresh_ads" asks at once, also when the period since the last refresh has not passed yet; never without
// a server of the user's, and not while a connection test is waiting for its answer.
TEST_F(TrayFormTest, TheAdvertisingRefreshCommandAsksAtOnce) {
    struct Case {
        const char* server;
        size_t tests;
    } cases[] = {{nullptr, 0}, {"http://127.0.0.1:9", 1}};
    // As above, no update check is due, so any connection test comes from the refresh.
    settings->Editions->LastUpdateEditionsDate = EncodeDate(2026, 12, 13);  // no update check due
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server ? c.server : "the placeholders");
        settings->AdvIni->Servers.Reset();
        if (c.server) settings->AdvIni->Servers.AddServer(c.server);
        Make();
        // A refresh a moment ago means four minutes later none is due and no test starts.
        form->Adv().LastRefresh = clock->LocalNow();  // refreshed a moment ago
        for (int i = 0; i < 4; ++i) NextMinute();
        ASSERT_EQ(connection.pending.size(), 0u);  // not due
        // Two commands in a row: the second adds no test while the first is still waiting for its
        // answer.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(form->RunCommand({"refresh_ads", -1, -1, ""}), caDone);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(connection.pending.size(), c.tests);  // the second waits for the first test's answer
        // Answering offline starts no refresh.
        connection.Answer(false);
        EXPECT_FALSE(form->Adv().Running());  // offline: nothing started
        form.reset();
    }
}

}  // namespace
}  // namespace vx
