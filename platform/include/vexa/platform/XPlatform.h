// The platform backends of the programs: the loop driver that runs the main message loop inside the Qt
// event loop (a QCoreApplication must exist; no display is needed), and the instance channel on a local
// socket. Tests and command-line tools use the plain driver of the core instead.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vexa/core/XMessageLoop.h"
#include "vexa/platform/XInstanceChannel.h"

namespace vx {

std::unique_ptr<IXLoopDriver> CreateLoopDriver();
std::unique_ptr<IXInstanceChannel> CreateInstanceChannel(TXMessageLoop& loop);
// What SendInstanceRequestAnswer returns when no answer came: no instance listens, or one took the request
// but did not answer within the time (it may be busy and still carry it out).
inline constexpr int kInstanceNotRunning = -1;
inline constexpr int kInstanceNoAnswer = -2;
// Sends a request to the running instance titled Title and returns its answer: kInstanceNotRunning,
// kInstanceNoAnswer, 0 when it refused the request, 1 when it took it, 2 to 9 for a code of the receiver's
// own.
int SendInstanceRequestAnswer(const std::string& title, const TXInstanceRequest& request,
                              int timeoutMs = 2000);
// True when the running instance took the request.
inline bool SendInstanceRequest(const std::string& title, const TXInstanceRequest& request,
                                int timeoutMs = 2000) {
    return SendInstanceRequestAnswer(title, request, timeoutMs) == 1;
}
// Calls OnQuit on the main thread (inside the Qt event loop) when the program is asked to end from outside:
// SIGTERM, SIGINT or SIGHUP on Linux. A second call replaces the handler.
void InstallQuitSignals(std::function<void()> onQuit);

}  // namespace vx
