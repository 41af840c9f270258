// The Windows side of the questions the lower layers ask through small hooks: which processes run, whether
// windows can be shown, and the registry of Windows programs.
#include <windows.h>

#include "XWinText.h"
#include "vexa/platform/XWindowsServices.h"

namespace vx {

// Windows process ids are DWORDs, widened here to 64 bits.
uint64_t TXWindowsProcessProbe::CurrentProcess() {
    return GetCurrentProcessId();
}

bool TXWindowsProcessProbe::IsRunning(uint64_t process) {
    // Zero and values wider than 32 bits cannot be Windows process ids, so they count as not
    // running without asking the system.
    if (process == 0 || process > 0xFFFFFFFFull) return false;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    // A process that exists but refuses the query still counts as running. Any other failure to
    // open it means there is no such process.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
}

IXProcessProbe& PlatformProcessProbe() {
    // One probe serves the whole program. It is made on the first call.
    static TXWindowsProcessProbe probe;
    return probe;
}

bool CanShowWindows() {
    return true;
}

std::string TXWindowsUserRegistry::Where() const {
    return "the registry of this user";
}

bool TXWindowsUserRegistry::ReadString(const std::string& key, const std::string& name, std::string& value) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, win::Wide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    wchar_t buf[4096] = {};
    // One wchar_t is kept free so the buffer still ends in a null when the stored value has none.
    // The 8192 bytes leave room for 4095 characters, and a longer value makes the query fail, so
    // false is returned.
    DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
    const LONG rc =
        RegQueryValueExW(h, win::Wide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // size is in bytes, and dividing by sizeof(wchar_t) gives characters. Trailing nulls stored
    // with the value are stripped below.
    value = win::Utf8(buf, static_cast<int>(size / sizeof(wchar_t)));
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return true;
}

std::unique_ptr<IXWindowsUserRegistry> CreateWindowsUserRegistry() {
    return std::make_unique<TXWindowsUserRegistry>();
}

}  // namespace vx
