// Gears and engines of the notification mechanism: the engine queue drained by a hidden window,
// the application engine and the core application object.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "vexa/core/XMessageLoop.h"
#include "vexa/core/XObservable.h"
#include "vexa/core/XTime.h"

namespace vx {

class IXGear;

class IXEngine {
public:
    // Drops every queued message of this sender.
    virtual void CancelMessages(TXObject* sender) = 0;
    // Queues the message, then drains the queue on the calling thread.
    virtual void SendMessage(TXObject* sender, const XRef<IXMessage>& message) = 0;
    // Queues the message and wakes the engine's window (any thread).
    virtual void PostMessage(TXObject* sender, const XRef<IXMessage>& message) = 0;
    virtual IXGear* FindGear(const std::string& name) = 0;
    virtual const std::vector<IXGear*>& GetGears() const = 0;

protected:
    ~IXEngine() = default;
};

// A gear message: a message for a gear's HandleMessage that is not a notification.
class IXGearable {
public:
    virtual void HandleMessage(IXMessage* message) = 0;
    virtual void PostMessage(const XRef<IXMessage>& message) = 0;
    virtual void SendMessage(const XRef<IXMessage>& message) = 0;

protected:
    ~IXGearable() = default;
};

class IXGear {
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual std::string GetName() const = 0;
    virtual bool GetActive() const = 0;
    virtual void SetActive(bool active) = 0;

protected:
    ~IXGear() = default;
};

class TXCustomGear : public TXObservable, public IXGearable, public IXGear {
    VX_CLASS(TXCustomGear, TXObservable)
public:
    explicit TXCustomGear(IXEngine* engine = nullptr) : TXObservable(engine) {}
    void HandleMessage(IXMessage*) override {}
    void PostMessage(const XRef<IXMessage>& message) override;
    void SendMessage(const XRef<IXMessage>& message) override;
    void Start() override {}
    void Stop() override {}
    std::string GetName() const override { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool GetActive() const override { return m_active; }
    void SetActive(bool active) override {
        if (m_active != active) m_active = active;
    }

private:
    std::string m_name;
    bool m_active = false;
};

// The queue of (sender, message) pairs, guarded by its own lock.
class TXMessageQueue {
public:
    struct Entry {
        TXObject* sender;
        XRef<IXMessage> message;
    };
    void Push(TXObject* sender, const XRef<IXMessage>& message);
    bool Pop(Entry& out);
    void Cancel(TXObject* sender);
    size_t Count() const;

private:
    mutable std::mutex m_lock;
    std::deque<Entry> m_items;
};

class TXCustomEngine : public TXCustomGear, public IXEngine {
    VX_CLASS(TXCustomEngine, TXCustomGear)
public:
    TXCustomEngine();
    ~TXCustomEngine() override;
    void CancelMessages(TXObject* sender) override { m_queue.Cancel(sender); }
    void SendMessage(TXObject* sender, const XRef<IXMessage>& message) override;
    void PostMessage(TXObject* sender, const XRef<IXMessage>& message) override;
    using TXCustomGear::PostMessage;
    using TXCustomGear::SendMessage;
    IXGear* FindGear(const std::string& name) override;
    const std::vector<IXGear*>& GetGears() const override { return m_gears; }
    void AddGear(IXGear* gear) { m_gears.push_back(gear); }
    void Start() override;
    void Stop() override;
    virtual TXHandle GetHandle() const { return 0; }
    virtual intptr_t WndProc(TXMessage& msg);
    size_t QueuedCount() const { return m_queue.Count(); }
    // Delivers queued pairs until the queue is empty.
    void Drain();
    // Number of wake-up messages handled (each drains the queue once).
    uint64_t WakeUps() const { return m_wakeUps; }

protected:
    // Tells the engine's window that posted messages wait; nothing for an engine without a window.
    virtual void WakeUp() {}
    uint64_t m_wakeUps = 0;

private:
    TXMessageQueue m_queue;
    std::vector<IXGear*> m_gears;
};

// Owns a hidden window of the main message loop whose procedure is the engine's WndProc.
class TXHandleManager final : public IXWindowProc {
public:
    TXHandleManager(TXCustomEngine& engine, TXMessageLoop& loop);
    ~TXHandleManager();
    TXHandle Handle() const { return m_handle; }
    intptr_t WndProc(TXMessage& msg) override { return m_engine.WndProc(msg); }

private:
    TXCustomEngine& m_engine;
    TXMessageLoop& m_loop;
    TXHandle m_handle;
};

namespace xcore {
// The plain gear of the notification mechanism (not the component gear).
class TXGear : public TXCustomGear {
    VX_CLASS(TXGear, TXCustomGear)
public:
    using TXCustomGear::TXCustomGear;
};

// An engine with its own hidden window on a message loop.
class TXEngine : public TXCustomEngine {
    VX_CLASS(TXEngine, TXCustomEngine)
public:
    explicit TXEngine(TXMessageLoop& loop = TXMessageLoop::Main());
    ~TXEngine() override;
    TXHandle GetHandle() const override { return m_handles->Handle(); }
    TXMessageLoop& Loop() const { return m_loop; }
    intptr_t WndProc(TXMessage& msg) override;

protected:
    void WakeUp() override;

private:
    TXMessageLoop& m_loop;
    std::unique_ptr<TXHandleManager> m_handles;
};
}  // namespace xcore

class TXAPCoreApp;

// The one engine of the application: also turns the quit and time-change messages into events.
class TXAppEngine : public xcore::TXEngine {
    VX_CLASS(TXAppEngine, xcore::TXEngine)
public:
    TXAppEngine(TXAPCoreApp& app, TXMessageLoop& loop) : xcore::TXEngine(loop), m_app(app) {}
    intptr_t WndProc(TXMessage& msg) override;

private:
    TXAPCoreApp& m_app;
};

// The process-wide core application object: the application engine, times, ticks and the terminated flag.
class TXAPCoreApp : public TXInitializableObject {
    VX_CLASS(TXAPCoreApp, TXInitializableObject)
public:
    explicit TXAPCoreApp(TXMessageLoop& loop = TXMessageLoop::Main(), IXTimeSource* time = nullptr);
    ~TXAPCoreApp() override;
    void Initialize() override;

    // The singleton, created on first use.
    static TXAPCoreApp& Instance();
    // Frees the singleton (the end of the program, or a test).
    static void Finalize();
    static bool Exists();

    TXAppEngine& Engine() const { return *m_engine; }
    TXMessageLoop& Loop() const { return m_loop; }
    IXTimeSource& Time() const { return *m_time; }
    void SetTimeSource(IXTimeSource* time);

    virtual TXDateTime Now() const;
    virtual TXDateTime UtcNow() const;
    virtual TXDateTime Date() const;
    virtual TXDateTime TimeOfDay() const;
    // Reads the millisecond tick counter.
    virtual void GetTicks(uint32_t& ticks) const;
    // Replaces an earlier tick reading by the ticks elapsed since.
    virtual void ElapsedTicks(uint32_t& ticks) const;

    bool Terminated() const { return m_terminated; }
    // Runs once: sets the flag and announces TXAppTerminatedAspect on the application engine.
    void Terminate();

private:
    TXMessageLoop& m_loop;
    IXTimeSource* m_time;
    std::unique_ptr<TXAppEngine> m_engine;
    bool m_terminated = false;
};

}  // namespace vx
