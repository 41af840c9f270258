/*
 * Provides runtime class info with a parent chain and lazily built property lists. Each object
 * gets a recursive monitor that is created on first Lock. Reference counting has three modes and a
 * construction phase, which gates when the last release may delete. A name-to-class registry lets
 * objects be created by class name, optionally only when the class descends from a given base.
 */
#include "vexa/core/XObject.h"

#include <map>

#include "vexa/core/XProperties.h"

namespace vx {

TXClassInfo::TXClassInfo(const char* name, const TXClassInfo* parent, Factory create, Describer describe)
    : m_name(name), m_parent(parent), m_create(create), m_describe(describe) {}

TXClassInfo::~TXClassInfo() = default;

bool TXClassInfo::InheritsFrom(const TXClassInfo& ancestor) const {
    // A class counts as inheriting from itself.
    for (const TXClassInfo* c = this; c; c = c->m_parent)
        if (c == &ancestor) return true;
    return false;
}

const TXPropertyList& TXClassInfo::Properties() const {
    // Built once. The parent's list is copied first so the describer appends to the inherited
    // properties, and currentOwner is set only while the describer runs.
    std::call_once(m_propsOnce, [this] {
        auto list = std::make_unique<TXPropertyList>();
        if (m_parent) *list = m_parent->Properties();
        if (m_describe) {
            list->currentOwner = this;
            m_describe(*list);
            list->currentOwner = nullptr;
        }
        m_props = std::move(list);
    });
    return *m_props;
}

const TXClassInfo& TXObject::StaticClass() {
    static const TXClassInfo s_info("TXObject", nullptr, nullptr, nullptr);
    return s_info;
}

TXObject::~TXObject() {
    delete m_monitor.load();
}

void TXObject::Lock() {
    std::recursive_mutex* m = m_monitor.load(std::memory_order_acquire);
    // The monitor is allocated on first Lock. Compare-exchange makes racing first callers agree on
    // one mutex, and the loser deletes its own.
    if (!m) {
        auto* fresh = new std::recursive_mutex;
        if (m_monitor.compare_exchange_strong(m, fresh, std::memory_order_acq_rel))
            m = fresh;
        else
            delete fresh;
    }
    m->lock();
}

void TXObject::Unlock() {
    // Only valid after a matching Lock, which created the monitor.
    m_monitor.load(std::memory_order_acquire)->unlock();
}

int32_t TXRefCount::Increment() {
    switch (m_mode) {
        case NotCounted:
            return -1;
        case Counted: {
            // Counted mode does a plain load and store, not an atomic increment; the default mode
            // uses fetch_add.
            int32_t v = m_count.load(std::memory_order_relaxed) + 1;
            m_count.store(v, std::memory_order_relaxed);
            return v;
        }
        default:
            return m_count.fetch_add(1, std::memory_order_relaxed) + 1;
    }
}

int32_t TXRefCount::Decrement() {
    switch (m_mode) {
        case NotCounted:
            return -1;
        case Counted: {
            int32_t v = m_count.load(std::memory_order_relaxed) - 1;
            m_count.store(v, std::memory_order_relaxed);
            return v;
        }
        default:
            return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
}

void TXRefCount::EndConstruction() {
    // Counted modes lose one count as construction ends; not-counted objects get count 0.
    if (m_mode != NotCounted)
        m_count.fetch_sub(1, std::memory_order_acq_rel);
    else
        m_count.store(0, std::memory_order_relaxed);
    m_state = Alive;
}

int32_t TXRefCount::Release(bool& destroy) {
    int32_t n = Decrement();
    // Delete is chosen only when the count reaches 0 in the Alive state, so reaching zero before
    // EndConstruction or during destruction never deletes. Moving to Destroying makes it happen
    // once.
    destroy = n == 0 && m_state == Alive;
    if (destroy) m_state = Destroying;
    return n;
}

void TXRefCount::CheckFree() {
    // Freeing a counted object that still has references throws instead of deleting.
    if (m_mode != NotCounted && RefCount() != 0) throw EInvalidOperation("Interface Destruction Error");
    m_state = Destroying;
}

int32_t TXManagedObject::Release() {
    bool destroy;
    int32_t n = m_ref.Release(destroy);
    if (destroy) delete this;
    return n;
}

void TXManagedObject::Free() {
    m_ref.CheckFree();
    delete this;
}

void TXManagedObject::ConstructionDone() {
    m_ref.EndConstruction();
}

namespace {
std::mutex& RegistryLock() {
    static std::mutex m;
    return m;
}
std::map<std::string, const TXClassInfo*>& RegistryMap() {
    static std::map<std::string, const TXClassInfo*> m;
    return m;
}
}  // namespace

void TXClassRegistry::Register(const TXClassInfo& cls) {
    std::lock_guard<std::mutex> g(RegistryLock());
    // Registering a second class with the same name replaces the first.
    RegistryMap()[cls.Name()] = &cls;
}

const TXClassInfo* TXClassRegistry::Find(const std::string& name) {
    std::lock_guard<std::mutex> g(RegistryLock());
    auto it = RegistryMap().find(name);
    return it == RegistryMap().end() ? nullptr : it->second;
}

TXObject* TXClassRegistry::Create(const std::string& name) {
    const TXClassInfo* c = Find(name);
    return c ? c->Create() : nullptr;
}

TXObject* TXClassRegistry::Create(const std::string& name, const TXClassInfo& base) {
    const TXClassInfo* c = Find(name);
    // Returns nullptr when the name is unknown or the class does not descend from base.
    return c && c->InheritsFrom(base) ? c->Create() : nullptr;
}

}  // namespace vx
