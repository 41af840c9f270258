// Process-wide services of start-up: path macros and their expanders, the system folders, the command-line
// parameters, and the interfaces of the platform services the start-up needs (per-user store, single
// instance). The platform layer supplies the implementations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XTime.h"

namespace vx {

// The path delimiter of the platform the program runs on.
char PathDelimiter();
// Appends the delimiter unless the path is empty or ends with one ('/' or '\' both count).
std::string WithDelimiter(const std::string& path);
// A stored path written on any platform, in this platform's delimiters.
std::string NativePath(const std::string& stored);
// A filesystem path from a UTF-8 text, and back.
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// Replaces macros in a text; registered in order, applied in order.
using TXMacroExpander = std::function<std::string(const std::string&)>;

class TXMacros {
public:
    static TXMacros& Instance();
    // Returns a registration id for Unregister.
    int Register(TXMacroExpander expander);
    void Unregister(int id);
    // Every expander in registration order, then "<now>", "<low>", "<up>", "<short>", "<reg>".
    std::string Expand(const std::string& text) const;
    // Replaces every occurrence of each name by its value (case-sensitive).
    static std::string ReplaceAll(const std::string& text, const std::map<std::string, std::string>& values);
    // The date-time "<now>" uses; the core application's clock when unset.
    std::function<TXDateTime()> Now;

private:
    std::vector<std::pair<int, TXMacroExpander>> m_expanders;
    int m_nextId = 1;
};

inline std::string ExpandMacros(const std::string& text) {
    return TXMacros::Instance().Expand(text);
}

// The folders behind the system macros ("<win>", "<sys>", "<tmp>", "<pf>", "<wpf>", "<home>", "<desk>",
// "<appdata>", "<mydoc>", "<mymusic>", "<mypictures>", "<com>", "<user>"); folder values end with a
// delimiter.
class IXSystemFolders {
public:
    virtual ~IXSystemFolders() = default;
    virtual std::map<std::string, std::string> MacroValues() = 0;
    // The short form of a path ("<short>"): the path itself where the system has no short names.
    virtual std::string ShortPath(const std::string& path) { return path; }
};

// The few values the program keeps per user outside its data folder ("DataFolder", "LgID"), under a key
// such as "Tarvel\Vexa".
class IXUserStore {
public:
    virtual ~IXUserStore() = default;
    // False when the key or value is missing or cannot be read.
    virtual bool ReadString(const std::string& key, const std::string& name, std::string& value) = 0;
    virtual bool WriteString(const std::string& key, const std::string& name, const std::string& value) = 0;
    virtual bool ReadInt(const std::string& key, const std::string& name, int32_t& value);
    virtual bool WriteInt(const std::string& key, const std::string& name, int32_t value);
};

// The single-instance guard: held by one process at a time; released when the holder ends, also by a crash.
class IXSingleInstance {
public:
    virtual ~IXSingleInstance() = default;
    // True when this process now holds the guard of Name.
    virtual bool Acquire(const std::string& name) = 0;
    virtual void Release() = 0;
};

// Opening files and addresses with the desktop's associated programs.
class IXShell {
public:
    virtual ~IXShell() = default;
    // Opens a file, folder or address; true when the desktop accepted it.
    virtual bool Open(const std::string& target) = 0;
};

// Makes a completely written temporary file the target in one step: the temporary file's data reach the
// disk first, the replacement is atomic, and the folder entry is made durable. On failure the target is as
// it was and the temporary file is still there (the caller removes it).
class IXFileCommitter {
public:
    virtual ~IXFileCommitter() = default;
    // False with the reason in words.
    virtual bool Commit(const std::string& temp, const std::string& target, std::string& error) = 0;
    // The same for a file made again from other data whenever it is needed (a wallpaper picture): the
    // replacement is atomic for readers (the old file or the whole new one), but need not be forced onto the
    // disk first. As Commit unless a platform does less.
    virtual bool CommitDerived(const std::string& temp, const std::string& target, std::string& error) {
        return Commit(temp, target, error);
    }
};

// The committer of the process. The platform sets its own; without one, std::filesystem::rename replaces the
// target (atomic where the system allows it, without flushing to the disk). Null restores the default.
void SetFileCommitter(IXFileCommitter* committer);
bool CommitFile(const std::string& temp, const std::string& target, std::string& error);
bool CommitDerivedFile(const std::string& temp, const std::string& target, std::string& error);

// Which processes run: lets a save tell the temporary files of a writer that died (killed, crashed, the
// power gone) from those of one still writing.
class IXProcessProbe {
public:
    virtual ~IXProcessProbe() = default;
    // The id of this process.
    virtual uint64_t CurrentProcess() = 0;
    // False only when no process with the id runs on this computer.
    virtual bool IsRunning(uint64_t process) = 0;
};

// The probe of the process, set by the platform; null (the default) when processes cannot be told apart.
void SetProcessProbe(IXProcessProbe* probe);
IXProcessProbe* ProcessProbe();

// The system service: the system folders, the expander of the system macros and the shell.
class TXAPSystem {
public:
    static TXAPSystem& Instance();
    void SetShell(IXShell* shell) { m_shell = shell; }
    // Opens a file or address (after macro expansion); false when there is no shell or it refused.
    bool ShellOpen(const std::string& target);
    // Starts a mail to the address, adding "mailto:" when it is missing.
    bool StartMail(const std::string& address);
    // Computes the macro values once and registers their expander (first of all expanders).
    void Initialize(IXSystemFolders& folders);
    const std::map<std::string, std::string>& Values() const { return m_values; }
    std::string Value(const std::string& macro) const;
    IXSystemFolders* Folders() const { return m_folders; }

private:
    IXShell* m_shell = nullptr;
    IXSystemFolders* m_folders = nullptr;
    std::map<std::string, std::string> m_values;
    int m_expander = 0;
};

// The command-line parameters: index 0 the executable, then every argument.
class TXAPParams {
public:
    static TXAPParams& Instance();
    void Set(std::vector<std::string> params) { m_params = std::move(params); }
    // A switch with ":" matches a parameter that begins with it, else one that equals it (case ignored).
    int IndexOf(const std::string& sw) const;
    bool Has(const std::string& sw) const { return IndexOf(sw) >= 0; }
    const std::vector<std::string>& Items() const { return m_params; }

private:
    std::vector<std::string> m_params;
};

}  // namespace vx
