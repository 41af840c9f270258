// The main thread's message loop: hidden windows with window procedures, a posted-message queue that
// any thread may post to, peek-and-remove by window and message range, the quit request, one-shot and
// repeating timers. A driver supplies the waiting, the waking and the time: the plain driver here (a
// steady or a manual clock, no OS calls) or the desktop driver of platform/.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace vx {

using TXHandle = uint32_t;  // a hidden window; 0 = none

struct TXMessage {
    TXHandle hwnd = 0;
    uint32_t msg = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
    intptr_t result = 0;
};

// Message numbers with the meaning the system gives them.
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_QUIT = 0x0012,
    WM_TIMECHANGE = 0x001E,
    WM_COPYDATA = 0x004A,
    WM_TIMER = 0x0113,
    WM_HOTKEY = 0x0312,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
    XM_ENGINE_WAKEUP = WM_APP + 200,  // the engine's wake-up message (0x80C8)
};

// The block of a WM_COPYDATA message (lParam points to it during the call).
struct TXCopyDataStruct {
    uintptr_t dwData = 0;
    uint32_t cbData = 0;  // size in bytes
    const void* lpData = nullptr;
};

class IXWindowProc {
public:
    virtual intptr_t WndProc(TXMessage& msg) = 0;

protected:
    ~IXWindowProc() = default;
};

class TXMessageLoop;

// What the loop needs from the platform: time, waking and waiting.
class IXLoopDriver {
public:
    virtual ~IXLoopDriver() = default;
    // Monotonic milliseconds.
    virtual uint64_t NowMs() = 0;
    // Any thread: something was posted (or quit was requested).
    virtual void Wake() = 0;
    // Main thread: the earliest timer changed.
    virtual void TimersChanged() {}
    // Runs the loop until it reports quit; returns the exit code.
    virtual int Run(TXMessageLoop& loop) = 0;
};

// Plain driver: waits on a condition variable; with a manual clock time only moves through Advance,
// so tests drive timers without sleeping.
class TXPlainLoopDriver : public IXLoopDriver {
public:
    explicit TXPlainLoopDriver(bool manualClock = false);
    uint64_t NowMs() override;
    void Wake() override;
    int Run(TXMessageLoop& loop) override;
    // Manual clock: moves time forward in steps up to the next due timer, processing at each step.
    void Advance(TXMessageLoop& loop, uint64_t ms);
    bool ManualClock() const { return m_manual; }

private:
    bool m_manual;
    std::atomic<uint64_t> m_now{0};
    std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
};

class TXMessageLoop {
public:
    explicit TXMessageLoop(IXLoopDriver* driver = nullptr);
    ~TXMessageLoop();
    TXMessageLoop(const TXMessageLoop&) = delete;
    TXMessageLoop& operator=(const TXMessageLoop&) = delete;

    // The loop of the main thread (created with a plain steady-clock driver on first use).
    static TXMessageLoop& Main();
    void SetDriver(IXLoopDriver* driver);
    IXLoopDriver& Driver() { return *m_driver; }
    std::thread::id OwnerThread() const { return m_owner; }
    void SetOwnerThread(std::thread::id id) { m_owner = id; }

    // Windows.
    TXHandle CreateWindow(IXWindowProc* proc, const std::string& title = {});
    // Destroys the window and drops its queued messages.
    void DestroyWindow(TXHandle hwnd);
    bool IsWindow(TXHandle hwnd) const;
    void SetWindowText(TXHandle hwnd, const std::string& title);
    std::string GetWindowText(TXHandle hwnd) const;
    // The first window with exactly this title, 0 when none.
    TXHandle FindWindow(const std::string& title) const;

    // Any thread: queues a message for the window; false when the window does not exist.
    bool PostMessage(TXHandle hwnd, uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
    // Calls the window procedure directly (main thread); 0 when the window does not exist.
    intptr_t SendMessage(TXHandle hwnd, uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
    // Any thread: requests the end of the loop with an exit code.
    void PostQuitMessage(int exitCode);
    // Takes the first queued message for hwnd (0: any) within [minMsg, maxMsg] (both 0: any). A pending
    // quit request is returned (as WM_QUIT with the exit code) whatever the filter, like the system does.
    bool PeekMessage(TXMessage& out, TXHandle hwnd, uint32_t minMsg, uint32_t maxMsg, bool remove = true);
    // Number of queued messages (for tests and diagnostics).
    size_t QueuedCount() const;

    // Timers (main thread). A one-shot timer is removed before its callback runs.
    uint32_t SetTimer(uint32_t intervalMs, std::function<void()> callback, bool oneShot = true);
    void KillTimer(uint32_t id);
    bool TimerActive(uint32_t id) const;
    // Milliseconds of the earliest timer, or UINT64_MAX.
    uint64_t NextTimerDue() const;

    // The hook sees every message before it is dispatched; returning true means handled.
    std::function<bool(TXMessage&)> MessageHook;
    // Called with any exception that escapes a window procedure or a timer; rethrows when empty.
    std::function<void(std::exception_ptr)> OnException;

    // Dispatches every queued message and every due timer; returns false when the quit request was
    // taken (ExitCode tells its code).
    bool ProcessMessages();
    int Run();
    int ExitCode() const { return m_exitCode; }
    bool QuitPending() const { return m_quit.load(); }

private:
    struct Window {
        IXWindowProc* proc;
        std::string title;
    };
    struct Timer {
        uint64_t due;
        uint32_t interval;
        bool oneShot;
        std::function<void()> callback;
    };
    void Dispatch(TXMessage& msg);
    void Guarded(const std::function<void()>& fn);
    bool FireDueTimers();

    IXLoopDriver* m_driver;
    std::unique_ptr<IXLoopDriver> m_ownDriver;
    std::thread::id m_owner;
    mutable std::mutex m_mutex;
    std::map<TXHandle, Window> m_windows;
    TXHandle m_nextHandle = 1;
    std::deque<TXMessage> m_queue;
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_quitCode{0};
    int m_exitCode = 0;
    std::map<uint32_t, Timer> m_timers;
    uint32_t m_nextTimer = 1;
};

// Registered message numbers (0xC000 and up), stable for the life of the process.
uint32_t RegisterWindowMessage(const std::string& name);

}  // namespace vx
