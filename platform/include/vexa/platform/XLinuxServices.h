// The Linux services behind the start-up interfaces: XDG folders, a per-user settings file under the XDG
// config home, and a single-instance lock file in the runtime folder.
#pragma once

#include <string>

#include "vexa/core/XSystem.h"

namespace vx {

// "<appdata>" is the XDG data home, "<home>", "<desk>", "<mydoc>", "<mypictures>", "<mymusic>" come from the
// XDG user directories, "<tmp>" from TMPDIR, "<com>" is the host name, "<user>" the login name; "<win>",
// "<sys>" and "<pf>" are empty. Env lets tests supply the environment.
class TXLinuxFolders : public IXSystemFolders {
public:
    std::map<std::string, std::string> MacroValues() override;
    std::function<const char*(const char*)> Env = [](const char* name) { return std::getenv(name); };
};

// The per-user store in "$XDG_CONFIG_HOME/<key>.conf" (for the key "Tarvel\Vexa":
// ~/.config/Tarvel/Vexa.conf), lines of name=value, written through a temporary file.
class TXLinuxUserStore : public IXUserStore {
public:
    explicit TXLinuxUserStore(std::string configHome = {});
    bool ReadString(const std::string& key, const std::string& name, std::string& value) override;
    bool WriteString(const std::string& key, const std::string& name, const std::string& value) override;
    std::string FileOf(const std::string& key) const;

private:
    std::string m_configHome;
};

// Opens files and addresses with xdg-open, detached from the program.
class TXLinuxShell : public IXShell {
public:
    bool Open(const std::string& target) override;
    std::string Opener = "xdg-open";
};

// An advisory lock on "<runtime folder>/<name>.lock": the kernel drops it when the holder ends, so a
// crashed instance never blocks a new start.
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

}  // namespace vx
