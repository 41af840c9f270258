/*
 * Looks up one string value in the text of a registry export. FindRegistryString walks the text
 * line by line and tracks whether the last section header matches the wanted key. On the first
 * value line with the wanted name under that key, it decodes the quoted data. Unescape decodes the
 * bracketed key, the quoted name and the quoted data alike: plain bytes pass straight through, and
 * escape results go to a Utf16Joiner. The joiner pairs surrogate escapes into code points and
 * writes UTF-8 into the caller's string.
 */
#include "vexa/storage/XRegistryText.h"

#include <cctype>
#include <string_view>

#include "vexa/core/XStrings.h"

namespace vx {

namespace {

// Gives the digit's value 0–15 in either letter case, or -1 for any other character, which ends a
// \x run.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// UTF-16 code units from escapes, joined into code points (a lone surrogate becomes U+FFFD).
class Utf16Joiner {
public:
    // Out must outlive the joiner; m_high holds a pending high surrogate, with 0 meaning none,
    // since no surrogate is 0.
    explicit Utf16Joiner(std::string& out) : m_out(out) {}
    void Unit(char32_t unit) {
        // A low surrogate right after a high one completes the pair: \xD83D then \xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xDC00 && unit <= 0xDFFF && m_high) {
            AppendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
            m_high = 0;
            return;
        }
        // Any other unit first settles a waiting high surrogate as U+FFFD; a new high surrogate is
        // then held for the next unit, and a low one with no high before it becomes U+FFFD.
        Flush();
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_high = unit;
        else
            AppendUtf8(m_out, unit >= 0xDC00 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit);
    }
    // Raw bytes, including UTF-8 already in the line, pass through unchanged, but they end any
    // pending surrogate pair.
    void Byte(char c) {
        Flush();
        m_out += c;
    }
    // Must run before the decoded text is used, or a trailing high surrogate is lost instead of
    // becoming U+FFFD.
    void Flush() {
        if (m_high) AppendUtf8(m_out, 0xFFFD);
        m_high = 0;
    }

private:
    std::string& m_out;
    char32_t m_high = 0;
};

// The escaped text from I up to the unescaped Terminator, decoded; I ends after the terminator. False when
// the line ends first.
bool Unescape(std::string_view line, size_t& i, char terminator, std::string& out) {
    out.clear();
    Utf16Joiner join(out);
    while (i < line.size()) {
        const char c = line[i++];
        if (c == terminator) {
            join.Flush();
            return true;
        }
        if (c != '\\') {
            join.Byte(c);
            continue;
        }
        // A backslash as the line's last character leaves the escape unfinished.
        if (i >= line.size()) return false;
        const char e = line[i++];
        switch (e) {
            case 'a':
                join.Unit('\a');
                break;
            case 'b':
                join.Unit('\b');
                break;
            case 'e':
                join.Unit(0x1B);
                break;
            case 'f':
                join.Unit('\f');
                break;
            case 'n':
                join.Unit('\n');
                break;
            case 'r':
                join.Unit('\r');
                break;
            case 't':
                join.Unit('\t');
                break;
            case 'v':
                join.Unit('\v');
                break;
            case 'x': {
                char32_t unit = 0;
                int digits = 0;
                // \x takes one to four hex digits and stops at the first non-digit: \x41z gives
                // 0x41 then z, and \x12345 gives 0x1234 then the byte 5.
                for (; digits < 4 && i < line.size() && HexValue(line[i]) >= 0; ++digits, ++i)
                    unit = unit * 16 + static_cast<char32_t>(HexValue(line[i]));
                // With no digits the x is kept as a literal character.
                if (digits == 0)
                    join.Byte('x');
                else
                    join.Unit(unit);
                break;
            }
            default:
                // Octal escapes take one to three digits, so \101 gives 65 and \0 gives 0; the
                // largest, \777, gives 511.
                if (e >= '0' && e <= '7') {
                    char32_t unit = static_cast<char32_t>(e - '0');
                    for (int digits = 1; digits < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7';
                         ++digits, ++i)
                        unit = unit * 8 + static_cast<char32_t>(line[i] - '0');
                    join.Unit(unit);
                } else {
                    join.Byte(e);  // "\\", "\"", "\]" and any other character stand for themselves
                }
        }
    }
    // Reached when the line ends before the terminator.
    return false;
}

}  // namespace

bool FindRegistryString(const std::string& text, const std::string& key, const std::string& name,
                        std::string& value) {
    // Set by each section header line: it is true only while the last header decoded and matched
    // Key, so value lines under any other section are skipped.
    bool inKey = false;
    std::string decoded;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        // After the last line End equals the text size, so Start passes it and the loop ends.
        start = end + 1;
        // Lines ending in CR LF lose the CR before parsing.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Blank and whitespace-only lines are skipped.
        if (i >= line.size()) continue;
        if (line[i] == '[') {
            ++i;
            // A header with no closing bracket also clears inKey.
            inKey = Unescape(line, i, ']', decoded) && SameTextAscii(decoded, key);
            continue;
        }
        if (!inKey) continue;
        // A value line: "Name"= or @= (the default value), then the data.
        if (line[i] == '@') {
            // The @ line is the default value, matched only when Name is empty.
            if (!name.empty()) continue;
            ++i;
        } else if (line[i] == '"') {
            ++i;
            if (!Unescape(line, i, '"', decoded) || !SameTextAscii(decoded, name)) continue;
        } else {
            continue;  // a comment or an option line ("#time=…")
        }
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        std::string_view data = line.substr(i);
        // An optional str(1): or str(2): type prefix may come before the quoted data.
        for (std::string_view typed : {"str(1):", "str(2):"})
            if (data.substr(0, typed.size()) == typed) {
                data.remove_prefix(typed.size());
                break;
            }
        // The search stops at the first matching value line; a later line with the same name is
        // not looked at.
        if (data.empty() || data[0] != '"') return false;  // the value is there but holds no string
        size_t at = 1;
        if (!Unescape(data, at, '"', decoded)) return false;
        // Value is changed only when the data decode completely.
        value = decoded;
        return true;
    }
    return false;
}

}  // namespace vx
