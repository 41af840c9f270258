// The desktop the wallpaper goes to: its monitors, how it maps a picture onto them, and the call that shows
// the pictures. The platform layer implements it for each kind of desktop (Windows, GNOME, KDE Plasma, XFCE,
// plain X11) and without a display (headless: only the files are written).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vexa/core/XGeometry.h"
#include "vexa/media/XBitmap.h"

namespace vx {

struct TXMonitorInfo {
    std::string Name;  // the system's name for the monitor; "1", "2" … when it has none
    TXRect Bounds;     // device pixels, in virtual-desktop coordinates (the primary monitor's origin is 0, 0)
    TXRect WorkArea;   // device pixels, in virtual-desktop coordinates
    bool Primary = false;
};

// How the desktop shows the virtual-desktop picture.
enum class TXWallpaperMapping {
    TiledFromPrimary,    // tiled from the primary monitor's top-left corner (Windows)
    SpannedFromVirtual,  // one picture over all monitors from the virtual desktop's top-left corner
    PerMonitor,          // each monitor its own picture
};

// A monitor's picture in memory and where its top-left corner lies in the virtual-desktop picture.
struct TXPlacedPicture {
    const TXBitmap* Picture = nullptr;
    TXPoint At;
};

// The pictures of one refresh.
struct TXWallpaperPictures {
    std::string Desktop;                // the virtual-desktop picture
    std::vector<std::string> Monitors;  // one picture per monitor, in the order of Monitors()
    // The same pixels in memory while the engine still holds them (always during SetWallpaper; empty once
    // the engine let them go), so that a desktop that draws the pixels itself need not read the files back:
    // the virtual-desktop picture's size, and each monitor's picture where it lies in it (later ones over
    // earlier ones; what no picture covers is black). Only for SpannedFromVirtual and PerMonitor mappings.
    TXSize DesktopSize;
    std::vector<TXPlacedPicture> Placed;
};

class IXDesktop {
public:
    virtual ~IXDesktop() = default;
    // "windows", "gnome", "kde", "xfce", "x11" or "headless".
    virtual std::string Name() const = 0;
    // The monitors, the primary one first when the system says which it is.
    virtual std::vector<TXMonitorInfo> Monitors() = 0;
    virtual TXWallpaperMapping Mapping() const = 0;
    // True when the desktop keeps a picture by its file name, so that each new picture needs a new name.
    virtual bool CachesByFileName() const { return false; }
    // True when SetWallpaper draws the pictures from memory (TXWallpaperPictures::Placed) and reads no file:
    // it is then called before the files are written.
    virtual bool ShowsFromMemory() const { return false; }
    // Shows the pictures; false with the reason in words when the desktop refused them.
    virtual bool SetWallpaper(const TXWallpaperPictures& pictures, std::string& error) = 0;
    // Called when monitors come or go or change their geometry or work area (set by the owner).
    std::function<void()> OnDisplayChange;
};

}  // namespace vx
