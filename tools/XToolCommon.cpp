#include "XToolCommon.h"

#include <cstdio>

#include <filesystem>

#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/platform/XPlatformServices.h"

namespace vx::tool {

namespace {
std::string& ProgramFolderRef() {
    static std::string folder;
    return folder;
}
}  // namespace

void SetProgramPath(const std::string& argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::absolute(PathFromUtf8(argv0), ec);
    if (const std::string self = RunningProgramFile(); !self.empty()) exe = PathFromUtf8(self);
    ProgramFolderRef() = WithDelimiter(Utf8FromPath(exe.parent_path()));
}

const std::string& ProgramFolder() {
    return ProgramFolderRef();
}

bool ParseDateTime(const std::string& text, TXDateTime& out) {
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    char t = 0;
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &m, &d, &t, &h, &mi, &s);
    bool hasTime = n >= 6 && t == 'T';
    if (n < 3 || (n > 3 && !hasTime) || y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    out = EncodeDateTime({y, m, d, hasTime ? h : 0, hasTime ? mi : 0, n >= 7 ? s : 0});
    return true;
}

std::string IsoDateTime(TXDateTime dt) {
    const TXDateParts p = DecodeDateTime(dt);
    char buf[40];
    if (p.hour || p.minute || p.second)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

std::string ErrorWords(int code) {
    switch (code) {
        case errCancelled:
            return "cancelled";
        case errFileOpen:
            return "cannot open or create the file";
        case errFileNotFound:
            return "no such file";
        case errChecksum:
            return "checksum could not be computed";
        case errWrongTag:
            return "wrong record tag or checksum mismatch";
        case errUnsupportedVersion:
            return "not a container of a supported version or identity";
        case errRead:
            return "read failure";
        case errWrite:
            return "write failure";
        case errDamagedChain:
            return "the container's chain of records is damaged";
        case errNoEndRecord:
            return "the container's chain has no end record";
        default:
            return "unknown error";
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
