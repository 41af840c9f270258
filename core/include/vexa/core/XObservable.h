// Observables, observer lists, keepers and notifications.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "vexa/core/XAspects.h"
#include "vexa/core/XMethod.h"
#include "vexa/core/XObject.h"

namespace vx {

// A message of the engine queue; notifications are messages.
class IXMessage : public IXInterface {
protected:
    ~IXMessage() = default;
};

class IXNotification : public IXMessage {
public:
    virtual TXObject* GetSender() const = 0;
    virtual TXCustomAspect* GetAspect() const = 0;

protected:
    ~IXNotification() = default;
};

// A notification owns its aspect and lives as long as references to it exist. It is counted with
// interlocked operations, so a worker thread may drop its reference after posting it.
class AXNotification : public TXManagedObject, public IXNotification {
    VX_CLASS(AXNotification, TXManagedObject)
public:
    AXNotification(TXObject* sender, std::unique_ptr<TXCustomAspect> aspect)
        : TXManagedObject(TXRefCount::AtomicCounted), m_sender(sender), m_aspect(std::move(aspect)) {}
    VX_FORWARD_REFCOUNT
    TXObject* GetSender() const override { return m_sender; }
    TXCustomAspect* GetAspect() const override { return m_aspect.get(); }

private:
    TXObject* m_sender;
    std::unique_ptr<TXCustomAspect> m_aspect;
};

// A notification for one aspect class, with a typed accessor.
template <class A>
class TXNotification : public AXNotification {
public:
    TXNotification(TXObject* sender, std::unique_ptr<A> aspect) : AXNotification(sender, std::move(aspect)) {}
    A* Aspect() const { return static_cast<A*>(GetAspect()); }
};

// Creates a notification with a new aspect of class A built from args.
template <class A, class... Args>
XRef<IXNotification> MakeNotification(TXObject* sender, Args&&... args) {
    XRef<TXNotification<A>> n =
        MakeRef<TXNotification<A>>(sender, std::make_unique<A>(std::forward<Args>(args)...));
    return XRef<IXNotification>(n.Get());
}

// The aspect of a notification as class A, or null when it is of another class.
template <class A>
A* AspectAs(IXNotification* n) {
    TXCustomAspect* a = n ? n->GetAspect() : nullptr;
    return a && a->InheritsFrom(A::StaticClass()) ? static_cast<A*>(a) : nullptr;
}

using TXObserverHandler = TXMethod<void(IXNotification*)>;
using TXObservableGoneEvent = TXMethod<void(TXObject* container)>;

class IXObserverKeeper : public IXInterface {
public:
    // The observable is going away: report it once, then forget it.
    virtual void ObservableGone() = 0;

protected:
    ~IXObserverKeeper() = default;
};

// One observer entry. The keeper is not owned by the entry: releasing the last outside reference to a
// keeper destroys it, and a destroyed keeper removes its entries.
struct TXObserverData {
    const TXClassInfo* aspectClass = nullptr;
    TXObserverHandler handler;
    IXObserverKeeper* keeper = nullptr;
};

class TXObserverDataList {
public:
    std::vector<TXObserverData> items;
    int depth = 0;
    bool pendingPurge = false;
    std::recursive_mutex lock;
};

class IXObservable : public IXInterface {
public:
    virtual void AddObserver(const TXClassInfo& aspectClass, const TXObserverHandler& handler) = 0;
    virtual void AddAnyObserver(const TXObserverHandler& handler) = 0;
    virtual XRef<IXObserverKeeper> AddKeptObserver(const TXClassInfo& aspectClass,
                                                   const TXObserverHandler& handler,
                                                   const TXObservableGoneEvent& onGone) = 0;
    virtual XRef<IXObserverKeeper> AddKeptAnyObserver(const TXObserverHandler& handler,
                                                      const TXObservableGoneEvent& onGone) = 0;
    virtual void RemoveObserver(const TXClassInfo& aspectClass, const TXObserverHandler& handler) = 0;
    virtual void RemoveHandler(const TXObserverHandler& handler) = 0;
    virtual void RemoveComponentObservers(const void* component) = 0;
    virtual void RemoveObjectObservers(const void* object) = 0;
    virtual void RemoveKeeper(IXObserverKeeper* keeper) = 0;
    virtual void Notify(IXNotification* notification) = 0;
    virtual void SendNotification(const XRef<IXNotification>& notification) = 0;
    virtual void PostNotification(const XRef<IXNotification>& notification) = 0;
    virtual TXObject* GetContainer() const = 0;

protected:
    ~IXObservable() = default;
};

class IXEngine;

// An observable with its observer list, bound to an engine (which may be empty). Its owner frees it.
class TXObservable : public TXManagedObject, public IXObservable {
    VX_CLASS(TXObservable, TXManagedObject)
public:
    explicit TXObservable(IXEngine* engine = nullptr, TXRefCount::Mode mode = TXRefCount::NotCounted);
    ~TXObservable() override;
    VX_FORWARD_REFCOUNT

    void AddObserver(const TXClassInfo& aspectClass, const TXObserverHandler& handler) override;
    void AddAnyObserver(const TXObserverHandler& handler) override;
    XRef<IXObserverKeeper> AddKeptObserver(const TXClassInfo& aspectClass, const TXObserverHandler& handler,
                                           const TXObservableGoneEvent& onGone) override;
    XRef<IXObserverKeeper> AddKeptAnyObserver(const TXObserverHandler& handler,
                                              const TXObservableGoneEvent& onGone) override;
    void RemoveObserver(const TXClassInfo& aspectClass, const TXObserverHandler& handler) override;
    void RemoveHandler(const TXObserverHandler& handler) override;
    void RemoveComponentObservers(const void* component) override;
    void RemoveObjectObservers(const void* object) override;
    void RemoveKeeper(IXObserverKeeper* keeper) override;
    void Notify(IXNotification* notification) override;
    void SendNotification(const XRef<IXNotification>& notification) override;
    void PostNotification(const XRef<IXNotification>& notification) override;
    TXObject* GetContainer() const override { return nullptr; }

    // Typed helpers:  obs.AddObserver<TXTimeDayAspect>(handler)
    template <class A>
    void AddObserver(const TXObserverHandler& handler) {
        AddObserver(A::StaticClass(), handler);
    }
    template <class A>
    void RemoveObserver(const TXObserverHandler& handler) {
        RemoveObserver(A::StaticClass(), handler);
    }
    // Creates a notification of aspect A and delivers it now.
    template <class A, class... Args>
    void NotifyAspect(TXObject* sender, Args&&... args) {
        XRef<IXNotification> n = MakeNotification<A>(sender, std::forward<Args>(args)...);
        Notify(n.Get());
    }

    IXEngine* Engine() const { return m_engine; }
    // Binds to another engine; messages queued for this observable on the old engine are cancelled.
    virtual void SetEngine(IXEngine* engine);
    // Entries (including marked ones) and the delivery depth, for inspection.
    int ObserverCount();
    int DeliveryDepth();

protected:
    // Destruction steps that need the derived object; derived classes that destroy themselves call it.
    void Dispose();

private:
    void RemoveWhere(const std::function<bool(const TXObserverData&)>& match);
    XRef<IXObserverKeeper> AddKept(const TXClassInfo& cls, const TXObserverHandler& handler,
                                   const TXObservableGoneEvent& onGone);

    IXEngine* m_engine = nullptr;
    TXObject* m_engineObject = nullptr;  // the object behind m_engine, taken while both are alive
    TXObserverDataList m_list;
    bool m_disposed = false;
};

// An observable held by a component or control, which GetContainer returns.
class TXContainedObservable : public TXObservable {
    VX_CLASS(TXContainedObservable, TXObservable)
public:
    TXContainedObservable(TXObject* container, IXEngine* engine)
        : TXObservable(engine), m_container(container) {}
    ~TXContainedObservable() override { Dispose(); }
    TXObject* GetContainer() const override { return m_container; }

private:
    TXObject* m_container;
};

class TXObserverKeeper : public TXManagedObject, public IXObserverKeeper {
    VX_CLASS(TXObserverKeeper, TXManagedObject)
public:
    TXObserverKeeper(IXObservable* observable, TXObservableGoneEvent onGone)
        : TXManagedObject(TXRefCount::AtomicCounted), m_observable(observable), m_onGone(std::move(onGone)) {}
    ~TXObserverKeeper() override;
    VX_FORWARD_REFCOUNT
    void ObservableGone() override;
    bool Attached() const { return m_observable != nullptr; }

private:
    IXObservable* m_observable;
    TXObservableGoneEvent m_onGone;
};

}  // namespace vx
