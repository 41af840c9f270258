/*
 * Describes properties at run time and works on objects through those descriptions. Each class's
 * TXPropertyList holds TXPropInfo records with a kind, accessors and defaults; enumerations and
 * sets also carry a TXEnumInfo that maps ordinals to identifiers. The props functions walk a
 * class's list to reset values to their defaults, to test whether they are at their defaults and
 * to copy them between objects, and they skip alias records. They also turn single values into
 * text and back: integers and colours read as decimal or hexadecimal, sets as bracketed lists of
 * identifiers and string lists as lines.
 */
#include "vexa/core/XProperties.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "vexa/core/XPersistent.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XTime.h"

namespace vx {

TXEnumInfo::TXEnumInfo(std::string name, std::initializer_list<const char*> ids) : m_name(std::move(name)) {
    for (const char* id : ids) m_ids.emplace_back(id);
}

const std::string& TXEnumInfo::Identifier(int ordinal) const {
    static const std::string empty;
    // An out-of-range ordinal gets a reference to a static empty string, which stays valid after
    // the return.
    return ordinal >= 0 && ordinal < Count() ? m_ids[ordinal] : empty;
}

int TXEnumInfo::Ordinal(const std::string& id) const {
    // Matching ignores ASCII case; the first match wins, and -1 means there is none.
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(m_ids[i], id)) return i;
    return -1;
}

const TXEnumInfo& TXEnumInfo::Boolean() {
    static const TXEnumInfo info("Boolean", {"False", "True"});
    return info;
}

int64_t TXPropInfo::Narrow(int64_t v) const {
    // Example: size 1 signed turns 200 into -56, and size 2 unsigned turns -1 into 65535; other
    // sizes leave the value unchanged.
    switch (size) {
        case 1:
            return isSigned ? static_cast<int64_t>(static_cast<int8_t>(v))
                            : static_cast<int64_t>(static_cast<uint8_t>(v));
        case 2:
            return isSigned ? static_cast<int64_t>(static_cast<int16_t>(v))
                            : static_cast<int64_t>(static_cast<uint16_t>(v));
        case 4:
            return isSigned ? static_cast<int64_t>(static_cast<int32_t>(v))
                            : static_cast<int64_t>(static_cast<uint32_t>(v));
        default:
            return v;
    }
}

const TXPropInfo* TXPropertyList::Find(const std::string& name) const {
    // Lookup ignores ASCII case and returns the first match, or null.
    for (const auto& p : m_items)
        if (SameTextAscii(p.name, name)) return &p;
    return nullptr;
}

TXPropInfo& TXPropertyList::Add(TXPropInfo info) {
    m_items.push_back(std::move(info));
    // The returned reference lasts only until a later Add reallocates the vector.
    return m_items.back();
}

void TXPropertyList::Remove(const std::string& name) {
    // Remove and OverrideDefault compare names exactly, unlike Find, and act on every record with
    // that name; an unknown name changes nothing.
    std::erase_if(m_items, [&](const TXPropInfo& p) { return p.name == name; });
}

void TXPropertyList::OverrideDefault(const std::string& name, int64_t defOrd) {
    for (auto& p : m_items)
        if (p.name == name) p.defOrd = defOrd;
}
void TXPropertyList::OverrideDefault(const std::string& name, double defFloat) {
    for (auto& p : m_items)
        if (p.name == name) p.defFloat = defFloat;
}
void TXPropertyList::OverrideDefault(const std::string& name, const std::string& defStr) {
    for (auto& p : m_items)
        if (p.name == name) p.defStr = defStr;
}

namespace props {

namespace {
TXPlatformPersistent* AsPersistent(TXObject* o) {
    return dynamic_cast<TXPlatformPersistent*>(o);
}

TXStrings DefaultList(const TXPropInfo&) {
    return {};
}
}  // namespace

void Reset(TXObject& obj) {
    for (const auto& p : obj.ClassType().Properties().Items()) {
        if (p.alias) continue;
        if (p.IsOrdinal()) {
            p.setOrd(obj, p.defOrd);
        } else if (p.kind == TXPropKind::Float || p.kind == TXPropKind::DateTime) {
            p.setFloat(obj, p.defFloat);
        } else if (p.kind == TXPropKind::String || p.kind == TXPropKind::Binary) {
            p.setStr(obj, p.defStr);
        } else if (p.kind == TXPropKind::StringList) {
            // String lists always reset to empty.
            p.setList(obj, DefaultList(p));
        } else if (p.IsObject()) {
            // Object properties are not replaced: a persistent sub-object resets itself, and any
            // other object is left as it is.
            if (auto* sub = AsPersistent(p.getObj(obj))) sub->Reset();
        }
    }
}

bool AtDefault(const TXObject& obj, const TXPropInfo& p) {
    if (p.IsOrdinal()) return p.getOrd(obj) == p.defOrd;
    if (p.kind == TXPropKind::Float || p.kind == TXPropKind::DateTime) {
        double v = p.getFloat(obj);
        // Single-precision properties compare as float, so a value stored through a float still
        // equals its double default.
        return p.single ? static_cast<float>(v) == static_cast<float>(p.defFloat) : v == p.defFloat;
    }
    if (p.kind == TXPropKind::String || p.kind == TXPropKind::Binary) return p.getStr(obj) == p.defStr;
    // A string list counts as default only when it is empty.
    if (p.kind == TXPropKind::StringList) return p.getList(obj).empty();
    if (p.IsObject()) {
        auto* sub = AsPersistent(p.getObj(obj));
        // A null sub-object, or one that reports itself empty, counts as default.
        return !sub || sub->IsEmpty();
    }
    // Kinds not handled above always count as at their default.
    return true;
}

bool AllAtDefaults(const TXObject& obj) {
    for (const auto& p : obj.ClassType().Properties().Items())
        if (!p.alias && p.IsStored(obj) && !AtDefault(obj, p)) return false;
    return true;
}

void Copy(TXObject& dst, const TXObject& src, bool keepName) {
    for (const auto& p : dst.ClassType().Properties().Items()) {
        // A destination property is copied only when the source inherits from the class that
        // declared it, so an unrelated source copies just the properties of shared ancestors.
        if (p.alias || !p.owner || !src.InheritsFrom(*p.owner)) continue;
        if (keepName && p.isName) continue;
        if (p.IsOrdinal()) {
            p.setOrd(dst, p.getOrd(src));
        } else if (p.kind == TXPropKind::Float || p.kind == TXPropKind::DateTime) {
            p.setFloat(dst, p.getFloat(src));
        } else if (p.kind == TXPropKind::String || p.kind == TXPropKind::Binary) {
            p.setStr(dst, p.getStr(src));
        } else if (p.kind == TXPropKind::StringList) {
            p.setList(dst, p.getList(src));
        } else if (p.IsObject()) {
            auto* d = AsPersistent(p.getObj(dst));
            TXObject* s = p.getObj(src);
            // Sub-objects are copied by Assign into the existing destination object; when both
            // sides are the same object, nothing is done.
            if (d && s && d != s) d->Assign(s);
        }
    }
}

std::string FloatToText(double v, bool single) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    // to_chars gives the shortest text that reads back to the same value, in float precision for
    // single properties.
    std::to_chars_result r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                                    : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {
struct NamedColor {
    const char* name;
    TXColor color;
};
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", INT32_MIN + 0},
    {"clBackground", INT32_MIN + 1},
    {"clWindow", INT32_MIN + 5},
    {"clWindowText", INT32_MIN + 8},
    {"clBtnFace", INT32_MIN + 15},
    {"clBtnShadow", INT32_MIN + 16},
    {"clGrayText", INT32_MIN + 17},
    {"clBtnText", INT32_MIN + 18},
    {"clHighlight", INT32_MIN + 13},
    {"clHighlightText", INT32_MIN + 14},
    {"clInfoText", INT32_MIN + 23},
    {"clInfoBk", INT32_MIN + 24},
};
}  // namespace

std::string ColorIdent(TXColor color) {
    // The first name with a matching value is returned; a colour with no name gives an empty
    // string.
    for (const NamedColor& c : kNamedColors)
        if (c.color == color) return c.name;
    return {};
}

bool IdentToColor(const std::string& ident, TXColor& color) {
    // Names match regardless of ASCII case.
    for (const NamedColor& c : kNamedColors)
        if (SameTextAscii(ident, c.name)) {
            color = c.color;
            return true;
        }
    return false;
}

std::string ToText(const TXObject& obj, const TXPropInfo& p) {
    switch (p.kind) {
        case TXPropKind::Integer:
        case TXPropKind::Color:
            return std::to_string(p.getOrd(obj));
        case TXPropKind::Boolean:
        case TXPropKind::Enumeration:
            // An ordinal outside the enumeration gives an empty identifier.
            return p.enumInfo->Identifier(static_cast<int>(p.getOrd(obj)));
        case TXPropKind::Set: {
            uint64_t bits = static_cast<uint64_t>(p.getOrd(obj));
            std::string out = "[";
            bool first = true;
            // Bits beyond the identifier count or past bit 63 are not written. Example: bits 5
            // over identifiers X, Y, Z give "[X,Z]".
            for (int i = 0; i < p.enumInfo->Count() && i < 64; ++i) {
                if (!(bits & (uint64_t(1) << i))) continue;
                if (!first) out += ',';
                out += p.enumInfo->Identifier(i);
                first = false;
            }
            return out + "]";
        }
        case TXPropKind::Float:
        case TXPropKind::DateTime:
            return FloatToText(p.getFloat(obj), p.single);
        case TXPropKind::String:
        case TXPropKind::Binary:
            return p.getStr(obj);
        case TXPropKind::StringList: {
            std::string out;
            // Every line, the last one included, ends with CR LF: the lines a and b give
            // "a\r\nb\r\n".
            for (const auto& line : p.getList(obj)) out += line + "\r\n";
            return out;
        }
        default:
            return {};
    }
}

namespace {
bool ParseInt(const std::string& text, int64_t& out) {
    // Surrounding spaces and tabs are trimmed, then an optional sign is read, then $ or 0x for
    // hexadecimal. Example: " -$1F " gives -31.
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    uint64_t v = 0;
    auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, base);
    // A number with no digits, or with any character after the digits, fails the parse.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || i == t.size()) return false;
    // The sign is applied by negating the unsigned value after the cast.
    out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

TXStrings SplitLines(const std::string& text) {
    TXStrings lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // A CR LF pair ends one line, as does a lone CR or LF. "a\r\nb\n" gives a and b, and
            // "a\n\nb" gives a, an empty line and b; a trailing break adds no empty line.
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // Text after the last break becomes the final line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}
}  // namespace

bool FromText(TXObject& obj, const TXPropInfo& p, const std::string& text) {
    switch (p.kind) {
        case TXPropKind::Integer:
        case TXPropKind::Color: {
            // For colours a name is tried first, so a known name wins over number parsing.
            if (TXColor named = 0; p.kind == TXPropKind::Color && IdentToColor(text, named)) {
                p.setOrd(obj, named);
                return true;
            }
            int64_t v = 0;
            bool ok = ParseInt(text, v);
            // Text that does not parse still sets the value, to zero, and reports false; a parsed
            // value is wrapped to the property's size by Narrow.
            p.setOrd(obj, ok ? p.Narrow(v) : 0);
            return ok;
        }
        case TXPropKind::Boolean:
        case TXPropKind::Enumeration: {
            int ord = p.enumInfo->Ordinal(text);
            // An unknown identifier leaves the value as it was.
            if (ord < 0) return false;
            p.setOrd(obj, ord);
            return true;
        }
        case TXPropKind::Set: {
            std::string t = text;
            // The text must be enclosed in brackets; "[]" gives the empty set.
            if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
            uint64_t bits = 0;
            size_t start = 1;
            while (start < t.size() - 1) {
                size_t comma = t.find(',', start);
                // The last item runs up to the closing bracket.
                if (comma == std::string::npos || comma > t.size() - 1) comma = t.size() - 1;
                std::string id = t.substr(start, comma - start);
                while (!id.empty() && id.front() == ' ') id.erase(0, 1);
                while (!id.empty() && id.back() == ' ') id.pop_back();
                // Empty items, such as those from a doubled comma, are skipped.
                if (!id.empty()) {
                    int ord = p.enumInfo->Ordinal(id);
                    // An unknown identifier, or one whose ordinal does not fit in 64 bits, fails
                    // the whole parse and leaves the value unchanged. Example: "[X, Z]" over X, Y,
                    // Z sets 5.
                    if (ord < 0 || ord >= 64) return false;
                    bits |= uint64_t(1) << ord;
                }
                start = comma + 1;
            }
            p.setOrd(obj, static_cast<int64_t>(bits));
            return true;
        }
        case TXPropKind::Float:
        case TXPropKind::DateTime: {
            double v = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            // The whole text must be a number; a failed parse sets zero.
            bool ok = r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
            // A date-time must be one that can be shown: no infinity, not a number, years 1 to 9999.
            if (ok && p.kind == TXPropKind::DateTime) ok = IsValidDateTime(v);
            p.setFloat(obj, ok ? v : 0.0);
            return ok;
        }
        case TXPropKind::String:
        case TXPropKind::Binary:
            // Strings and binary values are taken as given and always succeed.
            p.setStr(obj, text);
            return true;
        case TXPropKind::StringList:
            p.setList(obj, SplitLines(text));
            return true;
        default:
            // Other kinds cannot be set from text.
            return false;
    }
}

}  // namespace props
}  // namespace vx
