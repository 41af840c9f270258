// What the desktop tests start and tidy up: a private folder, environment variables set for one test,
// programs they run or keep running (Xvfb, a D-Bus session bus, xfconfd), and pictures as BMP files.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vexa/media/XBitmap.h"

namespace vx::test {

// A fresh folder (mode 0700) removed with everything in it at the end.
class TXTempDir {
public:
    TXTempDir();
    ~TXTempDir();
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Sets environment variables and puts back what was there before.
class TXScopedEnv {
public:
    ~TXScopedEnv();
    void Set(const std::string& name, const std::string& value);

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

// True when the program is found on PATH (or is an existing absolute path).
bool HasProgram(const std::string& program);

// Runs a program to its end (at most 20 s): its exit code (-1 when it did not run) and its stdout.
struct TXRun {
    int Code = -1;
    std::string Output;
    std::string Errors;
};
TXRun Run(const std::string& program, const std::vector<std::string>& args);

// A program kept running for one test; ended (and waited for) when the object goes.
class TXDaemon {
public:
    ~TXDaemon();
    // Starts it; false with the reason when it would not start.
    bool Start(const std::string& program, const std::vector<std::string>& args, std::string& error);
    // Waits up to TimeoutMs for a first line on its stdout and returns it without the line break.
    std::string FirstLine(int timeoutMs);

private:
    std::unique_ptr<QProcess> m_process;
};

// A private D-Bus session bus: DBUS_SESSION_BUS_ADDRESS points at it while it lives. The environment the
// bus starts services with is the process environment at Start.
class TXSessionBus {
public:
    bool Start(TXScopedEnv& env, std::string& error);

private:
    TXDaemon m_daemon;
};

// Writes the bitmap as a BMP file.
void WriteBmp(const std::filesystem::path& file, const TXBitmap& bitmap);

}  // namespace vx::test
