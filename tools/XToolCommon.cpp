/*
 * Shared helpers for the tool's commands: they turn argument text into dates and months with a
 * readable reason when the text is wrong, check output files and data folders before a command
 * writes, resolve a --photo name against installed pack headers, and report failures on stderr
 * with exit statuses. Failure reporting reads the calling thread's error record through
 * GetErrorData. When that record's message starts with the file's own name and ": ", the rest of
 * the message is preferred over the generic words of the code. The program folder is process-wide
 * state kept in a function-local static: SetProgramPath must run before ProgramFolder is read, or
 * the folder is empty.
 */
#include "XToolCommon.h"

#include <cstdio>

#include <filesystem>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/platform/XPlatformServices.h"

namespace fs = std::filesystem;

namespace vx::tool {

namespace {
// A function-local static, so the string exists before its first use from any translation unit; it
// stays empty until SetProgramPath assigns it.
std::string& ProgramFolderRef() {
    static std::string folder;
    return folder;
}
}  // namespace

void SetProgramPath(const std::string& argv0) {
    std::error_code ec;
    // The absolute form of argv[0] is the fallback; the error code keeps a failure from throwing.
    std::filesystem::path exe = std::filesystem::absolute(PathFromUtf8(argv0), ec);
    // When the platform reports the running executable's file, that file replaces argv[0], which
    // may not name the executable's real location.
    if (const std::string self = RunningProgramFile(); !self.empty()) exe = PathFromUtf8(self);
    // The parent folder is stored with a trailing delimiter, so callers can append a file name
    // directly.
    ProgramFolderRef() = WithDelimiter(Utf8FromPath(exe.parent_path()));
}

const std::string& ProgramFolder() {
    return ProgramFolderRef();
}

namespace {

// DateProblem indexes this by month - 1, and only after it has checked that the month lies in
// 1..12.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Digits at Text[At…At+Count) as a number; -1 when any of them is no digit or the text is too short.
int Digits(const std::string& text, size_t at, size_t count) {
    // The length is checked before any character is read, so a short text yields -1 instead of
    // reading past its end.
    if (at + count > text.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        // Callers read at most four digits, so v stays far inside int range: '2026' builds 2, 20,
        // 202, 2026.
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// What is wrong with the year, the month and the day of Text (the day only when WithDay); empty when
// nothing is.
std::string DateProblem(const std::string& text, bool withDay) {
    const char* const shape = withDay ? "YYYY-MM-DD, with a four-digit year (2026-12-25)"
                                      : "YYYY-MM, with a four-digit year (2026-12)";
    // The fields sit at fixed positions: YYYY at 0, MM at 5, DD at 8. Without a day, d is fixed at
    // 1, so the day check below passes for any valid month.
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = withDay ? Digits(text, 8, 2) : 1;
    // Any non-digit field or wrong separator gives the shape message; DateTimeProblem recognises
    // this case by its phrase 'is not written'.
    if (y < 0 || m < 0 || d < 0 || text[4] != '-' || (withDay && text[7] != '-'))
        return "'" + text + "' is not written " + shape;
    // This is checked before the month, so '0000-13' reports the year first.
    if (y < 1) return "there is no year 0000: the years start at 0001";
    if (m < 1 || m > 12)
        return "'" + text + "' has no month " + text.substr(5, 2) + ": the months are 01 to 12";
    // The upper bound comes from DaysInMonth(y, m), and the message names the month and its day
    // count, as in 'the day 2026-02-30 does not exist: February 2026 has …'.
    if (d < 1 || d > DaysInMonth(y, m))
        return "the day " + text.substr(0, 10) + " does not exist: " + kMonthNames[m - 1] + " " +
               text.substr(0, 4) + " has " + std::to_string(DaysInMonth(y, m)) + " days";
    return {};
}

}  // namespace

std::string MonthProblem(const std::string& text, int& year, int& month) {
    // The length is checked here because DateProblem reads only the first seven characters;
    // without this check '2026-12x' would pass.
    if (text.size() != 7) return "'" + text + "' is not written YYYY-MM, with a four-digit year (2026-12)";
    std::string problem = DateProblem(text, false);
    if (problem.empty()) {
        // Year and Month are written only on success; when there is a problem they keep the
        // caller's values.
        year = Digits(text, 0, 4);
        month = Digits(text, 5, 2);
    }
    return problem;
}

std::string DateTimeProblem(const std::string& text, TXDateTime& out, bool timeAllowed) {
    // Anything past the ten date characters counts as a time part, whose total length must then be
    // 16 (HH:MM) or 19 (HH:MM:SS).
    const bool hasTime = text.size() > 10;
    const char* const shape =
        timeAllowed ? "YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], with a four-digit year (2026-12-25T22:00)"
                    : "YYYY-MM-DD, with a four-digit year (2026-12-25)";
    // This also makes sure there are at least ten characters before substr(0, 10) reads them.
    if (text.size() < 10 || (hasTime && !timeAllowed) || (hasTime && text.size() != 16 && text.size() != 19))
        return "'" + text + "' is not written " + shape;
    // A shape failure inside the date is reworded with the whole text and the full shape, so
    // '2026/12/25' is reported against the full form. Range failures such as a day that does not
    // exist pass through unchanged.
    if (std::string problem = DateProblem(text.substr(0, 10), true); !problem.empty())
        return problem.find("is not written") != std::string::npos ? "'" + text + "' is not written " + shape
                                                                   : problem;
    int h = 0, mi = 0, sec = 0;
    if (hasTime) {
        h = Digits(text, 11, 2);
        mi = Digits(text, 14, 2);
        // The 16-character form has no seconds, so they default to 0.
        sec = text.size() == 19 ? Digits(text, 17, 2) : 0;
        if (text[10] != 'T' || text[13] != ':' || (text.size() == 19 && text[16] != ':') || h < 0 || mi < 0 ||
            sec < 0)
            return "'" + text + "' is not written " + shape;
        // Ranges are checked only after the shape, so '2026-12-25T24:00' gets the time-of-day
        // message, not the shape message.
        if (h > 23 || mi > 59 || sec > 59) return "'" + text + "' has no such time of day";
    }
    // Out is assigned only here; every error return leaves it untouched.
    out = EncodeDateTime({Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2), h, mi, sec});
    return {};
}

bool ParseDateTime(const std::string& text, TXDateTime& out) {
    return DateTimeProblem(text, out, true).empty();
}

std::string IsoDateTime(TXDateTime dt) {
    const TXDateParts p = DecodeDateTime(dt);
    char buf[40];
    // Midnight prints as a bare date, which DateTimeProblem accepts back; any nonzero time part
    // prints with seconds.
    if (p.hour || p.minute || p.second)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

// Maps the storage error codes to phrases; any code not listed gives 'unknown error'.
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
    // Every failure line has the same form, 'vexa-tool: FILE: WHAT (code N)', whatever the
    // command.
    std::fprintf(stderr, "vexa-tool: %s: %s (code %d)\n", file.c_str(), what.c_str(), code);
    return kExitFailure;
}

std::string RecordReason(const std::string& file) {
    // The record is the last one set on this thread, so this must run before anything else records
    // an error.
    const TXErrorData e = GetErrorData();
    const std::string prefix = file + ": ";
    // A message 'FILE: reason' whose FILE equals this file yields just the reason; the size test
    // excludes a message that is only the prefix. For file 'a.cal' and message 'a.cal: it is a
    // folder, not a file', the result is 'it is a folder, not a file'.
    if (e.message.size() > prefix.size() && e.message.compare(0, prefix.size(), prefix) == 0)
        return e.message.substr(prefix.size());
    // A zero code is treated as errUnknown, so an empty record still gives words.
    return ErrorWords(e.code ? e.code : errUnknown);
}

int FailWithRecord(const std::string& file, const std::string& doing) {
    TXErrorData e = GetErrorData();
    // A zero code would print '(code 0)' for a failure, so errUnknown is reported instead.
    int code = e.code ? e.code : errUnknown;
    // A reason given for this very file says more than the words of its code.
    const std::string prefix = file + ": ";
    if (e.message.size() > prefix.size() && e.message.compare(0, prefix.size(), prefix) == 0)
        return Fail(file, doing + ": " + e.message.substr(prefix.size()), code);
    std::string what = doing + ": " + ErrorWords(code);
    // A message that is exactly the file name adds nothing and is dropped; any other message is
    // kept in parentheses after the code's words.
    if (!e.message.empty() && e.message != file) what += " (" + e.message + ")";
    return Fail(file, what, code);
}

int CheckOutputFile(const std::string& file) {
    std::error_code ec;
    const fs::path path = PathFromUtf8(file);
    // With the error_code overloads, lookup failures make these tests false instead of throwing.
    if (fs::is_directory(path, ec))
        return Fail(file, "is a folder; name the file to write, inside the folder or elsewhere", errFileOpen);
    // A bare name such as 'out.json' has no parent path, so the current folder is checked instead.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        return Fail(file,
                    "the folder " + Utf8FromPath(folder) +
                        (fs::exists(folder, ec) ? " is not a folder" : " does not exist") +
                        "; create it first, or write the file into a folder that exists",
                    errFileNotFound);
    // -1, not kExitOk, means 'go on': callers test for status >= 0 and return that value as the
    // exit status.
    return -1;
}

int CheckCalendarStore(const std::string& data) {
    std::error_code ec;
    const fs::path folder = PathFromUtf8(data);
    // One status call serves both the existence test and the type test; with ec, a missing folder
    // shows up as file_type::not_found instead of an exception.
    const fs::file_status status = fs::status(folder, ec);
    if (status.type() == fs::file_type::not_found)
        return Fail(data,
                    "there is no such folder; --data names the data folder that holds the calendar store "
                    "(the folder with \"Calendars\" in it)",
                    errFileNotFound);
    if (!fs::is_directory(status))
        return Fail(data, "is not a folder; --data names the data folder that holds the calendar store",
                    errFileOpen);
    // The store is recognised only by a 'Calendars' subfolder; a data folder without one is
    // refused before anything reads it.
    if (!fs::is_directory(folder / "Calendars", ec))
        return Fail(data,
                    "holds no calendar store (no \"Calendars\" folder in it); check --data, or add an event "
                    "or a journal page to start a store there",
                    errFileNotFound);
    return -1;
}

std::string DataFolderProblem(const std::string& data) {
    std::error_code ec;
    const fs::path folder = PathFromUtf8(data);
    const fs::file_status status = fs::status(folder, ec);
    if (fs::is_directory(status)) return {};
    // Something other than a folder is in the way, or the status could not be read as missing.
    if (status.type() != fs::file_type::not_found)
        return "is not a folder; --data names the data folder (it is made when it does not exist)";
    // create_directories makes every missing level, so a nested path works when only its first
    // folder exists.
    fs::create_directories(folder, ec);
    if (ec) return "cannot be made (" + ec.message() + "); --data names the data folder";
    return {};
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "vexa-tool: %s\nTry 'vexa-tool --help'.\n", message.c_str());
    return kExitUsage;
}

namespace {

// "a, b, c and 4 more": at most Shown names.
std::string Listed(const std::vector<std::string>& names, size_t shown = 8) {
    std::string out;
    // The ternary yields a const char*, and adding names[i] makes a std::string. With shown = 8
    // and 11 names, the result is the first 8 joined by ', ' followed by ' and 3 more'.
    for (size_t i = 0; i < names.size() && i < shown; ++i) out += (i ? ", " : "") + names[i];
    if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
    return out;
}

// Whether Pack names the header's pack in one of the ways FindInstalledPhoto takes.
bool NamesPack(const TXFotoPackHeader& h, const std::string& pack) {
    const fs::path file = PathFromUtf8(h.FileName);
    std::error_code ec;
    // An empty FileName is skipped before the filesystem is asked. fs::equivalent needs both paths
    // to exist; with ec, a failure counts as no match instead of throwing.
    const bool sameFile = !h.FileName.empty() && fs::equivalent(PathFromUtf8(pack), file, ec) && !ec;
    // The relative name, the file name and the stem are compared without regard to ASCII letter
    // case, while title and id must match exactly; 'SUMMER' and 'summer.WFP' both name a pack
    // stored as summer.wfp.
    return SameTextAscii(pack, h.RelativeName) || sameFile ||
           SameTextAscii(pack, Utf8FromPath(file.filename())) ||
           SameTextAscii(pack, Utf8FromPath(file.stem())) || (!h.TitleText.empty() && pack == h.TitleText) ||
           (!h.ID.empty() && pack == h.ID);
}

}  // namespace

std::string FindInstalledPhoto(const TXFotoPackHeaders& headers, const std::string& given,
                               std::string& problem) {
    // Problem is cleared first, so a non-empty result always comes with an empty Problem.
    problem.clear();
    std::vector<std::string> packs;
    // The list of installed packs is built first because every failure message ends with it.
    for (int i = 0; i < headers.Count(); ++i) {
        const TXFotoPackHeader& h = headers.Header(i);
        std::string entry = Utf8FromPath(PathFromUtf8(h.FileName).filename());
        if (!h.TitleText.empty()) entry += " (\"" + h.TitleText + "\")";
        packs.push_back(entry);
    }
    const std::string installed = packs.empty() ? "no photo pack is installed (see vexa-tool pack list)"
                                                : "the installed packs: " + Listed(packs);
    TXFotoName name;
    // Both parts must be non-empty, so 'summer.wfp!' and '!beach' are refused with the shape
    // message.
    if (!TXFotoName::Parse(given, name) || name.Pack.empty() || name.Foto.empty()) {
        problem =
            "--photo takes PACK!PHOTO: a pack's file name, title or id, \"!\" and a photo's name "
            "(summer.wfp!beach); " +
            installed;
        return {};
    }
    // The first pack whose name matches is kept only so its photos can be listed if no pack holds
    // the photo; later matching packs are still searched.
    const TXFotoPackHeader* named = nullptr;
    for (int i = 0; i < headers.Count(); ++i) {
        const TXFotoPackHeader& h = headers.Header(i);
        if (!NamesPack(h, name.Pack)) continue;
        if (!named) named = &h;
        // Within each pack, an exact spelling is tried before a case-insensitive match, so 'Beach'
        // is chosen over 'beach' when 'Beach' was written. The result always uses the pack's
        // RelativeName, whichever form of the pack name was given.
        for (const bool exact : {true, false})
            for (const std::string& foto : h.FotoNames)
                if (exact ? foto == name.Foto : SameTextAscii(foto, name.Foto))
                    return TXFotoName{h.RelativeName, foto}.Text();
    }
    if (!named) {
        problem = "no installed pack is called \"" + name.Pack + "\"; " + installed;
        return {};
    }
    // This is reached only when some pack matched the name but no matching pack had the photo; the
    // photos of the first matching pack are listed.
    problem = "the pack \"" + name.Pack + "\" has no photo \"" + name.Foto +
              "\"; its photos: " + Listed(named->FotoNames);
    return {};
}

bool WriteStdout(const std::string& bytes) {
    // Flushing first keeps anything already buffered on stdout ahead of these bytes; success needs
    // every byte written and the final flush to succeed.
    std::fflush(stdout);
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

}  // namespace vx::tool
