// The services of the platform the program is built for, behind the start-up interfaces: the system
// folders, the shell, the per-user store, the single-instance guard and the file committer. Each platform
// folder (linux/, windows/) supplies CreatePlatformServices; the build adds only the folder of its platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XSystem.h"

namespace vx {

class IXPlatformServices {
public:
    virtual ~IXPlatformServices() = default;
    virtual IXSystemFolders& Folders() = 0;
    virtual IXShell& Shell() = 0;
    virtual IXUserStore& UserStore() = 0;
    virtual IXSingleInstance& SingleInstance() = 0;
    virtual IXFileCommitter& FileCommitter() = 0;
};

// The services of this platform. Their file committer is the process's (SetFileCommitter) while they
// live; when they go, the default committer is back.
std::unique_ptr<IXPlatformServices> CreatePlatformServices();

// True when the standard error stream is a terminal (progress bars draw only there).
bool StderrIsTerminal();
// The file of the running program as the system knows it (UTF-8); empty when it cannot tell.
std::string RunningProgramFile();

// The folder, private to this user, where a running instance keeps its lock and its command socket (with a
// trailing delimiter): on Linux $XDG_RUNTIME_DIR when it is the user's own folder closed to others, else
// "<tmp>/vexa-<uid>", created closed to others and refused when someone else owns it or may enter it.
// Empty, with the reason in Error, when there is none.
std::string UserRuntimeFolder(std::string* error = nullptr);
// The user's session as far as running instances go: the display it shows on (Wayland's or X11's, the
// screen number left out), "" without one. Each session of a user runs its own instance.
std::string SessionName();
// The name the running instance of Title listens under in this user's session (a socket path on Linux).
std::string InstanceAddress(const std::string& title);
// D-Bus clients of this process (the toolkit's tray, the desktop settings) use the session's bus: the one
// named in DBUS_SESSION_BUS_ADDRESS, else the user's bus in the runtime folder. A session without a bus
// gets none: no bus daemon is started for it (the desktops that need one then say so).
void PrepareSessionBus();

// The system's time zone as the tz database names it ("Europe/Berlin"); "UTC" when it cannot tell.
std::string SystemTimeZoneName();
// Gives memory the program freed back to the system (after a refresh of large pictures).
void ReleaseFreeMemory();
// The companion programs, started from the executable's folder when they are installed.
enum class TXCompanion { PhotoRecovery, MyImages };
// Their file names on this platform, in the order they are tried.
const std::vector<std::string>& CompanionProgramFiles(TXCompanion companion);

// Whether windows can be shown: there is a display (or Qt was told where to draw). Always on Windows.
bool CanShowWindows();

// The process probe of this platform (safe saves tell dead writers' temporary files by it). The services
// make it the process's while they live.
IXProcessProbe& PlatformProcessProbe();

// The per-user registry of Windows programs: on Windows the system's registry (HKEY_CURRENT_USER), elsewhere
// that of the user's Wine installation, whose Windows paths lead onto the installation's drives.
class IXWindowsUserRegistry {
public:
    virtual ~IXWindowsUserRegistry() = default;
    // Where the values are looked for, in words for a message ("the Wine installation in /home/ann/.wine").
    virtual std::string Where() const = 0;
    // The string value Name of Key under HKEY_CURRENT_USER ("Software\Vendor\Product"); false when the key
    // or the value is missing or holds no string.
    virtual bool ReadString(const std::string& key, const std::string& name, std::string& value) = 0;
    // A path as a Windows program wrote it ("C:\Program Files\Product\"), as this system reaches it;
    // empty when it cannot.
    virtual std::string LocalPath(const std::string& windowsPath) const = 0;
};
std::unique_ptr<IXWindowsUserRegistry> CreateWindowsUserRegistry();

// The services as one object, built from the platform's classes.
template <class TFolders, class TShell, class TStore, class TInstance, class TCommitter>
class TXPlatformServicesOf : public IXPlatformServices {
public:
    TXPlatformServicesOf() {
        SetFileCommitter(&m_committer);
        SetProcessProbe(&PlatformProcessProbe());
    }
    ~TXPlatformServicesOf() override {
        SetFileCommitter(nullptr);
        SetProcessProbe(nullptr);
    }
    IXSystemFolders& Folders() override { return m_folders; }
    IXShell& Shell() override { return m_shell; }
    IXUserStore& UserStore() override { return m_store; }
    IXSingleInstance& SingleInstance() override { return m_instance; }
    IXFileCommitter& FileCommitter() override { return m_committer; }

private:
    TFolders m_folders;
    TShell m_shell;
    TStore m_store;
    TInstance m_instance;
    TCommitter m_committer;
};

}  // namespace vx
