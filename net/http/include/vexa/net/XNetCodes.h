// The completion codes of the network jobs (until the request layer's header carries them).
#pragma once

#include <cstdint>

namespace vx {

enum TXNetErrorCode : int32_t {
    errNetNothingNew = -1,
    errNetWrite = 30,
    errNetFailure = 1000,
    errNetServerRefused = 1003,
    errNetRedirect = 1010,
    errNetUnsafe = 1011,
};

}  // namespace vx
