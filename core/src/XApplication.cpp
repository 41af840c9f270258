/*
 * Provides the application object, kept in a lazily created slot, that serves a message loop. Each
 * message goes through the registered hooks and then OnMessage, and each exception through
 * HandleException, which drops EAbort. Its state setters fire their events only on a real change.
 * TXStartTimer is a one-shot component that frees itself after its single firing.
 */
#include "vexa/core/XApplication.h"

#include <algorithm>

namespace vx {

namespace {
TXApplication*& AppSlot() {
    static TXApplication* app = nullptr;
    return app;
}
}  // namespace

TXApplication::TXApplication(TXMessageLoop& loop) : m_loop(loop) {
    // Both callbacks capture this; the destructor clears them so the loop cannot call a destroyed
    // application.
    m_loop.MessageHook = [this](TXMessage& msg) { return RunHooks(msg); };
    m_loop.OnException = [this](std::exception_ptr e) { HandleException(e); };
}

TXApplication::~TXApplication() {
    DestroyComponents();
    m_loop.MessageHook = nullptr;
    m_loop.OnException = nullptr;
    if (AppSlot() == this) AppSlot() = nullptr;
}

TXApplication& TXApplication::Instance() {
    if (!AppSlot()) AppSlot() = New<TXApplication>();
    return *AppSlot();
}

void TXApplication::Finalize() {
    if (TXApplication* app = AppSlot()) {
        // The slot is cleared before Free, so Exists is already false while components are
        // destroyed.
        AppSlot() = nullptr;
        app->Free();
    }
}

bool TXApplication::Exists() {
    return AppSlot() != nullptr;
}

void TXApplication::SetHint(const std::string& hint) {
    m_hint = hint;
    if (OnHint) OnHint(this);
}

void TXApplication::Minimize() {
    // Minimize and Restore fire their events only on a change of state; repeated calls do nothing.
    if (m_minimized) return;
    m_minimized = true;
    if (OnMinimize) OnMinimize(this);
}

void TXApplication::Restore() {
    if (!m_minimized) return;
    m_minimized = false;
    if (OnRestore) OnRestore(this);
}

void TXApplication::BringToFront() {
    ++m_broughtToFront;
}

void TXApplication::Idle() {
    bool done = true;
    if (OnIdle) OnIdle(this, done);
}

void TXApplication::SettingChange(int32_t flag, const std::string& section) {
    intptr_t result = 0;
    if (OnSettingChange) OnSettingChange(this, flag, section, result);
}

void TXApplication::ModalBegin() {
    if (OnModalBegin) OnModalBegin(this);
}

void TXApplication::ModalEnd() {
    if (OnModalEnd) OnModalEnd(this);
}

void TXApplication::HandleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (...) {
        if (OnException) OnException(this, std::current_exception());
    }
}

void TXApplication::AddMessageHook(const TXMethod<bool(TXMessage&)>& hook) {
    m_hooks.push_back(hook);
}

void TXApplication::RemoveMessageHook(const TXMethod<bool(TXMessage&)>& hook) {
    // Only the first equal hook goes, so a hook added twice must be removed twice.
    auto it = std::find(m_hooks.begin(), m_hooks.end(), hook);
    if (it != m_hooks.end()) m_hooks.erase(it);
}

bool TXApplication::RunHooks(TXMessage& msg) {
    bool handled = false;
    // Runs over a copy, so a hook may add or remove hooks; the first that returns true stops the
    // rest and OnMessage.
    for (const auto& hook : std::vector<TXMethod<bool(TXMessage&)>>(m_hooks)) {
        if (hook(msg)) {
            handled = true;
            break;
        }
    }
    // OnMessage sees only messages no hook took and can mark them handled.
    if (!handled && OnMessage) OnMessage(msg, handled);
    return handled;
}

TXStartTimer::TXStartTimer(TXComponent* owner, uint32_t intervalMs)
    : TXComponent(owner), m_interval(intervalMs) {}

TXStartTimer::~TXStartTimer() {
    SetEnabled(false);
}

void TXStartTimer::SetEnabled(bool enabled) {
    if (enabled == Enabled()) return;
    // The application's loop while one exists, else the main loop.
    TXMessageLoop& loop = TXApplication::Exists() ? TXApplication::Instance().Loop() : TXMessageLoop::Main();
    if (enabled) {
        m_timerId = loop.SetTimer(m_interval, [this] {
            // Cleared before Tick, so the one-shot timer the loop already removed is not killed
            // again.
            m_timerId = 0;  // the loop removed the one-shot timer
            Tick();
        });
    } else {
        loop.KillTimer(m_timerId);
        m_timerId = 0;
    }
}

void TXStartTimer::Tick() {
    // A handler that raises leaves the timer disabled; its owner frees it at shutdown.
    if (OnTimer) OnTimer(this);
    // The timer frees itself after one firing, so nothing may use it once Tick returns.
    Free();
}

void TXStartComponentTimer::Tick() {
    DoTimer();
    Free();
}

}  // namespace vx
