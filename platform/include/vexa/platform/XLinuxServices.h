// The Linux services behind the start-up interfaces: XDG folders, a per-user settings file under the XDG
// config home, a single-instance lock file in the runtime folder, the durable file committer, the process
// probe, and the registry of Windows programs run through Wine.
#pragma once

#include <string>

#include "vexa/core/XSystem.h"
#include "vexa/platform/XPlatformServices.h"

namespace vx {

// From the process environment, through QStandardPaths: "<appdata>" is the XDG data home, "<home>" the home
// folder, "<desk>", "<mydoc>", "<mypictures>", "<mymusic>" the XDG user directories (user-dirs.dirs in the
// XDG config home), "<tmp>" the temporary folder (TMPDIR); "<com>" is the host name, "<user>" the login
// name; "<win>", "<sys>" and "<pf>" are empty.
class TXLinuxFolders : public IXSystemFolders {
public:
    std::map<std::string, std::string> MacroValues() override;
};

// The per-user store in "$XDG_CONFIG_HOME/<key>.conf" (for the key "Tarvel\Vexa":
// ~/.config/Tarvel/Vexa.conf), lines of name=value (the first line of a name counts), kept through
// QSettings: a write replaces the file atomically through a temporary file, under a lock file.
// The lines stay plain name=value rather than QSettings' INI syntax, which would read the values of
// existing files differently (commas make lists, backslashes escape, quotes and a leading '@' are
// syntax, and the names would have to sit under "[General]").
class TXLinuxUserStore : public IXUserStore {
public:
    explicit TXLinuxUserStore(std::string configHome = {});
    bool ReadString(const std::string& key, const std::string& name, std::string& value) override;
    bool WriteString(const std::string& key, const std::string& name, const std::string& value) override;
    std::string FileOf(const std::string& key) const;

private:
    std::string m_configHome;
};

// Opens files and addresses with xdg-open. Open starts the opener and waits up to WaitMs for it to end:
// an opener that cannot be started, or that ends with a non-zero status or by a signal, is a failure. One
// still running then (xdg-open may wait for the program it started) counts as accepted; it goes on
// detached and is reaped in the background when it ends.
class TXLinuxShell : public IXShell {
public:
    bool Open(const std::string& target) override;
    std::string Opener = "xdg-open";
    int WaitMs = 3000;
};

// An advisory lock on "vexa-<name>-<session>.lock" in the user's private runtime folder (UserRuntimeFolder,
// or the folder given): one instance per session of the user. The kernel drops it when the holder ends, so
// a crashed instance never blocks a new start.
class TXLinuxSingleInstance : public IXSingleInstance {
public:
    explicit TXLinuxSingleInstance(std::string folder = {});
    ~TXLinuxSingleInstance() override { Release(); }
    bool Acquire(const std::string& name) override;
    void Release() override;

private:
    std::string m_folder;
    int m_fd = -1;
};

// Commits a temporary file durably on POSIX systems: fsync of the temporary file, rename() over the target,
// fsync of the folder. A folder that cannot be synchronised does not undo the replacement and is no
// failure.
class TXPosixFileCommitter : public IXFileCommitter {
public:
    bool Commit(const std::string& temp, const std::string& target, std::string& error) override;
    // Only the rename: a derived file is made again when it is missing after a power cut.
    bool CommitDerived(const std::string& temp, const std::string& target, std::string& error) override;
};

// The registry of the user's Wine installation: the text file "user.reg" in the prefix (the folder given,
// else $WINEPREFIX, else ~/.wine), read afresh for every value, and the prefix's drives for the paths in it
// ("dosdevices/<letter>:", "drive_c" for C: without one).
class TXWineUserRegistry : public IXWindowsUserRegistry {
public:
    explicit TXWineUserRegistry(std::string prefix = {});
    std::string Where() const override;
    bool ReadString(const std::string& key, const std::string& name, std::string& value) override;
    std::string LocalPath(const std::string& windowsPath) const override;
    // The prefix with a trailing delimiter; empty when neither WINEPREFIX nor HOME names one.
    const std::string& Prefix() const { return m_prefix; }

private:
    std::string m_prefix;
};

// Processes by their ids: getpid, and kill with signal 0 (a process of another user still runs).
class TXPosixProcessProbe : public IXProcessProbe {
public:
    uint64_t CurrentProcess() override;
    bool IsRunning(uint64_t process) override;
};

}  // namespace vx
