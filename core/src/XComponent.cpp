/*
 * Manages an ownership tree of components, where each owner keeps a list of its children, plus
 * two-way free-notification links between peers. Free sets guard flags, tells the peers, destroys
 * the children and then deletes itself. A plain delete reaches the same steps through the
 * destructor.
 */
#include "vexa/core/XComponent.h"

#include <algorithm>

#include "vexa/core/XStrings.h"

namespace vx {

TXComponent::TXComponent(TXComponent* owner) : m_owner(owner) {
    // A component joins its owner's list during construction.
    if (m_owner) m_owner->InsertComponent(this);
}

TXComponent::~TXComponent() {
    NotifyFreed();  // already done by Free, unless the component is deleted directly
    // Only a direct delete gets here without m_freeing set, so only then are the children
    // destroyed here.
    if (!m_freeing) {
        m_destroying = true;
        DestroyComponents();
    }
    if (m_owner) m_owner->RemoveComponent(this);
}

void TXComponent::Free() {
    // The flag guards against re-entry; delete this requires a heap-allocated component.
    if (m_freeing) return;
    m_freeing = true;
    m_destroying = true;
    BeforeDestruction();
    NotifyFreed();
    DestroyComponents();
    delete this;
}

void TXComponent::FreeNotification(TXComponent* other) {
    if (!other || other == this) return;
    // Links are added in both directions without duplicates; null or self is ignored.
    if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), other) == m_freeNotifies.end())
        m_freeNotifies.push_back(other);
    if (std::find(other->m_freeNotifies.begin(), other->m_freeNotifies.end(), this) ==
        other->m_freeNotifies.end())
        other->m_freeNotifies.push_back(this);
}

void TXComponent::RemoveFreeNotification(TXComponent* other) {
    if (!other) return;
    std::erase(m_freeNotifies, other);
    std::erase(other->m_freeNotifies, this);
}

void TXComponent::NotifyFreed() {
    while (!m_freeNotifies.empty()) {
        TXComponent* c = m_freeNotifies.back();
        m_freeNotifies.pop_back();
        // The back link is removed before Notification, so the peer will not call back when it is
        // freed later.
        std::erase(c->m_freeNotifies, this);
        c->Notification(this);
    }
}

void TXComponent::BeforeDestruction() {}

TXComponent* TXComponent::FindComponent(const std::string& name) const {
    for (TXComponent* c : m_components)
        if (SameTextAscii(c->Name(), name)) return c;
    return nullptr;
}

void TXComponent::DestroyComponents() {
    while (!m_components.empty()) {
        TXComponent* c = m_components.back();
        // The loop ends only because each child's destructor removes it from this list.
        c->Free();  // removes itself from the list
    }
}

void TXComponent::RemoveComponent(TXComponent* c) {
    auto it = std::find(m_components.begin(), m_components.end(), c);
    if (it != m_components.end()) m_components.erase(it);
}

void TXComponent::Assign(const TXObject* source) {
    // The base fallback runs only when AssignFrom declines and the source is non-null.
    if (!AssignFrom(source) && source) TXPlatformPersistent::Assign(source);
}

}  // namespace vx
