/*
 * Emulates window messaging on one loop. Windows are handles mapped to procedures, posted messages
 * queue under a mutex and are dispatched in FIFO order, and timers fire from the loop once the
 * driver's clock reaches their due time. A driver supplies the clock and the waiting. The plain
 * driver blocks on a condition variable until it is woken or the next timer is due, and in
 * manual-clock mode Advance steps time forward. ProcessMessages drains the queue, then fires due
 * timers, then honours a pending quit, and returns false only for quit. Exceptions from handlers
 * go to OnException when it is set and are rethrown otherwise.
 */
#include "vexa/core/XMessageLoop.h"

#include <algorithm>
#include <vector>

namespace vx {

// ---- plain driver ----

TXPlainLoopDriver::TXPlainLoopDriver(bool manualClock)
    : m_manual(manualClock), m_start(std::chrono::steady_clock::now()) {}

uint64_t TXPlainLoopDriver::NowMs() {
    if (m_manual) return m_now.load();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start)
            .count());
}

void TXPlainLoopDriver::Wake() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Setting the flag under the mutex that Run checks means a Wake between a drain and the
        // wait is not lost.
        m_woken = true;
    }
    m_cv.notify_one();
}

int TXPlainLoopDriver::Run(TXMessageLoop& loop) {
    for (;;) {
        if (!loop.ProcessMessages()) return loop.ExitCode();
        std::unique_lock<std::mutex> lk(m_mutex);
        // A wake that already arrived skips the wait. With a manual clock, time moves only through
        // Advance, so Run never waits on a timer.
        if (!m_woken) {
            uint64_t due = loop.NextTimerDue();
            if (due == UINT64_MAX || m_manual) {
                m_cv.wait(lk, [this] { return m_woken; });
            } else {
                uint64_t now = NowMs();
                // A timer already due skips the wait, and the next pass fires it.
                if (due > now)
                    m_cv.wait_for(lk, std::chrono::milliseconds(due - now), [this] { return m_woken; });
            }
        }
        m_woken = false;
    }
}

void TXPlainLoopDriver::Advance(TXMessageLoop& loop, uint64_t ms) {
    // Each timer fires at its own due time. For example, from 0 with Advance 100 and a repeating
    // 30 ms timer, the clock goes to 30, 60 and 90, firing each time, and ends at 100. A timer due
    // exactly at the target still fires.
    uint64_t target = m_now.load() + ms;
    loop.ProcessMessages();
    for (;;) {
        uint64_t next = loop.NextTimerDue();
        if (next > target) break;
        if (next > m_now.load()) m_now.store(next);
        loop.ProcessMessages();
    }
    m_now.store(target);
    loop.ProcessMessages();
}

// ---- loop ----

TXMessageLoop::TXMessageLoop(IXLoopDriver* driver) : m_driver(driver), m_owner(std::this_thread::get_id()) {
    // Without a driver the loop owns a plain one.
    if (!m_driver) {
        m_ownDriver = std::make_unique<TXPlainLoopDriver>();
        m_driver = m_ownDriver.get();
    }
}

TXMessageLoop::~TXMessageLoop() = default;

TXMessageLoop& TXMessageLoop::Main() {
    static TXMessageLoop loop;
    return loop;
}

void TXMessageLoop::SetDriver(IXLoopDriver* driver) {
    // Passing null returns to the owned driver, creating one if none exists yet.
    m_driver = driver ? driver : m_ownDriver.get();
    if (!m_driver) {
        m_ownDriver = std::make_unique<TXPlainLoopDriver>();
        m_driver = m_ownDriver.get();
    }
}

TXHandle TXMessageLoop::CreateWindow(IXWindowProc* proc, const std::string& title) {
    std::lock_guard<std::mutex> g(m_mutex);
    // Handle 0 stands for no window in FindWindow and PostMessage.
    TXHandle h = m_nextHandle++;
    m_windows[h] = Window{proc, title};
    return h;
}

void TXMessageLoop::DestroyWindow(TXHandle hwnd) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_windows.erase(hwnd);
    // Queued messages for the window are dropped so they are never dispatched to it later.
    m_queue.erase(
        std::remove_if(m_queue.begin(), m_queue.end(), [hwnd](const TXMessage& m) { return m.hwnd == hwnd; }),
        m_queue.end());
}

bool TXMessageLoop::IsWindow(TXHandle hwnd) const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_windows.count(hwnd) != 0;
}

void TXMessageLoop::SetWindowText(TXHandle hwnd, const std::string& title) {
    std::lock_guard<std::mutex> g(m_mutex);
    auto it = m_windows.find(hwnd);
    if (it != m_windows.end()) it->second.title = title;
}

std::string TXMessageLoop::GetWindowText(TXHandle hwnd) const {
    std::lock_guard<std::mutex> g(m_mutex);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? std::string() : it->second.title;
}

TXHandle TXMessageLoop::FindWindow(const std::string& title) const {
    std::lock_guard<std::mutex> g(m_mutex);
    for (const auto& [h, w] : m_windows)
        if (w.title == title) return h;
    return 0;
}

bool TXMessageLoop::PostMessage(TXHandle hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam) {
    bool wake;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Handle 0 is a thread message, which only MessageHook can see in Dispatch.
        if (hwnd != 0 && !m_windows.count(hwnd)) return false;
        // Wakes only when the queue goes from empty to non-empty.
        wake = m_queue.empty();
        m_queue.push_back(TXMessage{hwnd, msg, wParam, lParam, 0});
    }
    if (wake) m_driver->Wake();
    return true;
}

intptr_t TXMessageLoop::SendMessage(TXHandle hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam) {
    // Calls the procedure directly on the caller's thread, bypassing the queue and MessageHook.
    // The lock is released first, so the procedure may call back into the loop.
    IXWindowProc* proc = nullptr;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end()) return 0;
        proc = it->second.proc;
    }
    TXMessage m{hwnd, msg, wParam, lParam, 0};
    return proc ? proc->WndProc(m) : 0;
}

void TXMessageLoop::PostQuitMessage(int exitCode) {
    // Quit is a flag, not a queued message: ProcessMessages reports it only after the queue and
    // due timers are done.
    m_quitCode.store(exitCode);
    m_quit.store(true);
    m_driver->Wake();
}

bool TXMessageLoop::PeekMessage(TXMessage& out, TXHandle hwnd, uint32_t minMsg, uint32_t maxMsg,
                                bool remove) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // minMsg and maxMsg both 0 match any message. A pending quit is returned only when no
        // queued message matches, whatever the hwnd filter.
        bool any = minMsg == 0 && maxMsg == 0;
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (hwnd != 0 && it->hwnd != hwnd) continue;
            if (!any && (it->msg < minMsg || it->msg > maxMsg)) continue;
            out = *it;
            if (remove) m_queue.erase(it);
            return true;
        }
    }
    if (m_quit.load()) {
        out = TXMessage{0, WM_QUIT, m_quitCode.load(), 0, 0};
        if (remove) m_quit.store(false);
        return true;
    }
    return false;
}

size_t TXMessageLoop::QueuedCount() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_queue.size();
}

uint32_t TXMessageLoop::SetTimer(uint32_t intervalMs, std::function<void()> callback, bool oneShot) {
    // Unlike windows and the queue, timers are not guarded by the mutex. An interval of 0 becomes
    // 1 ms.
    uint32_t interval = std::max<uint32_t>(intervalMs, 1);
    uint32_t id = m_nextTimer++;
    m_timers[id] = Timer{m_driver->NowMs() + interval, interval, oneShot, std::move(callback)};
    m_driver->TimersChanged();
    return id;
}

void TXMessageLoop::KillTimer(uint32_t id) {
    if (m_timers.erase(id)) m_driver->TimersChanged();
}

bool TXMessageLoop::TimerActive(uint32_t id) const {
    return m_timers.count(id) != 0;
}

uint64_t TXMessageLoop::NextTimerDue() const {
    uint64_t due = UINT64_MAX;
    // UINT64_MAX means no timers.
    for (const auto& [id, t] : m_timers) due = std::min(due, t.due);
    return due;
}

void TXMessageLoop::Guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        // With no handler the exception propagates to the caller.
        if (!OnException) throw;
        OnException(std::current_exception());
    }
}

void TXMessageLoop::Dispatch(TXMessage& msg) {
    Guarded([&] {
        // A hook returning true consumes the message. Messages for windows that no longer exist
        // are silently dropped.
        if (MessageHook && MessageHook(msg)) return;
        if (msg.hwnd == 0) return;
        IXWindowProc* proc = nullptr;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            auto it = m_windows.find(msg.hwnd);
            if (it == m_windows.end()) return;
            proc = it->second.proc;
        }
        if (proc) msg.result = proc->WndProc(msg);
    });
}

bool TXMessageLoop::FireDueTimers() {
    uint64_t now = m_driver->NowMs();
    std::vector<std::pair<uint64_t, uint32_t>> due;
    for (const auto& [id, t] : m_timers)
        if (t.due <= now) due.emplace_back(t.due, id);
    if (due.empty()) return false;
    // Sorted by due time, then by id, so earlier-due timers fire first.
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        auto it = m_timers.find(id);
        if (it == m_timers.end()) continue;  // killed by an earlier callback
        std::function<void()> cb;
        if (it->second.oneShot) {
            // A one-shot timer is removed before its callback runs, so TimerActive already reports
            // false inside it.
            cb = std::move(it->second.callback);
            m_timers.erase(it);
        } else {
            // Repeats are rescheduled from now, not from the missed due time. For example,
            // interval 10, due at 10 and fired at 35, next falls due at 45.
            it->second.due = now + it->second.interval;
            // The callback is copied, so a KillTimer inside it cannot destroy the function while
            // it runs.
            cb = it->second.callback;
        }
        Guarded(cb);
    }
    m_driver->TimersChanged();
    return true;
}

bool TXMessageLoop::ProcessMessages() {
    for (;;) {
        TXMessage m;
        bool got = false;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            if (!m_queue.empty()) {
                m = m_queue.front();
                m_queue.pop_front();
                got = true;
            }
        }
        if (got) {
            Dispatch(m);
            continue;
        }
        if (FireDueTimers()) continue;
        if (m_quit.exchange(false)) {
            m_exitCode = m_quitCode.load();
            return false;
        }
        return true;
    }
}

int TXMessageLoop::Run() {
    return m_driver->Run(*this);
}

uint32_t RegisterWindowMessage(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, uint32_t> ids;
    std::lock_guard<std::mutex> g(lock);
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    // Ids count up from 0xC000 in registration order; a repeated name returns its first id.
    uint32_t id = 0xC000 + static_cast<uint32_t>(ids.size());
    ids[name] = id;
    return id;
}

}  // namespace vx
