// The program's main job: the desk engine wired to the desktop, the photo packs, the calendar store, the
// built-in layouts, the clock, display changes and changes of the settings file.
#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <memory>
#include <string>

#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/calendar/XVTree.h"
#include "vexa/core/XClock.h"
#include "vexa/desk/XFotoDeskEngine.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamObjects.h"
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
    const TXFotoPackHeaders* Packs() const override { return m_headers.get(); }
    TXFotoDeskEngine& Engine() { return *m_engine; }

private:
    void Minute(TXObject*);
    void Day(TXObject*);
    void Refreshed();
    void SettingsFileChanged();
    // Opens the calendar store anew (its files were changed by another program) and watches its folders.
    void ReloadCalendars();
    void WatchCalendarFolders();
    void NoPhotosNote();

    TXFotoDeskIni& m_settings;
    TXAppWizard& m_wizard;
    IXDesktop& m_desktop;
    XComponentPtr<TXFotoPackHeaders> m_headers = MakeComponent<TXFotoPackHeaders>();
    std::unique_ptr<TXVCalendars> m_calendars;
    XComponentPtr<TXVActiveCalendarEngine> m_calendar;
    std::unique_ptr<TXFormatSettingsObject> m_format = MakeOwned<TXFormatSettingsObject>();
    TXTemplatesBox m_layouts, m_printTemplates;
    std::unique_ptr<TXFotoDeskEngine> m_engine;
    XComponentPtr<TXClockGear> m_clock;
    QTimer m_displayTimer, m_calendarTimer;
    QFileSystemWatcher m_watcher, m_calendarWatcher;
    std::string m_settingsFile, m_lastPicture;
    int64_t m_savedStamp = 0;
    bool m_settingsHeld = false;  // the file on disk failed to load: nothing is saved over it
};

}  // namespace vx
