// The desk surfaces on Windows: plain windows of a class of our own whose picture is a bitmap of their own,
// hit-testing their areas themselves.
#include "vexa/platform/XWindowsDeskSurface.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "vexa/media/XBitmap.h"

namespace vx {
namespace {

constexpr wchar_t kSurfaceClass[] = L"VexaDeskSurface";
// Progman makes the WorkerW window between the icons and the wallpaper when it gets this message.
constexpr UINT kSpawnWorker = 0x052C;

BOOL CALLBACK FindIconsHost(HWND window, LPARAM found) {
    if (!FindWindowExW(window, nullptr, L"SHELLDLL_DefView", nullptr)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The top-level window that holds Explorer's desktop icons (Progman, or a WorkerW); null without Explorer.
HWND IconsHost() {
    HWND host = nullptr;
    EnumWindows(FindIconsHost, reinterpret_cast<LPARAM>(&host));
    return host;
}

// The WorkerW behind the icons: the top-level one after the icons' host, or (newer Explorers) Progman's
// child; null when there is none.
HWND WallpaperWorker() {
    HWND progman = FindWindowW(L"Progman", nullptr);
    if (!progman) return nullptr;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(progman, kSpawnWorker, 0xD, 0x1, SMTO_NORMAL, 1000, &result);
    if (HWND host = IconsHost())
        if (HWND worker = FindWindowExW(nullptr, host, L"WorkerW", nullptr)) return worker;
    return FindWindowExW(progman, nullptr, L"WorkerW", nullptr);
}

// The virtual screen's top-left corner in screen coordinates (surfaces count from it).
POINT VirtualOrigin() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
}

LRESULT CALLBACK SurfaceProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class TXWindowsSurface final : public IXDeskSurface {
public:
    ~TXWindowsSurface() override {
        Destroy();
        if (m_bitmap) DeleteObject(m_bitmap);
    }
    void Show(TXSurfaceKind kind, const TXRect& rect, const TXBitmap& picture) override {
        if (m_window && kind != m_kind) Destroy();  // another kind is another window
        m_kind = kind;
        m_rect = rect;
        if (!m_window) Create();
        if (!m_window) return;
        SetPicture(picture);
        Place();
        if (!m_visible) {
            ShowWindow(m_window, kind == TXSurfaceKind::Slide ? SW_SHOW : SW_SHOWNOACTIVATE);
            m_visible = true;
            if (kind == TXSurfaceKind::Slide) {  // the show takes the keyboard, so that Escape reaches it
                SetForegroundWindow(m_window);
                SetFocus(m_window);
            }
        }
        InvalidateRect(m_window, nullptr, FALSE);
    }
    void Hide() override {
        if (!m_window || !m_visible) return;
        ShowWindow(m_window, SW_HIDE);
        m_visible = false;
    }
    bool Visible() const override { return m_visible; }
    TXRect Rect() const override { return m_rect; }
    void SetAreas(std::vector<TXSurfaceArea> areas) override {
        m_areas = std::move(areas);
        m_hovered = -2;  // the cursor is set again at the next motion
    }
    uint64_t WindowId() const override { return reinterpret_cast<uintptr_t>(m_window); }
    HWND Parent() const { return m_parent; }

    LRESULT Message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
            case WM_MOUSEACTIVATE:  // a click does not activate the desktop's windows
                return m_kind == TXSurfaceKind::Slide ? MA_ACTIVATE : MA_NOACTIVATE;
            case WM_WINDOWPOSCHANGING:
                KeepInLayer(*reinterpret_cast<WINDOWPOS*>(lparam));
                return 0;
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(window, &ps);
                Paint(dc);
                EndPaint(window, &ps);
                return 0;
            }
            case WM_PRINTCLIENT:
                Paint(reinterpret_cast<HDC>(wparam));
                return 0;
            case WM_SETCURSOR:
                if (LOWORD(lparam) != HTCLIENT) break;
                SetCursor(LoadCursorA(nullptr, Hand(m_hovered) ? IDC_HAND : IDC_ARROW));
                return TRUE;
            case WM_MOUSEMOVE: {
                if (!m_tracking) {
                    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
                    m_tracking = TrackMouseEvent(&track) != FALSE;
                }
                const int area = SurfaceAreaAt(m_areas, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
                if (area == m_hovered) return 0;
                m_hovered = area;
                SetCursor(LoadCursorA(nullptr, Hand(area) ? IDC_HAND : IDC_ARROW));
                const POINT root = Root(lparam);
                if (OnHover) OnHover(area, root.x, root.y);
                return 0;
            }
            case WM_MOUSELEAVE: {
                m_tracking = false;
                const bool was = m_hovered >= 0;
                m_hovered = -1;
                if (was && OnHover) {
                    POINT p;
                    GetCursorPos(&p);
                    const POINT origin = VirtualOrigin();
                    OnHover(-1, p.x - origin.x, p.y - origin.y);
                }
                return 0;
            }
            case WM_LBUTTONDOWN:
                if (OnClick) OnClick(SurfaceAreaAt(m_areas, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
                return 0;
            case WM_KEYDOWN:
                if (wparam == VK_ESCAPE && OnEscape) OnEscape();
                return 0;
            case WM_CLOSE:  // closing the slide show stops it, as Escape does; the window stays ours
                if (OnEscape) OnEscape();
                return 0;
            default:
                break;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

private:
    bool Hand(int area) const {
        return area >= 0 && area < static_cast<int>(m_areas.size()) && m_areas[area].Hand;
    }
    // A client position as a position of the virtual screen counted from its top-left corner.
    POINT Root(LPARAM lparam) const {
        POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        ClientToScreen(m_window, &p);
        const POINT origin = VirtualOrigin();
        return {p.x - origin.x, p.y - origin.y};
    }
    void Create() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW cls = {};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = SurfaceProc;
        cls.hInstance = instance;
        cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        cls.lpszClassName = kSurfaceClass;
        RegisterClassExW(&cls);  // fails harmlessly when it is registered already
        m_parent = m_kind == TXSurfaceKind::Desktop ? WallpaperWorker() : nullptr;
        DWORD style = WS_POPUP | WS_CLIPCHILDREN, exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        if (m_parent) {
            style = WS_CHILD | WS_CLIPSIBLINGS;
            exStyle = WS_EX_NOACTIVATE;
        } else if (m_kind == TXSurfaceKind::Slide) {
            exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        }
        const wchar_t* title = m_kind == TXSurfaceKind::Slide ? L"Vexa slide show" : L"Vexa desktop";
        m_window = CreateWindowExW(exStyle, kSurfaceClass, title, style, 0, 0, 1, 1, m_parent, nullptr,
                                   instance, this);
        m_visible = false;
        m_hovered = -2;
    }
    void Destroy() {
        if (!m_window) return;
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
        m_window = nullptr;
        m_parent = nullptr;
        m_visible = false;
        m_tracking = false;
    }
    // Where the window goes among the others (the window SetWindowPos puts it below); null: where it is.
    HWND Layer() const {
        switch (m_kind) {
            case TXSurfaceKind::Slide:
                return HWND_TOPMOST;
            case TXSurfaceKind::Desktop:
                return HWND_BOTTOM;  // no Explorer (with one it is the WorkerW's child)
            case TXSurfaceKind::Lowered:
            case TXSurfaceKind::Skin:
                break;
        }
        // Just above the icons' host (which Windows keeps at the bottom), below every other window.
        const HWND host = IconsHost();
        if (!host) return HWND_BOTTOM;
        const HWND above = GetWindow(host, GW_HWNDPREV);
        if (above == m_window) return nullptr;
        return above ? above : HWND_TOP;
    }
    void KeepInLayer(WINDOWPOS& pos) const {
        if (m_parent || m_kind == TXSurfaceKind::Slide || (pos.flags & SWP_NOZORDER)) return;
        const HWND layer = Layer();
        if (layer)
            pos.hwndInsertAfter = layer;
        else
            pos.flags |= SWP_NOZORDER;
    }
    void Place() {
        const POINT origin = VirtualOrigin();
        POINT corners[2] = {{m_rect.Left + origin.x, m_rect.Top + origin.y},
                            {m_rect.Right + origin.x, m_rect.Bottom + origin.y}};
        if (m_parent) MapWindowPoints(HWND_DESKTOP, m_parent, corners, 2);
        const HWND layer = m_parent ? HWND_TOP : Layer();
        SetWindowPos(m_window, layer, corners[0].x, corners[0].y, std::max(1L, corners[1].x - corners[0].x),
                     std::max(1L, corners[1].y - corners[0].y), SWP_NOACTIVATE | (layer ? 0 : SWP_NOZORDER));
    }
    // The picture into a bitmap of the window's size: black where the picture does not reach.
    void SetPicture(const TXBitmap& picture) {
        const int width = std::max(1, m_rect.Width()), height = std::max(1, m_rect.Height());
        if (m_bitmap) DeleteObject(m_bitmap);
        m_bitmap = nullptr;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!m_bitmap || !bits) return;
        auto* rows = static_cast<uint8_t*>(bits);
        const size_t stride = static_cast<size_t>(width) * 4;
        std::memset(rows, 0, stride * static_cast<size_t>(height));
        const int w = std::min(width, picture.Width()), h = std::min(height, picture.Height());
        const int bytes = picture.BytesPerPixel();
        for (int y = 0; y < h; ++y) {
            const uint8_t* from = picture.ScanLine(y);
            uint8_t* to = rows + stride * static_cast<size_t>(y);
            if (bytes == 4) {
                std::memcpy(to, from, static_cast<size_t>(w) * 4);  // both B, G, R, A
                continue;
            }
            for (int x = 0; x < w; ++x, from += bytes, to += 4) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = 255;
            }
        }
        GdiFlush();
    }
    void Paint(HDC dc) const {
        if (!m_bitmap) return;
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, m_bitmap);
        BitBlt(dc, 0, 0, std::max(1, m_rect.Width()), std::max(1, m_rect.Height()), source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }

    HWND m_window = nullptr, m_parent = nullptr;
    HBITMAP m_bitmap = nullptr;
    TXSurfaceKind m_kind = TXSurfaceKind::Desktop;
    TXRect m_rect;
    bool m_visible = false, m_tracking = false;
    std::vector<TXSurfaceArea> m_areas;
    int m_hovered = -2;
};

LRESULT CALLBACK SurfaceProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* surface = reinterpret_cast<TXWindowsSurface*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return surface ? surface->Message(window, message, wparam, lparam)
                   : DefWindowProcW(window, message, wparam, lparam);
}

class TXWindowsSurfaces final : public IXDeskSurfaces {
public:
    std::unique_ptr<IXDeskSurface> Create() override { return std::make_unique<TXWindowsSurface>(); }
    // Explorer draws the desktop's icons over it, and they take the clicks: areas go into windows of their
    // own.
    bool DesktopDrawnByOthers() override { return IconsHost() != nullptr; }
};

}  // namespace

std::unique_ptr<IXDeskSurfaces> CreateWindowsDeskSurfaces() {
    return std::make_unique<TXWindowsSurfaces>();
}

std::unique_ptr<IXDeskSurfaces> CreateDeskSurfaces(const std::string&, std::string&) {
    return CreateWindowsDeskSurfaces();
}

void* WindowsDeskSurfaceParent(IXDeskSurface& surface) {
    auto* own = dynamic_cast<TXWindowsSurface*>(&surface);
    return own ? own->Parent() : nullptr;
}

}  // namespace vx
