// The wallpaper's windows: for every monitor its clickable areas (a hit-area manager) placed on the
// desktop surfaces of the platform — the monitor's desktop window where nothing else draws the desktop,
// small windows kept below the others where a file manager does, the skin window over the desktop icons
// while they are hidden, and the slide-show window. A tooltip shows each area's caption; a click raises
// its command. An area of several pictures opens their pop-up by the pointer (hovered or clicked), where
// choosing a picture raises that picture's command.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/desk/XLivePagePreview.h"
#include "vexa/media/XBitmap.h"
#include "vexa/platform/XDeskSurface.h"
#include "vexa/ui/XHitImagesPopForm.h"

namespace vx {

// What a monitor shows: its geometry (device pixels, virtual-desktop coordinates), its picture and its areas
// (monitor coordinates).
struct TXDeskMonitorPage {
    TXRect Bounds, WorkArea;
    const TXBitmap* Picture = nullptr;
    const TXAreaCollection* Hits = nullptr;
};

class TXDeskWindows {
public:
    // Surfaces may be null (no display that takes our windows): the managers still keep their areas.
    explicit TXDeskWindows(std::unique_ptr<IXDeskSurfaces> surfaces);
    ~TXDeskWindows();

    bool HasSurfaces() const { return m_surfaces != nullptr; }
    // After every refresh: the monitors' pictures and areas, shown where they belong now.
    void Update(const std::vector<TXDeskMonitorPage>& pages);
    // Skin windows (desktop icons hidden): each monitor's picture over its work area, its areas with it.
    void SetSkin(bool on);
    bool Skin() const { return m_skin; }
    // The slide show: the picture and areas of a slide on the monitor's slide window; the wallpaper's areas
    // are detached meanwhile. EndSlides hides the slide windows and attaches the wallpaper's areas again.
    void ShowSlide(int monitor, const TXBitmap& picture, const TXAreaCollection& hits);
    void EndSlides();
    bool SlidesShown() const { return m_slides; }

    int MonitorCount() const { return static_cast<int>(m_monitors.size()); }
    TXLivePagePreview& Manager(int monitor);
    // The surfaces showing the monitor's wallpaper now (desktop, panels or skin), for tests.
    std::vector<IXDeskSurface*> Surfaces(int monitor) const;
    IXDeskSurface* SlideSurface(int monitor) const;
    // The pop-up of an area of several pictures (null before the first).
    TXHitImagesPopForm* Popup() const { return m_pop.get(); }

    std::function<void(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                       const std::string& name)>
        OnCommand;
    std::function<bool(const std::string& url)> OpenUrl;
    // The monitor's current picture, read again when the windows change without a new refresh (skin windows
    // on or off, the end of the slide show).
    std::function<bool(int monitor, TXBitmap& picture)> LoadPicture;
    // Escape, a click or closing on a slide window.
    std::function<void()> OnSlideStop;

private:
    struct TXMonitorWindows;
    void Place(int monitor, const TXBitmap* picture = nullptr);
    void Hover(int monitor, int area, int rootX, int rootY);
    TXLivePagePreview* HoverManager(int monitor) const;
    // The pop-up of the monitor's area of several pictures, by the pointer at a root position.
    // The pictures of an area by the pointer; Clicked: opened by a click, and given the keyboard.
    void ShowPopup(int monitor, int area, TXPoint root, bool clicked);
    void HidePopup();
    TXRect RootRect(const TXRect& virtualRect) const;

    std::unique_ptr<IXDeskSurfaces> m_surfaces;
    std::vector<std::unique_ptr<TXMonitorWindows>> m_monitors;
    TXPoint m_virtualOrigin{0, 0};
    std::unique_ptr<TXHitImagesPopForm> m_pop;
    int m_popMonitor = -1, m_popArea = -1;
    TXPoint m_pointer{0, 0};  // the root position of the last hover
    bool m_skin = false, m_slides = false;
    std::unique_ptr<QObject> m_context;  // deferred calls die with the object
};

// The part of a picture inside Rect (clipped to the picture).
TXBitmap CropPicture(const TXBitmap& picture, const TXRect& rect);

}  // namespace vx
