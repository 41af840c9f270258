// The Windows desktop: the monitors of EnumDisplayMonitors and the tiled wallpaper of the system's
// wallpaper call (IXDesktop of vexa/desk/XDesktop.h). Built by the Windows builds only.
#pragma once

#include <memory>

#include "vexa/desk/XDesktop.h"

namespace vx {

// Monitors: every display monitor in device pixels with its work area, the primary one first and at 0, 0,
// named by its device ("\\.\DISPLAY1"). SetWallpaper writes "Wallpaper", "TileWallpaper" = "1" and
// "WallpaperStyle" = "0" under HKEY_CURRENT_USER\Control Panel\Desktop (failures there are ignored) and
// shows the desktop picture through SystemParametersInfoW(SPI_SETDESKWALLPAPER), tiled from the primary
// monitor's top-left corner. OnDisplayChange is called when monitors change or a work area moves
// (WM_DISPLAYCHANGE, WM_SETTINGCHANGE with SPI_SETWORKAREA), heard by a hidden window of the desktop's own
// whose messages the thread's message loop dispatches.
std::unique_ptr<IXDesktop> CreateWindowsDesktop();
// The hidden window (an HWND) of a desktop made by CreateWindowsDesktop; null for any other.
void* WindowsDesktopWindow(IXDesktop& desktop);

}  // namespace vx
