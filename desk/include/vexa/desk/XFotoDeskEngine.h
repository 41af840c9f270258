// The desk engine: for every monitor it chooses a photo, lays the monitor's calendar layout over it with the
// day's data, renders it, assembles the monitors' pictures into one bitmap of the virtual desktop, writes it
// ("wallpaper.bmp" in the data folder, and each monitor's picture as its index + ".bmp") and hands the
// pictures to the desktop. It recomposes at the change of day, on the photo schedules, on display changes
// and on the commands that change what the wallpaper shows.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vexa/core/XComponent.h"
#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XHitItems.h"
#include "vexa/design/XPage.h"
#include "vexa/desk/XDeskControls.h"
#include "vexa/desk/XDesktop.h"

namespace vx {

class TXFotoDeskIni;
class TXFotoPackHeaders;
class TXCustomFotoPackEngine;
class TXTemplatesBox;
class TXVActiveCalendarEngine;
class TXFormatSettingsObject;

// One monitor of the desktop and what the engine keeps for it.
class TXFotoDeskMonitor {
public:
    std::string Name;
    TXRect Bounds;       // virtual-desktop coordinates
    TXRect WorkArea;     // virtual-desktop coordinates
    TXRect WorkAreaRel;  // relative to the monitor's origin
    bool Primary = false;
    // The monitor's layout as loaded (its LayoutID, or the first layout), and its name.
    std::unique_ptr<TXPageObject> Layout = MakeOwned<TXPageObject>();
    std::string LayoutName;
    // The page of the last render and the clickable areas it gave (monitor coordinates).
    std::unique_ptr<TXPageObject> Page;
    TXDDefaultList PhotoDefaults;
    TXAreaCollection Hits;
    // What the page was composed from: a render with the same key only takes the new day's data.
    std::string ComposedKey;
    // The photo defaults of the design window's page (design mode).
    TXDDefaultList DesignPhotoDefaults;
    // What the photo of the last render offered the desk controls (its home page, its information).
    TXDeskControlOffer Offer;
};

class TXCustomFotoDeskEngine {
public:
    // Settings, pack headers and layouts belong to the owner and outlive the engine.
    TXCustomFotoDeskEngine(TXFotoDeskIni& settings, TXFotoPackHeaders& headers,
                           const TXTemplatesBox& layouts);
    virtual ~TXCustomFotoDeskEngine();

    void SetDesktop(IXDesktop* desktop) { m_desktop = desktop; }
    void SetCalendar(TXVActiveCalendarEngine* calendar) { m_calendar = calendar; }
    void SetFormat(const TXFormatSettingsObject* format) { m_format = format; }
    // The folder "wallpaper.bmp" and the monitors' pictures go to (with its delimiter).
    void SetDataFolder(const std::string& folder) { m_folder = folder; }
    // The local time now (the clock's by default; tests give their own).
    void SetClock(std::function<TXDateTime()> now) { m_now = std::move(now); }
    // A random number below N (for random photo order).
    void SetRandom(std::function<int(int)> below) { m_random = std::move(below); }

    int MonitorCount() const { return static_cast<int>(m_monitors.size()); }
    TXFotoDeskMonitor& Monitor(int index) const { return *m_monitors[static_cast<size_t>(index)]; }
    const std::string& WallpaperFile() const { return m_wallpaperFile; }
    // The pictures handed to the desktop by the last refresh.
    const TXWallpaperPictures& Pictures() const { return m_pictures; }
    // A monitor's picture of the last refresh, kept for the owner's windows until ReleasePictures (null
    // after that, after a failed refresh and for a monitor without one). The next refresh reuses the memory
    // of pictures still kept.
    const TXBitmap* ShownPicture(int monitor) const;
    // Lets go of the pictures kept (tens of megabytes on large monitors); their files stay.
    void ReleasePictures();
    // Why the last refresh failed, in words (empty after a success).
    const std::string& LastError() const { return m_error; }
    int RefreshCount() const { return m_refreshes; }

    // Makes one settings item and one monitor object per monitor of the desktop, reads bounds and work
    // areas, and loads each monitor's layout.
    void RebuildMonitors();
    // Reads the layout named by the monitor's LayoutID (the first layout when none has that name).
    void LoadLayout(int index);
    // Renders every monitor, writes the pictures and sets the wallpaper. Nothing happens while refreshes are
    // suspended (false, no error). On a failure the previous pictures stay and LastError says why.
    bool RefreshWallpaper();
    // While the display configuration changes.
    void SuspendRefresh() { m_suspended = true; }
    void ResumeRefresh() { m_suspended = false; }
    bool RefreshSuspended() const { return m_suspended; }
    // A display change: rebuild the monitors, resume, refresh (the resume also when the rebuild fails).
    bool DisplayChanged();
    // The settings changed (another program, or a command): every page is composed afresh at the next render.
    void SettingsChanged() { ++m_generation; }

    // The monitor's current photo ("pack!photo"); empty when it has none.
    std::string CurrentPhoto(int monitor) const;
    // Whether a photo may be shown on the monitor: its pack is listed and selected for the monitor, and the
    // photo is not hidden there.
    bool Acceptable(int monitor, const std::string& photo) const;
    // The first acceptable photo from Start going forward (or backward); empty when there is none.
    std::string WalkToAcceptable(int monitor, const std::string& start, bool forward) const;
    // Next or previous photo of the monitor; true when it changed.
    bool StepPhoto(int monitor, bool forward);
    bool RandomPhoto(int monitor);

    // The clock's handlers: every minute the photo schedules are checked; at the change of day also the
    // pending packs are released and every monitor recomposed for the new date. Refreshes when anything
    // changed.
    void MinuteTick();
    void DayTick();
    // Renames the ".wft" packs of "<data>Pictures/" whose PackDate has come to ".wfp" and lists them;
    // returns how many were released.
    int ReleasePendingPacks();

    // ---- design mode ----
    // Opens design mode, only when it is not open and no refresh runs (false otherwise): every monitor's
    // month objects get their working copy, which the design windows and the dialog's pages use.
    bool BeginDesignMode();
    bool DesignModeOpen() const { return m_designMode; }
    bool Refreshing() const { return m_busy; }
    // Closes design mode: the working copies become the stored month objects (changes are always kept),
    // every layout is read again and the wallpaper refreshed; the owner saves the settings. False when it was
    // not open or the refresh failed.
    bool EndDesignMode();
    // The monitor's wallpaper page as its design window shows it, composed from the working copies; false for
    // a monitor that is not there (a selector of before a display change).
    bool ComposeDesignPage(int monitor, TXPageObject& page);
    bool ValidMonitor(int monitor) const { return monitor >= 0 && monitor < MonitorCount(); }
    // The installed packs were read again: the owner's windows that list them follow.
    void PacksChanged();
    // In design mode: the monitor's design window must show its page anew.
    std::function<void(int monitor)> OnDesignPreview;
    std::function<void()> OnPacksChanged;
    // The monitors were built anew (a display change).
    std::function<void()> OnMonitorsChanged;

    // A command of the wallpaper ("next", "prev", "random", "refresh", "toggle_calendar", "toggle_notes",
    // "image"; in design mode also "layout", "style", "color", "image_style", which only recompose the
    // monitor's design window); the others are passed on to the owner only. Commands arrive for a monitor
    // with a hit type. In design mode a change shows in the design window, the wallpaper waits for the end.
    void Command(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                 const std::string& name);
    std::function<void(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                       const std::string& name)>
        OnCommand;
    std::function<void(int monitor, TXHitType hit, const std::string& args, int command,
                       const std::string& name)>
        OnIntCommand;
    // A numeric command: kCmdColorDefaults (the colour defaults changed) composes the monitor's design window
    // again in design mode; the others change nothing here. Each reaches the owner (OnIntCommand), the
    // thumbnail window's kCmdThumbnailsClosed too.
    static constexpr int kCmdColorDefaults = -50;
    static constexpr int kCmdThumbnailsClosed = 105;
    void IntCommand(int monitor, TXHitType hit, const std::string& args, int command,
                    const std::string& name);
    // The radio, where a component offers one: its action for a monitor. With it the desk controls show
    // "radio" and the command "radio" runs it; without it "radio" does nothing.
    void SetRadio(std::function<void(int monitor)> action);
    bool RadioAvailable() const { return static_cast<bool>(m_radio); }
    // Fills the wallpaper's ad places for a pack (the advertising data are the owner's); AdsChanged composes
    // the pages again at the next refresh.
    std::function<void(const TXFotoPack& pack, TXDDefaultList& defaults)> OnAdDefaults;
    void AdsChanged() { ++m_generation; }
    // Reports of the engine in words (a refresh that failed, a pack released); the owner logs them.
    std::function<void(const std::string& line)> OnReport;

protected:
    // Renders one monitor into Bitmap (the monitor's size); false when it gives no picture.
    virtual bool RenderMonitor(int index, TXBitmap& bitmap);

private:
    // After a change of what Monitor shows: its design window in design mode, else the wallpaper.
    void Recompose(int monitor);
    bool SelectedPack(int monitor, const std::string& photo) const;
    bool LoadPhoto(int monitor, std::string& photo);
    bool CheckPhotoChange(bool dayChanged);
    void Report(const std::string& line);
    // Writes the desktop's and the monitors' pictures; BeforeFiles (when set) gets them, in memory and with
    // the names they are about to be written under, before any file is written.
    bool WritePictures(const std::vector<TXBitmap>& monitors, TXWallpaperPictures& out,
                       const std::function<void(const TXWallpaperPictures&)>& beforeFiles);
    void RemoveStalePictures(const TXWallpaperPictures& shown);

    TXFotoDeskIni& m_settings;
    TXFotoPackHeaders& m_headers;
    const TXTemplatesBox& m_layouts;
    XComponentPtr<TXCustomFotoPackEngine> m_packs;
    IXDesktop* m_desktop = nullptr;
    TXVActiveCalendarEngine* m_calendar = nullptr;
    const TXFormatSettingsObject* m_format = nullptr;
    std::string m_folder, m_wallpaperFile, m_error;
    std::set<std::string> m_missingLayouts;  // said once each
    std::function<TXDateTime()> m_now;
    std::function<int(int)> m_random;
    std::function<void(int monitor)> m_radio;
    std::vector<std::unique_ptr<TXFotoDeskMonitor>> m_monitors;
    TXWallpaperMapping m_mapping = TXWallpaperMapping::SpannedFromVirtual;
    TXWallpaperPictures m_pictures;
    std::vector<TXBitmap> m_shown;  // the pictures of the last refresh until ReleasePictures
    std::vector<int> m_checkedDay;  // per monitor: the day of month of the last photo check
    bool m_suspended = false, m_designMode = false, m_busy = false;
    int m_generation = 0, m_refreshes = 0, m_serial = 0;
};

// The engine the program runs; the dialogs it opens (design mode, photo information, print) join it with the
// windows that show them.
class TXFotoDeskEngine : public TXCustomFotoDeskEngine {
public:
    using TXCustomFotoDeskEngine::TXCustomFotoDeskEngine;
};

}  // namespace vx
