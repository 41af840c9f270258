/*
 * Provides text helpers over byte strings: ASCII case-insensitive comparison, trimming and case
 * change, a case-folded UTF-8 comparison, and conversions among UTF-8, UTF-16 and Windows-1252.
 * DecodeUtf8 reads one code point and advances an index, and the comparison and the converters
 * loop on it, while AppendUtf8 writes one code point back. The Windows-1252 table covers only
 * bytes 0x80 to 0x9F; every other byte is taken as the code point of the same value. Hex and
 * percent encoding write upper-case digits.
 */
#include "vexa/core/XStrings.h"

namespace vx {

namespace {
char LowerA(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Simple lower-case folding for Latin-1, Latin Extended-A, Greek and Cyrillic letters.
char32_t FoldCase(char32_t c) {
    if (c < 0x80) return static_cast<char32_t>(LowerA(static_cast<char>(c)));
    // Latin-1 capitals sit 0x20 below their lower-case letters, for example 0xC9 to 0xE9; 0xD7 is
    // excluded.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs upper/lower, with the odd ranges of the block handled apart.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x178) return 0xFF;
        // These code points are left unchanged.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    // This range folds up by 0x50, while the main Cyrillic capitals above fold up by 0x20.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned ones.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

char16_t Cp1252CodePoint(unsigned char byte) {
    // Unassigned bytes in the range give 0.
    return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte);
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    // Equal means the same length and the same bytes after ASCII lowering; all other bytes compare
    // exactly.
    return CompareTextAscii(a, b) == 0 && a.size() == b.size();
}

int CompareTextAscii(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(LowerA(a[i])),
                      y = static_cast<unsigned char>(LowerA(b[i]));
        // Bytes are compared unsigned after lowering, so bytes above 0x7F sort after every ASCII
        // letter.
        if (x != y) return x < y ? -1 : 1;
    }
    // When one string is a prefix of the other, the shorter one sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameTextLocale(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (FoldCase(DecodeUtf8(a, i)) != FoldCase(DecodeUtf8(b, j))) return false;
    return i == a.size() && j == b.size();
}

std::string_view TrimView(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    // Empty input, or input that is all whitespace, gives an empty view.
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerA(c);
    return out;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

char32_t DecodeUtf8(std::string_view s, size_t& i) {
    // The caller must keep i below s.size().
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // A continuation byte, or a lead byte above 0xF4, in first position gives U+FFFD after
    // consuming only that byte.
    if (extra < 0 || c > 0xF4) return 0xFFFD;
    // Example: C3 A9 has one extra byte, so 0xC3 is masked with 0x1F to give 3, and 3 shifted left
    // by 6 and ORed with 0x29 gives 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // A missing or malformed continuation byte gives U+FFFD and leaves i on that byte.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Example: 0xE9 is written as the two bytes C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            // Code points above U+FFFF become surrogate pairs; 0x1F600 gives D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        unsigned char c = static_cast<unsigned char>(ch);
        char32_t cp = c;
        // Unassigned bytes in the table's range keep their own value as the code point.
        if (c >= 0x80 && c <= 0x9F) cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, i);
        // ASCII and 0xA0 to 0xFF map to the byte of the same value.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        // Other code points are looked up in the table by value, and any that are absent become
        // '?'.
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == cp) mapped = static_cast<char>(0x80 + k);
        // Code points 0x80 to 0x9F whose byte is unassigned pass through as that byte, matching
        // AnsiToUtf8.
        if (cp >= 0x80 && cp <= 0x9F && !kCp1252High[cp - 0x80]) mapped = static_cast<char>(cp);
        out += mapped;
    }
    return out;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string PercentEncode(std::string_view text, std::string_view keep, bool spaceAsPlus) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            (c != 0 && keep.find(static_cast<char>(c)) != std::string_view::npos)) {
            out += static_cast<char>(c);
        } else if (c == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            // Other bytes become %XX with upper-case digits; for example, a space without
            // spaceAsPlus gives %20.
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

std::string BytesToHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool HexToBytes(std::string_view hex, std::string& bytes, bool allowSpace) {
    bytes.clear();
    bytes.reserve(hex.size() / 2);
    int high = -1;
    for (char c : hex) {
        const int v = HexDigitValue(c);
        if (v < 0) {
            // Whitespace is skipped only when allowed, and it may even fall between the two digits
            // of one byte.
            if (allowSpace && (c == ' ' || c == '\r' || c == '\n' || c == '\t')) continue;
            // Any other character fails the call, and the bytes already decoded stay in the
            // output.
            return false;
        }
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    // A dangling half byte fails the call.
    return high < 0;
}

}  // namespace vx
