/*
 * Drives a TXMessageLoop from inside Qt's event loop. Run pumps once and then enters exec. Wake
 * queues a Pump from any thread. A single-shot precise timer fires Pump when the loop's next timer
 * is due, and it is re-armed from NextTimerDue after every pump.
 */
#include "XQtLoopDriver.h"

#include <QCoreApplication>

namespace vx {

TXQtLoopDriver::TXQtLoopDriver() {
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Pump(); });
}

uint64_t TXQtLoopDriver::NowMs() {
    return static_cast<uint64_t>(m_clock.elapsed());
}

void TXQtLoopDriver::Wake() {
    // Many posts from workers cost one queued call.
    if (m_wakePending.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_wakePending.store(false);
            Pump();
        },
        Qt::QueuedConnection);
}

void TXQtLoopDriver::TimersChanged() {
    // Skipped during a pump, because Pump calls this itself once ProcessMessages returns, so
    // timers changed while processing are picked up then.
    if (!m_loop || m_pumping) return;
    uint64_t due = m_loop->NextTimerDue();
    if (due == UINT64_MAX) {
        m_timer.stop();
        return;
    }
    uint64_t now = NowMs();
    // A timer already due fires at 0; delays are clamped to 2^30 ms so the int cast cannot
    // overflow.
    m_timer.start(static_cast<int>(due > now ? std::min<uint64_t>(due - now, 1u << 30) : 0));
}

bool TXQtLoopDriver::Pump() {
    if (!m_loop) return false;
    m_pumping = true;
    bool running = m_loop->ProcessMessages();
    m_pumping = false;
    if (!running) {
        QCoreApplication::exit(m_loop->ExitCode());
        return false;
    }
    TimersChanged();
    return true;
}

int TXQtLoopDriver::Run(TXMessageLoop& loop) {
    m_loop = &loop;
    // Without a QCoreApplication, or when the first pump already took the quit, exec is never
    // entered and the loop's own exit code is returned.
    if (!Pump() || !QCoreApplication::instance()) {
        m_loop = nullptr;
        return loop.ExitCode();
    }
    int code = QCoreApplication::exec();
    m_loop = nullptr;
    return code;
}

}  // namespace vx
