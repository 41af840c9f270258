// The application object: title, events, exception handling, the message hook and ownership of the
// one-shot timers; it runs the main message loop.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "vexa/core/XComponent.h"
#include "vexa/core/XMessageLoop.h"
#include "vexa/core/XMethod.h"

namespace vx {

// The silent exception: ignored by the application's exception handling.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

using TXExceptionEvent = TXMethod<void(TXObject* sender, std::exception_ptr error)>;
using TXMessageEvent = TXMethod<void(TXMessage& msg, bool& handled)>;
using TXIdleEvent = TXMethod<void(TXObject* sender, bool& done)>;
using TXSettingChangeEvent =
    TXMethod<void(TXObject* sender, int32_t flag, const std::string& section, intptr_t& result)>;

class TXApplication : public TXComponent {
    VX_CLASS(TXApplication, TXComponent)
public:
    explicit TXApplication(TXMessageLoop& loop = TXMessageLoop::Main());
    ~TXApplication() override;

    // The application object, created on first use; Finalize frees it and every component it owns
    // (timers that have not fired are freed without firing).
    static TXApplication& Instance();
    static void Finalize();
    static bool Exists();

    TXMessageLoop& Loop() const { return m_loop; }
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& hint);

    bool Minimized() const { return m_minimized; }
    void Minimize();
    void Restore();
    void BringToFront();
    int BringToFrontCount() const { return m_broughtToFront; }
    // Runs the idle handler once (the loop calls it when it runs out of messages).
    void Idle();
    void SettingChange(int32_t flag, const std::string& section);
    void ModalBegin();
    void ModalEnd();

    // An exception that reached the message loop: an abort is ignored, anything else goes to OnException,
    // or is swallowed without a message.
    void HandleException(std::exception_ptr error);
    int Run() { return m_loop.Run(); }
    // Ends the message loop.
    void Terminate(int exitCode = 0) { m_loop.PostQuitMessage(exitCode); }

    // Hooks that see every message the loop retrieves, in order, until one handles it.
    void AddMessageHook(const TXMethod<bool(TXMessage&)>& hook);
    void RemoveMessageHook(const TXMethod<bool(TXMessage&)>& hook);

    TXNotifyEvent OnActivate, OnDeactivate, OnHint, OnMinimize, OnRestore, OnModalBegin, OnModalEnd;
    TXIdleEvent OnIdle;
    TXExceptionEvent OnException;
    TXMessageEvent OnMessage;
    TXSettingChangeEvent OnSettingChange;

private:
    bool RunHooks(TXMessage& msg);
    TXMessageLoop& m_loop;
    std::string m_title;
    std::string m_hint;
    bool m_minimized = false;
    int m_broughtToFront = 0;
    std::vector<TXMethod<bool(TXMessage&)>> m_hooks;
};

// A timer that fires once: on its first tick it disables itself, calls its tick handler and frees
// itself. It is owned by the application, so one that has not fired is freed at shutdown.
class TXStartTimer : public TXComponent {
    VX_CLASS(TXStartTimer, TXComponent)
public:
    explicit TXStartTimer(TXComponent* owner = &TXApplication::Instance(), uint32_t intervalMs = 1000);
    ~TXStartTimer() override;
    uint32_t Interval() const { return m_interval; }
    void SetInterval(uint32_t ms) { m_interval = ms; }
    bool Enabled() const { return m_timerId != 0; }
    void SetEnabled(bool enabled);
    TXNotifyEvent OnTimer;

protected:
    virtual void Tick();

private:
    uint32_t m_interval;
    uint32_t m_timerId = 0;
};

// A start timer whose tick handler is its own DoTimer.
class TXStartComponentTimer : public TXStartTimer {
    VX_CLASS(TXStartComponentTimer, TXStartTimer)
public:
    using TXStartTimer::TXStartTimer;

protected:
    void Tick() override;
    virtual void DoTimer() {}
};

}  // namespace vx
