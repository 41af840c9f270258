// Runs the main message loop inside the Qt event loop.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>

#include "vexa/core/XMessageLoop.h"

namespace vx {

class TXQtLoopDriver : public QObject, public IXLoopDriver {
public:
    TXQtLoopDriver();
    uint64_t NowMs() override;
    void Wake() override;
    void TimersChanged() override;
    int Run(TXMessageLoop& loop) override;

private:
    // Processes messages and timers; false when the loop took the quit request.
    bool Pump();
    TXMessageLoop* m_loop = nullptr;
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::atomic<bool> m_wakePending{false};
    bool m_pumping = false;
};

}  // namespace vx
