// A component that carries an observable with itself as the container.
#pragma once

#include <memory>

#include "vexa/core/XComponent.h"
#include "vexa/core/XCoreEngine.h"

namespace vx {

// Its observable is bound to the owner's engine when the owner is an engine, else to the application engine.
class TXObservableComponent : public TXComponent {
    VX_CLASS(TXObservableComponent, TXComponent)
public:
    explicit TXObservableComponent(TXComponent* owner = nullptr);
    ~TXObservableComponent() override;
    TXContainedObservable& Observable() const { return *m_observable; }

private:
    std::unique_ptr<TXContainedObservable> m_observable;
};

}  // namespace vx
