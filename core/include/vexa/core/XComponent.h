// Components: objects owned by an owner component, freed with it in reverse order of creation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XPersistent.h"

namespace vx {

class TXComponent : public TXPlatformPersistent {
    VX_CLASS(TXComponent, TXPlatformPersistent)
public:
    explicit TXComponent(TXComponent* owner = nullptr);
    ~TXComponent() override;

    // Destroys the component: BeforeDestruction runs while the whole object is still alive.
    void Free();
    TXComponent* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TXComponent* Component(int index) const { return m_components.at(index); }
    TXComponent* FindComponent(const std::string& name) const;
    bool Destroying() const { return m_destroying; }
    // Frees every owned component, last created first.
    void DestroyComponents();

    // Asks to be told through Notification when Other is destroyed (kept both ways: whichever goes first
    // takes itself off the other's list).
    void FreeNotification(TXComponent* other);
    void RemoveFreeNotification(TXComponent* other);

    void Assign(const TXObject* source) override;
    virtual bool AssignFrom(const TXObject* /*source*/) { return true; }
    virtual bool AssignFromInterface(const TXObject* /*source*/) { return false; }

protected:
    // Runs before destruction, with every level of the object alive.
    virtual void BeforeDestruction();
    // Called while Component, one this component asked about, is being destroyed: drop references to it.
    virtual void Notification(TXComponent* /*component*/) {}

private:
    void InsertComponent(TXComponent* c) { m_components.push_back(c); }
    void RemoveComponent(TXComponent* c);
    void NotifyFreed();
    TXComponent* m_owner;
    std::vector<TXComponent*> m_freeNotifies;  // both directions: who is told, and whom this one watches
    std::string m_name;
    std::vector<TXComponent*> m_components;
    bool m_destroying = false;
    bool m_freeing = false;
};

// std::unique_ptr deleter for components.
struct TXComponentDeleter {
    void operator()(TXComponent* c) const {
        if (c) c->Free();
    }
};
template <class T>
using XComponentPtr = std::unique_ptr<T, TXComponentDeleter>;

template <class T, class... A>
XComponentPtr<T> MakeComponent(A&&... args) {
    return XComponentPtr<T>(New<T>(std::forward<A>(args)...));
}

}  // namespace vx
