// The Windows desktop: the monitors of EnumDisplayMonitors and the tiled wallpaper of the system's
// wallpaper call (IXDesktop of vexa/design/XDesktop.h). Built by the Windows builds only.
#pragma once

#include <memory>

#include "vexa/design/XDesktop.h"

namespace vx {

// Monitors: every display monitor in device pixels with its work area, the primary one first and at 0, 0,
// named by its device ("\\.\DISPLAY1"). SetWallpaper writes "Wallpaper", "TileWallpaper" = "1" and
// "WallpaperStyle" = "0" under HKEY_CURRENT_USER\Control Panel\Desktop (failures there are ignored) and
// shows the desktop picture through SystemParametersInfoW(SPI_SETDESKWALLPAPER), tiled from the primary
// monitor's top-left corner. OnDisplayChange is left to the owner, who hears WM_DISPLAYCHANGE.
std::unique_ptr<IXDesktop> CreateWindowsDesktop();

}  // namespace vx
