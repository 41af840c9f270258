/*
 * Keeps a list of observers, each an aspect class, a handler and an optional keeper, and delivers
 * a notification to every entry whose class the notification's aspect class inherits from. With an
 * engine set, notifications go to it as messages addressed to this observable; without one they go
 * straight to Notify. A removal made during a delivery only marks the entry with the deleted
 * aspect class, and the outermost Notify purges marked entries afterwards, so entries do not move
 * while handlers run. A keeper ties an entry to an object: destroying the keeper removes the
 * entry, and Dispose tells each live keeper that the observable is gone. The list's mutex is
 * recursive, so a handler may add or remove observers on the delivering thread.
 */
#include "vexa/core/XObservable.h"

#include "vexa/core/XCoreEngine.h"

namespace vx {

namespace {
// Keeps the delivery depth and the lock right whatever a handler does.
struct DeliveryGuard {
    TXObserverDataList& list;
    explicit DeliveryGuard(TXObserverDataList& l) : list(l) {
        // Depth counts nested Notify calls; RemoveWhere and Notify read it to choose between
        // erasing entries and only marking them.
        list.lock.lock();
        ++list.depth;
    }
    ~DeliveryGuard() {
        --list.depth;
        list.lock.unlock();
    }
};
}  // namespace

TXObservable::TXObservable(IXEngine* engine, TXRefCount::Mode mode) : TXManagedObject(mode) {
    SetEngine(engine);
}

TXObservable::~TXObservable() {
    Dispose();
}

void TXObservable::Dispose() {
    // Dispose also runs from the destructor, and the flag makes any second call a no-op.
    if (m_disposed) return;
    m_disposed = true;
    // Detaching from the engine first cancels the messages still queued for this observable.
    SetEngine(nullptr);
    std::vector<IXObserverKeeper*> keepers;
    {
        std::lock_guard<std::recursive_mutex> g(m_list.lock);
        // Keepers are gathered newest first, and entries already marked as removed are skipped.
        for (auto it = m_list.items.rbegin(); it != m_list.items.rend(); ++it)
            if (it->keeper && it->aspectClass != &TXDeletedObserverAspect::StaticClass())
                keepers.push_back(it->keeper);
    }
    // The callbacks run with the lock released; each keeper cuts its link to this observable, so
    // destroying it later does not call back here.
    for (IXObserverKeeper* k : keepers) k->ObservableGone();
    std::lock_guard<std::recursive_mutex> g(m_list.lock);
    // Plain observers get no callback and are simply dropped.
    m_list.items.clear();
}

void TXObservable::SetEngine(IXEngine* engine) {
    if (engine == m_engine) return;
    // When the engine is this very object, no cancel request is sent.
    if (m_engine && m_engineObject != static_cast<TXObject*>(this)) m_engine->CancelMessages(this);
    m_engine = engine;
    // Null when the engine is not a TXObject.
    m_engineObject = engine ? dynamic_cast<TXObject*>(engine) : nullptr;
}

void TXObservable::AddObserver(const TXClassInfo& aspectClass, const TXObserverHandler& handler) {
    std::lock_guard<std::recursive_mutex> g(m_list.lock);
    // A class and handler pair is registered only once; adding it again is silently ignored.
    for (const auto& e : m_list.items)
        if (e.aspectClass == &aspectClass && e.handler == handler) return;
    m_list.items.push_back(TXObserverData{&aspectClass, handler, nullptr});
}

void TXObservable::AddAnyObserver(const TXObserverHandler& handler) {
    AddObserver(TXObject::StaticClass(), handler);
}

XRef<IXObserverKeeper> TXObservable::AddKept(const TXClassInfo& cls, const TXObserverHandler& handler,
                                             const TXObservableGoneEvent& onGone) {
    // The keeper is built before the lock is taken and starts out linked back to this observable.
    XRef<IXObserverKeeper> keeper(New<TXObserverKeeper>(static_cast<IXObservable*>(this), onGone));
    std::lock_guard<std::recursive_mutex> g(m_list.lock);
    // For a pair that is already registered, that entry's keeper is returned, and it is null when
    // the entry came from AddObserver.
    for (const auto& e : m_list.items)
        if (e.aspectClass == &cls && e.handler == handler) {
            keeper.Reset();  // the new keeper is dropped; it is not attached to any entry yet
            return XRef<IXObserverKeeper>(e.keeper);
        }
    // The list holds the raw keeper; the returned reference keeps it alive, and its destructor
    // removes this entry.
    m_list.items.push_back(TXObserverData{&cls, handler, keeper.Get()});
    return keeper;
}

XRef<IXObserverKeeper> TXObservable::AddKeptObserver(const TXClassInfo& aspectClass,
                                                     const TXObserverHandler& handler,
                                                     const TXObservableGoneEvent& onGone) {
    return AddKept(aspectClass, handler, onGone);
}

XRef<IXObserverKeeper> TXObservable::AddKeptAnyObserver(const TXObserverHandler& handler,
                                                        const TXObservableGoneEvent& onGone) {
    return AddKept(TXObject::StaticClass(), handler, onGone);
}

void TXObservable::RemoveWhere(const std::function<bool(const TXObserverData&)>& match) {
    std::lock_guard<std::recursive_mutex> g(m_list.lock);
    const TXClassInfo* deleted = &TXDeletedObserverAspect::StaticClass();
    // With no delivery running, matches are erased from the back, so an erase never shifts entries
    // that have not been visited yet.
    if (m_list.depth == 0) {
        for (int i = static_cast<int>(m_list.items.size()) - 1; i >= 0; --i)
            if (m_list.items[i].aspectClass != deleted && match(m_list.items[i]))
                m_list.items.erase(m_list.items.begin() + i);
        return;
    }
    // During a delivery an erase would move entries under the running loop, so matches are only
    // marked here and are purged later by the outermost Notify.
    for (auto& e : m_list.items)
        if (e.aspectClass != deleted && match(e)) {
            e.aspectClass = deleted;
            // Clearing the keeper stops Dispose from calling ObservableGone for an entry that has
            // already been removed.
            e.keeper = nullptr;
            m_list.pendingPurge = true;
        }
}

void TXObservable::RemoveObserver(const TXClassInfo& aspectClass, const TXObserverHandler& handler) {
    RemoveWhere(
        [&](const TXObserverData& e) { return e.aspectClass == &aspectClass && e.handler == handler; });
}

void TXObservable::RemoveHandler(const TXObserverHandler& handler) {
    RemoveWhere([&](const TXObserverData& e) { return e.handler == handler; });
}

void TXObservable::RemoveComponentObservers(const void* component) {
    // A null pointer is ignored rather than matched.
    if (!component) return;
    RemoveWhere([&](const TXObserverData& e) { return e.handler.Object() == component; });
}

void TXObservable::RemoveObjectObservers(const void* object) {
    if (!object) return;
    RemoveWhere([&](const TXObserverData& e) { return e.handler.Object() == object; });
}

void TXObservable::RemoveKeeper(IXObserverKeeper* keeper) {
    if (!keeper) return;
    RemoveWhere([&](const TXObserverData& e) { return e.keeper == keeper; });
}

void TXObservable::Notify(IXNotification* notification) {
    // A null notification, or one without an aspect, is dropped.
    TXCustomAspect* aspect = notification ? notification->GetAspect() : nullptr;
    if (!aspect) return;
    const TXClassInfo& cls = aspect->ClassType();
    DeliveryGuard guard(m_list);
    // The count is read once, so observers that a handler adds are not called in this pass.
    const size_t n = m_list.items.size();
    for (size_t i = 0; i < n; ++i) {
        const TXObserverData& e = m_list.items[i];
        // A marked entry carries the deleted aspect class, so ordinary aspects pass over it.
        if (!cls.InheritsFrom(*e.aspectClass)) continue;
        TXObserverHandler handler = e.handler;  // the list may grow while the handler runs
        handler(notification);
    }
    // The guard still holds its count at this point, so a depth of 1 means this is the outermost
    // delivery and no enclosing loop is indexing the list.
    if (m_list.pendingPurge && m_list.depth == 1) {
        const TXClassInfo* deleted = &TXDeletedObserverAspect::StaticClass();
        for (int i = static_cast<int>(m_list.items.size()) - 1; i >= 0; --i)
            if (m_list.items[i].aspectClass == deleted) m_list.items.erase(m_list.items.begin() + i);
        m_list.pendingPurge = false;
    }
}

void TXObservable::SendNotification(const XRef<IXNotification>& notification) {
    // With an engine, the notification is handed over as a message addressed to this observable;
    // without one it is delivered at once.
    if (m_engine)
        m_engine->SendMessage(this, XRef<IXMessage>(notification.Get()));
    else
        Notify(notification.Get());
}

void TXObservable::PostNotification(const XRef<IXNotification>& notification) {
    if (m_engine)
        m_engine->PostMessage(this, XRef<IXMessage>(notification.Get()));
    else
        Notify(notification.Get());
}

int TXObservable::ObserverCount() {
    std::lock_guard<std::recursive_mutex> g(m_list.lock);
    return static_cast<int>(m_list.items.size());
}

int TXObservable::DeliveryDepth() {
    std::lock_guard<std::recursive_mutex> g(m_list.lock);
    return m_list.depth;
}

TXObserverKeeper::~TXObserverKeeper() {
    if (IXObservable* o = m_observable) {
        // The link is cleared before the call, so the keeper counts as detached from then on.
        m_observable = nullptr;
        o->RemoveKeeper(this);
    }
}

void TXObserverKeeper::ObservableGone() {
    if (!m_observable) return;
    TXObject* container = m_observable->GetContainer();
    // The callback receives the observable's container, which is read before the link is cut.
    if (m_onGone) m_onGone(container);
    // With the link cleared, the destructor does not try to remove an entry from an observable
    // that has already cleared its list.
    m_observable = nullptr;
}

}  // namespace vx
