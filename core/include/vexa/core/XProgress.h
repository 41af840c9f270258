// Progress trees, the progress manager, workers and the thread base.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XObservable.h"

namespace vx {

class TXProgressManager;

// One node of a progress tree: a share of the whole divided into Max steps.
class TXProgress : public TXObject {
    VX_CLASS(TXProgress, TXObject)
public:
    explicit TXProgress(TXProgress* parent = nullptr, TXProgressManager* manager = nullptr);
    ~TXProgress() override;

    void SetPosition(uint32_t p);
    void SetMax(uint32_t m);
    void StepIt() { SetPosition(Position + 1); }
    void SetPercent(uint8_t percent);
    // A child for a fixed share of this node (only the low seven bits of percent count).
    TXProgress* BeginSubStep(uint8_t percent);
    // A child for exactly one step of this node.
    TXProgress* BeginNextStep();
    void Finish();
    // The manager position of this node at step p.
    int32_t ManagerPosition(uint32_t p) const;

    uint32_t Position = 0;
    uint32_t Max = 1000;
    int32_t Offset = 0;
    int32_t Span = 0;
    int32_t ParentEnd = 0;
    TXProgress* Parent() const { return m_parent; }
    TXProgress* Child() const { return m_child.get(); }
    TXProgressManager* Manager() const { return m_manager; }

private:
    friend class TXProgressManager;
    TXProgress* BeginChild();
    TXProgress* m_parent;
    std::unique_ptr<TXProgress> m_child;
    TXProgressManager* m_manager;
};

// The progress interface of workers; the empty implementation ignores every call and never notifies.
class IXProgress : public IXObservable {
public:
    virtual TXProgress* Root() = 0;
    virtual void SetMax(uint32_t max) = 0;
    virtual void SetPosition(uint32_t position) = 0;
    virtual void StepIt() = 0;
    virtual void SetPercent(uint8_t percent) = 0;
    virtual void BeginSubStep(uint8_t percent) = 0;
    virtual void BeginNextStep() = 0;
    virtual void Finish() = 0;
    virtual void SetSection(const std::string& section) = 0;
    virtual void SetStyle(uint8_t style) = 0;
    virtual int32_t GetPosition() = 0;
    virtual void Start(const std::string& section) = 0;
    virtual void Stop() = 0;
    virtual void Reset() = 0;

protected:
    ~IXProgress() = default;
};

class TXEmptyProgress : public TXObservable, public IXProgress {
    VX_CLASS(TXEmptyProgress, TXObservable)
public:
    TXEmptyProgress();
    VX_FORWARD_REFCOUNT
    // IXObservable through the observable base.
    void AddObserver(const TXClassInfo& c, const TXObserverHandler& h) override {
        TXObservable::AddObserver(c, h);
    }
    void AddAnyObserver(const TXObserverHandler& h) override { TXObservable::AddAnyObserver(h); }
    XRef<IXObserverKeeper> AddKeptObserver(const TXClassInfo& c, const TXObserverHandler& h,
                                           const TXObservableGoneEvent& g) override {
        return TXObservable::AddKeptObserver(c, h, g);
    }
    XRef<IXObserverKeeper> AddKeptAnyObserver(const TXObserverHandler& h,
                                              const TXObservableGoneEvent& g) override {
        return TXObservable::AddKeptAnyObserver(h, g);
    }
    void RemoveObserver(const TXClassInfo& c, const TXObserverHandler& h) override {
        TXObservable::RemoveObserver(c, h);
    }
    void RemoveHandler(const TXObserverHandler& h) override { TXObservable::RemoveHandler(h); }
    void RemoveComponentObservers(const void* c) override { TXObservable::RemoveComponentObservers(c); }
    void RemoveObjectObservers(const void* o) override { TXObservable::RemoveObjectObservers(o); }
    void RemoveKeeper(IXObserverKeeper* k) override { TXObservable::RemoveKeeper(k); }
    void Notify(IXNotification* n) override { TXObservable::Notify(n); }
    void SendNotification(const XRef<IXNotification>& n) override { TXObservable::SendNotification(n); }
    void PostNotification(const XRef<IXNotification>& n) override { TXObservable::PostNotification(n); }
    TXObject* GetContainer() const override { return nullptr; }

    TXProgress* Root() override { return nullptr; }
    void SetMax(uint32_t) override {}
    void SetPosition(uint32_t) override {}
    void StepIt() override {}
    void SetPercent(uint8_t) override {}
    void BeginSubStep(uint8_t) override {}
    void BeginNextStep() override {}
    void Finish() override {}
    void SetSection(const std::string&) override {}
    void SetStyle(uint8_t) override {}
    int32_t GetPosition() override { return 0; }
    void Start(const std::string&) override {}
    void Stop() override {}
    void Reset() override {}
};

// A worker: a name, a terminated flag and an error record; it announces its end with
// TXOperationTerminatedAspect.
class TXCustomWorker : public TXObservable {
    VX_CLASS(TXCustomWorker, TXObservable)
public:
    explicit TXCustomWorker(IXEngine* engine = nullptr);
    ~TXCustomWorker() override;
    void Initialize() override;
    void ConstructionDone() override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool GetTerminated() const { return m_terminated; }
    bool GetCancelled() const { return m_terminated && m_error.code == errCancelled; }
    TXErrorData GetError() const { return m_error; }
    IXProgress* GetProgress() const { return m_progress.Get(); }
    void ResetState();
    // Acts once: stores the error, runs AfterTerminate and announces the end on the calling thread.
    void Terminate(const TXErrorData& error);
    // Acts every time: code 1, AfterTerminate, no notification.
    void Cancel();

protected:
    virtual void AfterTerminate() {}
    bool m_terminated = false;
    TXErrorData m_error;

private:
    void ProgressEvent(IXNotification* n);
    std::string m_name;
    XRef<IXProgress> m_progress;
};

class TXProgressGear;

// Keeps the position (0 … 1000) of a whole operation and announces its changes through its gear.
class TXProgressManager : public TXCustomWorker {
    VX_CLASS(TXProgressManager, TXCustomWorker)
public:
    explicit TXProgressManager(IXObservable* target = nullptr);
    ~TXProgressManager() override;

    TXProgress* StartProgress(const std::string& section);
    void SetSection(const std::string& text);
    void SetStyle(uint8_t style);
    int32_t GetPosition() const { return m_position; }
    uint8_t Style() const { return m_style; }
    const std::string& Section() const { return m_section; }
    bool Running() const { return m_running; }
    TXProgress* Root() const { return m_root.get(); }
    TXProgress* Current() const { return m_current; }
    void SetCurrent(TXProgress* node) { m_current = node; }
    // Moves the position forward (a report of 0 always resets it).
    void ReportPosition(int32_t value);
    // Sets the position without announcing it (the root's end).
    void SetPositionSilently(int32_t value) { m_position = value; }

protected:
    void AfterTerminate() override { m_running = false; }

private:
    template <class A, class... Args>
    void Post(Args&&... args);
    std::string m_section;
    uint8_t m_style = 0;
    bool m_running = false;
    int32_t m_lastReported = 0;
    int32_t m_position = 0;
    std::unique_ptr<TXProgress> m_root;
    TXProgress* m_current = nullptr;
    IXObservable* m_target;
};

// A gear that owns a progress manager; its observers hear of the progress on its engine's thread.
class TXProgressGear : public xcore::TXGear {
    VX_CLASS(TXProgressGear, xcore::TXGear)
public:
    explicit TXProgressGear(IXEngine* engine = nullptr) : xcore::TXGear(engine) {}
    void Initialize() override;
    TXProgressManager& Manager() const { return *m_manager; }

private:
    std::unique_ptr<TXProgressManager> m_manager;
};

// Base of the system's own threads: Execute runs on the new thread, whose error record is removed when
// the thread object is destroyed.
class TXThread {
public:
    explicit TXThread(bool createSuspended = true);
    virtual ~TXThread();
    TXThread(const TXThread&) = delete;
    TXThread& operator=(const TXThread&) = delete;

    void Start();
    void Terminate() { m_terminated.store(true); }
    bool Terminated() const { return m_terminated.load(); }
    // Waits for Execute to return.
    void WaitFor();
    bool Finished() const { return m_finished.load(); }
    TXThreadId ThreadId() const { return m_id; }

protected:
    virtual void Execute() = 0;

private:
    std::thread m_thread;
    TXThreadId m_id;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
};

}  // namespace vx
