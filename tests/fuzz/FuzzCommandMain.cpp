// The fuzz program of the command requests other programs send to the running copy ("vexa --command"): any
// text is read without a fault, and a request read from it is written and read back as itself. A program
// of its own: the reader lives beside the tray controller, outside the layers the other targets link.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vexa/ui/XTrayCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vx::TXCommandRequest request;
    if (!vx::ParseCommandRequest(text, request)) return 0;
    (void)vx::CommandRequestProblem(request);
    (void)vx::IsCommandName(request.Command);
    // Negative numbers other than -1 are not written (they mean "none"); everything else reads back.
    if (request.Monitor < -1 || request.Page < -1) return 0;
    vx::TXCommandRequest back;
    if (!vx::ParseCommandRequest(vx::EncodeCommandRequest(request), back) || !(back == request)) {
        std::fprintf(stderr, "the request does not read back: '%s'\n",
                     vx::EncodeCommandRequest(request).c_str());
        std::abort();
    }
    return 0;
}
