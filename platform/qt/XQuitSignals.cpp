// Requests to end the program from outside: SIGTERM, SIGINT and SIGHUP (the session's logout, kill, Ctrl+C)
// reach the main thread through a pipe that the Qt event loop watches.
#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "vexa/platform/XPlatform.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#endif

namespace vx {

#ifndef _WIN32
namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1);  // async-signal-safe; a full pipe already holds a request
}

}  // namespace

void InstallQuitSignals(std::function<void()> onQuit) {
    static std::unique_ptr<QSocketNotifier> notifier;
    static std::function<void()> handler;
    handler = std::move(onQuit);
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
            char bytes[16];
            while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
            }
            if (handler) handler();
        });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
    }
}
#else
// Windows ends a GUI program through the session's end messages, which the toolkit turns into its session
// manager's requests.
void InstallQuitSignals(std::function<void()>) {}
#endif

}  // namespace vx
