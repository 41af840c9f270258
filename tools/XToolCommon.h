// What the tool's commands share: failure reporting with the storage error codes, and exit statuses.
#pragma once

#include <string>
#include <vector>

#include "vexa/core/XTime.h"

namespace vx::tool {

enum ExitStatus { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

using Args = std::vector<std::string>;

// "vexa-tool: FILE: what is wrong (code N)" on stderr; returns kExitFailure.
int Fail(const std::string& file, const std::string& what, int code);
// Fails with the calling thread's error record, described in words.
int FailWithRecord(const std::string& file, const std::string& doing);
// A usage error: the message and a hint on stderr; returns kExitUsage.
int Usage(const std::string& message);
// The words for a storage error code.
std::string ErrorWords(int code);
// "2026-12-25" or "2026-12-25T22:00" (seconds allowed).
bool ParseDateTime(const std::string& text, TXDateTime& out);
// "2026-12-25", or "2026-12-25T22:00:05" when the time is not midnight.
std::string IsoDateTime(TXDateTime dt);
// The folder of the running program, with a trailing delimiter (from argv[0], set by main).
void SetProgramPath(const std::string& argv0);
const std::string& ProgramFolder();
// Writes bytes to stdout in binary mode.
bool WriteStdout(const std::string& bytes);

int ContainerCommand(const Args& args);
int RecurCommand(const Args& args);
int CalendarCommand(const Args& args);
int PackCommand(const Args& args);
int LanguageCommand(const Args& args);
int RenderCommand(const Args& args);
int LayoutsCommand(const Args& args);
int ServeCommand(const Args& args);
int NetCommand(const Args& args);

}  // namespace vx::tool
