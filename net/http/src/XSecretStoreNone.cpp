// A build without a system secret store.
#include "vexa/net/XSecretStore.h"

namespace vx {

std::unique_ptr<IXSecretStore> CreateSystemSecretStore() {
    return nullptr;
}

}  // namespace vx
