// What the tool's commands share: failure reporting with the storage error codes, and exit statuses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XTime.h"

class QGuiApplication;

namespace vx {
class TXFotoPackHeaders;
}

namespace vx::tool {

enum ExitStatus { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

using Args = std::vector<std::string>;

// "vexa-tool: FILE: what is wrong (code N)" on stderr; returns kExitFailure.
int Fail(const std::string& file, const std::string& what, int code);
// Fails with the calling thread's error record, described in words.
int FailWithRecord(const std::string& file, const std::string& doing);
// Why the last operation on File failed, from the calling thread's error record: the reason recorded for
// the file ("it is a folder, not a file"), else the words of the code.
std::string RecordReason(const std::string& file);
// A usage error: the message and a hint on stderr; returns kExitUsage.
int Usage(const std::string& message);
// The words for a storage error code.
std::string ErrorWords(int code);
// "2026-12-25" or "2026-12-25T22:00" (seconds allowed): a four-digit year, two digits for every other part.
bool ParseDateTime(const std::string& text, TXDateTime& out);
// The same, saying what is wrong: empty when the text is a date (and Out is set), else the reason ("the day
// 2026-02-30 does not exist: February 2026 has 28 days"). TimeAllowed: a time of day may follow.
std::string DateTimeProblem(const std::string& text, TXDateTime& out, bool timeAllowed);
// "2026-12": empty when it is a month (Year and Month set), else the reason.
std::string MonthProblem(const std::string& text, int& year, int& month);
// Before a file is written: refuses a folder in its place and a folder that does not exist (nothing makes
// folders for it). -1 to go on, else the exit status after the message.
int CheckOutputFile(const std::string& file);
// Before a calendar store is read: refuses a data folder that does not exist or holds no store, naming it.
// -1 to go on, else the exit status after the message.
int CheckCalendarStore(const std::string& data);
// A data folder that content goes into: made when it does not exist; the reason when it cannot be (or is
// no folder), else empty.
std::string DataFolderProblem(const std::string& data);
// "2026-12-25", or "2026-12-25T22:00:05" when the time is not midnight.
std::string IsoDateTime(TXDateTime dt);
// The folder of the running program, with a trailing delimiter (from argv[0], set by main).
void SetProgramPath(const std::string& argv0);
const std::string& ProgramFolder();
// The GUI application that text and pictures are painted in (the offscreen platform without a display), with
// the Qt canvas installed and the design classes registered; Qt's notes on the environment are kept off the
// command's output.
std::unique_ptr<QGuiApplication> StartGui();
// Writes bytes to stdout in binary mode.
bool WriteStdout(const std::string& bytes);

// The "pack!photo" name of an installed photo from what was written after --photo: the pack as it is
// listed ("<data>Pictures/summer.wfp"), by its file name (with or without its extension, or the whole path),
// its title or its id, then "!" and the photo's name (letter case aside when only that differs). Empty when
// nothing matches, with Problem naming what was not found and listing what is installed.
std::string FindInstalledPhoto(const TXFotoPackHeaders& headers, const std::string& given,
                               std::string& problem);

int ContainerCommand(const Args& args);
int RecurCommand(const Args& args);
int CalendarCommand(const Args& args);
int PackCommand(const Args& args);
int LanguageCommand(const Args& args);
int RenderCommand(const Args& args);
int PrintCommand(const Args& args);
int LayoutsCommand(const Args& args);
int ServeCommand(const Args& args);
int PublishCommand(const Args& args);
int NetCommand(const Args& args);
int RtfCommand(const Args& args);

}  // namespace vx::tool
