/*
 * Converts paths between stored and native delimiters and UTF-8, expands text macros through a
 * process-wide chain of registered expanders followed by built-in tags, and routes shell, mail,
 * parameter and file-commit requests through singletons and installable hooks.
 * TXAPSystem::Initialize registers an expander that substitutes the folder macro values, so Expand
 * sees those replacements before it handles <now>, <low>, <up>, <short> and <reg>. CommitFile and
 * CommitDerivedFile use the installed committer when one is set and otherwise fall back to a plain
 * rename.
 */
#include "vexa/core/XSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XStrings.h"

namespace vx {

char PathDelimiter() {
    // The standard library's own notion: a backslash on Windows, '/' elsewhere.
    return static_cast<char>(std::filesystem::path::preferred_separator);
}

std::string WithDelimiter(const std::string& path) {
    // An empty path stays empty rather than becoming a bare delimiter, and a path already ending
    // in either delimiter is returned as it is.
    if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
    return path + PathDelimiter();
}

std::string NativePath(const std::string& stored) {
    std::string out = stored;
    // Every foreign delimiter is replaced; for example, on Windows "a/b\c" becomes "a\b\c".
    char other = PathDelimiter() == '/' ? '\\' : '/';
    std::replace(out.begin(), out.end(), other, PathDelimiter());
    return out;
}

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    // The bytes are reinterpreted as char8_t, so the path decodes them as UTF-8 rather than in the
    // platform's narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

TXMacros& TXMacros::Instance() {
    static TXMacros m;
    return m;
}

int TXMacros::Register(TXMacroExpander expander) {
    // Ids increase with each registration and are not reused, so unregistering an old id cannot
    // remove a newer expander; Expand runs expanders in registration order.
    m_expanders.emplace_back(m_nextId, std::move(expander));
    return m_nextId++;
}

void TXMacros::Unregister(int id) {
    std::erase_if(m_expanders, [id](const auto& e) { return e.first == id; });
}

std::string TXMacros::ReplaceAll(const std::string& text, const std::map<std::string, std::string>& values) {
    std::string out = text;
    for (const auto& [name, value] : values) {
        size_t pos = 0;
        // The search resumes after the inserted value, so a value containing its own name is not
        // replaced again: name "<a>" with value "x<a>" turns "<a>" into "x<a>". Names are applied
        // in map order, so a later name can still match text that an earlier value produced.
        while ((pos = out.find(name, pos)) != std::string::npos) {
            out.replace(pos, name.size(), value);
            pos += value.size();
        }
    }
    return out;
}

namespace {
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t e = text.find('\n', start);
        std::string line = text.substr(start, e == std::string::npos ? std::string::npos : e - start);
        // A trailing CR is dropped, so CRLF input splits like LF; text without a newline gives one
        // line, and empty text gives one empty line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (e == std::string::npos) break;
        start = e + 1;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    // Lines are always rejoined with CRLF, whatever breaks the input had.
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return out;
}

// In each line that holds Macro, the part after its first occurrence is transformed.
std::string PerLine(const std::string& text, const std::string& macro,
                    const std::function<std::string(const std::string&)>& transform) {
    std::vector<std::string> lines = Lines(text);
    for (auto& line : lines) {
        size_t p = line.find(macro);
        if (p != std::string::npos) line = line.substr(0, p) + transform(line.substr(p + macro.size()));
    }
    // The whole result is trimmed, so leading and trailing blank space of the text is lost, not
    // only that of the transformed lines.
    return Trim(Join(lines));
}

bool RegChar(char c) {
    return c == ' ' || c == '!' || c == '#' || c == '*' || c == '-' || c == '.' || (c >= '0' && c <= '9') ||
           c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
}
}  // namespace

std::string TXMacros::Expand(const std::string& text) const {
    std::string out = text;
    for (const auto& [id, expander] : m_expanders) out = expander(out);
    // Without any '<' no built-in tag can be present, so the tag scans are skipped.
    if (out.find('<') == std::string::npos) return out;
    if (out.find("<now>") != std::string::npos) {
        TXDateTime now = Now ? Now() : TXAPCoreApp::Instance().Now();
        double days = std::floor(now);
        // The fraction of the day is cut to four digits without zero padding: 45000.25 gives
        // "45000.2500", but 45000.0625 gives frac 625 and "45000.625". floor keeps the fraction
        // non-negative for negative dates.
        auto frac = static_cast<int64_t>(std::floor((now - days) * 10000.0));
        out = ReplaceAll(
            out, {{"<now>", std::to_string(static_cast<int64_t>(days)) + "." + std::to_string(frac)}});
    }
    // The tag is removed first, then the whole text is lowercased, not just the part after the
    // tag; if both tags occur, <up> runs last and wins.
    if (out.find("<low>") != std::string::npos) out = LowerAscii(ReplaceAll(out, {{"<low>", ""}}));
    if (out.find("<up>") != std::string::npos) out = UpperAscii(ReplaceAll(out, {{"<up>", ""}}));
    if (out.find("<short>") != std::string::npos) {
        IXSystemFolders* folders = TXAPSystem::Instance().Folders();
        out = PerLine(out, "<short>", [folders](const std::string& path) {
            // Without installed folders, paths pass through unchanged.
            return folders ? folders->ShortPath(path) : path;
        });
    }
    if (out.find("<reg>") != std::string::npos) {
        out = PerLine(out, "<reg>", [](const std::string& rest) {
            std::string t = Trim(rest);
            std::string r;
            size_t i = 0;
            while (i < t.size()) {
                size_t before = i;
                char32_t cp = DecodeUtf8(t, i);
                // A code point decoded from a single byte in the allowed set is kept; any other
                // code point, including one decoded from several bytes, becomes a single '_'.
                r += (i - before == 1 && RegChar(static_cast<char>(cp))) ? static_cast<char>(cp) : '_';
            }
            return r;
        });
    }
    return out;
}

bool IXUserStore::ReadInt(const std::string& key, const std::string& name, int32_t& value) {
    std::string text;
    if (!ReadString(key, name, text)) return false;
    try {
        size_t used = 0;
        long v = std::stol(text, &used);
        // Trailing characters such as "12x" make the read fail. An empty or non-numeric text, or
        // one out of long's range, makes stol throw, which is caught and returned as false.
        if (used != text.size()) return false;
        value = static_cast<int32_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

bool IXUserStore::WriteInt(const std::string& key, const std::string& name, int32_t value) {
    return WriteString(key, name, std::to_string(value));
}

TXAPSystem& TXAPSystem::Instance() {
    static TXAPSystem s;
    return s;
}

void TXAPSystem::Initialize(IXSystemFolders& folders) {
    m_folders = &folders;
    m_values = folders.MacroValues();
    // <wpf> is always defined as empty, overriding any value the folders supplied.
    m_values["<wpf>"] = "";
    // Initializing again replaces the earlier expander instead of stacking a second one.
    if (m_expander) TXMacros::Instance().Unregister(m_expander);
    m_expander = TXMacros::Instance().Register([this](const std::string& text) {
        // m_values is read at each expansion, so later changes to it take effect.
        return text.find('<') == std::string::npos ? text : TXMacros::ReplaceAll(text, m_values);
    });
}

bool TXAPSystem::ShellOpen(const std::string& target) {
    return m_shell && !target.empty() && m_shell->Open(ExpandMacros(target));
}

bool TXAPSystem::StartMail(const std::string& address) {
    if (address.empty()) return false;
    // The prefix test ignores ASCII case, so "MAILTO:x" is passed on unchanged.
    return ShellOpen(SameTextAscii(address.substr(0, 7), "mailto:") ? address : "mailto:" + address);
}

std::string TXAPSystem::Value(const std::string& macro) const {
    auto it = m_values.find(macro);
    // An unknown macro gives an empty string, the same result as a macro defined as empty, such as
    // <wpf>.
    return it == m_values.end() ? std::string() : it->second;
}

TXAPParams& TXAPParams::Instance() {
    static TXAPParams p;
    return p;
}

int TXAPParams::IndexOf(const std::string& sw) const {
    // A switch containing ':' matches any parameter it begins, so "/lang:" matches "/lang:de";
    // otherwise the whole parameter must match. Both comparisons ignore ASCII case, the first
    // match wins, and -1 means none was found.
    bool prefix = sw.find(':') != std::string::npos;
    for (size_t i = 0; i < m_params.size(); ++i) {
        const std::string& p = m_params[i];
        if (prefix ? (p.size() >= sw.size() && SameTextAscii(p.substr(0, sw.size()), sw))
                   : SameTextAscii(p, sw))
            return static_cast<int>(i);
    }
    return -1;
}

namespace {
IXFileCommitter* g_committer = nullptr;
// The probe is atomic for reads from other threads; the committer is a plain pointer.
std::atomic<IXProcessProbe*> g_probe{nullptr};
}  // namespace

void SetProcessProbe(IXProcessProbe* probe) {
    g_probe = probe;
}

IXProcessProbe* ProcessProbe() {
    return g_probe;
}

void SetFileCommitter(IXFileCommitter* committer) {
    g_committer = committer;
}

namespace {
bool RenameFile(const std::string& temp, const std::string& target, std::string& error) {
    std::error_code ec;
    std::filesystem::rename(PathFromUtf8(temp), PathFromUtf8(target), ec);
    // Failure is reported through the error text from the error code, not as an exception.
    if (ec) error = ec.message();
    return !ec;
}
}  // namespace

bool CommitFile(const std::string& temp, const std::string& target, std::string& error) {
    // Without a committer, both commit kinds reduce to the same rename.
    return g_committer ? g_committer->Commit(temp, target, error) : RenameFile(temp, target, error);
}

bool CommitDerivedFile(const std::string& temp, const std::string& target, std::string& error) {
    return g_committer ? g_committer->CommitDerived(temp, target, error) : RenameFile(temp, target, error);
}

}  // namespace vx
