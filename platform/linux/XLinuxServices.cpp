#include "vexa/platform/XLinuxServices.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace vx {

namespace {
std::string HomeOf(const std::function<const char*(const char*)>& env) {
    if (const char* h = env("HOME"); h && *h) return h;
    if (passwd* pw = getpwuid(getuid())) return pw->pw_dir;
    return {};
}

// The XDG user directory NAME ("DESKTOP", "DOCUMENTS", …) from user-dirs.dirs, else Home + fallback.
std::string UserDir(const std::function<const char*(const char*)>& env, const std::string& home,
                    const std::string& configHome, const std::string& name, const std::string& fallback) {
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line, key = "XDG_" + name + "_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        return v;
    }
    (void)env;
    return home.empty() ? std::string() : home + "/" + fallback;
}
}  // namespace

std::map<std::string, std::string> TXLinuxFolders::MacroValues() {
    const std::string home = HomeOf(Env);
    auto xdg = [&](const char* var, const char* fallback) {
        const char* v = Env(var);
        return std::string(v && *v ? v : (home.empty() ? "" : (home + "/" + fallback).c_str()));
    };
    const std::string config = xdg("XDG_CONFIG_HOME", ".config");
    auto folder = [](const std::string& p) { return WithDelimiter(p); };
    std::map<std::string, std::string> v;
    v["<win>"] = v["<sys>"] = v["<pf>"] = "";
    const char* tmp = Env("TMPDIR");
    v["<tmp>"] = folder(tmp && *tmp ? tmp : "/tmp");
    v["<home>"] = folder(home);
    v["<appdata>"] = folder(xdg("XDG_DATA_HOME", ".local/share"));
    v["<desk>"] = folder(UserDir(Env, home, config, "DESKTOP", "Desktop"));
    v["<mydoc>"] = folder(UserDir(Env, home, config, "DOCUMENTS", "Documents"));
    v["<mypictures>"] = folder(UserDir(Env, home, config, "PICTURES", "Pictures"));
    v["<mymusic>"] = folder(UserDir(Env, home, config, "MUSIC", "Music"));
    char host[256] = {};
    v["<com>"] = gethostname(host, sizeof host - 1) == 0 ? std::string(host).substr(0, 15) : std::string();
    const char* user = Env("USER");
    if (user && *user)
        v["<user>"] = user;
    else if (passwd* pw = getpwuid(getuid()))
        v["<user>"] = pw->pw_name;
    return v;
}

TXLinuxUserStore::TXLinuxUserStore(std::string configHome) : m_configHome(std::move(configHome)) {
    if (m_configHome.empty()) {
        const char* c = std::getenv("XDG_CONFIG_HOME");
        const char* h = std::getenv("HOME");
        m_configHome = c && *c ? c : std::string(h ? h : "") + "/.config";
    }
}

std::string TXLinuxUserStore::FileOf(const std::string& key) const {
    std::string k = key;
    for (char& c : k)
        if (c == '\\') c = '/';
    return m_configHome + "/" + k + ".conf";
}

bool TXLinuxUserStore::ReadString(const std::string& key, const std::string& name, std::string& value) {
    std::ifstream in(FileOf(key));
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos && line.substr(0, eq) == name) {
            value = line.substr(eq + 1);
            return true;
        }
    }
    return false;
}

bool TXLinuxUserStore::WriteString(const std::string& key, const std::string& name,
                                   const std::string& value) {
    const std::string file = FileOf(key);
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    std::ostringstream out;
    bool written = false;
    {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            size_t eq = line.find('=');
            if (eq != std::string::npos && line.substr(0, eq) == name) {
                if (!written) out << name << '=' << value << '\n';
                written = true;
            } else if (!line.empty()) {
                out << line << '\n';
            }
        }
    }
    if (!written) out << name << '=' << value << '\n';
    const std::string tmp = file + ".tmp";
    {
        std::ofstream f(tmp, std::ios::trunc);
        f << out.str();
        if (!f.flush()) return false;
    }
    fs::rename(tmp, file, ec);
    return !ec;
}

bool TXLinuxShell::Open(const std::string& target) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A grandchild runs the opener, so nothing is left to reap.
        if (fork() == 0) {
            execlp(Opener.c_str(), Opener.c_str(), target.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TXLinuxSingleInstance::TXLinuxSingleInstance(std::string folder) : m_folder(std::move(folder)) {
    if (m_folder.empty()) {
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        m_folder = run && *run ? run : fs::temp_directory_path().string();
    }
}

bool TXLinuxSingleInstance::Acquire(const std::string& name) {
    Release();
    std::string safe;
    for (char c : name) safe += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    std::string path = m_folder + "/" + safe + "-" + std::to_string(getuid()) + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    std::string pid = std::to_string(getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::write(fd, pid.data(), pid.size());
    m_fd = fd;
    return true;
}

void TXLinuxSingleInstance::Release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace vx
