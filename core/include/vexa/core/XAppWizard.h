// The application wizard: chooses the data folder (normal, card or demo mode), loads and saves the settings
// file, keeps the per-user values, and runs the start sequence of the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vexa/core/XAPApp.h"
#include "vexa/core/XGears.h"
#include "vexa/core/XLanguageChoice.h"
#include "vexa/core/XObservable.h"
#include "vexa/core/XSystem.h"

namespace vx {

// What the wizard needs of the settings object.
class IXSettingsFile {
public:
    virtual ~IXSettingsFile() = default;
    // Sets every property to its default.
    virtual void ResetSettings() = 0;
    // False when the file is missing or could not be read (what was read stays).
    virtual bool LoadSettingsFile(const std::string& fileName) = 0;
    virtual bool SaveSettingsFile(const std::string& fileName, int mode) = 0;
    virtual uint32_t SettingsLgID() const = 0;
    virtual void SetSettingsLgID(uint32_t id) = 0;
    // Raises TXChangedAspect at the end of every outermost update bracket.
    virtual IXObservable& SettingsObservable() = 0;
};

// Card and demo mode, set while the data folder is chosen.
struct TXModeFlags {
    bool card = false;
    bool demo = false;
};
TXModeFlags& ModeFlags();

class TXAppWizard : public TXMsgWindow {
    VX_CLASS(TXAppWizard, TXMsgWindow)
public:
    explicit TXAppWizard(TXComponent* owner = nullptr, TXApplication& app = TXApplication::Instance());
    ~TXAppWizard() override;

    std::string AppID;
    std::string AppRelease;
    std::string RegKey;  // below "Software\", e.g. "Tarvel\Vexa"
    std::string DataExt;
    bool AllowReadOnly = false;
    std::string DefaultDataRoot;  // without a trailing delimiter
    IXUserStore* UserStore = nullptr;

    TXNotifyEvent OnInitApp, OnStartApp, OnLoadIni, OnSaveIni, OnLoadData, OnSaveData, OnLanguageChanged;

    // The languages: set the list before adding streams.
    IXLanguages* Languages = nullptr;
    bool AddLanguageStream(const unsigned char* data, size_t size);
    void SetPreferredLanguages(const std::vector<uint32_t>& lgIds);
    // Fills the control now and whenever the offered list changes; its choices switch and save. The control
    // stays attached until it is removed or the wizard is destroyed.
    void AddLanguageMenu(IXLanguageMenu* menu);
    void RemoveLanguageMenu(IXLanguageMenu* menu);
    // Makes offered language Index current (or the first that reads), raises OnLanguageChanged, checks the
    // entry in every control, then calls the language-change callbacks. False when nothing could be read.
    bool SwitchLanguage(int index);
    // The start's language step: the offered language of the current language id, else the first.
    bool ApplyLanguage();

    // Remembers the settings and saves them whenever an update of them ends.
    void BindSettings(IXSettingsFile* settings, const std::string& fileTemplate, int saveMode = 1);
    using TXGearBox::Start;
    // OnStartApp, InitApp, SelectDataFolder, LoadSettings, ApplyLanguage, then LoadData 100 ms later.
    bool Start();
    bool SelectDataFolder();
    void LoadSettings();
    // Writes the settings file; false when it could not be written (OnSaveFailed was told, once for each run
    // of failures).
    bool SaveSettings();
    // The settings file could not be written: the file's name, for the program to say.
    std::function<void(const std::string& file)> OnSaveFailed;
    void WriteDataFolder();

    // The data folder ("<data>"), kept by the application service.
    const std::string& DataFolder() const;
    bool FirstRun() const { return m_firstRun; }
    bool ReadOnly() const { return m_readOnly; }
    uint32_t LgID() const { return m_lgId; }
    void SetLgID(uint32_t id) { m_lgId = id; }
    // Why SelectDataFolder failed, in words (empty when it did not).
    const std::string& FolderError() const { return m_folderError; }
    // What went wrong with the settings file at the last LoadSettings, in words (empty when nothing did). A
    // file that cannot be read is moved aside under a new name ("vexa.ini.damaged-YYYYMMDD-HHMMSS") and the
    // settings start from their defaults; when it cannot be moved, the settings are never saved over it.
    const std::string& SettingsWarning() const { return m_settingsWarning; }
    bool SettingsDamaged() const { return !m_settingsWarning.empty(); }

private:
    void SettingsChanged(IXNotification*);
    void LoadDataTimer(TXObject*);
    bool CheckFolder(const std::string& folder);
    void FillLanguageMenus();
    void ChooseLanguage(int index);

    IXSettingsFile* m_settings = nullptr;
    std::string m_fileTemplate;
    int m_saveMode = 1;
    std::string m_folderError;
    std::string m_settingsWarning;
    bool m_settingsSavable = true;
    bool m_saveFailed = false;  // the last save failed (and was said)
    bool m_firstRun = false;
    bool m_readOnly = false;
    uint32_t m_lgId = 9;
    std::vector<IXLanguageMenu*> m_languageMenus;
};

}  // namespace vx
