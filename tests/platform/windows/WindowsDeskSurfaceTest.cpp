// The desk surfaces on Windows (under Wine in the cross build): each kind of window at the rectangle it was
// given, its picture painted, its areas hit-tested (the topmost of overlapping ones), no focus taken but by
// the slide show, and Escape or closing ending the show. Run in a Wine desktop on an X server of its own:
// Wine makes no top-level windows without a display.
#include <gtest/gtest.h>

#include <vector>

#include "vexa/media/XBitmap.h"
#include "vexa/platform/XWindowsDeskSurface.h"

// windows.h last: its macros stay out of the headers above.
#include <windows.h>

namespace vx {
namespace {

HWND WindowOf(const IXDeskSurface& surface) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(surface.WindowId()));
}

// The monitor's rectangle (the primary one) in the surfaces' coordinates: from the virtual screen's corner.
TXRect PrimaryRect() {
    const int x = -GetSystemMetrics(SM_XVIRTUALSCREEN), y = -GetSystemMetrics(SM_YVIRTUALSCREEN);
    return TXRect::FromSize(x, y, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// A picture of Width × Height: red on its left half, blue on its right half.
TXBitmap Halves(int width, int height) {
    TXBitmap picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixel(x, y, x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu);
    return picture;
}

// The window's client area as it paints it (WM_PRINTCLIENT into a bitmap of ours), read at a point.
COLORREF PaintedAt(HWND window, int width, int height, int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colour;
}

RECT ScreenRect(const TXRect& r) {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {r.Left + x, r.Top + y, r.Right + x, r.Bottom + y};
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST(WindowsDeskSurfaceTest, EachKindShowsItsPictureAtItsRectangleAndOnlyTheSlideShowTakesTheFocus) {
    auto surfaces = CreateWindowsDeskSurfaces();
    const TXRect monitor = PrimaryRect();
    const struct {
        TXSurfaceKind Kind;
        TXRect Rect;
        bool Focused;
    } cases[] = {
        {TXSurfaceKind::Desktop, monitor, false},
        {TXSurfaceKind::Lowered, TXRect::FromSize(monitor.Left + 40, monitor.Top + 30, 64, 48), false},
        {TXSurfaceKind::Skin, TXRect::FromSize(monitor.Left, monitor.Top + 20, monitor.Width(), 300), false},
        {TXSurfaceKind::Slide, monitor, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        auto surface = surfaces->Create();
        EXPECT_EQ(surface->WindowId(), 0u);
        // A picture narrower than the window: black beyond it.
        const int pictureWidth = c.Rect.Width() - 10;
        surface->Show(c.Kind, c.Rect, Halves(pictureWidth, c.Rect.Height()));
        Pump();
        HWND window = WindowOf(*surface);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(surface->Visible());
        EXPECT_TRUE(IsWindowVisible(window));
        RECT shown;
        GetWindowRect(window, &shown);
        const RECT wanted = ScreenRect(c.Rect);
        EXPECT_EQ(shown.left, wanted.left);
        EXPECT_EQ(shown.top, wanted.top);
        EXPECT_EQ(shown.right, wanted.right);
        EXPECT_EQ(shown.bottom, wanted.bottom);
        const bool child = WindowsDeskSurfaceParent(*surface) != nullptr;
        if (!child) {  // a window of the taskbar's list and the Alt+Tab list only when it is the slide show
            EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
            EXPECT_EQ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0, !c.Focused);
        }
        EXPECT_EQ(GetFocus() == window, c.Focused);
        EXPECT_EQ(SendMessageW(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window),
                               MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
                  c.Focused ? MA_ACTIVATE : MA_NOACTIVATE);
        const int w = c.Rect.Width(), h = c.Rect.Height();
        EXPECT_EQ(PaintedAt(window, w, h, 2, h / 2), RGB(255, 0, 0));
        EXPECT_EQ(PaintedAt(window, w, h, pictureWidth - 2, h / 2), RGB(0, 0, 255));
        EXPECT_EQ(PaintedAt(window, w, h, w - 2, h / 2), RGB(0, 0, 0));
        // Shown again elsewhere: the same window moves.
        const TXRect moved = c.Rect.Offset(0, 4);
        surface->Show(c.Kind, moved, Halves(moved.Width(), moved.Height()));
        EXPECT_EQ(WindowOf(*surface), window);
        GetWindowRect(window, &shown);
        EXPECT_EQ(shown.top, ScreenRect(moved).top);
        surface->Hide();
        EXPECT_FALSE(surface->Visible());
        EXPECT_FALSE(IsWindowVisible(window));
    }
}

TEST(WindowsDeskSurfaceTest, AreasAreHitTestedWithTheTopmostTakingTheClick) {
    auto surfaces = CreateWindowsDeskSurfaces();
    auto surface = surfaces->Create();
    const TXRect rect = TXRect::FromSize(PrimaryRect().Left + 100, PrimaryRect().Top + 50, 300, 200);
    surface->Show(TXSurfaceKind::Lowered, rect, Halves(300, 200));
    // The second area lies over the first one's right part; the third has no hand cursor.
    surface->SetAreas({{{10, 10, 110, 60}, true}, {{80, 20, 150, 50}, true}, {{200, 100, 250, 150}, false}});
    std::vector<int> clicks;
    std::vector<std::vector<int>> hovers;
    surface->OnClick = [&](int area) { clicks.push_back(area); };
    surface->OnHover = [&](int area, int x, int y) { hovers.push_back({area, x, y}); };
    HWND window = WindowOf(*surface);
    const struct {
        int X, Y, Area;
    } points[] = {{20, 20, 0}, {90, 30, 1}, {100, 55, 0}, {5, 5, -1}, {210, 110, 2}, {299, 199, -1}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
        const LPARAM at = MAKELPARAM(p.X, p.Y);
        SendMessageW(window, WM_MOUSEMOVE, 0, at);
        ASSERT_FALSE(hovers.empty());
        // The pointer's position is given from the virtual screen's corner.
        EXPECT_EQ(hovers.back(), (std::vector<int>{p.Area, rect.Left + p.X, rect.Top + p.Y}));
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, p.Area == 0 || p.Area == 1 ? IDC_HAND : IDC_ARROW));
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(window, WM_LBUTTONUP, 0, at);
        ASSERT_FALSE(clicks.empty());
        EXPECT_EQ(clicks.back(), p.Area);
    }
    EXPECT_EQ(clicks.size(), 6u);
    // Staying over the same area says nothing new.
    const size_t heard = hovers.size();
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(298, 198));
    EXPECT_EQ(hovers.size(), heard);
    // The desktop's windows do not stop on Escape; the slide show does, and closing it stops it too.
    int escapes = 0;
    surface->OnEscape = [&] { ++escapes; };
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(escapes, 1);  // the handler is the owner's: only the slide show is given one
    surface->Show(TXSurfaceKind::Slide, PrimaryRect(), Halves(8, 8));
    HWND slide = WindowOf(*surface);
    SendMessageW(slide, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(escapes, 1);
    SendMessageW(slide, WM_CLOSE, 0, 0);
    EXPECT_EQ(escapes, 2);
    EXPECT_TRUE(IsWindow(slide));  // the owner ends the show
}

TEST(WindowsDeskSurfaceTest, TheDesktopsWindowsStayBelowOtherWindows) {
    auto surfaces = CreateWindowsDeskSurfaces();
    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    auto lowered = surfaces->Create();
    lowered->Show(TXSurfaceKind::Lowered, TXRect::FromSize(PrimaryRect().Left, PrimaryRect().Top, 100, 100),
                  Halves(100, 100));
    HWND window = WindowOf(*lowered);
    // Asked to the top (as a click on an ordinary window would), it stays below the other program's window.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    bool otherAbove = false;
    for (HWND w = GetWindow(window, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) otherAbove |= w == other;
    EXPECT_TRUE(otherAbove);
    DestroyWindow(other);
}

}  // namespace
}  // namespace vx
