// File names and destinations that come from a server: a name is one harmless path component, and a
// destination lies inside the data folder. Both hold on every platform the program runs on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The longest file name a server may give, in bytes.
inline constexpr size_t kMaxServerFileName = 120;

// One path component that is safe on Windows and POSIX: not empty, at most kMaxServerFileName bytes of valid
// UTF-8; no "/", "\", ":", control characters or the characters "*?\"<>|"; not "." or "..", no leading
// blank, no trailing blank or dot; not a device name ("CON", "PRN", "AUX", "NUL", "COM1".."COM9",
// "LPT1".."LPT9", "CONIN$", "CONOUT$", with or without an extension, in any case).
bool IsSafeFileName(std::string_view name);

// Lexical: Path (absolute, or relative to Folder) names something strictly inside Folder after "." and ".."
// are resolved; both may use "/" or "\". Symbolic links that already exist are followed.
bool IsInsideFolder(const std::string& path, const std::string& folder);

// The destination of a file a server names: every component of Relative ("/" or "\" separated) is a safe
// file name and the joined path lies inside Folder. Gives the joined path, or empty when it is refused.
std::string SafeDestination(const std::string& folder, std::string_view relative);

// A destination given with path macros, already expanded: refused (empty, Why saying why) unless it is
// absolute, lies inside DataFolder and every component below DataFolder is a safe file name; otherwise the
// path in the platform's form.
std::string CheckedDestination(const std::string& dataFolder, const std::string& expanded,
                               std::string* why = nullptr);

// Where a download from a server may be installed: each kind of file in the one folder of the data folder the
// program reads it from.
struct TXDownloadPlace {
    const char* Folder;                        // below the data folder, as the program spells it
    std::vector<std::string_view> Extensions;  // in lower case, with the dot
    const char* What;                          // the kind of file, in words
};
// Photo packs (".wfp", ".wft", ".wfl") in "Pictures", catalogue files (".toc") in "Editions".
const std::vector<TXDownloadPlace>& DownloadPlaces();

// The destination of a download from a server, already expanded: a checked destination (above) that is a
// file directly in the folder of its kind (the folder's name in any case) with one of its extensions. Nothing
// else, above all the settings, the calendar store or a program, may be replaced by a download. Gives the
// path in the platform's form with the folder spelled as the program spells it, or empty with Why saying why.
std::string DownloadDestination(const std::string& dataFolder, const std::string& expanded,
                                std::string* why = nullptr);

}  // namespace vx
