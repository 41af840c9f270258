/*
 * Reports the monitors of a Windows desktop, sets its wallpaper and tells its owner when the
 * display layout or work area changes. The constructor registers a window class and makes a hidden
 * window whose user data points back at the object. ChangesProc reads that pointer and calls
 * Changed, which runs OnDisplayChange if one is set. Monitors gathers the monitors through
 * AddMonitor, puts the primary first and moves every rectangle so that the primary's top left is
 * 0, 0. SetWallpaper writes tiling values to the user's desktop settings and then asks the system
 * to apply the picture.
 */
#include "vexa/platform/XWindowsDesktop.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <string>
#include <vector>

#include "XWinText.h"

namespace vx {

namespace {

using win::Utf8;
using win::Wide;

// The system's words for an error code, without the line break at their end.
std::string Words(DWORD code) {
    // buf receives a buffer that the system allocates. FORMAT_MESSAGE_ALLOCATE_BUFFER makes the
    // argument the address of a pointer, hence the cast. The buffer is freed with LocalFree
    // whether or not text came back.
    wchar_t* buf = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string out = n && buf ? Utf8(buf) : std::string();
    if (buf) LocalFree(buf);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    // When the system has no text, for example for code 5, the result is "error 5".
    return out.empty() ? "error " + std::to_string(code) : out;
}

// Copies the four edges in the same left, top, right, bottom order, narrowing each LONG to
// int32_t.
TXRect Rect(const RECT& r) {
    return {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
            static_cast<int32_t>(r.bottom)};
}

// Callback for EnumDisplayMonitors, whose context is the vector that Monitors passes. A monitor
// whose information cannot be read is skipped. TRUE is returned in every case, so enumeration goes
// on to the next monitor.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
    auto* list = reinterpret_cast<std::vector<TXMonitorInfo>*>(context);
    // cbSize must be the size of the EX structure, so that szDevice gets filled.
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    TXMonitorInfo m;
    m.Name = Utf8(info.szDevice);
    m.Bounds = Rect(info.rcMonitor);
    m.WorkArea = Rect(info.rcWork);
    m.Primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    list->push_back(std::move(m));
    return TRUE;
}

// The byte count includes the terminating null, so "1" is written as 4 bytes.
void WriteValue(HKEY key, const wchar_t* name, const std::wstring& value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

constexpr wchar_t kWindowClass[] = L"VexaDesktopChanges";

// Display and work-area changes are broadcast to top-level windows (WM_DISPLAYCHANGE, WM_SETTINGCHANGE with
// SPI_SETWORKAREA): the desktop keeps a hidden top-level window of its own, never shown, whose messages the
// thread's message loop dispatches.
LRESULT CALLBACK ChangesProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class TXWindowsDesktop : public IXDesktop {
public:
    TXWindowsDesktop() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW cls = {};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = ChangesProc;
        cls.hInstance = instance;
        cls.lpszClassName = kWindowClass;
        RegisterClassExW(&cls);  // fails harmlessly when a second desktop registers it again
        m_window = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"Vexa desktop changes", WS_POPUP, 0, 0, 0,
                                   0, nullptr, nullptr, instance, nullptr);
        // Where no top-level window can be made (a session without a desktop to show windows on), a
        // message-only one still takes the changes posted to it.
        if (!m_window)
            m_window = CreateWindowExW(0, kWindowClass, L"Vexa desktop changes", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, instance, nullptr);
        // Until this pointer is stored, messages sent during CreateWindowExW find null user data
        // and only reach DefWindowProcW. If both creations fail, m_window stays null and no
        // changes are ever reported.
        if (m_window) SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TXWindowsDesktop() override {
        if (m_window) DestroyWindow(m_window);
    }
    // Runs on the thread that dispatches the window's messages. It does nothing while no handler
    // is set.
    void Changed() {
        if (OnDisplayChange) OnDisplayChange();
    }
    HWND Window() const { return m_window; }

    std::string Name() const override { return "windows"; }
    // Agrees with the TileWallpaper and WallpaperStyle values that SetWallpaper writes.
    TXWallpaperMapping Mapping() const override { return TXWallpaperMapping::TiledFromPrimary; }

    std::vector<TXMonitorInfo> Monitors() override {
        std::vector<TXMonitorInfo> found;
        EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
        // The primary monitor first, the others in the system's order; its origin is 0, 0.
        size_t primary = 0;
        while (primary < found.size() && !found[primary].Primary) ++primary;
        std::vector<TXMonitorInfo> monitors;
        // If no monitor carries the primary flag, primary equals found.size() and nothing is
        // pushed here. The loop below then copies all monitors in system order, so the first one
        // becomes the origin.
        if (primary < found.size()) monitors.push_back(found[primary]);
        for (size_t i = 0; i < found.size(); ++i)
            if (i != primary) monitors.push_back(found[i]);
        if (!monitors.empty()) {
            // Example: a primary at 1920,0..3840,1080 and another monitor at 0,0..1920,1080 give
            // dx = -1920 and dy = 0, the amounts that bring the primary's top left to 0, 0.
            const int32_t dx = -monitors[0].Bounds.Left, dy = -monitors[0].Bounds.Top;
            for (size_t i = 0; i < monitors.size(); ++i) {
                monitors[i].Bounds = monitors[i].Bounds.Offset(dx, dy);
                monitors[i].WorkArea = monitors[i].WorkArea.Offset(dx, dy);
                // A monitor without a device name is named by its 1-based position in the new
                // order, so a nameless primary becomes "1".
                if (monitors[i].Name.empty()) monitors[i].Name = std::to_string(i + 1);
            }
        }
        return monitors;
    }

    bool SetWallpaper(const TXWallpaperPictures& pictures, std::string& error) override {
        error.clear();
        std::wstring path = Wide(pictures.Desktop);
        HKEY key = nullptr;
        // In HKCU\Control Panel\Desktop, TileWallpaper 1 with WallpaperStyle 0 selects tiling. If
        // the key cannot be opened or created, these values are skipped and the wallpaper is still
        // applied.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr) == ERROR_SUCCESS) {
            WriteValue(key, L"Wallpaper", path);
            WriteValue(key, L"TileWallpaper", L"1");
            WriteValue(key, L"WallpaperStyle", L"0");
            RegCloseKey(key);
        }
        // SPIF_UPDATEINIFILE keeps the setting for later sessions, and SPIF_SENDCHANGE broadcasts
        // it to running programs. The call takes a non-const pointer, hence path.data().
        // GetLastError is read straight after it, for the error text.
        if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, path.data(),
                                   SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
            error =
                "Windows did not take the wallpaper \"" + pictures.Desktop + "\": " + Words(GetLastError());
            return false;
        }
        return true;
    }

private:
    HWND m_window = nullptr;
};

LRESULT CALLBACK ChangesProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The pointer is null before the constructor stores it, and every message then falls through
    // to DefWindowProcW.
    auto* desktop = reinterpret_cast<TXWindowsDesktop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (desktop &&
        (message == WM_DISPLAYCHANGE || (message == WM_SETTINGCHANGE && wparam == SPI_SETWORKAREA)))
        desktop->Changed();
    // Display and work-area messages also go on to DefWindowProcW after Changed has run.
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void* WindowsDesktopWindow(IXDesktop& desktop) {
    // Returns null for any desktop that is not a TXWindowsDesktop. It also returns null for one
    // whose window could not be made.
    auto* windows = dynamic_cast<TXWindowsDesktop*>(&desktop);
    return windows ? windows->Window() : nullptr;
}

std::unique_ptr<IXDesktop> CreateWindowsDesktop() {
    return std::make_unique<TXWindowsDesktop>();
}

}  // namespace vx
