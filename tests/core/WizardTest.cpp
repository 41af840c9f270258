/*
 * Tests the application wizard through fakes for the settings file, the language list and language
 * controls. Each test gets its own temporary root, named after the test, holding the exe folder
 * and the default data root. A fake user store holds values under "RegKey|Name" keys. Tests cover
 * choosing the data folder (stored, default, card file, demo switch), loading and saving settings
 * including damaged and unwritable files, the start's event order, and offering and switching
 * languages. Standalone tests cover locale-name mapping, macro expansion, mail addresses and
 * command-line switch matching.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "mock/FakeServices.h"
#include "mock/ManualLoop.h"
#include "vexa/core/XAppWizard.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// Settings that remember what the wizard did with them.
class FakeSettings : public IXSettingsFile {
public:
    // 9 is the language id the fake starts with and returns to on ResetSettings.
    uint32_t lg = 9;
    uint32_t fileLg = 0;  // the language id a loaded file carries (0: none)
    std::vector<std::string> loaded, saved;
    TXObservable observable;
    void ResetSettings() override { lg = 9; }
    bool unreadable = false;  // the file's reading fails half-way
    // The file's language id is applied even when reading then fails. This lets a test see whether
    // the wizard undoes what a half-read file set.
    bool LoadSettingsFile(const std::string& f) override {
        loaded.push_back(f);
        if (fileLg) lg = fileLg;
        return !unreadable;
    }
    bool unwritable = false;  // the file cannot be written
    // Every attempt is recorded, failed ones too, so tests can compare the reported file with the
    // last path tried.
    bool SaveSettingsFile(const std::string& f, int) override {
        saved.push_back(f);
        return !unwritable;
    }
    uint32_t SettingsLgID() const override { return lg; }
    void SetSettingsLgID(uint32_t id) override { lg = id; }
    IXObservable& SettingsObservable() override { return observable; }
};

// Languages in a fixed offered order; every step is written to a shared log.
class FakeLanguages : public IXLanguages {
public:
    struct Lang {
        std::string name;
        uint32_t id;
        bool readable = true;
    };
    std::vector<Lang> langs;
    std::vector<std::string>* log = nullptr;
    // A count rather than a flag, so nested suspends need as many resumes.
    int suspended = 0;
    // What MakeCurrent makes current when the asked language does not read (the real list falls back to
    // another language; its fallback is tested with real files in the language tests).
    int fallback = -1;
    // The fake uses the stream's length as the language id and its bytes as the name. An empty
    // stream is refused.
    bool AddLanguageStream(const unsigned char* data, size_t size) override {
        if (!size) return false;
        langs.push_back(
            {std::string(reinterpret_cast<const char*>(data), size), static_cast<uint32_t>(size)});
        return true;
    }
    void SetPreferred(const std::vector<uint32_t>&) override {}
    int LanguageCount() const override { return static_cast<int>(langs.size()); }
    std::string LanguageName(int i) const override { return langs[static_cast<size_t>(i)].name; }
    uint32_t LanguageIDAt(int i) const override { return langs[static_cast<size_t>(i)].id; }
    // Returns the index that really became current, or -1 when neither the asked language nor the
    // fallback can be used. Either way the outcome is logged.
    int MakeCurrent(int index) override {
        const int chosen = langs[static_cast<size_t>(index)].readable ? index : fallback;
        log->push_back("current " +
                       (chosen < 0 ? std::string("none") : langs[static_cast<size_t>(chosen)].name));
        return chosen;
    }
    void SuspendCallbacks() override { ++suspended; }
    // Only a resume that asks for the callbacks to run now leaves "callbacks" in the log.
    void ResumeCallbacks(bool callNow) override {
        --suspended;
        if (callNow) log->push_back("callbacks");
    }
    bool CallbacksSuspended() const override { return suspended > 0; }
};

class FakeLanguageMenu : public IXLanguageMenu {
public:
    std::vector<std::string> names;
    // -2 and -1 mark a control that was never filled or never checked.
    int current = -2, checked = -1, fills = 0;
    bool failCheck = false;
    std::vector<std::string>* log = nullptr;
    void FillLanguages(const std::vector<std::string>& n, int c) override {
        names = n;
        current = c;
        ++fills;
    }
    void CheckLanguage(int index) override {
        // Throwing here stands for a control that fails while the wizard marks the current
        // language.
        if (failCheck) throw std::runtime_error("menu gone");
        checked = index;
        log->push_back("check " + std::to_string(index));
    }
};

class WizardTest : public test::ManualLoopTest {
protected:
    // Leftovers from an earlier run are removed first. The parameters hold only the program name,
    // so no demo switch applies unless a test sets one. The exe folder gets a trailing delimiter,
    // as card mode compares the data folder with it.
    void SetUp() override {
        ManualLoopTest::SetUp();
        root = fs::temp_directory_path() / (std::string("vexa-wizard-") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "exe");
        TXAPParams::Instance().Set({"vexa"});
        wizard = MakeComponent<TXAppWizard>();
        wizard->RegKey = "Tarvel\\Vexa";
        TXAPApp::Instance().ExeFolder = WithDelimiter((root / "exe").string());
        wizard->DefaultDataRoot = (root / "Tarvel" / "Desktop").string();
        wizard->UserStore = &store;
    }
    // The wizard goes before its folders are deleted, and the shared parameters are emptied for
    // later tests.
    void TearDown() override {
        wizard.reset();
        fs::remove_all(root);
        TXAPParams::Instance().Set({});
        ManualLoopTest::TearDown();
    }
    // Writes card.ini beside the executable, where card mode is looked up.
    void Card(const std::string& text) { std::ofstream(root / "exe" / "card.ini") << text; }

    fs::path root;
    test::FakeUserStore store;
    XComponentPtr<TXAppWizard> wizard;
};

// With nothing stored, the default root gets a delimiter, is created and is written to the store.
TEST_F(WizardTest, NormalModeUsesTheDefaultRootAndRemembersIt) {
    ASSERT_TRUE(wizard->SelectDataFolder());
    std::string expected = WithDelimiter((root / "Tarvel" / "Desktop").string());
    EXPECT_EQ(wizard->DataFolder(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(store.values["Tarvel\\Vexa|DataFolder"], expected);
    EXPECT_FALSE(ModeFlags().card || ModeFlags().demo);
}

// A stored value is used verbatim, without a delimiter added, and is not written back.
TEST_F(WizardTest, AStoredFolderIsUsedExactlyAsStored) {
    std::string stored = (root / "elsewhere").string();  // no trailing delimiter
    store.values["Tarvel\\Vexa|DataFolder"] = stored;
    ASSERT_TRUE(wizard->SelectDataFolder());
    EXPECT_EQ(wizard->DataFolder(), stored);
    EXPECT_EQ(store.writes, 0);
}

// The same wizard selects again for each case, so every call rereads the card file. The expected
// results show the key matched regardless of case and a value around spaces read as a number,
// where non-zero means card mode. In card mode the exe folder is the data folder.
TEST_F(WizardTest, CardModeFollowsTheCardFile) {
    struct Case {
        const char* text;
        bool card;
    };
    for (const Case& c : {Case{"CardMode= 2 \n", true}, Case{"CardMode=0\n", false}, Case{"Other=1\n", false},
                          Case{"cardmode=1\n", true}, Case{"CardMode=x\n", false}}) {
        Card(c.text);
        ASSERT_TRUE(wizard->SelectDataFolder()) << c.text;
        EXPECT_EQ(ModeFlags().card, c.card) << c.text;
        if (c.card) {
            EXPECT_EQ(wizard->DataFolder(), TXAPApp::Instance().ExeFolder);
        }
    }
}

// The switch matches in any case and also with two dashes. The demo folder is the default root
// with "demo" appended, and saving leaves the store untouched.
TEST_F(WizardTest, DemoModeLeavesTheStoreAlone) {
    for (const char* sw : {"/demo", "/DEMO", "--demo"}) {
        TXAPParams::Instance().Set({"vexa", sw});
        store.writes = 0;
        ASSERT_TRUE(wizard->SelectDataFolder()) << sw;
        EXPECT_TRUE(ModeFlags().demo);
        EXPECT_EQ(wizard->DataFolder(), WithDelimiter((root / "Tarvel" / "Desktopdemo").string()));
        wizard->SaveSettings();
        EXPECT_EQ(store.writes, 0) << sw;
    }
}

// A regular file in the path makes creation fail, which leaves the folder empty and an error text
// set.
TEST_F(WizardTest, AFolderThatCannotBeCreatedFails) {
    std::ofstream(root / "afile") << "x";
    store.values["Tarvel\\Vexa|DataFolder"] = (root / "afile" / "data").string();
    EXPECT_FALSE(wizard->SelectDataFolder());
    EXPECT_EQ(wizard->DataFolder(), "");
    EXPECT_NE(wizard->FolderError().find("cannot be created"), std::string::npos);
}

// "<data>" in the bound name expands to the data folder. Without a file the run is a first run and
// the language comes from the store. Once the file exists, its own language 1031 wins.
TEST_F(WizardTest, LanguageFromTheStoreUnlessTheFileHasItsOwn) {
    FakeSettings settings;
    wizard->BindSettings(&settings, "<data>vexa.ini");
    ASSERT_TRUE(wizard->SelectDataFolder());
    store.values["Tarvel\\Vexa|LgID"] = "7";
    wizard->LoadSettings();
    EXPECT_TRUE(wizard->FirstRun());  // no file yet
    EXPECT_EQ(wizard->LgID(), 7u);
    std::ofstream(wizard->DataFolder() + "vexa.ini") << "x";
    settings.fileLg = 1031;
    wizard->LoadSettings();
    ASSERT_EQ(settings.loaded.size(), 1u);
    EXPECT_EQ(settings.loaded[0], wizard->DataFolder() + "vexa.ini");
    EXPECT_EQ(wizard->LgID(), 1031u);
    wizard->BindSettings(nullptr, {});
}

// A damaged file is not first run. Its settings are reset, so the 1031 it half set is gone and lg
// is back at 9. The file is renamed with a time stamp, keeping its contents, and the warning names
// the new path.
TEST_F(WizardTest, AnUnreadableSettingsFileIsMovedAsideAndNeverSavedOver) {
    FakeSettings settings;
    wizard->BindSettings(&settings, "<data>vexa.ini");
    ASSERT_TRUE(wizard->SelectDataFolder());
    const fs::path file = wizard->DataFolder() + "vexa.ini";
    std::ofstream(file) << "damaged";
    settings.unreadable = true;
    settings.fileLg = 1031;  // what the half-read file had set goes again
    wizard->LoadSettings();
    EXPECT_EQ(settings.lg, 9u);
    EXPECT_FALSE(wizard->FirstRun());
    EXPECT_FALSE(fs::exists(file));
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind("vexa.ini.damaged-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].filename().string().size(), std::string("vexa.ini.damaged-YYYYMMDD-HHMMSS").size());
    std::ifstream in(aside[0]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "damaged");
    EXPECT_NE(wizard->SettingsWarning().find(aside[0].string()), std::string::npos)
        << wizard->SettingsWarning();

    // A second damaged file on the same second gets a name of its own.
    std::ofstream(file) << "damaged again";
    // Afterwards the folder holds the two kept copies and no vexa.ini.
    wizard->LoadSettings();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 2);

    // Saving now writes a new file beside the kept ones.
    wizard->SaveSettings();
    // The save goes through once the damaged file has been moved aside.
    EXPECT_EQ(settings.saved.size(), 1u);
    settings.unreadable = false;
    std::ofstream(file) << "fine";
    // A readable file clears the warning and stays where it is.
    wizard->LoadSettings();
    EXPECT_TRUE(wizard->SettingsWarning().empty());
    EXPECT_TRUE(fs::exists(file));
    wizard->BindSettings(nullptr, {});
}

// A change announced by the settings' observable triggers a save at once, which also stores the
// current language id.
TEST_F(WizardTest, EveryCompletedChangeOfTheSettingsIsSaved) {
    FakeSettings settings;
    wizard->BindSettings(&settings, "<data>vexa.ini");
    ASSERT_TRUE(wizard->SelectDataFolder());
    settings.observable.NotifyAspect<TXChangedAspect>(nullptr);
    ASSERT_EQ(settings.saved.size(), 1u);
    EXPECT_EQ(store.values["Tarvel\\Vexa|LgID"], "9");
    wizard->BindSettings(nullptr, {});
}

// A file that cannot be written is said, once for each run of failed saves, and the save answers false.
TEST_F(WizardTest, ASettingsFileThatCannotBeWrittenIsSaid) {
    FakeSettings settings;
    wizard->BindSettings(&settings, "<data>vexa.ini");
    ASSERT_TRUE(wizard->SelectDataFolder());
    std::vector<std::string> said;
    wizard->OnSaveFailed = [&](const std::string& file) { said.push_back(file); };
    // The first failure after a success is reported. The change notification then fails again but
    // is not reported a second time.
    EXPECT_TRUE(wizard->SaveSettings());
    settings.unwritable = true;
    EXPECT_FALSE(wizard->SaveSettings());
    settings.observable.NotifyAspect<TXChangedAspect>(nullptr);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], settings.saved.back());
    settings.unwritable = false;
    // A success ends the run of failures, so the next failure is reported again.
    EXPECT_TRUE(wizard->SaveSettings());
    settings.unwritable = true;
    EXPECT_FALSE(wizard->SaveSettings());
    EXPECT_EQ(said.size(), 2u);
    wizard->BindSettings(nullptr, {});
}

// Start raises the first three events at once. Loading the data waits on the manual loop until 100
// ms have passed.
TEST_F(WizardTest, StartRaisesTheEventsAndLoadsDataAfter100ms) {
    std::vector<std::string> log;
    struct Ev {
        std::vector<std::string>* log;
        void Start(TXObject*) { log->push_back("start"); }
        void Init(TXObject*) { log->push_back("init"); }
        void Ini(TXObject*) { log->push_back("loadini"); }
        void Data(TXObject*) { log->push_back("loaddata"); }
    } ev{&log};
    wizard->OnStartApp = TXNotifyEvent::Of<&Ev::Start>(&ev);
    wizard->OnInitApp = TXNotifyEvent::Of<&Ev::Init>(&ev);
    wizard->OnLoadIni = TXNotifyEvent::Of<&Ev::Ini>(&ev);
    wizard->OnLoadData = TXNotifyEvent::Of<&Ev::Data>(&ev);
    ASSERT_TRUE(wizard->Start());
    EXPECT_EQ(log, (std::vector<std::string>{"start", "init", "loadini"}));
    Advance(100);
    EXPECT_EQ(log.back(), "loaddata");
}

TEST_F(WizardTest, LanguagesAreOfferedSwitchedAndRemembered) {
    std::vector<std::string> log;
    FakeLanguages langs;
    langs.log = &log;
    wizard->Languages = &langs;
    struct Ev {
        std::vector<std::string>* log;
        FakeLanguages* langs;
        void Changed(TXObject*) {
            log->push_back(langs->CallbacksSuspended() ? "changed (suspended)" : "changed");
        }
    } ev{&log, &langs};
    wizard->OnLanguageChanged = TXNotifyEvent::Of<&Ev::Changed>(&ev);
    FakeLanguageMenu menu, combo;
    menu.log = combo.log = &log;

    // While the callbacks are suspended nothing is filled; attaching a control fills it.
    langs.SuspendCallbacks();
    const std::string seven = "Seven..", nine = "Nine.....";  // the fake takes the length as the id
    ASSERT_TRUE(
        wizard->AddLanguageStream(reinterpret_cast<const unsigned char*>(seven.data()), seven.size()));
    ASSERT_TRUE(wizard->AddLanguageStream(reinterpret_cast<const unsigned char*>(nine.data()), nine.size()));
    EXPECT_FALSE(wizard->AddLanguageStream(nullptr, 0));
    // The menu is attached while callbacks are held, so it is not filled yet.
    wizard->AddLanguageMenu(&menu);
    EXPECT_EQ(menu.fills, 0);
    langs.ResumeCallbacks(false);
    // Attached after the resume, the combo is filled at once. Its current index is 1 because the
    // default id 9 is the length of "Nine.....".
    wizard->AddLanguageMenu(&combo);
    EXPECT_EQ(combo.names, (std::vector<std::string>{"Seven..", "Nine....."}));
    EXPECT_EQ(combo.current, 1);  // the wizard starts with language 9

    // The start's step: the remembered language, else the first offered. A control attached while the
    // callbacks were held is filled by then.
    wizard->SetLgID(7);
    ASSERT_TRUE(wizard->ApplyLanguage());
    EXPECT_EQ(menu.names, (std::vector<std::string>{"Seven..", "Nine....."}));
    EXPECT_EQ(log, (std::vector<std::string>{"current Seven..", "changed (suspended)", "check 0", "check 0",
                                             "callbacks"}));
    // An id that matches no offered language falls back to the first one.
    wizard->SetLgID(1234);
    log.clear();
    ASSERT_TRUE(wizard->ApplyLanguage());
    EXPECT_EQ(log.front(), "current Seven..");

    // When the list makes another language current than the one asked for, that one counts.
    langs.langs[1].readable = false;
    langs.fallback = 0;
    log.clear();
    ASSERT_TRUE(wizard->SwitchLanguage(1));
    EXPECT_EQ(wizard->LgID(), 7u);
    EXPECT_EQ(menu.checked, 0);
    // With no fallback the switch fails, with no change event and no check, but the callbacks are
    // still resumed.
    langs.fallback = -1;
    log.clear();
    EXPECT_FALSE(wizard->SwitchLanguage(1));
    EXPECT_EQ(log, (std::vector<std::string>{"current none", "callbacks"}));  // callbacks run all the same
    // An index past the two offered languages answers false.
    EXPECT_FALSE(wizard->SwitchLanguage(2));
    langs.langs[0].readable = langs.langs[1].readable = true;

    // A control that fails stops the marking of the others, not the switch.
    menu.failCheck = true;
    log.clear();
    ASSERT_TRUE(wizard->SwitchLanguage(1));
    EXPECT_EQ(log, (std::vector<std::string>{"current Nine.....", "changed (suspended)", "callbacks"}));
    menu.failCheck = false;

    // The user's choice in a control switches and is saved at once.
    ASSERT_TRUE(wizard->SelectDataFolder());
    // OnChoose was set on the combo when it was attached, so calling it acts like the user picking
    // language 0.
    combo.OnChoose(0);
    EXPECT_EQ(wizard->LgID(), 7u);
    EXPECT_EQ(store.values["Tarvel\\Vexa|LgID"], "7");
    // Removing a control clears the OnChoose it was given.
    wizard->RemoveLanguageMenu(&combo);
    EXPECT_FALSE(combo.OnChoose);
    wizard->RemoveLanguageMenu(&menu);  // the controls go before the wizard here
}

// The expected ids show the language part before "_", "-", "." or "@" taken in any case. "C", the
// empty name and unknown codes give 0. The list form drops zeros and repeats, keeping first-seen
// order.
TEST(LanguageChoiceTest, LocaleNamesGivePrimaryLanguageIds) {
    const struct {
        std::string name;
        uint32_t id;
    } cases[] = {{"de", 7},    {"de_AT.UTF-8", 7}, {"de-CH", 7},  {"EN-us", 9}, {"pt_BR", 0x16},
                 {"nb", 0x14}, {"sr@latin", 0x1A}, {"fil", 0x64}, {"C", 0},     {"", 0},
                 {"xx", 0}};
    for (const auto& c : cases) EXPECT_EQ(PrimaryLanguageIdOf(c.name), c.id) << c.name;
    EXPECT_EQ(PrimaryLanguageIdsOf({"de-DE", "de", "C", "en-US", "en"}), (std::vector<uint32_t>{7, 9}));
}

TEST_F(WizardTest, MacroExpansion) {
    test::FakeFolders folders;
    // The folders fake supplies the user name and the application data path that the expected
    // strings use.
    TXAPSystem::Instance().Initialize(folders);
    ASSERT_TRUE(wizard->SelectDataFolder());
    // A fixed clock makes "<now>" expand to a known number, printed with four decimals.
    TXMacros::Instance().Now = [] { return 46000.25; };
    struct Case {
        std::string in, out;
    };
    // The expected results show "<up>" and "<low>" changing the case of the whole result,
    // including text before the macro. "<wpf>" and "<win>" expand to nothing here. The "<reg>"
    // case expects ü, ß and the backslash each to become one underscore, and the trailing space to
    // go.
    const std::vector<Case> cases = {
        {"<data>vexa.ini", wizard->DataFolder() + "vexa.ini"},
        {"<up><user>", "ANNA"},
        {"X<low>Y<user>", "xyanna"},
        {"<wpf>", ""},
        {"<win>", ""},
        {"id <now>", "id 46000.2500"},
        {"<appdata>Tarvel", "/home/anna/.local/share/Tarvel"},
        {"Key <reg> Grüße\\Welt ", "Key Gr__e_Welt"},
        {"no macros", "no macros"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandMacros(c.in), c.out) << c.in;
    // The shared macros object is reset so later tests use the real clock.
    TXMacros::Instance().Now = nullptr;
}

// A bare address gets "mailto:" in front, and a scheme already given in any case is kept. An empty
// address fails without opening anything.
TEST(SystemTest, MailAddressesGetTheirScheme) {
    struct Recorder : IXShell {
        std::vector<std::string> opened;
        bool Open(const std::string& t) override {
            opened.push_back(t);
            return true;
        }
    } shell;
    TXAPSystem& sys = TXAPSystem::Instance();
    EXPECT_FALSE(sys.ShellOpen("x"));  // no shell yet
    sys.SetShell(&shell);
    EXPECT_TRUE(sys.StartMail("anna@example.org"));
    EXPECT_TRUE(sys.StartMail("MAILTO:bob@example.org"));
    EXPECT_FALSE(sys.StartMail(""));
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"mailto:anna@example.org", "MAILTO:bob@example.org"}));
    // The system object outlives this local recorder, so the shell is unset before the recorder
    // goes.
    sys.SetShell(nullptr);
}

// Index 0 is the program path. Matching ignores case. A switch ending in ":" matches an argument
// carrying a value after it, while "/lang" without the colon finds nothing.
TEST(ParamsTest, SwitchMatching) {
    TXAPParams p;
    p.Set({"/usr/bin/vexa", "/DEMO", "/lang:de"});
    EXPECT_EQ(p.IndexOf("/demo"), 1);
    EXPECT_EQ(p.IndexOf("/LANG:"), 2);
    EXPECT_EQ(p.IndexOf("/lang"), -1);
    EXPECT_FALSE(p.Has("/a"));
}

}  // namespace
}  // namespace vx
