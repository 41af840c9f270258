// The Windows services behind the start-up interfaces: shell folders, the current user's registry, a named
// mutex, the durable file committer and the process probe.
#pragma once

#include "vexa/core/XSystem.h"
#include "vexa/platform/XPlatformServices.h"

namespace vx {

class TXWindowsFolders : public IXSystemFolders {
public:
    std::map<std::string, std::string> MacroValues() override;
    std::string ShortPath(const std::string& path) override;
};

// ShellExecute with the open verb; success when its result is above 32.
class TXWindowsShell : public IXShell {
public:
    bool Open(const std::string& target) override;
};

// Values under HKEY_CURRENT_USER\Software\<key>.
class TXWindowsUserStore : public IXUserStore {
public:
    bool ReadString(const std::string& key, const std::string& name, std::string& value) override;
    bool WriteString(const std::string& key, const std::string& name, const std::string& value) override;
    bool ReadInt(const std::string& key, const std::string& name, int32_t& value) override;
    bool WriteInt(const std::string& key, const std::string& name, int32_t value) override;
};

// The named mutex "Local\" + name, owned from creation.
class TXWindowsSingleInstance : public IXSingleInstance {
public:
    ~TXWindowsSingleInstance() override { Release(); }
    bool Acquire(const std::string& name) override;
    void Release() override;

private:
    void* m_mutex = nullptr;
};

// Commits a temporary file durably: FlushFileBuffers on the temporary file, then MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH over the target.
class TXWindowsFileCommitter : public IXFileCommitter {
public:
    bool Commit(const std::string& temp, const std::string& target, std::string& error) override;
};

// Processes by their ids: GetCurrentProcessId, and a process that can be opened and has not exited runs
// (one that may not be opened, as another user's, runs too).
class TXWindowsProcessProbe : public IXProcessProbe {
public:
    uint64_t CurrentProcess() override;
    bool IsRunning(uint64_t process) override;
};

// The values under HKEY_CURRENT_USER\<key>; paths are the system's own.
class TXWindowsUserRegistry : public IXWindowsUserRegistry {
public:
    std::string Where() const override;
    bool ReadString(const std::string& key, const std::string& name, std::string& value) override;
    std::string LocalPath(const std::string& windowsPath) const override { return windowsPath; }
};

}  // namespace vx
