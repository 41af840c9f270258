// File names and destinations that come from a server: a name is one harmless path component, and a
// destination lies inside the data folder. Both hold on every platform the program runs on.
#pragma once

#include <string>
#include <string_view>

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

// A destination given with path macros, already expanded: refused (empty) unless it is absolute, lies inside
// DataFolder and every component below DataFolder is a safe file name; otherwise the path in the platform's
// form.
std::string CheckedDestination(const std::string& dataFolder, const std::string& expanded);

}  // namespace vx
