/*
 * Runs the start-up of an application. Start fires OnStartApp and OnInitApp, picks and checks the
 * data folder, loads the bound settings file, applies the stored language and schedules OnLoadData
 * 100 ms later. The folder comes from card.ini next to the executable (card mode), a demo switch,
 * or the per-user store, with a default that is then stored; the chosen modes are kept in the
 * shared ModeFlags. Settings are saved whenever the bound settings object announces a change and
 * when the user picks a language from any registered menu, whose OnChoose routes back to
 * ChooseLanguage.
 */
#include "vexa/core/XAppWizard.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"

namespace fs = std::filesystem;

namespace vx {

namespace {
// "CardMode" of card.ini, a list of name=value lines: card mode when it is an integer above 0.
bool CardModeOn(const std::string& cardIni) {
    // A missing or unreadable card.ini gives a failed stream, so the loop does not run and the
    // result is false.
    std::ifstream in(PathFromUtf8(cardIni));
    std::string line;
    while (in && std::getline(in, line)) {
        size_t eq = line.find('=');
        // Lines without '=' or with another name are skipped; the first CardMode line decides and
        // later lines are not read.
        if (eq == std::string::npos || !SameTextAscii(Trim(line.substr(0, eq)), "CardMode")) continue;
        try {
            size_t used = 0;
            std::string v = Trim(line.substr(eq + 1));
            int n = std::stoi(v, &used);
            // Example: "3" turns card mode on; "3x" stops after one of two characters, and "0" or
            // "-1" fail the test, so both give false; text that is no number, or overflows, throws
            // and gives false.
            return used == v.size() && n > 0;
        } catch (...) {
            return false;
        }
    }
    return false;
}
}  // namespace

// One set of mode flags for the whole process; SelectDataFolder resets it before each selection.
TXModeFlags& ModeFlags() {
    static TXModeFlags flags;
    return flags;
}

TXAppWizard::TXAppWizard(TXComponent* owner, TXApplication& app) : TXMsgWindow(owner, app) {}

const std::string& TXAppWizard::DataFolder() const {
    return TXAPApp::Instance().DataFolder;
}

TXAppWizard::~TXAppWizard() {
    // Menus that outlive the wizard stop calling into it.
    for (IXLanguageMenu* m : m_languageMenus) m->OnChoose = nullptr;
    if (m_settings)
        m_settings->SettingsObservable().RemoveHandler(
            TXObserverHandler::Of<&TXAppWizard::SettingsChanged>(this));
}

// The old settings object is detached first, so it no longer triggers SettingsChanged; a null
// settings object leaves SaveSettings writing only the LgID.
void TXAppWizard::BindSettings(IXSettingsFile* settings, const std::string& fileTemplate, int saveMode) {
    if (m_settings)
        m_settings->SettingsObservable().RemoveHandler(
            TXObserverHandler::Of<&TXAppWizard::SettingsChanged>(this));
    m_settings = settings;
    m_fileTemplate = fileTemplate;
    m_saveMode = saveMode;
    if (m_settings)
        m_settings->SettingsObservable().AddObserver(
            TXChangedAspect::StaticClass(), TXObserverHandler::Of<&TXAppWizard::SettingsChanged>(this));
}

void TXAppWizard::SettingsChanged(IXNotification*) {
    SaveSettings();
}

bool TXAppWizard::CheckFolder(const std::string& folder) {
    std::error_code ec;
    fs::path dir = PathFromUtf8(folder);
    // The error of create_directories is not checked; is_directory decides whether the folder
    // exists.
    fs::create_directories(dir, ec);
    bool exists = fs::is_directory(dir, ec);
    // Writable: a file of a free name derived from "tmp.tmp" can be created and deleted.
    fs::path probe = dir / "tmp.tmp";
    // Example: with tmp.tmp and tmp1.tmp present the probe is tmp2.tmp, so no existing file is
    // written over or deleted.
    for (int n = 1; fs::exists(probe, ec); ++n) probe = dir / ("tmp" + std::to_string(n) + ".tmp");
    bool writable = false;
    if (exists) {
        std::ofstream f(probe, std::ios::binary | std::ios::trunc);
        // Writable only when creating, writing one byte and flushing all succeed; the probe is
        // removed either way.
        writable = f.good() && f.put('x').good() && f.flush().good();
        f.close();
        fs::remove(probe, ec);
    }
    m_readOnly = !writable;
    if (writable) return true;
    // An existing folder that cannot be written is accepted only with AllowReadOnly; a folder that
    // cannot be created never is.
    if (AllowReadOnly && exists) return true;
    m_folderError = exists ? "the data folder " + folder + " is not writable"
                           : "the data folder " + folder + " cannot be created";
    return false;
}

bool TXAppWizard::SelectDataFolder() {
    // Cleared first, so any failing path leaves DataFolder empty, which SaveSettings and
    // ChooseLanguage read as no folder.
    TXAPApp::Instance().DataFolder.clear();
    m_folderError.clear();
    ModeFlags() = TXModeFlags{};
    std::string folder;
    try {
        // Card mode takes precedence over the demo switch, and both over the stored folder.
        if (CardModeOn(TXAPApp::Instance().ExeFolder + "card.ini")) {
            ModeFlags().card = true;
            folder = WithDelimiter(TXAPApp::Instance().ExeFolder + DataExt);
        } else if (TXAPParams::Instance().Has("/demo") || TXAPParams::Instance().Has("--demo")) {
            ModeFlags().demo = true;
            folder = WithDelimiter(WithDelimiter(DefaultDataRoot + "demo") + DataExt);
        } else {
            std::string stored;
            if (UserStore && UserStore->ReadString(RegKey, "DataFolder", stored) && !stored.empty()) {
                folder = NativePath(stored);  // used as stored, with this platform's delimiters
            } else {
                folder = WithDelimiter(WithDelimiter(DefaultDataRoot) + DataExt);
                // WriteDataFolder takes the value from DataFolder, so it is set here; the default
                // is stored before CheckFolder runs.
                TXAPApp::Instance().DataFolder = folder;
                WriteDataFolder();
            }
        }
        if (!CheckFolder(folder)) {
            TXAPApp::Instance().DataFolder.clear();
            return false;
        }
        TXAPApp::Instance().DataFolder = folder;
        return true;
    } catch (const std::exception& e) {
        m_folderError = e.what();
        TXAPApp::Instance().DataFolder.clear();
        return false;
    }
}

void TXAppWizard::WriteDataFolder() {
    // Card and demo folders are never stored, so a later normal start does not pick them up.
    if (ModeFlags().card || ModeFlags().demo || !UserStore) return;
    UserStore->WriteString(RegKey, "DataFolder", TXAPApp::Instance().DataFolder);  // failures are ignored
}

namespace {
// "FILE.damaged-YYYYMMDD-HHMMSS", with a counter when that name is taken.
std::string DamagedName(const std::string& file) {
    // Example: "settings.ini" becomes "settings.ini.damaged-YYYYMMDD-HHMMSS" from the system
    // clock, or that name with "-1", "-2" … while those are taken.
    const TXDateParts t = DecodeDateTime(TXSystemTimeSource::Instance().LocalNow());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, ".damaged-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    std::string name = file + stamp;
    std::error_code ec;
    for (int n = 1; fs::exists(PathFromUtf8(name), ec); ++n) name = file + stamp + "-" + std::to_string(n);
    return name;
}
}  // namespace

void TXAppWizard::LoadSettings() {
    m_settingsWarning.clear();
    m_settingsSavable = true;
    if (m_settings && !m_fileTemplate.empty()) {
        // Restores the defaults, then the LgID from the user store when it is nonzero; used before
        // reading and again after a failed read.
        auto resetSettings = [this] {
            m_settings->ResetSettings();
            int32_t lg = 0;
            if (UserStore && UserStore->ReadInt(RegKey, "LgID", lg) && lg != 0)
                m_settings->SetSettingsLgID(static_cast<uint32_t>(lg));
        };
        resetSettings();
        std::string file = ExpandMacros(m_fileTemplate);
        std::error_code ec;
        // A missing file means a first run; an error while checking also counts as missing.
        if (!fs::exists(PathFromUtf8(file), ec)) {
            m_firstRun = true;
        } else if (!m_settings->LoadSettingsFile(file)) {
            // Whatever was read of it goes: the settings start from their defaults, and the file is kept.
            resetSettings();
            const std::string aside = DamagedName(file);
            // Renamed rather than deleted; when even the rename fails, saving is turned off so the
            // unreadable file is not replaced by defaults.
            fs::rename(PathFromUtf8(file), PathFromUtf8(aside), ec);
            if (!ec) {
                m_settingsWarning = "the settings file " + file + " could not be read; it was kept as " +
                                    aside + " and the settings start from their defaults";
            } else {
                m_settingsSavable = false;
                m_settingsWarning = "the settings file " + file + " could not be read nor moved aside (" +
                                    ec.message() +
                                    "); the settings start from their defaults and are not saved";
            }
        }
        // A zero LgID in the settings keeps the current language id.
        if (m_settings->SettingsLgID() != 0) m_lgId = m_settings->SettingsLgID();
    } else if (ModeFlags().demo) {
        m_firstRun = true;
    }
    // OnLoadIni runs on every path, after any loading.
    if (OnLoadIni) OnLoadIni(this);
}

bool TXAppWizard::SaveSettings() {
    // Outside demo mode the language id is stored per user on every save, also when no settings
    // file gets written.
    if (!ModeFlags().demo && UserStore) UserStore->WriteInt(RegKey, "LgID", static_cast<int32_t>(m_lgId));
    if (OnSaveIni) OnSaveIni(this);
    // Nothing more to save counts as success: no settings object or template, no data folder, or
    // saving turned off by LoadSettings.
    if (!m_settings || m_fileTemplate.empty() || TXAPApp::Instance().DataFolder.empty() || !m_settingsSavable)
        return true;
    m_settings->SetSettingsLgID(m_lgId);
    const std::string file = ExpandMacros(m_fileTemplate);
    const bool saved = m_settings->SaveSettingsFile(file, m_saveMode);
    // OnSaveFailed fires only on the first of consecutive failures; a success arms it again.
    // Example: fail, fail, success, fail calls it twice.
    if (!saved && !m_saveFailed && OnSaveFailed) OnSaveFailed(file);
    m_saveFailed = !saved;
    return saved;
}

void TXAppWizard::LoadDataTimer(TXObject*) {
    if (OnLoadData) OnLoadData(this);
}

// The settings template is expanded with macros such as "<data>", which need DataFolder, and
// ApplyLanguage uses the language id LoadSettings read.
bool TXAppWizard::Start() {
    if (OnStartApp) OnStartApp(this);
    if (OnInitApp) OnInitApp(this);
    if (!SelectDataFolder()) return false;
    LoadSettings();
    ApplyLanguage();
    RunLater(100, TXNotifyEvent::Of<&TXAppWizard::LoadDataTimer>(this), this);
    return true;
}

// ---- languages ----

bool TXAppWizard::AddLanguageStream(const unsigned char* data, size_t size) {
    // Menus are refilled only after a stream was accepted.
    if (!Languages || !Languages->AddLanguageStream(data, size)) return false;
    FillLanguageMenus();
    return true;
}

void TXAppWizard::SetPreferredLanguages(const std::vector<uint32_t>& lgIds) {
    if (!Languages) return;
    Languages->SetPreferred(lgIds);
    FillLanguageMenus();
}

void TXAppWizard::AddLanguageMenu(IXLanguageMenu* menu) {
    // Null and already added menus are ignored, so OnChoose is set once per menu.
    if (!menu || std::find(m_languageMenus.begin(), m_languageMenus.end(), menu) != m_languageMenus.end())
        return;
    m_languageMenus.push_back(menu);
    // The menu's index goes straight to ChooseLanguage, so it must be an index of Languages.
    menu->OnChoose = [this](int index) { ChooseLanguage(index); };
    FillLanguageMenus();
}

void TXAppWizard::RemoveLanguageMenu(IXLanguageMenu* menu) {
    auto it = std::find(m_languageMenus.begin(), m_languageMenus.end(), menu);
    if (it == m_languageMenus.end()) return;
    (*it)->OnChoose = nullptr;
    m_languageMenus.erase(it);
}

void TXAppWizard::FillLanguageMenus() {
    // Nothing is filled while callbacks are suspended; ApplyLanguage fills the menus afterwards.
    if (!Languages || Languages->CallbacksSuspended()) return;
    std::vector<std::string> names;
    int current = -1;
    for (int i = 0; i < Languages->LanguageCount(); ++i) {
        names.push_back(Languages->LanguageName(i));
        // current is the first language whose id equals the current one, -1 when none does.
        if (current < 0 && Languages->LanguageIDAt(i) == m_lgId) current = i;
    }
    for (IXLanguageMenu* m : m_languageMenus) m->FillLanguages(names, current);
}

bool TXAppWizard::SwitchLanguage(int index) {
    // An index out of range gives false before callbacks are suspended.
    if (!Languages || index < 0 || index >= Languages->LanguageCount()) return false;
    // Callbacks stay suspended through the switch and are resumed on every path below, also when
    // MakeCurrent or a handler raises.
    Languages->SuspendCallbacks();
    int chosen = -1;
    try {
        // MakeCurrent may settle on another index than asked; its result, not index, sets the
        // language id and the menu marks, and a negative one means no switch.
        chosen = Languages->MakeCurrent(index);
        if (chosen >= 0) {
            m_lgId = Languages->LanguageIDAt(chosen);
            if (OnLanguageChanged) OnLanguageChanged(this);
        }
    } catch (...) {
        // a failing handler does not stop the switch
    }
    if (chosen >= 0) {
        try {
            for (IXLanguageMenu* m : m_languageMenus) m->CheckLanguage(chosen);
        } catch (...) {
            // the remaining controls keep their marks
        }
    }
    Languages->ResumeCallbacks(true);
    return chosen >= 0;
}

// The choice is saved only when a data folder has been selected.
void TXAppWizard::ChooseLanguage(int index) {
    // The user's choice is remembered at once.
    if (SwitchLanguage(index) && !TXAPApp::Instance().DataFolder.empty()) SaveSettings();
}

bool TXAppWizard::ApplyLanguage() {
    if (!Languages || Languages->LanguageCount() == 0) return false;
    // Index 0 is used when no language has the current id.
    int index = 0;
    for (int i = 0; i < Languages->LanguageCount(); ++i)
        if (Languages->LanguageIDAt(i) == m_lgId) {
            index = i;
            break;
        }
    // Controls attached while the list was filled with its callbacks held are filled now.
    FillLanguageMenus();
    return SwitchLanguage(index);
}

}  // namespace vx
