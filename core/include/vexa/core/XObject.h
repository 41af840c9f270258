// Base object kinds, runtime class information and reference-counted interfaces.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace vx {

class TXObject;
class TXPropertyList;

// Runtime class information: the class name, its parent, an optional factory and the stored properties.
// Aspect classes, the class registry by name and the stored-property model all use it.
class TXClassInfo {
public:
    using Factory = TXObject* (*)();
    using Describer = void (*)(TXPropertyList&);

    TXClassInfo(const char* name, const TXClassInfo* parent, Factory create, Describer describe);
    ~TXClassInfo();
    TXClassInfo(const TXClassInfo&) = delete;
    TXClassInfo& operator=(const TXClassInfo&) = delete;

    const std::string& Name() const { return m_name; }
    const TXClassInfo* Parent() const { return m_parent; }
    // True for this class or any class derived from it.
    bool InheritsFrom(const TXClassInfo& ancestor) const;
    bool CanCreate() const { return m_create != nullptr; }
    // A new default object of this class (Initialize, then Reset for persistent classes); null when abstract.
    TXObject* Create() const { return m_create ? m_create() : nullptr; }
    // The stored properties of this class and its ancestors, ancestors' first, in declaration order.
    const TXPropertyList& Properties() const;

private:
    std::string m_name;
    const TXClassInfo* m_parent;
    Factory m_create;
    Describer m_describe;
    mutable std::once_flag m_propsOnce;
    mutable std::unique_ptr<TXPropertyList> m_props;
};

namespace detail {
template <class C>
concept HasOwnDescribe = requires(TXPropertyList& p) {
    C::DescribeProperties(p);
};

template <class C, class Base>
constexpr TXClassInfo::Describer DescriberOf() {
    // Only the class that declares DescribeProperties itself contributes it; an inherited one is the base's.
    if constexpr (!HasOwnDescribe<C>)
        return nullptr;
    else if constexpr (HasOwnDescribe<Base>)
        return (&C::DescribeProperties == &Base::DescribeProperties) ? nullptr : &C::DescribeProperties;
    else
        return &C::DescribeProperties;
}
template <class C>
constexpr TXClassInfo::Factory FactoryOf();
}  // namespace detail

// Declares the runtime class of a TX class. Put it first in the class body.
#define VX_CLASS(Cls, Base)                                                                               \
public:                                                                                                   \
    using Inherited = Base;                                                                               \
    static const ::vx::TXClassInfo& StaticClass() {                                                       \
        static const ::vx::TXClassInfo s_info(#Cls, &Base::StaticClass(), ::vx::detail::FactoryOf<Cls>(), \
                                              ::vx::detail::DescriberOf<Cls, Base>());                    \
        return s_info;                                                                                    \
    }                                                                                                     \
    const ::vx::TXClassInfo& ClassType() const override {                                                 \
        return StaticClass();                                                                             \
    }                                                                                                     \
                                                                                                          \
private:

// The platform's invalid-operation, conversion and list errors.
class EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EListError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};
class EArgumentOutOfRange : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// The root of every class. A re-entrant monitor is created on first use.
class TXObject {
public:
    TXObject() = default;
    TXObject(const TXObject&) = delete;
    TXObject& operator=(const TXObject&) = delete;
    virtual ~TXObject();

    static const TXClassInfo& StaticClass();
    virtual const TXClassInfo& ClassType() const { return StaticClass(); }
    const std::string& ClassName() const { return ClassType().Name(); }
    bool InheritsFrom(const TXClassInfo& cls) const { return ClassType().InheritsFrom(cls); }

    // Runs right after construction through New(); creates owned sub-objects in derived classes.
    virtual void Initialize() {}
    virtual bool Query() const { return true; }
    // Enters the object's monitor (re-entrant for the holding thread).
    virtual void Lock();
    virtual void Unlock();

    // Called by New() after the whole construction has finished.
    virtual void ConstructionDone() {}

private:
    std::atomic<std::recursive_mutex*> m_monitor{nullptr};
};

// Adds AfterInitialize, which runs once the whole construction chain has completed.
class TXInitializableObject : public TXObject {
    VX_CLASS(TXInitializableObject, TXObject)
public:
    virtual void AfterInitialize() {}
    void ConstructionDone() override { AfterInitialize(); }
};

// The base of every reference-counted interface: IXInterface::AddRef/Release.
class IXInterface {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The object behind the interface.
    virtual TXObject* Self() = 0;

protected:
    ~IXInterface() = default;
};

// Intrusive reference to an object or interface with AddRef/Release.
template <class T>
class XRef {
public:
    XRef() = default;
    XRef(std::nullptr_t) {}
    explicit XRef(T* p) : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    XRef(const XRef& o) : XRef(o.m_p) {}
    XRef(XRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    XRef(const XRef<U>& o) : XRef(static_cast<T*>(o.Get())) {}
    ~XRef() { Reset(); }
    XRef& operator=(XRef o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    friend bool operator==(const XRef& a, const XRef& b) { return a.m_p == b.m_p; }

private:
    T* m_p = nullptr;
};

// Reference counting in three modes: 0 not counted (the owner frees), 1 plain counts on one thread,
// 2 interlocked counts. A new object holds one reference while it is constructed.
class TXRefCount {
public:
    enum Mode : uint8_t { NotCounted = 0, Counted = 1, AtomicCounted = 2 };
    enum State : uint8_t { Alive = 0, Constructing = 1, Destroying = 2 };

    explicit TXRefCount(Mode mode) : m_mode(mode) {}
    Mode CountingMode() const { return m_mode; }
    int32_t RefCount() const { return m_count.load(std::memory_order_relaxed); }
    // Returns the new count, or -1 when not counted.
    int32_t Increment();
    // Returns the new count, or -1 when not counted. The caller destroys the object when it returns 0.
    int32_t Decrement();
    // Ends construction: drops the construction reference without destroying.
    void EndConstruction();
    // Drops a reference; Destroy tells whether the caller must now destroy the object.
    int32_t Release(bool& destroy);
    // Before an owner frees the object: refuses a counted object that is still referenced.
    void CheckFree();
    State m_state = Constructing;

private:
    Mode m_mode;
    std::atomic<int32_t> m_count{1};
};

// A reference-counted object. Free() is the owner's way to destroy it; it refuses a counted object
// that is still referenced ("Interface Destruction Error").
class TXManagedObject : public TXObject, public IXInterface {
    VX_CLASS(TXManagedObject, TXObject)
public:
    explicit TXManagedObject(TXRefCount::Mode mode = TXRefCount::NotCounted) : m_ref(mode) {}
    int32_t AddRef() override { return m_ref.Increment(); }
    int32_t Release() override;
    TXObject* Self() override { return this; }
    void Free();
    TXRefCount::Mode CountingMode() const { return m_ref.CountingMode(); }
    int32_t RefCount() const { return m_ref.RefCount(); }
    TXRefCount::State ObjectState() const { return m_ref.m_state; }
    void ConstructionDone() override;

private:
    TXRefCount m_ref;
};

// Forwards IXInterface to the TXManagedObject base for classes that implement further interfaces.
#define VX_FORWARD_REFCOUNT                               \
    int32_t AddRef() override {                           \
        return ::vx::TXManagedObject::AddRef();           \
    }                                                     \
    int32_t Release() override {                          \
        return ::vx::TXManagedObject::Release();          \
    }                                                     \
    ::vx::TXObject* Self() override {                     \
        return static_cast<::vx::TXManagedObject*>(this); \
    }

// Two-phase construction: the constructor, then Initialize, then (for persistent classes) Reset, then
// ConstructionDone. Every TX object that has defaults or owned sub-objects is created through here.
template <class T>
concept HasReset = requires(T& t) {
    t.Reset();
};

template <class T, class... A>
T* New(A&&... args) {
    T* p = new T(std::forward<A>(args)...);
    try {
        p->Initialize();
        if constexpr (HasReset<T>) p->Reset();
    } catch (...) {
        delete p;
        throw;
    }
    p->ConstructionDone();
    return p;
}

// New() for objects owned through std::unique_ptr.
template <class T, class... A>
std::unique_ptr<T> MakeOwned(A&&... args) {
    return std::unique_ptr<T>(New<T>(std::forward<A>(args)...));
}

// New() for counted objects: the result holds the one reference.
template <class T, class... A>
XRef<T> MakeRef(A&&... args) {
    return XRef<T>(New<T>(std::forward<A>(args)...));
}

namespace detail {
template <class C>
constexpr TXClassInfo::Factory FactoryOf() {
    if constexpr (std::is_abstract_v<C> || !std::is_default_constructible_v<C>)
        return nullptr;
    else
        return []() -> TXObject* { return New<C>(); };
}
}  // namespace detail

// Creates a registered class by name; classes register themselves through RegisterClass.
class TXClassRegistry {
public:
    static void Register(const TXClassInfo& cls);
    template <class... C>
    static void RegisterClasses() {
        (Register(C::StaticClass()), ...);
    }
    static const TXClassInfo* Find(const std::string& name);
    // A new default object of the named class, or null when the class is unknown or abstract.
    static TXObject* Create(const std::string& name);
    // The same, and null also when the named class does not derive from Base: what a reader uses for a class
    // name it found in a file.
    static TXObject* Create(const std::string& name, const TXClassInfo& base);
};

}  // namespace vx
