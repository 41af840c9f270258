/*
 * Runs functions on the thread that owns a message loop. Call queues a function, posts the call
 * message to the window and blocks the worker until RunPending has run it; Post queues without
 * waiting. The queue, the done flags and the shutdown flag are guarded by m_lock. Shutdown drops
 * the queue and wakes every waiter, so no worker stays blocked.
 */
#include "vexa/net/XNetSync.h"

namespace vx {

bool TXNetSync::Call(const std::function<void()>& fn) {
    // On the owner thread the function runs at once, because waiting for its own loop would never
    // end.
    if (std::this_thread::get_id() == m_loop.OwnerThread()) {
        if (ShuttingDown()) return false;
        fn();
        return true;
    }
    auto entry = std::make_shared<Entry>();
    entry->fn = fn;
    entry->wait = true;
    std::unique_lock lock(m_lock);
    if (m_shutdown) return false;
    m_pending.push_back(entry);
    lock.unlock();
    // When posting fails, the entry is taken out again; otherwise it would wait in the queue with
    // no message to run it.
    if (!m_loop.PostMessage(m_window, kCallMessage)) {
        lock.lock();
        std::erase(m_pending, entry);
        return false;
    }
    lock.lock();
    // After Shutdown, done is still false, so the caller gets false and knows the function did not
    // run.
    m_done.wait(lock, [&] { return entry->done || m_shutdown; });
    return entry->done;
}

void TXNetSync::Post(const std::function<void()>& fn) {
    auto entry = std::make_shared<Entry>();
    entry->fn = fn;
    {
        std::lock_guard lock(m_lock);
        if (m_shutdown) return;
        m_pending.push_back(entry);
    }
    m_loop.PostMessage(m_window, kCallMessage);
}

// Takes one entry at a time and drops the lock while it runs, so the function may itself call
// Post.
void TXNetSync::RunPending() {
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard lock(m_lock);
            if (m_shutdown || m_pending.empty()) return;
            entry = m_pending.front();
            m_pending.pop_front();
        }
        // The worker waits, so what the call touches is not used by it meanwhile.
        try {
            // Exceptions are swallowed so that done is still set and the waiting worker is
            // released.
            entry->fn();
        } catch (...) {
        }
        std::lock_guard lock(m_lock);
        entry->done = true;
        m_done.notify_all();
    }
}

void TXNetSync::Shutdown() {
    std::lock_guard lock(m_lock);
    m_shutdown = true;
    // Entries that are queued but not yet run never run, and later Post calls do nothing.
    m_pending.clear();
    m_done.notify_all();
}

bool TXNetSync::ShuttingDown() const {
    std::lock_guard lock(m_lock);
    return m_shutdown;
}

}  // namespace vx
