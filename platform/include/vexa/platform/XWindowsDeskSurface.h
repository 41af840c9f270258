// The desk surfaces on Windows (IXDeskSurfaces of XDeskSurface.h; built by the Windows builds only, without
// Qt). Geometry is in pixels of the virtual screen with its top-left corner at 0, 0, as on X11 (a monitor
// left of the primary one has screen coordinates below 0; its surface's do not).
//
// Desktop: a window of the monitor's rectangle behind the desktop icons, a child of the WorkerW window that
// Explorer puts between its icons and its wallpaper when Progman is sent message 0x052C; where there is no
// such window (no Explorer), a tool window kept at the bottom of the windows. Lowered and Skin: tool windows
// kept just above the desktop (Explorer's icons included) and below every other window. None of these takes
// the focus or is activated by a click. Slide: a topmost window that takes the keyboard (Escape, and closing
// it, end the show). Each window paints its picture from a bitmap of its own (no work of ours at idle) and
// hit-tests its areas itself.
#pragma once

#include <memory>

#include "vexa/platform/XDeskSurface.h"

namespace vx {

std::unique_ptr<IXDeskSurfaces> CreateWindowsDeskSurfaces();

// The window (an HWND) of a surface made by CreateWindowsDeskSurfaces, its parent when it is a child window
// (the WorkerW behind the icons; null for a top-level window).
void* WindowsDeskSurfaceParent(IXDeskSurface& surface);

}  // namespace vx
