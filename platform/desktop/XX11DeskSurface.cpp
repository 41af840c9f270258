// The desk surfaces on X11: plain Xlib windows on a connection of their own whose background pixmap is the
// picture (the server repaints them, nothing of ours runs at idle), read by the Qt event loop.
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "vexa/media/XBitmap.h"
#include "vexa/platform/XDeskSurface.h"

// Xlib's macros (Status, Bool, None) last: Qt's headers must come before them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace vx {
namespace {

int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}
int Bits(unsigned long mask) {
    int n = 0;
    for (; mask; mask >>= 1) n += static_cast<int>(mask & 1);
    return n;
}

class TXX11Surfaces;

class TXX11Surface final : public IXDeskSurface {
public:
    explicit TXX11Surface(TXX11Surfaces& owner) : m_owner(owner) {}
    ~TXX11Surface() override;
    void Show(TXSurfaceKind kind, const TXRect& rect, const TXBitmap& picture) override;
    void Hide() override;
    bool Visible() const override { return m_visible; }
    TXRect Rect() const override { return m_rect; }
    void SetAreas(std::vector<TXSurfaceArea> areas) override {
        m_areas = std::move(areas);
        m_hovered = -2;  // the cursor is set again at the next motion
    }
    uint64_t WindowId() const override { return m_window; }
    void Event(XEvent& event);

private:
    int AreaAt(int x, int y) const { return SurfaceAreaAt(m_areas, x, y); }
    void Create(TXSurfaceKind kind, const TXRect& rect);
    void SetHints(TXSurfaceKind kind);

    TXX11Surfaces& m_owner;
    unsigned long m_window = 0, m_pixmap = 0;
    TXSurfaceKind m_kind = TXSurfaceKind::Desktop;
    TXRect m_rect;
    bool m_visible = false;
    std::vector<TXSurfaceArea> m_areas;
    int m_hovered = -2;
};

class TXX11Surfaces final : public IXDeskSurfaces {
public:
    explicit TXX11Surfaces(Display* display) : m_display(display) {
        m_hand = XCreateFontCursor(m_display, XC_hand2);
        m_arrow = XCreateFontCursor(m_display, XC_left_ptr);
        m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { Drain(); });
    }
    ~TXX11Surfaces() override {
        m_notifier.reset();
        XFreeCursor(m_display, m_hand);
        XFreeCursor(m_display, m_arrow);
        XCloseDisplay(m_display);
    }
    std::unique_ptr<IXDeskSurface> Create() override { return std::make_unique<TXX11Surface>(*this); }
    bool DesktopDrawnByOthers() override {
        const Window root = DefaultRootWindow(m_display);
        const ::Atom list = Intern("_NET_CLIENT_LIST"), type = Intern("_NET_WM_WINDOW_TYPE"),
                     desktop = Intern("_NET_WM_WINDOW_TYPE_DESKTOP");
        std::vector<Window> clients = WindowsOf(root, list);
        for (Window w : clients) {
            if (m_surfaces.count(w)) continue;
            for (Window t : WindowsOf(w, type, XA_ATOM))
                if (t == desktop) return true;
        }
        return false;
    }

    ::Atom Intern(const char* name) { return XInternAtom(m_display, name, False); }
    Display* display() const { return m_display; }
    Cursor Hand() const { return m_hand; }
    Cursor Arrow() const { return m_arrow; }
    void Add(unsigned long window, TXX11Surface* surface) { m_surfaces[window] = surface; }
    void Remove(unsigned long window) { m_surfaces.erase(window); }
    // Events may wait in Xlib's queue after a call that read the connection: read them from the loop.
    void DrainLater() {
        QTimer::singleShot(0, m_notifier.get(), [this] { Drain(); });
    }

    // The picture as a pixmap of the screen's depth (TrueColor visuals).
    Pixmap PixmapOf(const TXBitmap& picture, int width, int height) {
        const int screen = DefaultScreen(m_display);
        Visual* visual = DefaultVisual(m_display, screen);
        const int depth = DefaultDepth(m_display, screen);
        const Pixmap pixmap =
            XCreatePixmap(m_display, DefaultRootWindow(m_display), static_cast<unsigned>(width),
                          static_cast<unsigned>(height), static_cast<unsigned>(depth));
        GC gc = XCreateGC(m_display, pixmap, 0, nullptr);
        XSetForeground(m_display, gc, BlackPixel(m_display, screen));
        XFillRectangle(m_display, pixmap, gc, 0, 0, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
        const int w = std::min(width, picture.Width()), h = std::min(height, picture.Height());
        // The pixels go to the server in bands of rows: only a band is converted at a time (a 4K monitor's
        // picture would otherwise take another 33 MB at once).
        constexpr int kBandRows = 64;
        const int band = std::min(h, kBandRows);
        XImage* image = w > 0 && h > 0 ? XCreateImage(m_display, visual, static_cast<unsigned>(depth),
                                                      ZPixmap, 0, nullptr, static_cast<unsigned>(w),
                                                      static_cast<unsigned>(band), 32, 0)
                                       : nullptr;
        if (image) {
            std::vector<char> data(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(band));
            image->data = data.data();
            const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
            int shifts[3], losses[3];
            for (int c = 0; c < 3; ++c)
                shifts[c] = Shift(masks[c]), losses[c] = 8 - std::min(8, Bits(masks[c]));
            // 32-bit pixels where the visual wants its channels (the usual case) go a word at a time.
            const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                                picture.BitsPerPixel() == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 &&
                                masks[2] == 0xFF;
            for (int top = 0; top < h; top += band) {
                const int rows = std::min(band, h - top);
                for (int y = 0; y < rows && direct; ++y) {
                    const uint8_t* s = picture.ScanLine(top + y);
                    auto* t = reinterpret_cast<uint8_t*>(data.data()) +
                              static_cast<size_t>(y) * image->bytes_per_line;
                    for (int x = 0; x < w; ++x) {
                        uint32_t p;
                        std::memcpy(&p, s + 4 * x, 4);
                        p &= 0x00FFFFFFu;
                        std::memcpy(t + 4 * x, &p, 4);
                    }
                }
                for (int y = 0; y < rows && !direct; ++y)
                    for (int x = 0; x < w; ++x) {
                        const uint32_t argb = picture.Pixel(x, top + y);
                        const uint32_t channel[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
                        unsigned long p = 0;
                        for (int c = 0; c < 3; ++c)
                            p |= (static_cast<unsigned long>(channel[c] >> losses[c]) << shifts[c]);
                        XPutPixel(image, x, y, p);
                    }
                XPutImage(m_display, pixmap, gc, image, 0, 0, 0, top, static_cast<unsigned>(w),
                          static_cast<unsigned>(rows));
            }
            image->data = nullptr;  // the vector owns the pixels
            XDestroyImage(image);
        }
        XFreeGC(m_display, gc);
        return pixmap;
    }

private:
    std::vector<Window> WindowsOf(Window w, ::Atom property, ::Atom type = XA_WINDOW) {
        std::vector<Window> out;
        ::Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, w, property, 0, 4096, False, type, &actual, &format, &count, &after,
                               &data) == Success &&
            data && format == 32)
            out.assign(reinterpret_cast<unsigned long*>(data),
                       reinterpret_cast<unsigned long*>(data) + count);
        if (data) XFree(data);
        return out;
    }
    void Drain() {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            const auto found = m_surfaces.find(event.xany.window);
            // The handlers may free surfaces: each event looks its window up afresh.
            if (found != m_surfaces.end()) found->second->Event(event);
        }
    }

    Display* m_display;
    Cursor m_hand = 0, m_arrow = 0;
    std::map<unsigned long, TXX11Surface*> m_surfaces;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

TXX11Surface::~TXX11Surface() {
    Display* d = m_owner.display();
    if (m_window) {
        m_owner.Remove(m_window);
        XDestroyWindow(d, m_window);
    }
    if (m_pixmap) XFreePixmap(d, m_pixmap);
    XFlush(d);
}

void TXX11Surface::Create(TXSurfaceKind kind, const TXRect& rect) {
    Display* d = m_owner.display();
    XSetWindowAttributes attributes{};
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                            KeyPressMask | StructureNotifyMask;
    attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
    m_window = XCreateWindow(d, DefaultRootWindow(d), rect.Left, rect.Top,
                             static_cast<unsigned>(std::max(1, rect.Width())),
                             static_cast<unsigned>(std::max(1, rect.Height())), 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    m_kind = kind;
    m_owner.Add(m_window, this);
    XStoreName(d, m_window, kind == TXSurfaceKind::Slide ? "Vexa slide show" : "Vexa desktop");
    // A class of its own: not the program's windows that the user (or a script) looks for by "vexa".
    XClassHint cls{const_cast<char*>("desk-surface"), const_cast<char*>("DeskSurface")};
    XSetClassHint(d, m_window, &cls);
    // Closing the slide-show window stops the show (as Escape does): the window manager asks through
    // WM_DELETE_WINDOW.
    ::Atom protocols[] = {m_owner.Intern("WM_DELETE_WINDOW")};
    XSetWMProtocols(d, m_window, protocols, 1);
    SetHints(kind);
}

void TXX11Surface::SetHints(TXSurfaceKind kind) {
    Display* d = m_owner.display();
    XSizeHints size{};
    size.flags = USPosition | USSize | PPosition | PSize;
    size.x = m_rect.Left, size.y = m_rect.Top, size.width = m_rect.Width(), size.height = m_rect.Height();
    XSetWMNormalHints(d, m_window, &size);
    XWMHints wm{};
    wm.flags = InputHint;
    wm.input = kind == TXSurfaceKind::Slide ? True : False;  // only the slide show takes the keyboard
    XSetWMHints(d, m_window, &wm);
    // A lowered window is typed as a utility window: a dock would make the window manager reserve its space.
    // The skin is a desktop window: kept below, a frameless window of a monitor's size would count as full
    // screen to some window managers (openbox) and cover panels and trays that reserve no edge.
    const bool desktop = kind == TXSurfaceKind::Desktop || kind == TXSurfaceKind::Skin;
    const ::Atom shownType = m_owner.Intern(desktop                        ? "_NET_WM_WINDOW_TYPE_DESKTOP"
                                            : kind == TXSurfaceKind::Slide ? "_NET_WM_WINDOW_TYPE_NORMAL"
                                                                           : "_NET_WM_WINDOW_TYPE_UTILITY");
    XChangeProperty(d, m_window, m_owner.Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&shownType), 1);
    std::vector<::Atom> states;
    if (kind == TXSurfaceKind::Slide) {
        states = {m_owner.Intern("_NET_WM_STATE_FULLSCREEN"), m_owner.Intern("_NET_WM_STATE_ABOVE"),
                  m_owner.Intern("_NET_WM_STATE_SKIP_TASKBAR"), m_owner.Intern("_NET_WM_STATE_SKIP_PAGER")};
    } else {
        states = {m_owner.Intern("_NET_WM_STATE_BELOW"), m_owner.Intern("_NET_WM_STATE_STICKY"),
                  m_owner.Intern("_NET_WM_STATE_SKIP_TASKBAR"), m_owner.Intern("_NET_WM_STATE_SKIP_PAGER")};
    }
    XChangeProperty(d, m_window, m_owner.Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    // No title bar or frame (Motif hints: decorations 0).
    const long motif[5] = {2, 0, 0, 0, 0};
    const ::Atom motifAtom = m_owner.Intern("_MOTIF_WM_HINTS");
    XChangeProperty(d, m_window, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    // On every desktop.
    const long all = 0xFFFFFFFF;
    XChangeProperty(d, m_window, m_owner.Intern("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&all), 1);
}

void TXX11Surface::Show(TXSurfaceKind kind, const TXRect& rect, const TXBitmap& picture) {
    Display* d = m_owner.display();
    // Another kind is another window: the window manager reads the type only when a window is mapped.
    if (m_window && kind != m_kind) {
        m_owner.Remove(m_window);
        XDestroyWindow(d, m_window);
        m_window = 0;
        m_visible = false;
    }
    m_rect = rect;
    if (!m_window) Create(kind, rect);
    const Pixmap pixmap = m_owner.PixmapOf(picture, std::max(1, rect.Width()), std::max(1, rect.Height()));
    XSetWindowBackgroundPixmap(d, m_window, pixmap);
    if (m_pixmap) XFreePixmap(d, m_pixmap);
    m_pixmap = pixmap;
    if (m_visible) {
        XMoveResizeWindow(d, m_window, rect.Left, rect.Top, static_cast<unsigned>(std::max(1, rect.Width())),
                          static_cast<unsigned>(std::max(1, rect.Height())));
        XClearWindow(d, m_window);
    } else {
        XMapWindow(d, m_window);
        // Window managers may place a new window where they like; the surface belongs where it was asked.
        XMoveWindow(d, m_window, rect.Left, rect.Top);
        // The skin goes over the desktop's own windows (ours, or a file manager's with the icons).
        if (kind == TXSurfaceKind::Skin) XRaiseWindow(d, m_window);
        m_visible = true;
    }
    XFlush(d);
    m_owner.DrainLater();
}

void TXX11Surface::Hide() {
    if (!m_window || !m_visible) return;
    XUnmapWindow(m_owner.display(), m_window);
    XFlush(m_owner.display());
    m_visible = false;
}

void TXX11Surface::Event(XEvent& event) {
    Display* d = m_owner.display();
    switch (event.type) {
        case MotionNotify: {
            const int area = AreaAt(event.xmotion.x, event.xmotion.y);
            if (area == m_hovered) return;
            m_hovered = area;
            XDefineCursor(
                d, m_window,
                area >= 0 && m_areas[static_cast<size_t>(area)].Hand ? m_owner.Hand() : m_owner.Arrow());
            XFlush(d);
            if (OnHover) OnHover(area, event.xmotion.x_root, event.xmotion.y_root);
            return;
        }
        case LeaveNotify:
            if (m_hovered >= 0 && OnHover) OnHover(-1, event.xcrossing.x_root, event.xcrossing.y_root);
            m_hovered = -1;
            return;
        case ButtonPress:
            if (event.xbutton.button == Button1 && OnClick) OnClick(AreaAt(event.xbutton.x, event.xbutton.y));
            return;
        case KeyPress:
            if (XLookupKeysym(&event.xkey, 0) == XK_Escape && OnEscape) OnEscape();
            return;
        case ClientMessage:
            if (static_cast<::Atom>(event.xclient.data.l[0]) == m_owner.Intern("WM_DELETE_WINDOW") &&
                OnEscape)
                OnEscape();
            return;
        case MapNotify:
            if (m_kind == TXSurfaceKind::Slide) {
                // The show takes the keyboard, so that Escape reaches it.
                XSetInputFocus(d, m_window, RevertToPointerRoot, CurrentTime);
                XFlush(d);
            }
            return;
        default:
            return;
    }
}

}  // namespace

std::unique_ptr<IXDeskSurfaces> CreateDeskSurfaces(const std::string& name, std::string& why) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if ((wayland && *wayland) || (session && std::string(session) == "wayland")) {
        why =
            "a Wayland session places no windows of ours on the desktop: the wallpaper stays a picture, and "
            "its commands are in the tray menu and in \"vexa --command\"";
        return nullptr;
    }
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display) {
        why = "the X display cannot be opened: the wallpaper stays a picture";
        return nullptr;
    }
    return std::make_unique<TXX11Surfaces>(display);
}

}  // namespace vx
