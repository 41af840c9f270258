/*
 * Gives a component its own contained observable, which uses the owner as its engine when the
 * owner is an engine, and the core application's engine otherwise.
 */
#include "vexa/core/XObservableComponent.h"

namespace vx {

TXObservableComponent::TXObservableComponent(TXComponent* owner) : TXComponent(owner) {
    IXEngine* engine = dynamic_cast<IXEngine*>(owner);
    if (!engine) engine = &TXAPCoreApp::Instance().Engine();
    m_observable = std::make_unique<TXContainedObservable>(this, engine);
}

TXObservableComponent::~TXObservableComponent() = default;

}  // namespace vx
