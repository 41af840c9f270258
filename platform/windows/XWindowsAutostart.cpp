// Starting the program at login on Windows: one value of the current user's "Run" key.
#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "XWinText.h"
#include "vexa/platform/XAutostart.h"

namespace vx {

namespace {

using win::Utf8;
using win::Wide;

// Lowers each character with towlower so that paths compare without regard to letter case.
std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

// Whether a Run value starts this executable: its path quoted, or unquoted and followed by a blank or nothing
// (letter case aside, as the file system does).
bool Starts(const std::wstring& data, const std::wstring& exe) {
    // Leading blanks are skipped, and an all-blank value becomes empty. For example,
    // "C:\App\vexa.exe" /a matches the executable C:\app\VEXA.exe through the quoted form.
    const std::wstring d = Lower(data.substr(
        data.find_first_not_of(L' ') == std::wstring::npos ? data.size() : data.find_first_not_of(L' ')));
    const std::wstring e = Lower(exe);
    if (d.rfind(L"\"" + e + L"\"", 0) == 0) return true;
    // The unquoted form must end at a blank or at the end of the value, so C:\app\vexa.exe2 does
    // not match C:\app\vexa.exe.
    return d.rfind(e, 0) == 0 && (d.size() == e.size() || d[e.size()] == L' ');
}

class TXRunKeyAutostart : public IXAutostart {
public:
    TXRunKeyAutostart(const std::string& key, const std::string& value, const std::string& exe)
        : m_key(Wide(key)), m_value(Wide(value)), m_exe(Wide(exe)) {}

    bool Enabled() const override {
        std::wstring data;
        return Read(data) && Starts(data, m_exe);
    }

    // Creates the key if it is missing and writes the quoted executable followed by " /a " as
    // REG_SZ. The size counts the terminating zero. On failure, the registry error code goes into
    // the message.
    bool Enable(std::string& error) override {
        HKEY h = nullptr;
        LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                                  nullptr);
        if (rc == ERROR_SUCCESS) {
            const std::wstring data = L"\"" + m_exe + L"\" /a ";
            rc = RegSetValueExW(h, m_value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(h);
        }
        if (rc != ERROR_SUCCESS) error = "the Run value cannot be written (error " + std::to_string(rc) + ")";
        return rc == ERROR_SUCCESS;
    }

    // Only our own value, and only while it starts this executable.
    bool Disable(std::string& error) override {
        // A value that is missing, or that starts another executable, is left alone and counts as
        // success.
        if (!Enabled()) return true;
        HKEY h = nullptr;
        LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_SET_VALUE, &h);
        if (rc == ERROR_SUCCESS) {
            rc = RegDeleteValueW(h, m_value.c_str());
            RegCloseKey(h);
        }
        if (rc != ERROR_SUCCESS) error = "the Run value cannot be removed (error " + std::to_string(rc) + ")";
        return rc == ERROR_SUCCESS;
    }

private:
    // Reads at most 2047 characters, leaving room for a zero. A longer value makes the query fail,
    // so it reads as not enabled. REG_EXPAND_SZ is accepted but not expanded, and trailing zeros
    // are trimmed.
    bool Read(std::wstring& data) const {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
            return false;
        wchar_t buf[2048] = {};
        DWORD type = 0, size = sizeof buf - sizeof(wchar_t);
        const LONG rc =
            RegQueryValueExW(h, m_value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(h);
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
        data.assign(buf, size / sizeof(wchar_t));
        while (!data.empty() && data.back() == L'\0') data.pop_back();
        return true;
    }

    std::wstring m_key, m_value, m_exe;
};

}  // namespace

std::unique_ptr<IXAutostart> CreateRunKeyAutostart(const std::string& keyPath, const std::string& valueName,
                                                   const std::string& executable) {
    return std::make_unique<TXRunKeyAutostart>(keyPath, valueName, executable);
}

// Uses the current user's standard Run key with the value name "Vexa Wallpaper".
std::unique_ptr<IXAutostart> CreateAutostart(const std::string& executable) {
    return CreateRunKeyAutostart("Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Vexa Wallpaper",
                                 executable);
}

}  // namespace vx
