#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vexa/core/XSystem.h"
#include "vexa/platform/XAutostart.h"

namespace fs = std::filesystem;

namespace vx {

namespace {

// The Exec value of a path: quoted, with the characters the desktop entry format escapes inside quotes.
std::string ExecQuoted(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
        out += c;
    }
    return out + "\"";
}

class TXXdgAutostart : public IXAutostart {
public:
    TXXdgAutostart(const std::string& configHome, const std::string& executable)
        : m_file(PathFromUtf8(configHome) / "autostart" / "vexa.desktop"), m_exe(executable) {}

    bool Enabled() const override {
        std::string exec;
        bool enabled = true;
        return Read(exec, enabled) && exec == ExecLine() && enabled;
    }

    bool Enable(std::string& error) override {
        std::error_code ec;
        fs::create_directories(m_file.parent_path(), ec);
        const std::string text =
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Vexa\n"
            "Comment=Keeps a calendar on the desktop wallpaper\n"
            "Exec=" +
            ExecLine() +
            "\n"
            "Icon=vexa\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n";
        // Written whole under a temporary name, then renamed: a login never reads half an entry.
        const fs::path temp = m_file.string() + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out.flush()) {
                error = "cannot write " + Utf8FromPath(temp);
                return false;
            }
        }
        return CommitFile(Utf8FromPath(temp), Utf8FromPath(m_file), error);
    }

    bool Disable(std::string& error) override {
        std::string exec;
        bool enabled = true;
        // Only an entry that starts this executable is ours to remove.
        if (!Read(exec, enabled) || !StartsThisExecutable(exec)) return true;
        std::error_code ec;
        fs::remove(m_file, ec);
        if (ec) error = "cannot remove " + Utf8FromPath(m_file) + ": " + ec.message();
        return !ec;
    }

private:
    std::string ExecLine() const { return ExecQuoted(m_exe) + " /a"; }

    // The command starts with this executable's path, quoted or not, followed by its end or a blank.
    bool StartsThisExecutable(const std::string& exec) const {
        for (const std::string& program : {ExecQuoted(m_exe), m_exe})
            if (exec.starts_with(program) && (exec.size() == program.size() || exec[program.size()] == ' '))
                return true;
        return false;
    }

    // The Exec value and the enabled switch of the entry's main group; false without an entry.
    bool Read(std::string& exec, bool& enabled) const {
        std::ifstream in(m_file, std::ios::binary);
        if (!in) return false;
        std::string line;
        bool main = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') main = line == "[Desktop Entry]";
            if (!main) continue;
            if (line.starts_with("Exec=")) exec = line.substr(5);
            if (line.starts_with("X-GNOME-Autostart-enabled=")) enabled = line.substr(26) != "false";
            if (line.starts_with("Hidden=")) enabled = enabled && line.substr(7) != "true";
        }
        return true;
    }

    fs::path m_file;
    std::string m_exe;
};

}  // namespace

std::unique_ptr<IXAutostart> CreateXdgAutostart(const std::string& configHome,
                                                const std::string& executable) {
    return std::make_unique<TXXdgAutostart>(configHome, executable);
}

std::unique_ptr<IXAutostart> CreateXdgAutostart(const std::string& executable) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string folder = config && *config ? config : std::string(home ? home : ".") + "/.config";
    return CreateXdgAutostart(folder, executable);
}

std::unique_ptr<IXAutostart> CreateAutostart(const std::string& executable) {
    return CreateXdgAutostart(executable);
}

}  // namespace vx
