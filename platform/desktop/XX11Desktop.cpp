// A plain X11 desktop shows the root window's background. The picture goes into a pixmap that outlives the
// program (its connection closes in RetainPermanent mode), becomes the root window's background, and is named
// in _XROOTPMAP_ID and ESETROOT_PMAP_ID, where compositors and terminals look for it and where the next
// program that sets the background finds the pixmap to release.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "XQtScreens.h"
#include "vexa/media/XBitmap.h"
#include "vexa/platform/XDesktops.h"

namespace vx {

namespace {

// Xlib reports protocol errors to one handler for the whole process (the default one exits). While a trap
// lives, the first error is kept instead.
class TXErrorTrap {
public:
    TXErrorTrap() : m_previous(XSetErrorHandler(&TXErrorTrap::Handler)) { s_code = 0; }
    ~TXErrorTrap() { XSetErrorHandler(m_previous); }
    TXErrorTrap(const TXErrorTrap&) = delete;
    TXErrorTrap& operator=(const TXErrorTrap&) = delete;
    // The first error since the last call, after the server has answered everything sent so far.
    int Take(Display* display) {
        XSync(display, False);
        const int code = s_code;
        s_code = 0;
        return code;
    }
    static std::string Text(Display* display, int code) {
        char text[256] = {};
        XGetErrorText(display, code, text, sizeof text);
        return text;
    }

private:
    static int Handler(Display*, XErrorEvent* event) {
        if (!s_code) s_code = event->error_code;
        return 0;
    }
    static inline int s_code = 0;
    int (*m_previous)(Display*, XErrorEvent*);
};

struct TXDisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using TXDisplayPtr = std::unique_ptr<Display, TXDisplayCloser>;

// How a 0xAARRGGBB colour becomes a pixel of the visual: 8-bit channels at the masks' places, every other
// bit of the depth (the alpha of a 32-bit visual) set.
struct TXPixelFormat {
    int RedShift = 16, GreenShift = 8, BlueShift = 0;
    unsigned long Filler = 0;
    unsigned long Pack(uint32_t argb) const {
        return Filler | (static_cast<unsigned long>((argb >> 16) & 0xff) << RedShift) |
               (static_cast<unsigned long>((argb >> 8) & 0xff) << GreenShift) |
               (static_cast<unsigned long>(argb & 0xff) << BlueShift);
    }
};

bool EightBitChannel(unsigned long mask, int& shift) {
    if (std::popcount(mask) != 8 || (mask >> std::countr_zero(mask)) != 0xff) return false;
    shift = std::countr_zero(mask);
    return true;
}

// The visual's format; false for anything but a 24- or 32-bit TrueColor visual with 8-bit channels.
bool PixelFormat(const Visual* visual, int depth, TXPixelFormat& format, std::string& error) {
    if (depth != 24 && depth != 32) {
        error = "the X display's root window has depth " + std::to_string(depth) +
                "; only depths 24 and 32 are served";
        return false;
    }
    if (visual->c_class != TrueColor || !EightBitChannel(visual->red_mask, format.RedShift) ||
        !EightBitChannel(visual->green_mask, format.GreenShift) ||
        !EightBitChannel(visual->blue_mask, format.BlueShift)) {
        error = "the X display's root visual is not TrueColor with 8 bits a channel";
        return false;
    }
    const unsigned long all = depth == 32 ? 0xffffffffUL : 0xffffffUL;
    format.Filler = all & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    return true;
}

// The pixmap a root property names, or None.
Pixmap PixmapProperty(Display* display, Window root, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = None;
    if (XGetWindowProperty(display, root, property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_PIXMAP && format == 32 && count == 1 && data)
        pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pixmap;
}

// Converts W pixels of a 24- or 32-bit row into the image's row Y: 32-bit pixels in the visual's byte
// order; a 32-bit source whose channels sit where the visual wants them (the usual case) a word at a time.
void ConvertRow(XImage* image, const TXPixelFormat& format, const uint8_t* s, int bpp, int w, int y) {
    auto* row = reinterpret_cast<uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && bpp == 4 && format.RedShift == 16 &&
        format.GreenShift == 8 && format.BlueShift == 0) {
        const auto filler = static_cast<uint32_t>(format.Filler);
        for (int x = 0; x < w; ++x) {
            uint32_t p;
            std::memcpy(&p, s + 4 * x, 4);
            p = (p & 0x00FFFFFFu) | filler;
            std::memcpy(row + 4 * x, &p, 4);
        }
        return;
    }
    for (int x = 0; x < w; ++x, s += bpp) {
        const unsigned long p = format.Pack(uint32_t{s[2]} << 16 | uint32_t{s[1]} << 8 | uint32_t{s[0]});
        if (image->bits_per_pixel != 32) {
            XPutPixel(image, x, y, p);
        } else if (image->byte_order == LSBFirst) {
            row[4 * x] = static_cast<uint8_t>(p), row[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(p >> 16), row[4 * x + 3] = static_cast<uint8_t>(p >> 24);
        } else {
            row[4 * x] = static_cast<uint8_t>(p >> 24), row[4 * x + 1] = static_cast<uint8_t>(p >> 16);
            row[4 * x + 2] = static_cast<uint8_t>(p >> 8), row[4 * x + 3] = static_cast<uint8_t>(p);
        }
    }
}

// Two bands of rows in memory shared with the X server (MIT-SHM), where the server offers it and can reach
// our memory (it runs on this machine, in our reach): the server copies the pixels from there instead of
// reading them through the connection. One band is filled while the server copies the other.
class TXSharedBands {
public:
    TXSharedBands(Display* display, Visual* visual, int depth, int width, int rows, TXErrorTrap& trap)
        : m_display(display) {
        if (!XShmQueryExtension(display)) return;
        for (XImage*& image : m_images) {
            image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &m_info,
                                    static_cast<unsigned>(width), static_cast<unsigned>(rows));
            if (!image) return;
        }
        const size_t band = static_cast<size_t>(m_images[0]->bytes_per_line) * static_cast<size_t>(rows);
        m_info.shmid = shmget(IPC_PRIVATE, 2 * band, IPC_CREAT | 0600);
        if (m_info.shmid < 0) return;
        void* address = shmat(m_info.shmid, nullptr, 0);
        if (address != reinterpret_cast<void*>(-1)) {
            m_info.shmaddr = static_cast<char*>(address);
            m_info.readOnly = True;
            m_images[0]->data = m_info.shmaddr;
            m_images[1]->data = m_info.shmaddr + band;
            m_attached = XShmAttach(display, &m_info) && trap.Take(display) == 0;
        }
        // The segment goes with its last user, however the program ends.
        shmctl(m_info.shmid, IPC_RMID, nullptr);
    }
    ~TXSharedBands() {
        if (m_attached) {
            XShmDetach(m_display, &m_info);
            XSync(m_display, False);  // the server has copied everything before the memory goes
        }
        if (m_info.shmaddr) shmdt(m_info.shmaddr);
        for (XImage* image : m_images)
            if (image) {
                image->data = nullptr;
                XDestroyImage(image);
            }
    }
    TXSharedBands(const TXSharedBands&) = delete;
    TXSharedBands& operator=(const TXSharedBands&) = delete;
    bool Attached() const { return m_attached; }
    XImage* Band(int index) { return m_images[index & 1]; }

private:
    Display* m_display;
    XShmSegmentInfo m_info{};
    XImage* m_images[2] = {};
    bool m_attached = false;
};

// Draws the pictures at their places in the pixmap (later ones over earlier ones); the rest of the pixmap is
// black. The pixels go to the server in bands of rows, so that only a band is converted at a time (a desktop
// of two 4K monitors would otherwise take another 50 MB at once): through shared memory where the server
// takes it, else through the connection.
void DrawPictures(Display* display, Pixmap pixmap, Visual* visual, int depth, const TXPixelFormat& format,
                  int width, int height, const std::vector<TXPlacedPicture>& pictures, TXErrorTrap& trap) {
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, format.Pack(0));
    XFillRectangle(display, pixmap, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    constexpr int kBandRows = 64;
    for (const TXPlacedPicture& placed : pictures) {
        if (!placed.Picture) continue;
        const TXBitmap& picture = *placed.Picture;
        // The part of the picture inside the pixmap.
        const int sx = std::max(0, -placed.At.X), sy = std::max(0, -placed.At.Y);
        const int tx = std::max(0, placed.At.X), ty = std::max(0, placed.At.Y);
        const int w = std::min(picture.Width() - sx, width - tx),
                  h = std::min(picture.Height() - sy, height - ty);
        if (w <= 0 || h <= 0) continue;
        const int band = std::min(h, kBandRows);
        const int bpp = picture.BytesPerPixel();
        auto convert = [&](XImage* image, int top, int rows) {
            for (int y = 0; y < rows; ++y)
                ConvertRow(image, format, picture.ScanLine(sy + top + y) + static_cast<ptrdiff_t>(sx) * bpp,
                           bpp, w, y);
        };
        if (TXSharedBands shared(display, visual, depth, w, band, trap); shared.Attached()) {
            for (int top = 0, index = 0; top < h; top += band, ++index) {
                const int rows = std::min(band, h - top);
                XImage* image = shared.Band(index);
                convert(image, top, rows);
                // The other band's copy is done (its memory is filled next), this one's begins.
                XSync(display, False);
                XShmPutImage(display, pixmap, gc, image, 0, 0, tx, ty + top, static_cast<unsigned>(w),
                             static_cast<unsigned>(rows), False);
            }
            continue;
        }
        XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(w), static_cast<unsigned>(band), 32, 0);
        if (!image) continue;
        std::vector<char> data(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(band));
        image->data = data.data();
        for (int top = 0; top < h; top += band) {
            const int rows = std::min(band, h - top);
            convert(image, top, rows);
            XPutImage(display, pixmap, gc, image, 0, 0, tx, ty + top, static_cast<unsigned>(w),
                      static_cast<unsigned>(rows));
        }
        image->data = nullptr;  // the vector owns the pixels
        XDestroyImage(image);
    }
    XFreeGC(display, gc);
}

class TXX11Desktop : public TXQtScreenDesktop {
public:
    explicit TXX11Desktop(std::string display) : m_display(std::move(display)) {}
    std::string Name() const override { return "x11"; }
    TXWallpaperMapping Mapping() const override { return TXWallpaperMapping::SpannedFromVirtual; }
    bool ShowsFromMemory() const override { return true; }

    bool SetWallpaper(const TXWallpaperPictures& pictures, std::string& error) override {
        error.clear();
        // The pictures in memory when the engine hands them over; else the desktop picture read back.
        TXBitmap picture;
        std::vector<TXPlacedPicture> placed = pictures.Placed;
        if (placed.empty()) {
            // The file's bytes go once they are decoded.
            std::ifstream in(pictures.Desktop, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            if (!in.is_open() || in.bad()) {
                error = "the desktop picture \"" + pictures.Desktop + "\" cannot be read";
                return false;
            }
            if (bytes.empty() || !DecodeImage(kBitmapClass, bytes, picture)) {
                error = "the desktop picture \"" + pictures.Desktop + "\" is not a readable BMP file";
                return false;
            }
            placed.push_back({&picture, {0, 0}});
        }
        const char* name = m_display.empty() ? nullptr : m_display.c_str();
        const std::string shownName = name ? m_display : ProcessEnvironment("DISPLAY");
        TXDisplayPtr display(XOpenDisplay(name));
        if (!display) {
            error = "the X display \"" + shownName + "\" cannot be opened";
            return false;
        }
        Display* d = display.get();
        const int screen = DefaultScreen(d);
        const Window root = RootWindow(d, screen);
        const int depth = DefaultDepth(d, screen);
        Visual* visual = DefaultVisual(d, screen);
        TXPixelFormat format;
        if (!PixelFormat(visual, depth, format, error)) return false;
        const int width = DisplayWidth(d, screen), height = DisplayHeight(d, screen);

        TXErrorTrap trap;
        // The pixmap lives on a connection of its own whose resources the server keeps when it closes.
        Pixmap pixmap = None;
        {
            TXDisplayPtr keeper(XOpenDisplay(name));
            if (!keeper) {
                error = "the X display \"" + shownName + "\" cannot be opened";
                return false;
            }
            Display* k = keeper.get();
            XSetCloseDownMode(k, RetainPermanent);
            pixmap = XCreatePixmap(k, RootWindow(k, screen), static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), static_cast<unsigned>(depth));
            int code = trap.Take(k);
            if (!code) {
                DrawPictures(k, pixmap, DefaultVisual(k, screen), depth, format, width, height, placed, trap);
                code = trap.Take(k);
            }
            if (code) {
                XSetCloseDownMode(k, DestroyAll);  // nothing of this connection is kept
                error = "the X server refused the wallpaper pixmap: " + TXErrorTrap::Text(k, code);
                return false;
            }
        }

        // The previous pixmap of a program that set the background this way is released with its
        // connection's resources; one that some other program put there without ESETROOT_PMAP_ID is not
        // ours to release.
        const Atom rootAtom = XInternAtom(d, "_XROOTPMAP_ID", False);
        const Atom esetrootAtom = XInternAtom(d, "ESETROOT_PMAP_ID", False);
        const Pixmap oldRoot = PixmapProperty(d, root, rootAtom);
        const Pixmap oldEsetroot = PixmapProperty(d, root, esetrootAtom);
        if (oldRoot != None && oldRoot == oldEsetroot && oldRoot != pixmap) {
            XKillClient(d, oldRoot);
            trap.Take(d);  // it may be gone already
        }
        XChangeProperty(d, root, rootAtom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
        XChangeProperty(d, root, esetrootAtom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
        XSetWindowBackgroundPixmap(d, root, pixmap);
        XClearWindow(d, root);
        if (const int code = trap.Take(d)) {
            XKillClient(d, pixmap);
            XSync(d, False);
            error = "the X server refused the root window's background: " + TXErrorTrap::Text(d, code);
            return false;
        }
        return true;
    }

private:
    std::string m_display;
};

}  // namespace

std::unique_ptr<IXDesktop> CreateX11Desktop(const std::string& display) {
    return std::make_unique<TXX11Desktop>(display);
}

std::string DisplayProblem(const TXEnvironment& env) {
    // Wayland's display is the toolkit's to open; X11's one is tried here, where failing costs nothing.
    const std::string platform = env("QT_QPA_PLATFORM");
    if (!env("WAYLAND_DISPLAY").empty() || (!platform.empty() && platform.rfind("xcb", 0) != 0)) return {};
    const std::string name = env("DISPLAY");
    if (name.empty()) return {};
    TXDisplayPtr display(XOpenDisplay(name.c_str()));
    if (display) return {};
    return "the X display \"" + name +
           "\" cannot be reached (is its X server running, and may this user open it?)";
}

}  // namespace vx
