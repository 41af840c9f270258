// One fuzz program: the target named by VEXA_FUZZ_TARGET at build time.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const vx::fuzz::TXFuzzTarget target = vx::fuzz::Target(VEXA_FUZZ_TARGET);
    return vx::fuzz::Run(target, data, size);
}
