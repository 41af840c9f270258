/*
 * Keeps a page of clickable areas for each monitor, together with the surfaces that show its
 * picture, and places them again whenever Update, SetSkin or EndSlides runs. Surfaces report
 * clicks and hovers as area indices. These go back to the monitor's page manager, or to its slide
 * manager during a slide show, which opens a link, runs a command or lets a pop-up of pictures
 * appear. Clicks and picks are posted through zero-delay timers on a context object this class
 * owns, so they run after the surface's handler returns and are dropped once the object is
 * destroyed. Positions are root pixels, counted from the top-left corner of all monitors' bounds.
 */
#include "vexa/ui/XDeskWindows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cstring>

#include "vexa/desk/XHitImagesPop.h"

namespace vx {

// Copies, row by row, only the part of Rect that lies inside the picture, at the same pixel depth.
// No overlap, or a failed SetSize, gives an empty bitmap.
TXBitmap CropPicture(const TXBitmap& picture, const TXRect& rect) {
    const TXRect r = rect.Intersect({0, 0, picture.Width(), picture.Height()});
    TXBitmap out;
    if (r.Width() <= 0 || r.Height() <= 0 || !out.SetSize(r.Width(), r.Height(), picture.BitsPerPixel()))
        return out;
    // Bytes in each cropped row; the source offset skips Left whole pixels.
    const size_t bytes = static_cast<size_t>(r.Width()) * static_cast<size_t>(picture.BytesPerPixel());
    for (int y = 0; y < r.Height(); ++y)
        std::memcpy(out.ScanLine(y),
                    picture.ScanLine(r.Top + y) + static_cast<size_t>(r.Left) * picture.BytesPerPixel(),
                    bytes);
    return out;
}

// Everything one monitor shows: its page manager, the bounds and work area Update gave, its
// surfaces, and a slide manager created by the first slide.
struct TXDeskWindows::TXMonitorWindows {
    explicit TXMonitorWindows(int monitor) : Manager(monitor) {}
    TXLivePagePreview Manager;
    TXRect Bounds, WorkArea;
    std::unique_ptr<IXDeskSurface> Desktop, Skin, Slide;
    std::vector<std::unique_ptr<IXDeskSurface>> Panels;
    std::vector<int> PanelAreas;  // the area of each panel
    // The slide's own areas.
    std::unique_ptr<TXLivePagePreview> SlideManager;
};

TXDeskWindows::TXDeskWindows(std::unique_ptr<IXDeskSurfaces> surfaces)
    : m_surfaces(std::move(surfaces)), m_context(std::make_unique<QObject>()) {}

TXDeskWindows::~TXDeskWindows() {
    QToolTip::hideText();
    m_pop.reset();
}

// at() throws for a monitor index outside the list.
TXLivePagePreview& TXDeskWindows::Manager(int monitor) {
    return m_monitors.at(static_cast<size_t>(monitor))->Manager;
}

// Visible desktop, skin and panel surfaces in that order; the slide surface is reported by
// SlideSurface alone.
std::vector<IXDeskSurface*> TXDeskWindows::Surfaces(int monitor) const {
    std::vector<IXDeskSurface*> out;
    const TXMonitorWindows& m = *m_monitors.at(static_cast<size_t>(monitor));
    if (m.Desktop && m.Desktop->Visible()) out.push_back(m.Desktop.get());
    if (m.Skin && m.Skin->Visible()) out.push_back(m.Skin.get());
    for (const auto& p : m.Panels)
        if (p->Visible()) out.push_back(p.get());
    return out;
}

IXDeskSurface* TXDeskWindows::SlideSurface(int monitor) const {
    const TXMonitorWindows& m = *m_monitors.at(static_cast<size_t>(monitor));
    return m.Slide && m.Slide->Visible() ? m.Slide.get() : nullptr;
}

// With a monitor whose bounds start at (-1920,0), the origin is (-1920,0) and a rect at (0,0)
// moves to (1920,0).
TXRect TXDeskWindows::RootRect(const TXRect& r) const {
    return r.Offset(-m_virtualOrigin.X, -m_virtualOrigin.Y);
}

// Resizes the monitor list to match Pages, recomputes the root origin, then attaches each
// monitor's hits and places its picture.
void TXDeskWindows::Update(const std::vector<TXDeskMonitorPage>& pages) {
    QToolTip::hideText();
    HidePopup();
    while (m_monitors.size() > pages.size()) m_monitors.pop_back();
    while (m_monitors.size() < pages.size()) {
        const int index = static_cast<int>(m_monitors.size());
        auto m = std::make_unique<TXMonitorWindows>(index);
        // Captures this rather than the handlers, so handlers set later still apply.
        m->Manager.OpenUrl = [this](const std::string& url) { return OpenUrl && OpenUrl(url); };
        m->Manager.OnCommand = [this](int monitor, TXHitType hit, const std::string& args,
                                      const std::string& command, const std::string& name) {
            if (OnCommand) OnCommand(monitor, hit, args, command, name);
        };
        m_monitors.push_back(std::move(m));
    }
    // Smallest Left and smallest Top over all bounds, possibly from different monitors; with no
    // pages the origin stays (0,0).
    m_virtualOrigin = {0, 0};
    for (size_t i = 0; i < pages.size(); ++i) {
        m_virtualOrigin.X = i == 0 ? pages[i].Bounds.Left : std::min(m_virtualOrigin.X, pages[i].Bounds.Left);
        m_virtualOrigin.Y = i == 0 ? pages[i].Bounds.Top : std::min(m_virtualOrigin.Y, pages[i].Bounds.Top);
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        TXMonitorWindows& m = *m_monitors[i];
        m.Bounds = pages[i].Bounds;
        m.WorkArea = pages[i].WorkArea;
        // A monitor without hits gets an empty collection, dropping its old areas.
        if (pages[i].Hits)
            m.Manager.AttachPage(*pages[i].Hits);
        else
            m.Manager.AttachPage(TXAreaCollection());
        // During a slide show the new page is detached at once, leaving areas to the slide
        // managers.
        if (m_slides) m.Manager.Detach();
        Place(static_cast<int>(i), pages[i].Picture);
    }
}

void TXDeskWindows::SetSkin(bool on) {
    m_skin = on;
    HidePopup();
    for (int i = 0; i < MonitorCount(); ++i) Place(i);
}

// Puts the monitor's picture and areas on the surfaces the current mode asks for.
void TXDeskWindows::Place(int index, const TXBitmap* given) {
    TXMonitorWindows& m = *m_monitors[static_cast<size_t>(index)];
    // The picture is not kept between placements (megabytes per monitor): it is read again when needed.
    TXBitmap loaded;
    // The picture is loaded only when surfaces will draw it.
    if (!given && m_surfaces && LoadPicture) LoadPicture(index, loaded);
    const TXBitmap& picture = given ? *given : loaded;
    // Without surfaces only the manager's origin follows the mode: the work area's offset within
    // the monitor under skin, (0,0) otherwise.
    if (!m_surfaces) {
        const TXPoint origin =
            m_skin ? TXPoint{m.WorkArea.Left - m.Bounds.Left, m.WorkArea.Top - m.Bounds.Top} : TXPoint{0, 0};
        if (m.Manager.Attached()) m.Manager.Reparent(origin);
        return;
    }
    // Creates a surface once and wires its clicks and hovers to monitor Index; an existing surface
    // keeps its handlers.
    auto make = [&](std::unique_ptr<IXDeskSurface>& s) {
        if (s) return;
        s = m_surfaces->Create();
        s->OnClick = [this, index](int area) {
            // Deferred: the surface's event handling returns before anything happens.
            QTimer::singleShot(0, m_context.get(), [this, index, area] {
                // The monitor may have been removed by the time the timer fires.
                if (index >= MonitorCount()) return;
                // An area with pictures shows the pop-up at the last hover position instead of
                // being clicked.
                if (Manager(index).Pictures(area))
                    ShowPopup(index, area, m_pointer, true);
                else
                    Manager(index).Click(area);
            });
        };
        s->OnHover = [this, index](int area, int x, int y) { Hover(index, area, x, y); };
    };
    const bool others = m_surfaces->DesktopDrawnByOthers();
    // The desktop window of a monitor where nothing else draws the desktop (it stays during skin and slides).
    if (!others) {
        make(m.Desktop);
        m.Desktop->Show(TXSurfaceKind::Desktop, RootRect(m.Bounds), picture);
    } else if (m.Desktop) {
        m.Desktop.reset();
    }
    // Panels are rebuilt on every placement, so their area indices follow the manager's current
    // areas.
    m.Panels.clear();
    m.PanelAreas.clear();
    std::vector<TXSurfaceArea> areas;
    // Under skin the manager moves to the work area's offset before its window rects are read, the
    // skin shows only the work-area part of the picture, and the desktop window keeps drawing but
    // takes no areas.
    if (m_skin) {
        const TXPoint origin{m.WorkArea.Left - m.Bounds.Left, m.WorkArea.Top - m.Bounds.Top};
        if (m.Manager.Attached()) m.Manager.Reparent(origin);
        make(m.Skin);
        const TXRect rel = m.WorkArea.Offset(-m.Bounds.Left, -m.Bounds.Top);
        m.Skin->Show(TXSurfaceKind::Skin, RootRect(m.WorkArea), CropPicture(picture, rel));
        for (int a = 0; a < m.Manager.AreaCount(); ++a) areas.push_back({m.Manager.WindowRect(a), true});
        m.Skin->SetAreas(areas);
        if (m.Desktop) m.Desktop->SetAreas({});
        return;
    }
    // Leaving skin hides the skin window without destroying it and puts the manager back at the
    // monitor's origin.
    if (m.Skin) m.Skin->Hide();
    if (m.Manager.Attached()) m.Manager.Reparent({0, 0});
    for (int a = 0; a < m.Manager.AreaCount(); ++a) areas.push_back({m.Manager.WindowRect(a), true});
    // The monitor's own desktop window, created by make above, takes every area.
    if (!others) {
        m.Desktop->SetAreas(areas);
        return;
    }
    // A file manager draws the desktop: one small window per area, showing its part of the picture.
    for (int a = 0; a < m.Manager.AreaCount(); ++a) {
        // Window rects are relative to the monitor, so each is clipped to it, skipped when nothing
        // remains, and shifted back into root pixels when shown.
        const TXRect r = m.Manager.WindowRect(a).Intersect({0, 0, m.Bounds.Width(), m.Bounds.Height()});
        if (r.Width() <= 0 || r.Height() <= 0) continue;
        std::unique_ptr<IXDeskSurface> panel = m_surfaces->Create();
        // A panel has a single area covering it, so any non-negative report means area a of the
        // manager; a negative report is ignored.
        panel->OnClick = [this, index, a](int area) {
            if (area < 0) return;
            QTimer::singleShot(0, m_context.get(), [this, index, a] {
                if (index >= MonitorCount()) return;
                if (Manager(index).Pictures(a))
                    ShowPopup(index, a, m_pointer, true);
                else
                    Manager(index).Click(a);
            });
        };
        // Leaving the panel's area reports -1, which hides the tool tip.
        panel->OnHover = [this, index, a](int area, int x, int y) { Hover(index, area < 0 ? -1 : a, x, y); };
        panel->Show(TXSurfaceKind::Lowered, RootRect(r.Offset(m.Bounds.Left, m.Bounds.Top)),
                    CropPicture(picture, r));
        panel->SetAreas({{{0, 0, r.Width(), r.Height()}, true}});
        m.PanelAreas.push_back(a);
        m.Panels.push_back(std::move(panel));
    }
}

// During a show hovers go to the slide manager; the result is null for an unknown monitor, or for
// one with no slide manager yet.
TXLivePagePreview* TXDeskWindows::HoverManager(int monitor) const {
    if (monitor < 0 || monitor >= MonitorCount()) return nullptr;
    TXMonitorWindows& m = *m_monitors[static_cast<size_t>(monitor)];
    return m_slides ? m.SlideManager.get() : &m.Manager;
}

void TXDeskWindows::Hover(int monitor, int area, int rootX, int rootY) {
    TXLivePagePreview* found = HoverManager(monitor);
    if (!found) return;
    TXLivePagePreview& manager = *found;
    // A later click opens the pop-up at this position.
    m_pointer = {rootX, rootY};
    if (manager.Pictures(area)) {
        QToolTip::hideText();
        // The pop-up is shown again only after it was hidden or the pointer reached another area
        // or monitor, so moving within one area does not move it.
        if (m_popMonitor != monitor || m_popArea != area || !m_pop || !m_pop->isVisible())
            ShowPopup(monitor, area, m_pointer, false);
        return;
    }
    // Elsewhere the pop-up goes, unless the pointer went into it (the surface then reports it gone).
    if (m_pop && m_pop->isVisible() && !m_pop->geometry().contains(QCursor::pos())) HidePopup();
    // Beside every area, or over one without a caption, there is no tool tip.
    if (area < 0 || area >= manager.AreaCount() || manager.Area(area).Caption.empty()) {
        QToolTip::hideText();
        return;
    }
    // Root positions are device pixels; Qt places tooltips in its own (logical) pixels.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // With ratio 2, root (3000,1000) shows the tip at (1500,500).
    const QPoint at(static_cast<int>(rootX / ratio), static_cast<int>(rootY / ratio));
    QToolTip::showText(at, QString::fromStdString(manager.Area(area).Caption));
}

void TXDeskWindows::ShowPopup(int monitor, int area, TXPoint root, bool clicked) {
    TXLivePagePreview* manager = HoverManager(monitor);
    const TXImageAreaCollection* pictures = manager ? manager->Pictures(area) : nullptr;
    if (!pictures) return;
    // The pop-up is created on first use and reused; its pick handler uses the monitor and area
    // current when the pick happens.
    if (!m_pop) {
        m_pop = std::make_unique<TXHitImagesPopForm>();
        m_pop->OnPick = [this](int picture) {
            const int monitor = m_popMonitor, area = m_popArea;
            // Cleared at once, as HidePopup does, so the next hover shows the pop-up anew.
            m_popMonitor = m_popArea = -1;
            // Deferred, as a click on an area: the pop-up's own handling returns first.
            QTimer::singleShot(0, m_context.get(), [this, monitor, area, picture] {
                // The pick is dropped when the monitor has no manager by then.
                if (TXLivePagePreview* manager = HoverManager(monitor)) manager->ClickPicture(area, picture);
            });
        };
    }
    m_popMonitor = monitor;
    m_popArea = area;
    m_pop->SetPictures(PopPictures(*pictures));
    // Placed in root pixels inside the work area of the monitor under the pointer; Qt's global coordinates
    // are the virtual desktop's, in its own (logical) pixels.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The size hint is in logical pixels; scaling makes it comparable with the root rects.
    const QSize size = m_pop->sizeHint() * ratio;
    std::vector<TXMonitorArea> monitors;
    for (const auto& m : m_monitors) monitors.push_back({RootRect(m->Bounds), RootRect(m->WorkArea)});
    const TXPoint at = PlaceHitImagesPop(root, {size.width(), size.height()}, monitors);
    // Back from root to Qt's global logical coordinates: add the origin, then divide by the ratio.
    m_pop->Popup(QPoint(static_cast<int>((at.X + m_virtualOrigin.X) / ratio),
                        static_cast<int>((at.Y + m_virtualOrigin.Y) / ratio)),
                 clicked);
}

void TXDeskWindows::HidePopup() {
    m_popMonitor = m_popArea = -1;
    if (m_pop) m_pop->hide();
}

void TXDeskWindows::ShowSlide(int monitor, const TXBitmap& picture, const TXAreaCollection& hits) {
    if (monitor < 0 || monitor >= MonitorCount()) return;
    HidePopup();
    // The first slide detaches every monitor's page and takes the areas from all desktop, skin and
    // panel surfaces; later slides change only the given monitor.
    if (!m_slides) {
        m_slides = true;
        for (auto& m : m_monitors) {
            m->Manager.Detach();
            if (m->Desktop) m->Desktop->SetAreas({});
            if (m->Skin) m->Skin->SetAreas({});
            for (auto& p : m->Panels) p->SetAreas({});
        }
    }
    TXMonitorWindows& m = *m_monitors[static_cast<size_t>(monitor)];
    // Each slide manager is created once and kept, detached, after the show ends.
    if (!m.SlideManager) {
        m.SlideManager = std::make_unique<TXLivePagePreview>(monitor);
        m.SlideManager->OpenUrl = [this](const std::string& url) { return OpenUrl && OpenUrl(url); };
        m.SlideManager->OnCommand = [this](int mon, TXHitType hit, const std::string& args,
                                           const std::string& command, const std::string& name) {
            if (OnCommand) OnCommand(mon, hit, args, command, name);
        };
    }
    m.SlideManager->AttachPage(hits);
    // Without surfaces the slide's areas are attached, but nothing is drawn.
    if (!m_surfaces) return;
    if (!m.Slide) {
        m.Slide = m_surfaces->Create();
        // Escape and a click beside the areas both post OnSlideStop; ending the show is left to
        // that handler.
        auto stop = [this] {
            QTimer::singleShot(0, m_context.get(), [this] {
                if (OnSlideStop) OnSlideStop();
            });
        };
        m.Slide->OnEscape = stop;
        m.Slide->OnClick = [this, monitor, stop](int area) {
            if (area < 0) {
                stop();  // a click beside every area ends the show
                return;
            }
            QTimer::singleShot(0, m_context.get(), [this, monitor, area] {
                // The monitor or its slide manager may be gone when the timer fires.
                if (monitor >= MonitorCount() || !m_monitors[static_cast<size_t>(monitor)]->SlideManager)
                    return;
                TXLivePagePreview& manager = *m_monitors[static_cast<size_t>(monitor)]->SlideManager;
                if (manager.Pictures(area))
                    ShowPopup(monitor, area, m_pointer, true);
                else
                    manager.Click(area);
            });
        };
        m.Slide->OnHover = [this, monitor](int area, int x, int y) { Hover(monitor, area, x, y); };
    }
    m.Slide->Show(TXSurfaceKind::Slide, RootRect(m.Bounds), picture);
    std::vector<TXSurfaceArea> areas;
    for (int a = 0; a < m.SlideManager->AreaCount(); ++a)
        areas.push_back({m.SlideManager->WindowRect(a), true});
    m.Slide->SetAreas(areas);
}

void TXDeskWindows::EndSlides() {
    if (!m_slides) return;
    m_slides = false;
    QToolTip::hideText();
    HidePopup();
    for (auto& m : m_monitors) {
        if (m->Slide) m->Slide->Hide();
        if (m->SlideManager) m->SlideManager->Detach();
        m->Manager.Reparent({0, 0});  // attached again; Place puts it on the right window
    }
    // Each monitor is placed again with no picture given, so Place loads it through LoadPicture.
    for (int i = 0; i < MonitorCount(); ++i) Place(i);
}

}  // namespace vx
