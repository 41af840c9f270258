/*
 * Checks names and paths from a server before any file is written. IsSafeFileName accepts one path
 * part that is strict UTF-8, not too long, free of reserved characters and not a device name.
 * SafeDestination and CheckedDestination apply it to every part of a relative or an absolute path,
 * and IsInsideFolder confirms that the resolved result stays below the folder. DownloadDestination
 * adds that downloads go only into the DownloadPlaces folders, with matching extensions, and gives
 * a reason text when it refuses.
 */
#include "vexa/net/XNetNames.h"

#include <algorithm>
#include <filesystem>

#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"

namespace fs = std::filesystem;

namespace vx {

namespace {

// Strict UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // n is the count of continuation bytes given by the lead byte; 0 means a stray
        // continuation byte or a lead for five or more bytes.
        int n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        // The n continuation bytes must all be there.
        if (n == 0 || i + n >= s.size()) return false;
        uint32_t cp = n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Example: C0 80 decodes to 0, which fits in one byte, so it is an overlong form and
        // refused.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

bool IsDeviceName(std::string_view name) {
    // The part before the first dot counts: "con.txt" is the console too.
    std::string base = UpperAscii(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* d : devices)
        if (base == d) return true;
    // This covers COM0 to COM9 and LPT0 to LPT9.
    if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
        base[3] <= '9')
        return true;
    return false;
}

std::string Slashed(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

fs::path Resolved(const fs::path& p) {
    std::error_code ec;
    // weakly_canonical resolves links in the part that exists; on error the lexical form is used.
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : r.lexically_normal();
}

}  // namespace

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxServerFileName || !IsValidUtf8(name)) return false;
    // Control characters and characters reserved in Windows names are refused, and refusing both
    // slashes keeps the name a single part.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    // Also refused are "." and "..", names that start or end with a space, and names that end with
    // a dot.
    if (name == "." || name == ".." || name.front() == ' ' || name.back() == ' ' || name.back() == '.')
        return false;
    return !IsDeviceName(name);
}

// Both paths are resolved, a relative path against the folder. The folder itself does not count as
// inside. Example: folder /d with x/../../e resolves to /e, whose relative form ../e is refused.
bool IsInsideFolder(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.empty()) return false;
    fs::path base = Resolved(PathFromUtf8(Slashed(folder)));
    fs::path p = PathFromUtf8(Slashed(path));
    if (p.is_relative()) p = base / p;
    p = Resolved(p);
    fs::path rel = p.lexically_relative(base);
    if (rel.empty() || rel == ".") return false;
    return *rel.begin() != "..";
}

std::string SafeDestination(const std::string& folder, std::string_view relative) {
    std::string rel = Slashed(relative);
    // An empty or absolute path is refused.
    if (rel.empty() || rel.front() == '/') return {};
    size_t start = 0;
    // Each segment between slashes is checked, so an empty one from "//" or a trailing slash
    // fails, as do "." and "..".
    for (size_t i = 0; i <= rel.size(); ++i) {
        if (i < rel.size() && rel[i] != '/') continue;
        if (!IsSafeFileName(std::string_view(rel).substr(start, i - start))) return {};
        start = i + 1;
    }
    std::string joined = Utf8FromPath((PathFromUtf8(Slashed(folder)) / PathFromUtf8(rel)).lexically_normal());
    // The joined path is checked again after resolving, so links in the existing part cannot lead
    // outside the folder.
    if (!IsInsideFolder(joined, folder)) return {};
    return NativePath(joined);
}

std::string CheckedDestination(const std::string& dataFolder, const std::string& expanded, std::string* why) {
    // The reason is stored only when why is given; on refusal the result is always empty.
    auto refuse = [why](std::string text) {
        if (why) *why = std::move(text);
        return std::string();
    };
    std::string path = Slashed(expanded);
    fs::path p = PathFromUtf8(path);
    if (path.empty() || !p.is_absolute()) return refuse("it is no path in the data folder");
    if (!IsInsideFolder(path, dataFolder)) return refuse("it lies outside the data folder");
    // Every folder below the data folder is a safe name too (no device names on the way).
    fs::path rel =
        p.lexically_normal().lexically_relative(PathFromUtf8(Slashed(dataFolder)).lexically_normal());
    // The lexical relative form is checked as well, because IsInsideFolder judged the resolved
    // path.
    if (rel.empty() || *rel.begin() == "..") return refuse("it lies outside the data folder");
    for (const fs::path& part : rel)
        if (!IsSafeFileName(Utf8FromPath(part)))
            return refuse("\"" + Utf8FromPath(part) + "\" is no safe file name");
    return NativePath(Utf8FromPath(p.lexically_normal()));
}

const std::vector<TXDownloadPlace>& DownloadPlaces() {
    // The list is built once on first use, and its order only shapes the refusal text.
    static const std::vector<TXDownloadPlace> places = {
        {"Pictures", {".wfp", ".wft", ".wfl"}, "photo packs"},
        {"Editions", {".toc"}, "catalogue files"},
    };
    return places;
}

std::string DownloadDestination(const std::string& dataFolder, const std::string& expanded,
                                std::string* why) {
    auto refuse = [why](std::string text) {
        if (why) *why = std::move(text);
        return std::string();
    };
    auto kinds = [](const TXDownloadPlace& place) {
        std::string exts;
        for (std::string_view e : place.Extensions) exts += (exts.empty() ? "" : ", ") + std::string(e);
        return std::string(place.What) + " (" + exts + ")";
    };
    std::string reason;
    // The general checks come first, so only paths inside the data folder reach the place rules.
    const std::string checked = CheckedDestination(dataFolder, expanded, &reason);
    if (checked.empty()) return refuse(reason);
    const fs::path rel = PathFromUtf8(Slashed(checked))
                             .lexically_normal()
                             .lexically_relative(PathFromUtf8(Slashed(dataFolder)).lexically_normal());
    std::vector<std::string> parts;
    for (const fs::path& part : rel) parts.push_back(Utf8FromPath(part));
    for (const TXDownloadPlace& place : DownloadPlaces()) {
        // Only a file directly in a place folder matches, and the folder name is compared without
        // case. Pictures/x.wfp matches, while Pictures/sub/x.wfp falls through to the refusal
        // below.
        if (parts.size() != 2 || !SameTextAscii(parts[0], place.Folder)) continue;
        // The extension is lowered first, so x.WFP is accepted.
        const std::string ext = LowerAscii(Utf8FromPath(PathFromUtf8(parts[1]).extension()));
        if (std::find(place.Extensions.begin(), place.Extensions.end(), ext) == place.Extensions.end())
            return refuse(std::string("the folder ") + place.Folder + " takes only " + kinds(place));
        // The program's own spelling of the folder, checked again: it may be another folder.
        const std::string joined =
            Utf8FromPath(PathFromUtf8(Slashed(dataFolder)) / place.Folder / PathFromUtf8(parts[1]));
        const std::string target = CheckedDestination(dataFolder, joined, &reason);
        return target.empty() ? refuse(reason) : target;
    }
    std::string allowed;
    for (const TXDownloadPlace& place : DownloadPlaces())
        allowed += std::string(allowed.empty() ? "" : " and ") + kinds(place) + " in " + place.Folder;
    // Example text: "photo packs (.wfp, .wft, .wfl) in Pictures and catalogue files (.toc) in
    // Editions".
    return refuse("a download may only install " + allowed);
}

}  // namespace vx
