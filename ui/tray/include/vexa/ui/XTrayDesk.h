// What the tray controller needs of the desk engine: its windows, the slide show, the desktop icons, the
// catalogue checks and its commands. The program's desk job implements it; tests use a fake. Features whose
// windows the program does not have yet answer false to Has, and their menu entries stay disabled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "vexa/core/XGears.h"

namespace vx {

class TXAdv;
class TXFotoPackHeaders;
class TXNetEngine;

enum class TXTrayFeature { MainWindow, Journals, QuickNote, Print, SlideShow, HideIcons, Catalogue };

class IXTrayDesk {
public:
    virtual ~IXTrayDesk() = default;

    // The network engine of the tray controller, given before Start.
    virtual void SetNetEngine(TXNetEngine* /*engine*/) {}
    // The advertising component of the tray controller (its data fill the wallpaper's ad places), given
    // before Start; AdvChanged tells that its data were loaded again.
    virtual void SetAdv(TXAdv* /*adv*/) {}
    virtual void AdvChanged() {}
    // Composes the first picture and starts the engine's own clock; false when the first picture failed.
    virtual bool Start() = 0;
    // The program ends: what the editors hold is saved. Interactive (Exit from the menu), false when that
    // failed and the program should stay; otherwise what cannot be saved is kept in a recovery copy.
    virtual bool SaveEdits(bool /*interactive*/) { return true; }
    virtual bool Has(TXTrayFeature) const { return false; }

    virtual bool MainWindowOpen() const { return false; }
    // Page 0 is the editions, page 1 the photos.
    virtual void OpenMainWindow(int /*page*/) {}
    // Date as YYYYMMDD.
    virtual void OpenJournal(const std::string& /*date*/) {}
    virtual void OpenQuickNote() {}
    // The print dialog for the monitor's photo.
    virtual void OpenPrint(int /*monitor*/) {}
    // The print dialog for a photo ("pack!photo"); where the program has no such dialog, the monitor's photo.
    virtual void OpenPrintPhoto(int monitor, const std::string& /*photo*/) { OpenPrint(monitor); }
    // The slide show options with the interval in seconds: 0 cancelled, 1 changed, 6 changed and start.
    virtual int SlideShowOptions(int32_t& /*interval*/) { return 0; }
    virtual bool SlideShowRunning() const { return false; }
    virtual void StartSlideShow() {}
    virtual void StopSlideShow() {}
    // Covers (or uncovers) the desktop icons on every monitor.
    virtual void CoverDesktopIcons(bool /*cover*/) {}
    // The catalogue check (ReportOffline: say so when no connection is available) and the silent check of
    // the editions.
    virtual void CheckCatalogue(bool /*reportOffline*/) {}
    virtual void CheckEditions() {}
    // Re-applies the current language to the engine's objects.
    virtual void ApplyLanguage() {}
    // Asked once, on the first run of the program.
    virtual void FirstRunQuestion() {}
    // The installed packs (for the about box's credits).
    virtual const TXFotoPackHeaders* Packs() const { return nullptr; }

    // The first primary monitor, 0 when none is.
    virtual int PrimaryMonitor() const = 0;
    virtual int MonitorCount() const { return 1; }
    // A command for a monitor, as a click on the wallpaper gives it.
    virtual void Command(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                         const std::string& name) = 0;

    // The commands the engine does not handle itself, set by the tray controller.
    std::function<void(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                       const std::string& name)>
        OnCommand;
    std::function<void(int monitor, TXHitType hit, const std::string& args, int command,
                       const std::string& name)>
        OnIntCommand;
};

// The connection test of the minute check: whether the content partner's site answers. It never blocks:
// Done is called later on the main thread (never from inside Test).
class IXConnectionTest {
public:
    virtual ~IXConnectionTest() = default;
    virtual void Test(std::function<void(bool online)> done) = 0;
};

}  // namespace vx
