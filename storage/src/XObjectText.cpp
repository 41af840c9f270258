// The textual component form: "object TXObjectComponent", property lines "Obj.Width = 10", collections
// "< item … end >", string pieces joined by #nn codes and "+" continuations, binary values in braces.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "XObjectFormShared.h"
#include "vexa/core/XCollections.h"
#include "vexa/core/XStrings.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

namespace {

// ---- writing ----

std::string QuoteString(const std::string& utf8) {
    // Printable ASCII runs in quotes (a quote doubled); anything else as #code (UTF-16 units in decimal).
    std::string out;
    bool inQuote = false;
    size_t lineStart = 0;
    std::u16string units = Utf8ToUtf16(utf8);
    // An empty string becomes '' so the reader still finds a string token.
    if (units.empty()) return "''";
    for (char16_t u : units) {
        // Once more than 64 characters sit on the current line, the open quote closes and " +"
        // starts a new line; ReadString joins the pieces back together.
        if (out.size() - lineStart > 64) {  // long texts continue on the next line
            if (inQuote) out += '\'';
            inQuote = false;
            out += " +\r\n      ";
            lineStart = out.size();
        }
        // "It's" plus a line feed becomes 'It''s'#10.
        if (u >= 32 && u < 127) {
            if (!inQuote) out += '\'';
            inQuote = true;
            out += static_cast<char>(u);
            if (u == '\'') out += '\'';
        } else {
            if (inQuote) out += '\'';
            inQuote = false;
            // Codes are written per UTF-16 unit, so a character outside the BMP becomes two #codes
            // that ReadString pairs again.
            out += '#' + std::to_string(static_cast<unsigned>(u));
        }
    }
    if (inQuote) out += '\'';
    return out;
}

void WriteProps(std::ostringstream& out, const TXObject& obj, const std::string& prefix, int indent);

void WriteValue(std::ostringstream& out, const TXObject& obj, const TXPropInfo& p, const std::string& path,
                int indent) {
    std::string pad(static_cast<size_t>(indent), ' ');
    switch (p.kind) {
        case TXPropKind::String:
            out << pad << path << " = " << QuoteString(p.getStr(obj)) << "\r\n";
            break;
        case TXPropKind::StringList: {
            // Each entry goes on its own line, indented two more spaces, and ")" follows the last
            // entry directly.
            out << pad << path << ".Strings = (";
            for (const std::string& line : p.getList(obj)) out << "\r\n" << pad << "  " << QuoteString(line);
            out << ")\r\n";
            break;
        }
        case TXPropKind::Binary: {
            std::string hex = BytesToHex(p.getStr(obj));
            out << pad << path << " = {";
            // 64 hex digits, that is 32 bytes, per line inside the braces.
            for (size_t i = 0; i < hex.size(); i += 64) out << "\r\n" << pad << "  " << hex.substr(i, 64);
            out << "}\r\n";
            break;
        }
        case TXPropKind::Set: {
            std::string t = props::ToText(obj, p);
            std::string spaced;
            // "[a,b]" becomes "[a, b]".
            for (char c : t) spaced += c == ',' ? std::string(", ") : std::string(1, c);
            out << pad << path << " = " << spaced << "\r\n";
            break;
        }
        case TXPropKind::Object:
            // A sub-object gets no line of its own; its properties are written with a dotted
            // prefix, as in "Obj.Width = 10".
            WriteProps(out, *p.getObj(obj), path + ".", indent);
            break;
        case TXPropKind::Collection:
        case TXPropKind::ObjectList: {
            out << pad << path << " = <";
            TXObject* sub = p.getObj(obj);
            auto each = [&](const TXObject& item, const std::string& className) {
                out << "\r\n" << pad << "  item";
                out << "\r\n";
                if (!className.empty())
                    out << pad << "    ObjClassName = " << QuoteString(className) << "\r\n";
                WriteProps(out, item, "", indent + 4);
                out << pad << "  end";
            };
            if (p.kind == TXPropKind::Collection) {
                auto* coll = static_cast<TXPlatformCollection*>(sub);
                for (int i = 0; i < coll->Count(); ++i) each(*coll->Item(i), {});
            } else {
                auto* list = static_cast<TXObjectList*>(sub);
                for (int i = 0; i < list->Count(); ++i) each(*list->Item(i), list->Item(i)->ClassName());
            }
            out << ">\r\n";
            break;
        }
        case TXPropKind::Color: {
            // Named colours by their identifiers, as "clNone" or "clWhite".
            std::string name = props::ColorIdent(static_cast<TXColor>(p.getOrd(obj)));
            // Falls back to the plain text when the colour has no identifier.
            out << pad << path << " = " << (name.empty() ? props::ToText(obj, p) : name) << "\r\n";
            break;
        }
        default:
            out << pad << path << " = " << props::ToText(obj, p) << "\r\n";
            break;
    }
}

void WriteProps(std::ostringstream& out, const TXObject& obj, const std::string& prefix, int indent) {
    // Properties are written in their declared order, and only those ShouldWrite accepts.
    for (const TXPropInfo& p : obj.ClassType().Properties().Items())
        if (form::ShouldWrite(obj, p, form::kTextForm)) WriteValue(out, obj, p, prefix + p.name, indent);
}

// ---- reading ----

enum class Tok { End, Ident, Number, String, Punct };

class Lexer {
public:
    // m_text is a reference, so the text must outlive the lexer. The constructor reads the first
    // token, so kind and value always describe the current token.
    explicit Lexer(const std::string& text) : m_text(text) { Next(); }
    Tok kind = Tok::End;
    std::string value;
    char punct = 0;

    // The line (1-based) of the token just read.
    int Line() const {
        // Counts the newlines before the start of the current token.
        return 1 + static_cast<int>(std::count(
                       m_text.begin(),
                       m_text.begin() + static_cast<std::ptrdiff_t>(std::min(m_tokenStart, m_text.size())),
                       '\n'));
    }

    void Next() {
        SkipSpace();
        m_tokenStart = m_pos;
        value.clear();
        punct = 0;
        if (m_pos >= m_text.size()) {
            kind = Tok::End;
            return;
        }
        char c = m_text[m_pos];
        // Dots belong to identifiers, so "Obj.Width" is a single path token.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t s = m_pos;
            while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) ||
                                             m_text[m_pos] == '_' || m_text[m_pos] == '.'))
                ++m_pos;
            value = m_text.substr(s, m_pos - s);
            kind = Tok::Ident;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   ((c == '-' || c == '+') && m_pos + 1 < m_text.size() &&
                    std::isalnum(static_cast<unsigned char>(m_text[m_pos + 1])))) {  // "-1.5", "-INF"
            size_t s = m_pos++;
            while (m_pos < m_text.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '.' ||
                    ((m_text[m_pos] == '-' || m_text[m_pos] == '+') &&
                     (m_text[m_pos - 1] == 'e' || m_text[m_pos - 1] == 'E'))))
                ++m_pos;
            value = m_text.substr(s, m_pos - s);
            kind = Tok::Number;
        } else if (c == '\'' || c == '#') {
            ReadString();
        } else if (c == '$') {  // hexadecimal integer
            size_t s = m_pos++;
            while (m_pos < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
            value = m_text.substr(s, m_pos - s);
            kind = Tok::Number;
        } else {
            // Any other character, such as '=', '<' or '{', is a one-character token.
            punct = c;
            ++m_pos;
            kind = Tok::Punct;
        }
    }
    bool IsPunct(char c) const { return kind == Tok::Punct && punct == c; }
    bool IsWord(const char* w) const { return kind == Tok::Ident && SameTextAscii(value, w); }
    // The raw text up to a closing brace (binary values).
    std::string TakeUntil(char close) {
        size_t e = m_text.find(close, m_pos);
        if (e == std::string::npos) e = m_text.size();
        std::string out = m_text.substr(m_pos, e - m_pos);
        m_pos = e < m_text.size() ? e + 1 : e;
        Next();
        return out;
    }

private:
    size_t m_tokenStart = 0;
    void SkipSpace() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
    }
    // Quoted pieces and #codes, joined; a "+" between pieces continues the text.
    void ReadString() {
        std::u16string units;
        for (;;) {
            if (m_pos < m_text.size() && m_text[m_pos] == '\'') {
                ++m_pos;
                size_t i = m_pos;
                std::string raw;
                while (i < m_text.size()) {
                    if (m_text[i] == '\'') {
                        // A doubled quote inside a piece stands for one quote.
                        if (i + 1 < m_text.size() && m_text[i + 1] == '\'') {
                            raw += '\'';
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    raw += m_text[i++];
                }
                // An unterminated piece runs to the end of the text.
                m_pos = i < m_text.size() ? i + 1 : i;
                units += Utf8ToUtf16(raw);
            } else if (m_pos < m_text.size() && m_text[m_pos] == '#') {
                ++m_pos;
                uint32_t code = 0;
                bool hex = m_pos < m_text.size() && m_text[m_pos] == '$';
                if (hex) ++m_pos;
                size_t digits = 0;
                while (m_pos < m_text.size() &&
                       (hex ? std::isxdigit(static_cast<unsigned char>(m_text[m_pos]))
                            : std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) &&
                       digits < 8) {
                    char d = m_text[m_pos++];
                    code = code * (hex ? 16 : 10) +
                           static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(d))
                                                     ? d - '0'
                                                     : (std::tolower(d) - 'a' + 10));
                    ++digits;
                }
                units += static_cast<char16_t>(code & 0xFFFF);
            } else {
                // Looks past whitespace for "+" followed by another piece. Otherwise the position
                // is restored, so what follows starts the next token. Pieces that touch, as in
                // 'a'#10'b', join without "+".
                size_t save = m_pos;
                SkipSpace();
                if (m_pos < m_text.size() && m_text[m_pos] == '+') {
                    ++m_pos;
                    SkipSpace();
                    if (m_pos < m_text.size() && (m_text[m_pos] == '\'' || m_text[m_pos] == '#')) continue;
                }
                m_pos = save;
                break;
            }
        }
        value.clear();
        for (size_t i = 0; i < units.size(); ++i) {
            char32_t u = units[i];
            // A high surrogate followed by a low one becomes a single code point before UTF-8
            // encoding; unpaired units are passed on alone.
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            }
            AppendUtf8(value, u);
        }
        kind = Tok::String;
    }

    const std::string& m_text;
    size_t m_pos = 0;
};

// Collections and inner objects nested deeper than this fail the read instead of recursing
// further.
constexpr int kMaxDepth = 64;

// Finds the object and property a dotted path names, starting at Obj.
const TXPropInfo* Resolve(TXObject*& obj, const std::string& path) {
    size_t start = 0;
    for (;;) {
        size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const TXPropInfo* p = obj->ClassType().Properties().Find(part);
        if (!p || !(p->forms & form::kTextForm)) return nullptr;
        if (dot == std::string::npos) return p;
        if (p->kind == TXPropKind::StringList && SameTextAscii(path.substr(dot + 1), "Strings")) return p;
        if (p->kind != TXPropKind::Object) return nullptr;
        TXObject* sub = p->getObj(*obj);
        if (!sub) return nullptr;
        obj = sub;
        start = dot + 1;
    }
}

bool ReadProperties(Lexer& lx, TXObject& obj, int depth);

// Reads one value and applies it to property P of Obj (P may be null: the value is skipped).
bool ReadValue(Lexer& lx, TXObject* obj, const TXPropInfo* p, int depth) {
    if (depth > kMaxDepth) return false;
    if (lx.IsPunct('<')) {
        lx.Next();
        // There is a target only when the property is a collection or an object list; otherwise
        // every item is read into a sink and dropped.
        TXObject* sub = obj && p && (p->kind == TXPropKind::Collection || p->kind == TXPropKind::ObjectList)
                            ? p->getObj(*obj)
                            : nullptr;
        auto* coll =
            p && p->kind == TXPropKind::Collection ? static_cast<TXPlatformCollection*>(sub) : nullptr;
        auto* list = p && p->kind == TXPropKind::ObjectList ? static_cast<TXObjectList*>(sub) : nullptr;
        // Cleared before reading, so the stored items replace the existing ones rather than being
        // appended.
        if (coll) coll->Clear();
        if (list) list->Clear();
        while (lx.IsWord("item")) {
            lx.Next();
            if (coll) {
                if (!ReadProperties(lx, *coll->Add(), depth + 1)) return false;
            } else if (list) {
                // An object-list entry starts with its class name.
                std::unique_ptr<TXObject> entry;
                if (lx.IsWord("ObjClassName")) {
                    lx.Next();
                    if (!lx.IsPunct('=')) return false;
                    lx.Next();
                    // Gives null when the name is unknown or not of the list's element class. The
                    // unique_ptr frees the entry if reading it fails.
                    entry.reset(TXClassRegistry::Create(lx.value, list->ElementClass()));
                    lx.Next();
                }
                // Swallows the properties of an unknown class or one the list does not hold; having no
                // properties, it creates nothing.
                TXObject sink;
                if (!ReadProperties(lx, entry ? *entry : static_cast<TXObject&>(sink), depth + 1))
                    return false;
                if (entry) list->Add(entry.release());
            } else {
                TXObject sink;
                if (!ReadProperties(lx, sink, depth + 1)) return false;
            }
            if (!lx.IsWord("end")) return false;
            lx.Next();
        }
        if (!lx.IsPunct('>')) return false;
        lx.Next();
        return true;
    }
    if (lx.IsPunct('(')) {
        lx.Next();
        TXStrings lines;
        // Identifiers and numbers are accepted as lines besides strings.
        while (lx.kind == Tok::String || lx.kind == Tok::Ident || lx.kind == Tok::Number) {
            lines.push_back(lx.value);
            lx.Next();
        }
        if (!lx.IsPunct(')')) return false;
        lx.Next();
        if (obj && p && p->kind == TXPropKind::StringList) p->setList(*obj, lines);
        return true;
    }
    if (lx.IsPunct('{')) {
        std::string hex = lx.TakeUntil('}');
        // The result is ignored, so bad hexadecimal leaves the property unchanged.
        if (obj && p && p->kind == TXPropKind::Binary) form::SetValueText(*obj, *p, hex);
        return true;
    }
    if (lx.IsPunct('[')) {
        std::string text = "[";
        lx.Next();
        bool first = true;
        // "[a, b]" is rebuilt as "[a,b]", the form props::ToText produced before WriteValue added
        // the spaces.
        while (lx.kind == Tok::Ident) {
            if (!first) text += ',';
            text += lx.value;
            first = false;
            lx.Next();
            if (lx.IsPunct(',')) lx.Next();
        }
        if (!lx.IsPunct(']')) return false;
        lx.Next();
        if (obj && p && !p->IsObject()) form::SetValueText(*obj, *p, text + "]");
        return true;
    }
    // A string, identifier or number goes to SetValueText as text, whose result is ignored.
    if (lx.kind == Tok::String || lx.kind == Tok::Ident || lx.kind == Tok::Number) {
        std::string text = lx.value;
        lx.Next();
        if (obj && p && !p->IsObject()) form::SetValueText(*obj, *p, text);
        return true;
    }
    // Any other token fails the whole read.
    return false;
}

// Property lines until "end" (not consumed); nested "object … end" blocks are skipped.
bool ReadProperties(Lexer& lx, TXObject& obj, int depth) {
    if (depth > kMaxDepth) return false;
    // Stops at "end" or at any token that is not an identifier; the caller checks for "end".
    while (lx.kind == Tok::Ident && !lx.IsWord("end")) {
        // Nested blocks are parsed into a sink and discarded, so their syntax must still be valid.
        if (lx.IsWord("object") || lx.IsWord("inherited") || lx.IsWord("inline")) {
            lx.Next();
            if (lx.kind == Tok::Ident) lx.Next();  // name, or the class of an unnamed object
            if (lx.IsPunct(':')) {
                lx.Next();
                if (lx.kind == Tok::Ident) lx.Next();
            }
            TXObject sink;
            if (!ReadProperties(lx, sink, depth + 1) || !lx.IsWord("end")) return false;
            lx.Next();
            continue;
        }
        std::string path = lx.value;
        lx.Next();
        if (!lx.IsPunct('=')) return false;
        lx.Next();
        TXObject* target = &obj;
        const TXPropInfo* p = Resolve(target, path);
        // Only exceptions are swallowed; a false return from ReadValue still aborts the read.
        try {
            if (!ReadValue(lx, p ? target : nullptr, p, depth)) return false;
        } catch (...) {
            // A property that fails does not stop the others.
        }
    }
    return true;
}

}  // namespace

std::string WriteObjectText(const TXObject& obj) {
    std::ostringstream out;
    // The output lists ObjClassName and then the properties prefixed with "Obj."; TextClassName
    // finds the class by that first line.
    out << "object TXObjectComponent\r\n";
    // The cast is needed because the wrapper takes a non-const pointer; writing only reads the
    // object.
    TXObjectComponent component(const_cast<TXObject*>(&obj));
    WriteProps(out, component, "", 2);
    out << "end\r\n";
    return out.str();
}

std::string WriteComponentText(const TXObject& component) {
    std::ostringstream out;
    // Writes the component's own properties with no wrapper, headed by its class name.
    out << "object " << component.ClassName() << "\r\n";
    WriteProps(out, component, "", 2);
    out << "end\r\n";
    return out.str();
}

namespace {
// "object [Name:] Class", then the properties of Top until "end".
bool ReadBlock(const std::string& text, TXObject& top, int* errorLine = nullptr) {
    // The name and class after "object" are skipped, so the properties go into top whatever class
    // the text names.
    Lexer lx(text);
    bool ok = lx.IsWord("object");
    if (ok) {
        lx.Next();
        if (lx.kind == Tok::Ident) lx.Next();
        if (lx.IsPunct(':')) {
            lx.Next();
            if (lx.kind == Tok::Ident) lx.Next();
        }
        ok = ReadProperties(lx, top, 0) && lx.IsWord("end");
    }
    // The error line is the line of the token where parsing stopped.
    if (!ok && errorLine) *errorLine = lx.Line();
    return ok;
}
}  // namespace

bool ReadObjectText(const std::string& text, TXObject& obj) {
    // The wrapper is fixed, so an ObjClassName in the text cannot replace obj, and "Obj.X" lines
    // resolve through Obj into obj.
    TXObjectComponent component(&obj);
    return ReadBlock(text, component);
}

bool ReadComponentText(const std::string& text, TXObject& component, int* errorLine) {
    return ReadBlock(text, component, errorLine);
}

namespace form {
std::string TextClassName(const std::string& text) {
    // The line that starts with ObjClassName followed by " =": its value without the quotes.
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t s = line.find_first_not_of(" \t");
        // The first matching line wins; in WriteObjectText output that is the wrapper's own line,
        // which comes before any nested entry's. "  ObjClassName = 'TXIntegerItem'" gives
        // TXIntegerItem, and #codes are not decoded.
        if (s == std::string::npos || line.compare(s, 14, "ObjClassName =") != 0) continue;
        std::string v = line.substr(s + 14);
        std::string out;
        for (char c : v)
            if (c != '\'' && c != ' ' && c != '\r' && c != '\t') out += c;
        return out;
    }
    return {};
}
}  // namespace form

}  // namespace vx
