#include "XToolCommon.h"

#include <cstdio>

#include "vexa/core/XErrors.h"

namespace vx::tool {

std::string ErrorWords(int code) {
    switch (code) {
        case errCancelled: return "cancelled";
        case errFileOpen: return "cannot open or create the file";
        case errFileNotFound: return "no such file";
        case errChecksum: return "checksum could not be computed";
        case errWrongTag: return "wrong record tag or checksum mismatch";
        case errUnsupportedVersion: return "not a container of a supported version or identity";
        case errRead: return "read failure";
        case errWrite: return "write failure";
        case errDamagedChain: return "the container's chain of records is damaged";
        case errNoEndRecord: return "the container's chain has no end record";
        default: return "unknown error";
    }
}

int Fail(const std::string& file, const std::string& what, int code) {
    std::fprintf(stderr, "vexa-tool: %s: %s (code %d)\n", file.c_str(), what.c_str(), code);
    return kExitFailure;
}

int FailWithRecord(const std::string& file, const std::string& doing) {
    TXErrorData e = GetErrorData();
    int code = e.code ? e.code : errUnknown;
    std::string what = doing + ": " + ErrorWords(code);
    if (!e.message.empty() && e.message != file) what += " (" + e.message + ")";
    return Fail(file, what, code);
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "vexa-tool: %s\nTry 'vexa-tool --help'.\n", message.c_str());
    return kExitUsage;
}

bool WriteStdout(const std::string& bytes) {
    std::fflush(stdout);
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

}  // namespace vx::tool
