// Calls that a download thread makes on the main thread. A call waits until the main thread has run it;
// once shutdown has begun every waiting and every later call fails at once, so no thread ever waits for a
// main thread that no longer takes calls.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "vexa/core/XMessageLoop.h"

namespace vx {

class TXNetSync {
public:
    // Calls arrive at the window as this message.
    static constexpr uint32_t kCallMessage = WM_USER + 0x121;

    TXNetSync(TXMessageLoop& loop, TXHandle window) : m_loop(loop), m_window(window) {}

    // Worker: runs the call on the main thread and waits for it; false when shutdown has begun (the call
    // did not run, or its end was not waited for).
    bool Call(const std::function<void()>& fn);
    // Worker: queues the call without waiting (dropped after shutdown).
    void Post(const std::function<void()>& fn);
    // Main thread: runs every waiting call.
    void RunPending();
    // Main thread: from now on calls fail at once; the waiting ones are released.
    void Shutdown();
    bool ShuttingDown() const;

private:
    struct Entry {
        std::function<void()> fn;
        bool wait = false;
        bool done = false;
    };
    TXMessageLoop& m_loop;
    TXHandle m_window;
    mutable std::mutex m_lock;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Entry>> m_pending;
    bool m_shutdown = false;
};

}  // namespace vx
