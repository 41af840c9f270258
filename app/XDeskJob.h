// The program's main job: the desk engine wired to the desktop, the photo packs, the calendar store, the
// built-in layouts, the clock, display changes and changes of the settings file.
#pragma once

#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>

#include "XDeskAds.h"
#include "XDeskCalendars.h"
#include "XDeskCatalogue.h"
#include "XDeskDesignMode.h"
#include "XDeskInteraction.h"
#include "vexa/core/XClock.h"
#include "vexa/desk/XFotoDeskEngine.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamObjects.h"
#include "vexa/ui/XCalendarEditors.h"
#include "vexa/ui/XTrayDesk.h"

namespace vx {

class TXAppWizard;

class TXDeskJob : public IXTrayDesk {
public:
    // The desktop belongs to the caller and outlives the job.
    TXDeskJob(TXFotoDeskIni& settings, TXAppWizard& wizard, IXDesktop& desktop);
    ~TXDeskJob() override;
    // Opens the packs and the calendar store, builds the monitors and composes the wallpaper once; then the
    // clock, display changes and the settings file keep it current. False when the first picture failed.
    bool Start() override;
    // The commands another instance sends ("refresh", "next", "prev", "random"), for every monitor.
    void Command(const std::string& command);
    void Command(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                 const std::string& name) override;
    int PrimaryMonitor() const override;
    int MonitorCount() const override { return m_engine ? m_engine->MonitorCount() : 0; }
    const TXFotoPackHeaders* Packs() const override { return m_headers.get(); }
    TXFotoDeskEngine& Engine() { return *m_engine; }
    // The calendar windows: the journal (at a day, "YYYYMMDD") and the quick note. One of each is open at
    // a time; opening it again brings it to the front.
    bool Has(TXTrayFeature feature) const override {
        return feature == TXTrayFeature::Journals || feature == TXTrayFeature::QuickNote ||
               feature == TXTrayFeature::Print || feature == TXTrayFeature::SlideShow ||
               feature == TXTrayFeature::HideIcons || feature == TXTrayFeature::MainWindow ||
               (feature == TXTrayFeature::Catalogue && m_netEngine);
    }
    // Design mode: the settings window at a page (TXDesignPageId; the photos for a page it does not have)
    // over a design window per monitor with its live preview.
    bool MainWindowOpen() const override { return m_design.IsOpen(); }
    void OpenMainWindow(int page) override { m_design.Open(page); }
    TXFotoDesignDlg* DesignDialog() const { return m_design.Dialog(); }
    // The design window of a monitor while design mode is open, else null.
    TXDesignBgForm* DesignWindow(int monitor) const { return m_design.Window(monitor); }
    // The print dialog with the monitor's photo; the settings keep the print styles and are saved.
    void OpenPrint(int monitor) override;
    void OpenPrintPhoto(int monitor, const std::string& photo) override;
    void OpenJournal(const std::string& date) override;
    void OpenQuickNote() override;
    QWidget* JournalWindow() const;
    QWidget* QuickNoteWindow() const;
    // The calendar store (after Start).
    TXVCalendarStore& Calendars() { return m_calendars->Store(); }
    // The program ends: what the editors hold is saved (see TXDeskCalendars::SaveEdits).
    bool SaveEdits(bool interactive) override;

    // The wallpaper's windows (clickable areas, skin windows, slides); null before Start.
    TXDeskWindows* Windows() const { return m_interaction.Windows(); }
    // Skin windows over the desktop icons on every monitor (HideIcons).
    void CoverDesktopIcons(bool cover) override { m_interaction.CoverDesktopIcons(cover); }
    // The slide show: every monitor one photo after another, SlideInterval seconds apart.
    int SlideShowOptions(int32_t& interval) override { return m_interaction.SlideShowOptions(interval); }
    bool SlideShowRunning() const override { return m_interaction.SlideShowRunning(); }
    void StartSlideShow() override { m_interaction.StartSlideShow(); }
    void StopSlideShow() override { m_interaction.StopSlideShow(); }

    // The content catalogue on the tray's net engine (the check for updates, the silent editions check of the
    // minute check, the editions page of the settings window).
    void SetNetEngine(TXNetEngine* engine) override { m_netEngine = engine; }
    void CheckCatalogue(bool reportOffline) override { m_catalogue.CheckCatalogue(reportOffline); }
    void CheckEditions() override { m_catalogue.CheckEditions(); }
    TXNetContentFlows* Flows() const { return m_catalogue.Flows(); }
    TXNetTocDialog* CatalogueWindow() const { return m_catalogue.Window(); }

    // The ads of the tray's advertising data in the wallpaper's ad places.
    void SetAdv(TXAdv* adv) override { m_ads.SetAdv(adv); }
    void AdvChanged() override { m_ads.Changed(); }

private:
    void Minute(TXObject*);
    void Day(TXObject*);
    void Refreshed();
    void SettingsFileChanged();
    // The calendar store was read anew: the wallpaper and the design windows follow.
    void CalendarsReloaded();
    void NoPhotosNote();
    // A calendar window closed: the wallpaper follows what it changed.
    void CalendarWindowClosed();
    bool CalendarWindowsOpen() const { return m_journal || m_quickNote; }

    TXFotoDeskIni& m_settings;
    TXAppWizard& m_wizard;
    IXDesktop& m_desktop;
    XComponentPtr<TXFotoPackHeaders> m_headers = MakeComponent<TXFotoPackHeaders>();
    // Declared before every window: the windows go first.
    std::unique_ptr<TXDeskCalendars> m_calendars;
    TXTemplatesBox m_layouts, m_printTemplates;
    std::unique_ptr<TXFotoDeskEngine> m_engine;
    XComponentPtr<TXClockGear> m_clock;
    QTimer m_displayTimer;
    QFileSystemWatcher m_watcher;
    std::string m_settingsFile, m_lastPicture;
    int64_t m_savedStamp = 0;
    bool m_settingsHeld = false;  // the file on disk failed to load: nothing is saved over it
    QPointer<TXVSimpleJournalDialog> m_journal;
    QPointer<TXVQuickNoteDialog> m_quickNote;

    TXNetEngine* m_netEngine = nullptr;
    TXDeskCatalogue m_catalogue;
    TXDeskAds m_ads;
    TXDeskDesignMode m_design;
    TXDeskInteraction m_interaction;
};

}  // namespace vx
