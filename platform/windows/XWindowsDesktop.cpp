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
    wchar_t* buf = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string out = n && buf ? Utf8(buf) : std::string();
    if (buf) LocalFree(buf);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out.empty() ? "error " + std::to_string(code) : out;
}

TXRect Rect(const RECT& r) {
    return {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
            static_cast<int32_t>(r.bottom)};
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
    auto* list = reinterpret_cast<std::vector<TXMonitorInfo>*>(context);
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

void WriteValue(HKEY key, const wchar_t* name, const std::wstring& value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

class TXWindowsDesktop : public IXDesktop {
public:
    std::string Name() const override { return "windows"; }
    TXWallpaperMapping Mapping() const override { return TXWallpaperMapping::TiledFromPrimary; }

    std::vector<TXMonitorInfo> Monitors() override {
        std::vector<TXMonitorInfo> found;
        EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
        // The primary monitor first, the others in the system's order; its origin is 0, 0.
        size_t primary = 0;
        while (primary < found.size() && !found[primary].Primary) ++primary;
        std::vector<TXMonitorInfo> monitors;
        if (primary < found.size()) monitors.push_back(found[primary]);
        for (size_t i = 0; i < found.size(); ++i)
            if (i != primary) monitors.push_back(found[i]);
        if (!monitors.empty()) {
            const int32_t dx = -monitors[0].Bounds.Left, dy = -monitors[0].Bounds.Top;
            for (size_t i = 0; i < monitors.size(); ++i) {
                monitors[i].Bounds = monitors[i].Bounds.Offset(dx, dy);
                monitors[i].WorkArea = monitors[i].WorkArea.Offset(dx, dy);
                if (monitors[i].Name.empty()) monitors[i].Name = std::to_string(i + 1);
            }
        }
        return monitors;
    }

    bool SetWallpaper(const TXWallpaperPictures& pictures, std::string& error) override {
        error.clear();
        std::wstring path = Wide(pictures.Desktop);
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr) == ERROR_SUCCESS) {
            WriteValue(key, L"Wallpaper", path);
            WriteValue(key, L"TileWallpaper", L"1");
            WriteValue(key, L"WallpaperStyle", L"0");
            RegCloseKey(key);
        }
        if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, path.data(),
                                   SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
            error =
                "Windows did not take the wallpaper \"" + pictures.Desktop + "\": " + Words(GetLastError());
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<IXDesktop> CreateWindowsDesktop() {
    return std::make_unique<TXWindowsDesktop>();
}

}  // namespace vx
