// The Linux side of the questions the lower layers ask through small hooks: which processes run, whether
// windows can be shown, and the registry of Windows programs, kept by Wine in a text file.
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "vexa/core/XSystem.h"
#include "vexa/platform/XLinuxServices.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XRegistryText.h"

namespace fs = std::filesystem;

namespace vx {

// The calling process's id, widened to 64 bits so it can be compared with the ids IsRunning takes.
uint64_t TXPosixProcessProbe::CurrentProcess() {
    return static_cast<uint64_t>(::getpid());
}

bool TXPosixProcessProbe::IsRunning(uint64_t process) {
    // Zero is rejected because kill with pid 0 would probe the caller's whole process group.
    // Values above INT32_MAX would wrap or turn negative in the cast to pid_t, and a negative pid
    // addresses a group, so both count as not running. Signal 0 only checks existence and
    // permission; ESRCH and any error other than EPERM give false.
    if (process == 0 || process > static_cast<uint64_t>(INT32_MAX)) return false;
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

IXProcessProbe& PlatformProcessProbe() {
    // A function-local static, built on the first call and shared by every caller after it.
    static TXPosixProcessProbe probe;
    return probe;
}

bool CanShowWindows() {
    // Any one of the three variables counts when it is set. A variable set to an empty string
    // counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

namespace {
// The largest registry file read; Wine's are a few megabytes.
constexpr int64_t kMaxRegistryFile = int64_t{64} << 20;
}  // namespace

TXWineUserRegistry::TXWineUserRegistry(std::string prefix) : m_prefix(std::move(prefix)) {
    // An empty prefix falls back to WINEPREFIX, then to $HOME/.wine. When neither variable is set,
    // the prefix stays empty, and ReadString then returns false and LocalPath an empty string.
    if (m_prefix.empty()) {
        if (const char* p = std::getenv("WINEPREFIX"); p && *p)
            m_prefix = p;
        else if (const char* home = std::getenv("HOME"); home && *home)
            m_prefix = std::string(home) + "/.wine";
    }
    // The prefix is kept ending in the delimiter so paths below are built by plain concatenation,
    // as in m_prefix + "user.reg"; Where strips it again for display.
    m_prefix = WithDelimiter(m_prefix);
}

std::string TXWineUserRegistry::Where() const {
    if (m_prefix.empty()) return "a Wine installation (neither WINEPREFIX nor HOME is set)";
    std::string folder = m_prefix;
    // Drops the trailing delimiter for display; a prefix of a single character is left as it is.
    if (folder.size() > 1) folder.pop_back();
    return "the Wine installation in " + folder;
}

bool TXWineUserRegistry::ReadString(const std::string& key, const std::string& name, std::string& value) {
    if (m_prefix.empty()) return false;
    std::string text;
    // The whole user.reg is read again on every call, capped at kMaxRegistryFile; nothing is
    // cached between calls.
    if (!ReadRegularFile(m_prefix + "user.reg", text, kMaxRegistryFile)) return false;
    return FindRegistryString(text, key, name, value);
}

std::string TXWineUserRegistry::LocalPath(const std::string& windowsPath) const {
    // Only paths that start with a drive letter and a colon are mapped; UNC, relative or
    // one-character paths give an empty string.
    if (m_prefix.empty() || windowsPath.size() < 2 || windowsPath[1] != ':' ||
        !std::isalpha(static_cast<unsigned char>(windowsPath[0])))
        return {};
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    // Example: "D:\Photos\a.jpg" gives the root "<prefix>dosdevices/d:" and the rest
    // "/Photos/a.jpg".
    std::string root = m_prefix + "dosdevices/" + drive + ":";
    std::error_code ec;
    // The drive_c fallback applies only to drive c when its dosdevices entry is absent. Other
    // drives keep the dosdevices root whether or not it exists.
    if (!fs::exists(root, ec) && drive == 'c') root = m_prefix + "drive_c";
    std::string rest = windowsPath.substr(2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    // Keeps exactly one separator between root and rest, so "C:foo" becomes ".../c:/foo". A bare
    // "C:" gives just the root.
    if (!rest.empty() && rest[0] != '/') rest.insert(rest.begin(), '/');
    return root + rest;
}

std::unique_ptr<IXWindowsUserRegistry> CreateWindowsUserRegistry() {
    return std::make_unique<TXWineUserRegistry>();
}

}  // namespace vx
