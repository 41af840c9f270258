// Method pointers: an object, a code identity and a call. Two methods are equal when both the object
// and the code are equal, which is how observer lists and event lists find entries to remove.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

namespace vx {

template <class Sig>
class TXMethod;

template <class R, class... A>
class TXMethod<R(A...)> {
public:
    using Thunk = R (*)(void* obj, const TXMethod& self, A... args);

    TXMethod() = default;
    TXMethod(std::nullptr_t) {}

    // A method of an object:  TXMethod<void(int)>::Of<&Foo::OnBar>(foo)
    template <auto M, class C>
    static TXMethod Of(C* obj) {
        TXMethod m;
        m.m_obj = obj;
        m.m_code = &CodeTag<M>::tag;
        m.m_thunk = [](void* o, const TXMethod&, A... args) -> R {
            return (static_cast<C*>(o)->*M)(std::forward<A>(args)...);
        };
        return m;
    }
    // A callable with state, bound to an owner object (the owner takes part in equality; the code is
    // unique to this method value and its copies).
    template <class F>
    static TXMethod Bind(const void* owner, F&& fn) {
        TXMethod m;
        auto holder = std::make_shared<std::function<R(A...)>>(std::forward<F>(fn));
        m.m_obj = const_cast<void*>(owner);
        m.m_code = holder.get();
        m.m_hold = std::move(holder);
        m.m_thunk = [](void*, const TXMethod& self, A... args) -> R {
            return (*static_cast<std::function<R(A...)>*>(self.m_hold.get()))(std::forward<A>(args)...);
        };
        return m;
    }

    R operator()(A... args) const { return m_thunk(m_obj, *this, std::forward<A>(args)...); }
    explicit operator bool() const { return m_thunk != nullptr; }
    void* Object() const { return m_obj; }
    const void* Code() const { return m_code; }
    friend bool operator==(const TXMethod& a, const TXMethod& b) {
        return a.m_obj == b.m_obj && a.m_code == b.m_code;
    }

private:
    template <auto M>
    struct CodeTag {
        static constexpr char tag = 0;
    };

    void* m_obj = nullptr;
    const void* m_code = nullptr;
    Thunk m_thunk = nullptr;
    std::shared_ptr<void> m_hold;
};

class TXObject;
// The platform's notify event: a method taking the sender.
using TXNotifyEvent = TXMethod<void(TXObject*)>;

}  // namespace vx
