/*
 * Helpers for desktop tests that run real programs. They provide an owner-only temporary folder
 * deleted on destruction and environment changes undone on destruction. They also provide a
 * blocking run of a program with timeouts, a long-running child process ended on destruction, a
 * private D-Bus session bus, and a BMP writer. TXSessionBus::Start launches dbus-daemon through
 * TXDaemon, reads the bus address from its first output line and publishes it through the caller's
 * TXScopedEnv, so the old address returns when that guard is destroyed.
 */
#include "DesktopTestUtil.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vx::test {

namespace fs = std::filesystem;

// The pid and a process-wide atomic serial keep folders apart both within one test program and
// across parallel ones. Any leftover from an earlier run is removed before the folder is recreated
// with owner-only permissions.
TXTempDir::TXTempDir() {
    static std::atomic<int> serial{0};
    m_path = fs::temp_directory_path() /
             ("vexa-desk-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)));
    fs::remove_all(m_path);
    fs::create_directories(m_path);
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::replace);
}

// Uses the error_code overload so the destructor never throws.
TXTempDir::~TXTempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

TXScopedEnv::~TXScopedEnv() {
    for (const auto& [name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void TXScopedEnv::Set(const std::string& name, const std::string& value) {
    // Only the first Set of a name records its old value, so setting a name twice still restores
    // the value from before the test. An empty value is set as empty, not unset.
    if (!m_saved.count(name)) {
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
}

// An absolute path is checked for execute permission directly; any other name is searched on PATH.
bool HasProgram(const std::string& program) {
    if (!program.empty() && program[0] == '/') return ::access(program.c_str(), X_OK) == 0;
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

namespace {
QStringList Arguments(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    return list;
}
}  // namespace

// Waits up to 20 s to start and 20 s to finish. On either failure it returns the default TXRun,
// killing a hung process first. A crash is reported as code -1.
TXRun Run(const std::string& program, const std::vector<std::string>& args) {
    TXRun run;
    QProcess process;
    process.start(QString::fromStdString(program), Arguments(args));
    if (!process.waitForStarted(20000)) return run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(2000);
        return run;
    }
    run.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = process.readAllStandardOutput().toStdString();
    run.Errors = process.readAllStandardError().toStdString();
    return run;
}

// Asks the child to terminate and waits 5 s, then kills it and waits 2 s more.
TXDaemon::~TXDaemon() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
}

bool TXDaemon::Start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    m_process = std::make_unique<QProcess>();
    // Separate channels keep stderr out of the stdout lines that FirstLine reads.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // It ends with the test program even when that one dies without tidying up.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(QString::fromStdString(program), Arguments(args));
    if (!m_process->waitForStarted(10000)) {
        error = program + " did not start: " + m_process->errorString().toStdString();
        return false;
    }
    return true;
}

// Polls in 100 ms steps until a full line arrives, the timeout passes or the process stops. It
// returns the trimmed line, or an empty string if none came.
std::string TXDaemon::FirstLine(int timeoutMs) {
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    while (!m_process->canReadLine() && clock.elapsed() < timeoutMs &&
           m_process->state() == QProcess::Running)
        m_process->waitForReadyRead(100);
    if (m_process->canReadLine()) line = m_process->readLine().trimmed();
    return line.toStdString();
}

bool TXSessionBus::Start(TXScopedEnv& env, std::string& error) {
    // --print-address=1 writes the address to descriptor 1, which FirstLine reads. --nofork keeps
    // the daemon as the QProcess child so that TXDaemon can end it.
    if (!m_daemon.Start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"}, error))
        return false;
    const std::string address = m_daemon.FirstLine(10000);
    if (address.empty()) {
        error = "dbus-daemon told no address";
        return false;
    }
    env.Set("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

// Throws if the bitmap cannot be encoded, so a test never goes on with a missing or empty file.
void WriteBmp(const fs::path& file, const TXBitmap& bitmap) {
    std::string bytes;
    if (!EncodeImage(kBitmapClass, bitmap, bytes)) throw std::runtime_error("cannot encode a BMP");
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace vx::test
