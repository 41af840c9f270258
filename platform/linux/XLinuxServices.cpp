/*
 * Provides the Linux platform services: folder macros from Qt's standard locations, a user store
 * of name=value files under the XDG config folder, opening targets through an external opener,
 * durable file replacement, a single-instance lock, and small environment queries. The lock file,
 * the instance socket address and the session bus lookup all build on UserRuntimeFolder and
 * SessionName. A lock and a socket for one title therefore sit in the same private folder with the
 * same session suffix. CreatePlatformServices bundles the folder, shell, store, instance and
 * committer classes into one services object.
 */
#include "vexa/platform/XLinuxServices.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QIODevice>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "vexa/platform/XPlatformServices.h"

// Passed to posix_spawnp so the opener inherits this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace vx {

namespace {
std::string Location(QStandardPaths::StandardLocation location) {
    // The trailing delimiter lets macro values be joined directly with file names.
    return WithDelimiter(QStandardPaths::writableLocation(location).toStdString());
}

std::string Reason(int code) {
    return std::strerror(code);
}

// A folder of this user's that no one else may enter (and not a link to one).
bool PrivateFolder(const std::string& folder, std::string* why) {
    struct stat st {};
    // lstat, not stat, so a symlink is judged as a link: it fails S_ISDIR and is refused rather
    // than followed.
    if (::lstat(folder.c_str(), &st) != 0) {
        if (why) *why = folder + ": " + Reason(errno);
        return false;
    }
    // Any group or other permission bit disqualifies the folder: mode 0700 passes, 0750 fails. The
    // folder must also be owned by the real uid.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        if (why) *why = folder + " is not a folder of this user's closed to others";
        return false;
    }
    return true;
}

// Letters, digits, '-' and '.' stay; the rest becomes '_'.
std::string SafeName(const std::string& text) {
    std::string out;
    // Example: "My App:1" becomes "My_App_1".
    for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
    return out;
}

// The store's file: one name=value per line, the first line of a name counts; written in name order.
bool ReadNameValueLines(QIODevice& device, QSettings::SettingsMap& map) {
    // Reads the whole device at once. Lines without '=' are skipped, and a value keeps everything
    // after the first '=', including later '=' characters. Always returning true means no line
    // content makes QSettings report a format error.
    const QByteArray all = device.readAll();
    for (const QByteArray& line : all.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QString name = QString::fromUtf8(line.left(eq));
        // For a duplicate name, the first line wins and later ones are ignored.
        if (!map.contains(name)) map.insert(name, QString::fromUtf8(line.mid(eq + 1)));
    }
    return true;
}

bool WriteNameValueLines(QIODevice& device, const QSettings::SettingsMap& map) {
    // SettingsMap is a QMap, so iteration, and hence the written file, follows key order.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QByteArray line = it.key().toUtf8() + '=' + it.value().toString().toUtf8() + '\n';
        // A short write fails the whole save, which QSettings then shows as an error status.
        if (device.write(line) != line.size()) return false;
    }
    return true;
}

QSettings::Format NameValueFormat() {
    // The static makes registerFormat run once per process, so every store shares one format id.
    static const QSettings::Format format =
        QSettings::registerFormat("conf", ReadNameValueLines, WriteNameValueLines);
    return format;
}
}  // namespace

std::map<std::string, std::string> TXLinuxFolders::MacroValues() {
    std::map<std::string, std::string> v;
    // Windows-only folders have no Linux counterpart and map to empty strings.
    v["<win>"] = v["<sys>"] = v["<pf>"] = "";
    v["<tmp>"] = Location(QStandardPaths::TempLocation);
    v["<home>"] = Location(QStandardPaths::HomeLocation);
    v["<appdata>"] = Location(QStandardPaths::GenericDataLocation);
    v["<desk>"] = Location(QStandardPaths::DesktopLocation);
    v["<mydoc>"] = Location(QStandardPaths::DocumentsLocation);
    v["<mypictures>"] = Location(QStandardPaths::PicturesLocation);
    v["<mymusic>"] = Location(QStandardPaths::MusicLocation);
    v["<com>"] = QSysInfo::machineHostName().left(15).toStdString();
    const QString user = qEnvironmentVariable("USER");
    // USER wins; otherwise the password entry of the real uid is used. If both fail, "<user>" is
    // left out of the map entirely.
    if (!user.isEmpty())
        v["<user>"] = user.toStdString();
    else if (passwd* pw = getpwuid(getuid()))
        v["<user>"] = pw->pw_name;
    return v;
}

TXLinuxUserStore::TXLinuxUserStore(std::string configHome) : m_configHome(std::move(configHome)) {
    if (m_configHome.empty()) {
        const char* c = std::getenv("XDG_CONFIG_HOME");
        const char* h = std::getenv("HOME");
        // XDG_CONFIG_HOME is used when it is set and non-empty, else $HOME/.config. With HOME also
        // unset, the result is "/.config".
        m_configHome = c && *c ? c : std::string(h ? h : "") + "/.config";
    }
}

std::string TXLinuxUserStore::FileOf(const std::string& key) const {
    // Backslash key separators become subfolders: "Vexa\Settings" maps to
    // "<configHome>/Vexa/Settings.conf".
    std::string k = key;
    for (char& c : k)
        if (c == '\\') c = '/';
    return m_configHome + "/" + k + ".conf";
}

bool TXLinuxUserStore::ReadString(const std::string& key, const std::string& name, std::string& value) {
    // A fresh QSettings per call reads the file anew. A missing file or name gives an invalid
    // QVariant and thus false, with value left untouched.
    QSettings store(QString::fromStdString(FileOf(key)), NameValueFormat());
    const QVariant v = store.value(QString::fromStdString(name));
    if (store.status() != QSettings::NoError || !v.isValid()) return false;
    value = v.toString().toStdString();
    return true;
}

bool TXLinuxUserStore::WriteString(const std::string& key, const std::string& name,
                                   const std::string& value) {
    const std::string file = FileOf(key);
    std::error_code ec;
    // Creation errors are ignored here; a failure surfaces as the store status after sync.
    fs::create_directories(fs::path(file).parent_path(), ec);
    QSettings store(QString::fromStdString(file), NameValueFormat());
    store.setValue(QString::fromStdString(name), QString::fromStdString(value));
    // sync writes at once, so the status returned reflects this write and not a later flush.
    store.sync();
    return store.status() == QSettings::NoError;
}

bool TXLinuxShell::Open(const std::string& target) {
    // Copies are needed because argv takes non-const char*. Opener and target are passed as
    // separate arguments and no shell is involved.
    std::string opener = Opener, argument = target;
    char* argv[] = {opener.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp reports an opener that cannot be started; one that starts and fails shows in its status.
    if (posix_spawnp(&child, opener.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The opener gets WaitMs to finish. Exiting with status 0 in time is success; a nonzero status
    // or a death by signal is failure.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // EINTR just loops; any other waitpid error gives up and reports failure.
        if (done < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= until) break;
        // Polls with WNOHANG every 10 ms instead of blocking, so the deadline holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running: accepted. The opener goes on by itself and is reaped when it ends.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool TXPosixFileCommitter::Commit(const std::string& temp, const std::string& target, std::string& error) {
    // The temporary file is reopened only to fsync its data before the rename. Without this, a
    // crash after the rename could leave the target empty or partly written.
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the temporary file " + temp + ": " + Reason(errno);
        return false;
    }
    if (::fsync(fd) != 0) {
        error = "cannot write the temporary file " + temp + " to the disk: " + Reason(errno);
        ::close(fd);
        return false;
    }
    ::close(fd);
    // Within one file system, rename replaces the target atomically: readers see either the old or
    // the new content.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target + ": " + Reason(errno);
        return false;
    }
    // The folder entry: the rename is only durable once the folder is synchronised.
    const fs::path folder = fs::path(target).parent_path();
    // An empty parent, as for a bare file name, means the current folder. Errors opening or
    // syncing the folder are ignored, because the replacement has already happened and is reported
    // as done.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool TXPosixFileCommitter::CommitDerived(const std::string& temp, const std::string& target,
                                         std::string& error) {
    // Unlike Commit, this only renames: neither the file's data nor the folder entry is synced.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target + ": " + Reason(errno);
        return false;
    }
    return true;
}

TXLinuxSingleInstance::TXLinuxSingleInstance(std::string folder) : m_folder(std::move(folder)) {}

bool TXLinuxSingleInstance::Acquire(const std::string& name) {
    // Any lock this object holds is dropped first, so Acquire may be called again with another
    // name.
    Release();
    const std::string folder = m_folder.empty() ? UserRuntimeFolder() : WithDelimiter(m_folder);
    if (folder.empty()) return false;
    const std::string session = SessionName();
    const std::string path =
        folder + "vexa-" + SafeName(name) + (session.empty() ? "" : "-" + session) + ".lock";
    // O_NOFOLLOW refuses a symlink at the lock path, and 0600 keeps the file to this user. The
    // file is never deleted; the held flock, not the file's existence, marks a running instance.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // A non-blocking flock fails when another process holds it, meaning another instance runs. The
    // kernel drops the lock when its holder exits, even after a crash.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    std::string pid = std::to_string(getpid()) + "\n";
    // The pid is written for information only, and failures are ignored; the (void)! silences the
    // unused-result warning on write.
    if (::ftruncate(fd, 0) == 0) (void)!::write(fd, pid.data(), pid.size());
    // The descriptor stays open for as long as the lock is held, since closing it releases the
    // lock.
    m_fd = fd;
    return true;
}

void TXLinuxSingleInstance::Release() {
    // Does nothing when no lock is held, that is when m_fd is below 0.
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

std::string UserRuntimeFolder(std::string* error) {
    if (error) error->clear();
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only if it passes the same private-folder check; otherwise the
    // fallback below is taken.
    if (run && *run && PrivateFolder(run, nullptr)) return WithDelimiter(run);
    // No runtime folder of the session: one of our own in the temporary folder.
    std::error_code ec;
    // Example: uid 1000 with the usual temporary folder gives "/tmp/vexa-1000".
    const std::string folder =
        WithDelimiter(fs::temp_directory_path(ec).string()) + "vexa-" + std::to_string(::getuid());
    // EEXIST is accepted because the folder may remain from an earlier run. PrivateFolder then has
    // to confirm it is this user's and closed, since anyone could have created it.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = "cannot create " + folder + ": " + Reason(errno);
        return {};
    }
    std::string why;
    if (!PrivateFolder(folder, &why)) {
        if (error) *error = why;
        return {};
    }
    return WithDelimiter(folder);
}

std::string SessionName() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A Wayland name is used sanitised and without the "x" prefix given to X displays.
    if (wayland && *wayland) return SafeName(wayland);
    const char* x = std::getenv("DISPLAY");
    if (!x || !*x) return {};
    // ":1.0" and ":1" are one display: the screen number goes.
    std::string display = x;
    // The dot is searched only after the last colon, so dots in a host name stay. Example:
    // "host:1.0" is cut to "host:1" and returns "xhost_1".
    const size_t colon = display.rfind(':');
    const size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) display.erase(dot);
    return "x" + SafeName(display);
}

std::string InstanceAddress(const std::string& title) {
    const std::string folder = UserRuntimeFolder();
    if (folder.empty()) return {};
    const std::string session = SessionName();
    // Same naming scheme as the lock file, ending in ".socket" instead.
    return folder + "vexa-" + SafeName(title) + (session.empty() ? "" : "-" + session) + ".socket";
}

void PrepareSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An address that is already set is left untouched.
    if (address && *address) return;
    // The user's bus, where the session runs one (the bus libraries would find it, or start a new one).
    const std::string folder = UserRuntimeFolder();
    struct stat st {};
    // Requires a socket named "bus" in the runtime folder, owned by this user. stat follows links,
    // so a link to such a socket also passes.
    if (!folder.empty() && ::stat((folder + "bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        st.st_uid == ::getuid()) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "bus").c_str(), 1);
        return;
    }
    // An address no client can use: the libraries say there is no bus instead of launching one that would
    // outlive this program.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

std::unique_ptr<IXPlatformServices> CreatePlatformServices() {
    return std::make_unique<TXPlatformServicesOf<TXLinuxFolders, TXLinuxShell, TXLinuxUserStore,
                                                 TXLinuxSingleInstance, TXPosixFileCommitter>>();
}

bool StderrIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

std::string RunningProgramFile() {
    std::error_code ec;
    // Reads the /proc/self/exe link; any error, for example without /proc, gives an empty string.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string SystemTimeZoneName() {
    // Keeps what follows "zoneinfo/": "/usr/share/zoneinfo/Europe/Berlin" gives "Europe/Berlin". A
    // path without that part gives an empty string.
    auto fromPath = [](const std::string& path) -> std::string {
        const size_t at = path.find("zoneinfo/");
        return at == std::string::npos ? std::string() : path.substr(at + 9);
    };
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        // A leading ':' is dropped. An absolute path is reduced to its zone name, and if it holds
        // no zoneinfo part, the lookup falls through to /etc/timezone. A TZ that is not a path is
        // returned as given.
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        if (!name.empty() && name[0] == '/') name = fromPath(name);
        if (!name.empty()) return name;
    }
    std::ifstream f("/etc/timezone");
    std::string name;
    // Only the first line is read, and trailing whitespace such as "\r" is trimmed.
    if (f && std::getline(f, name)) {
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
        if (!name.empty()) return name;
    }
    std::error_code ec;
    const std::string link = fromPath(fs::read_symlink("/etc/localtime", ec).string());
    // "UTC" is the last resort when /etc/localtime is not a link into a zoneinfo folder.
    return link.empty() ? "UTC" : link;
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    // Asks glibc to return free heap memory to the system; on other C libraries the call does
    // nothing.
    malloc_trim(0);
#endif
}

const std::vector<std::string>& CompanionProgramFiles(TXCompanion companion) {
    static const std::vector<std::string> recovery{"vexa-photo-recovery", "vexa-dpr"};
    static const std::vector<std::string> images{"vexa-my-images"};
    // Any companion other than PhotoRecovery gets the images list. The references point to statics
    // and stay valid for the whole program.
    return companion == TXCompanion::PhotoRecovery ? recovery : images;
}

}  // namespace vx
