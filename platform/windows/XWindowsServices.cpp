/*
 * Windows implementations of the platform services: folder macros and short paths, per-user
 * settings under HKCU\Software, opening targets through the shell, a per-session single-instance
 * mutex, and replacing a file from a flushed temporary copy. CreatePlatformServices bundles these
 * five classes into one TXPlatformServicesOf object. Each store method opens its key, does one
 * read or write and closes the key again, so no handle is kept between calls. The free functions
 * at the end answer process-wide questions: the program's own path, session-based instance names,
 * terminal detection and heap compaction.
 */
#include "vexa/platform/XWindowsServices.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cctype>
#include <cstdio>

#include "XWinText.h"
#include "vexa/platform/XPlatformServices.h"

namespace vx {

namespace {
using win::Utf8;
using win::Wide;

// CSIDL_FLAG_CREATE makes the folder if it is missing. An empty result on failure lets MacroValues
// choose its fallbacks.
std::string ShellFolder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buf)))
        return {};
    return WithDelimiter(Utf8(buf));
}
// An unset variable gives an empty string. So does a value that does not fit in MAX_PATH, in which
// case n reports the size that is needed.
std::string Env(const wchar_t* name) {
    wchar_t buf[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(name, buf, MAX_PATH);
    return n > 0 && n < MAX_PATH ? Utf8(buf) : std::string();
}
// The system's words for an error code, without the line break at their end.
std::string Words(DWORD code) {
    wchar_t* buf = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates buf, and LocalFree releases it
    // below. Exactly n characters are converted.
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string out = n && buf ? Utf8(buf, static_cast<int>(n)) : std::string();
    if (buf) LocalFree(buf);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out.empty() ? "error " + std::to_string(code) : out;
}
// Paths are relative to HKCU\Software. Writing creates any missing keys, while reading only opens
// existing ones. On failure the result is null; otherwise the caller must close the handle.
HKEY OpenKey(const std::string& key, bool write) {
    HKEY h = nullptr;
    std::wstring path = L"Software\\" + Wide(key);
    LONG rc = write ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                                      nullptr)
                    : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h);
    return rc == ERROR_SUCCESS ? h : nullptr;
}
}  // namespace

// Each macro maps to a folder, mostly passed through WithDelimiter, or to the computer or user
// name. A value that cannot be found is either empty or falls back to another folder.
std::map<std::string, std::string> TXWindowsFolders::MacroValues() {
    std::map<std::string, std::string> v;
    // buf is reused by each system call below.
    wchar_t buf[MAX_PATH] = {};
    v["<win>"] = GetWindowsDirectoryW(buf, MAX_PATH) ? WithDelimiter(Utf8(buf)) : std::string();
    v["<sys>"] = GetSystemDirectoryW(buf, MAX_PATH) ? WithDelimiter(Utf8(buf)) : std::string();
    std::string tmp = GetTempPathW(MAX_PATH, buf) ? Utf8(buf) : std::string();
    // Order of the fallbacks: GetTempPathW first, then TMP, then TEMP.
    if (tmp.empty()) tmp = Env(L"TMP");
    if (tmp.empty()) tmp = Env(L"TEMP");
    v["<tmp>"] = WithDelimiter(tmp);
    std::string pf = ShellFolder(CSIDL_PROGRAM_FILES);
    // Takes the drive part of the Windows folder, so "C:\Windows\" gives "C:\Program Files\".
    if (pf.empty() && v["<win>"].size() >= 3) pf = v["<win>"].substr(0, 3) + "Program Files\\";
    v["<pf>"] = pf;
    const std::string docs = ShellFolder(CSIDL_PERSONAL);
    std::string home = Env(L"HOMEDRIVE") + Env(L"HOMEPATH");
    // For example, HOMEDRIVE "C:" plus HOMEPATH "\Users\guest" gives the home folder. The
    // documents folder is used only when both variables are empty.
    v["<home>"] = home.empty() ? docs : WithDelimiter(home);
    std::string appdata = Env(L"APPDATA");
    v["<appdata>"] = appdata.empty() ? docs : WithDelimiter(appdata);
    v["<desk>"] = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    v["<mydoc>"] = docs;
    std::string music = ShellFolder(CSIDL_MYMUSIC), pictures = ShellFolder(CSIDL_MYPICTURES);
    v["<mymusic>"] = music.empty() ? docs + "My Music\\" : music;
    v["<mypictures>"] = pictures.empty() ? docs + "My Pictures\\" : pictures;
    // n is both input and output, because the call writes the length back into it. It is therefore
    // reset to MAX_PATH before the next call.
    DWORD n = MAX_PATH;
    // Cut to 15 characters, the length of a NetBIOS computer name.
    v["<com>"] = GetComputerNameW(buf, &n) ? Utf8(buf).substr(0, 15) : std::string();
    n = MAX_PATH;
    v["<user>"] = GetUserNameW(buf, &n) ? Utf8(buf) : std::string();
    return v;
}

// A path that fails to convert, or whose short form needs MAX_PATH characters or more, comes back
// unchanged.
std::string TXWindowsFolders::ShortPath(const std::string& path) {
    wchar_t buf[MAX_PATH] = {};
    DWORD n = GetShortPathNameW(Wide(path).c_str(), buf, MAX_PATH);
    return n > 0 && n < MAX_PATH ? Utf8(buf) : path;
}

bool TXWindowsUserStore::ReadString(const std::string& key, const std::string& name, std::string& value) {
    HKEY h = OpenKey(key, false);
    if (!h) return false;
    wchar_t buf[4096] = {};
    // As in the user registry, one wchar_t is held back so that the buffer stays null-terminated,
    // which allows 4095 characters.
    DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
    LONG rc = RegQueryValueExW(h, Wide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    value = Utf8(buf, static_cast<int>(size / sizeof(wchar_t)));
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return true;
}

bool TXWindowsUserStore::WriteString(const std::string& key, const std::string& name,
                                     const std::string& value) {
    HKEY h = OpenKey(key, true);
    if (!h) return false;
    std::wstring w = Wide(value);
    LONG rc = RegSetValueExW(h, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                             static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

bool TXWindowsUserStore::ReadInt(const std::string& key, const std::string& name, int32_t& value) {
    HKEY h = OpenKey(key, false);
    if (!h) return false;
    DWORD v = 0, size = sizeof v, type = 0;
    LONG rc = RegQueryValueExW(h, Wide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(h);
    // A value of any other type, such as a string "5", makes the read fail.
    if (rc != ERROR_SUCCESS || type != REG_DWORD) return false;
    // The bits are kept as they are, so 0xFFFFFFFF reads as -1.
    value = static_cast<int32_t>(v);
    return true;
}

bool TXWindowsUserStore::WriteInt(const std::string& key, const std::string& name, int32_t value) {
    HKEY h = OpenKey(key, true);
    if (!h) return false;
    // The reverse of ReadInt: -1 is stored as 0xFFFFFFFF.
    DWORD v = static_cast<DWORD>(value);
    LONG rc =
        RegSetValueExW(h, Wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

bool TXWindowsShell::Open(const std::string& target) {
    auto result = reinterpret_cast<intptr_t>(
        ShellExecuteW(nullptr, L"open", Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a value above 32 on success and an error code of 32 or less otherwise.
    return result > 32;
}

bool TXWindowsSingleInstance::Acquire(const std::string& name) {
    // Releasing first keeps a second Acquire from leaking the handle it already holds.
    Release();
    // TRUE asks for initial ownership, and the "Local\" prefix scopes the name to this session.
    HANDLE h = CreateMutexW(nullptr, TRUE, (L"Local\\" + Wide(name)).c_str());
    if (!h) return false;
    // Another holder already has the name. CreateMutexW still returned a handle to that mutex,
    // which is closed so that only the first holder keeps it open.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return false;
    }
    m_mutex = h;
    return true;
}

void TXWindowsSingleInstance::Release() {
    if (!m_mutex) return;
    ReleaseMutex(static_cast<HANDLE>(m_mutex));
    CloseHandle(static_cast<HANDLE>(m_mutex));
    m_mutex = nullptr;
}

// The file is flushed, then renamed, so the target is only replaced after the temporary file's
// data has reached the disk. On any failure the target is left as it was, and error names the step
// that failed.
bool TXWindowsFileCommitter::Commit(const std::string& temp, const std::string& target, std::string& error) {
    const std::wstring wtemp = Wide(temp), wtarget = Wide(target);
    // OPEN_EXISTING requires the temporary file to be written already. This handle is used only to
    // flush it.
    HANDLE h =
        CreateFileW(wtemp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = "cannot open the temporary file " + temp + ": " + Words(GetLastError());
        return false;
    }
    if (!FlushFileBuffers(h)) {
        error = "cannot write the temporary file " + temp + " to the disk: " + Words(GetLastError());
        CloseHandle(h);
        return false;
    }
    // Closed before the move, so this handle does not stay open while the file is renamed.
    CloseHandle(h);
    // MOVEFILE_REPLACE_EXISTING lets an existing target be overwritten. MOVEFILE_WRITE_THROUGH
    // makes the call return only after the move has been written to disk.
    if (!MoveFileExW(wtemp.c_str(), wtarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot replace " + target + ": " + Words(GetLastError());
        return false;
    }
    return true;
}

std::unique_ptr<IXPlatformServices> CreatePlatformServices() {
    return std::make_unique<TXPlatformServicesOf<TXWindowsFolders, TXWindowsShell, TXWindowsUserStore,
                                                 TXWindowsSingleInstance, TXWindowsFileCommitter>>();
}

bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

// When n equals the buffer size the name was truncated, so the buffer doubles: 260, 520, 1040, and
// so on up to 33280. If the name is still cut off at 33280 characters, the result is empty.
std::string RunningProgramFile() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        // n is 0 only when the call itself fails.
        if (n == 0) return {};
        if (n < buf.size()) return Utf8(buf.c_str(), static_cast<int>(n));
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

// A local named pipe is seen machine-wide: the user and the session are part of its name. The named mutex
// ("Local\\") is per session already.
std::string UserRuntimeFolder(std::string* error) {
    if (error) error->clear();
    return {};
}

std::string SessionName() {
    DWORD session = 0;
    // The session number is given in decimal, for example "1". If the lookup fails, the result is
    // empty.
    return ProcessIdToSessionId(GetCurrentProcessId(), &session) ? std::to_string(session) : std::string();
}

// Example: title "My App", user "admin" and session 1 give "vexa-My_App-admin-1". Every byte that
// is not an ASCII letter, digit or '-' becomes '_', so one two-byte UTF-8 character turns into
// "__".
std::string InstanceAddress(const std::string& title) {
    wchar_t buf[256] = {};
    DWORD n = 256;
    std::string name =
        "vexa-" + title + "-" + (GetUserNameW(buf, &n) ? Utf8(buf) : std::string()) + "-" + SessionName();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    return name;
}

void PrepareSessionBus() {}

// The iCalendar import and export are not part of the Windows build; the tz database's name of Windows'
// zone is not needed there.
std::string SystemTimeZoneName() {
    return "UTC";
}

void ReleaseFreeMemory() {
    // Asks the system to coalesce the free blocks in the process heap. Its result is ignored.
    HeapCompact(GetProcessHeap(), 0);
}

const std::vector<std::string>& CompanionProgramFiles(TXCompanion companion) {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<std::string> recovery{"VexaPhotoRecovery.exe", "VexaDPR.exe", "dpr.exe"};
    static const std::vector<std::string> images{"VexaMyImages.exe"};
    // Every companion other than PhotoRecovery gets the images list.
    return companion == TXCompanion::PhotoRecovery ? recovery : images;
}

}  // namespace vx
