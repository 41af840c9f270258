// Windows on the desktop that show a monitor's picture and take the clicks on its areas: the desktop window
// of a monitor where nothing else draws the desktop, small windows kept below every other window where a file
// manager draws it, the skin window that covers the desktop icons, and the slide-show window. Geometry is in
// device pixels of the X root window (the virtual desktop's top-left corner is 0, 0); on Windows of the
// virtual screen, also counted from its top-left corner (XWindowsDeskSurface.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XGeometry.h"

namespace vx {

class TXBitmap;

enum class TXSurfaceKind {
    Desktop,  // _NET_WM_WINDOW_TYPE_DESKTOP: the desktop itself, below everything
    Lowered,  // kept below other windows (_NET_WM_STATE_BELOW), sticky, in no taskbar or pager, never focused
    Skin,     // over the desktop and its icons, typed as a desktop window so that every other window, docks,
              // panels and trays included, stays above it; sticky, in no taskbar or pager, never focused
    Slide,    // full screen above other windows, takes the keyboard (Escape)
};

// A clickable rectangle of a surface, in the surface's own coordinates.
struct TXSurfaceArea {
    TXRect Rect;
    bool Hand = true;  // the pointing-hand cursor over it
};

// The area at a point: areas come in the order their items are painted, so of overlapping areas the later one
// lies on top and takes the click (an ad over the calendar's days, the desk controls over the photo); -1
// outside every area.
inline int SurfaceAreaAt(const std::vector<TXSurfaceArea>& areas, int x, int y) {
    for (size_t i = areas.size(); i-- > 0;) {
        const TXRect& r = areas[i].Rect;
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return static_cast<int>(i);
    }
    return -1;
}

class IXDeskSurface {
public:
    virtual ~IXDeskSurface() = default;
    // Shows (or moves and repaints) the window at Rect with the picture (Rect's size; a smaller picture is
    // drawn at the top-left corner on black). The server paints it from then on: no work of ours at idle.
    virtual void Show(TXSurfaceKind kind, const TXRect& rect, const TXBitmap& picture) = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    virtual TXRect Rect() const = 0;
    virtual void SetAreas(std::vector<TXSurfaceArea> areas) = 0;
    // The X window (0 before the first Show).
    virtual uint64_t WindowId() const = 0;

    // A click (button 1) on an area (-1 outside every area); the pointer over an area (-1: over none) with
    // the pointer's root position; Escape in the window.
    std::function<void(int area)> OnClick;
    std::function<void(int area, int rootX, int rootY)> OnHover;
    std::function<void()> OnEscape;
};

// The surfaces of this session's display.
class IXDeskSurfaces {
public:
    virtual ~IXDeskSurfaces() = default;
    virtual std::unique_ptr<IXDeskSurface> Create() = 0;
    // True when another client (a file manager) has a desktop window: areas then go into Lowered windows.
    virtual bool DesktopDrawnByOthers() = 0;
};

// The surfaces of the named X11 display ("" is $DISPLAY); null when it cannot be opened. Under Wayland (or
// without X11) there are none, and Why says so in words. On Windows the system's (the name is not used).
std::unique_ptr<IXDeskSurfaces> CreateDeskSurfaces(const std::string& display, std::string& why);

}  // namespace vx
