// The Windows desktop (under Wine in the cross build, which has one monitor).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vexa/media/XBitmap.h"
#include "vexa/platform/XWindowsDesktop.h"

// windows.h last: its macros stay out of the headers above.
#include <windows.h>

namespace vx {
namespace {

// Reads a string value from the current user's Control Panel\Desktop key; on any failure it
// returns the "<missing>" marker, so a comparison against an expected value fails with a readable
// message.
std::wstring ReadDesktopValue(const wchar_t* name) {
    wchar_t buf[MAX_PATH] = {};
    // RegGetValueW takes the buffer's size in bytes, hence sizeof rather than MAX_PATH characters.
    DWORD size = sizeof buf;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, buf,
                     &size) != ERROR_SUCCESS)
        return L"<missing>";
    return buf;
}

TEST(WindowsDesktopTest, ListsEveryMonitorWithThePrimaryOneFirstAtTheOrigin) {
    auto desktop = CreateWindowsDesktop();
    EXPECT_EQ(desktop->Name(), "windows");
    EXPECT_EQ(desktop->Mapping(), TXWallpaperMapping::TiledFromPrimary);
    const std::vector<TXMonitorInfo> monitors = desktop->Monitors();
    // One entry per monitor the system counts; under Wine that is one.
    ASSERT_EQ(monitors.size(), static_cast<size_t>(GetSystemMetrics(SM_CMONITORS)));
    ASSERT_FALSE(monitors.empty());
    EXPECT_TRUE(monitors[0].Primary);
    // The primary monitor's bounds start at 0,0 and have the system's primary screen size.
    EXPECT_EQ(monitors[0].Bounds,
              TXRect::FromSize(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    for (size_t i = 0; i < monitors.size(); ++i) {
        SCOPED_TRACE("monitor " + std::to_string(i + 1));
        EXPECT_EQ(monitors[i].Primary, i == 0);
        EXPECT_FALSE(monitors[i].Name.empty());
        EXPECT_FALSE(monitors[i].WorkArea.IsEmpty());
        // Intersecting with the bounds leaves the work area unchanged only when it lies wholly
        // inside the monitor.
        EXPECT_EQ(monitors[i].WorkArea.Intersect(monitors[i].Bounds), monitors[i].WorkArea);
    }
}

// A change of the display (broadcast to top-level windows) or of a work area reaches OnDisplayChange through
// the desktop's window; other messages do not.
TEST(WindowsDesktopTest, DisplayAndWorkAreaChangesReachTheOwner) {
    auto desktop = CreateWindowsDesktop();
    int changes = 0;
    desktop->OnDisplayChange = [&] { ++changes; };
    HWND window = static_cast<HWND>(WindowsDesktopWindow(*desktop));
    ASSERT_NE(window, nullptr);
    // Expected is the running total of OnDisplayChange calls: a display change and a work-area
    // setting change each add one, while a setting change with another wparam and a time change
    // add nothing.
    const struct {
        UINT message;
        WPARAM wparam;
        int expected;
    } cases[] = {{WM_DISPLAYCHANGE, 32, 1},
                 {WM_SETTINGCHANGE, SPI_SETWORKAREA, 2},
                 {WM_SETTINGCHANGE, 0, 2},
                 {WM_TIMECHANGE, 0, 2}};
    for (const auto& c : cases) {
        SendMessageW(window, c.message, c.wparam, 0);
        EXPECT_EQ(changes, c.expected) << "message " << c.message;
    }
    // Destroying the desktop object must also destroy the window it created.
    desktop.reset();  // its window goes with it
    EXPECT_FALSE(IsWindow(window));
}

TEST(WindowsDesktopTest, SetsTheTiledWallpaperThroughTheRegistryAndTheSystemCall) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vexa-win-desktop";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "wallpaper.bmp";
    std::string bytes;
    // A 16 × 8 picture encoded as a bitmap file, written where the wallpaper call can open it.
    ASSERT_TRUE(EncodeImage(kBitmapClass, TXBitmap(16, 8), bytes));
    std::ofstream(file, std::ios::binary) << bytes;

    auto desktop = CreateWindowsDesktop();
    std::string error;
    // The second field of the wallpaper request is left empty.
    ASSERT_TRUE(desktop->SetWallpaper({file.string(), {}}, error)) << error;
    EXPECT_EQ(ReadDesktopValue(L"Wallpaper"), file.wstring());
    // Tiling is stored as TileWallpaper "1" together with WallpaperStyle "0".
    EXPECT_EQ(ReadDesktopValue(L"TileWallpaper"), L"1");
    EXPECT_EQ(ReadDesktopValue(L"WallpaperStyle"), L"0");
    wchar_t current[MAX_PATH] = {};
    // Reading the wallpaper back through the system call shows it was set there too, not only in
    // the registry.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0));
    EXPECT_EQ(std::wstring(current), file.wstring());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vx
