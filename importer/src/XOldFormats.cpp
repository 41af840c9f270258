/*
 * Reads old diary, holiday and notes documents into objects derived from TAPXSkinBase, and
 * declares the properties those objects store. Load accepts only an existing plain file of bounded
 * size and hands its bytes to LoadBytes. LoadBytes chooses a reader by the first byte. Text
 * starting with 'o' is the textual object form: PrepareOldText rewrites it and ReadComponentText
 * reads it. Anything else is treated as XML: it is converted to UTF-8, depth-checked and read with
 * or without the filer's wrapper. Every failure goes through Refuse, which clears the object and
 * records the reason in m_problem and in the result.
 */
#include "vexa/importer/XOldFormats.h"

#include <pugixml.hpp>

#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

// The schedule names used by the Schedule property of holiday items, in the order of the enum
// values. As a function-local static, the list is built once, on first use.
const TXEnumInfo& SchTypeInfo() {
    static const TXEnumInfo info("TAPXSchType", {"schOnce", "schHourly", "schDaily", "schWeekly",
                                                 "schMonthly", "schYearly", "schBiWeekly", "schBiMonthly"});
    return info;
}

void TAPXBItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TAPXBItem> b(p);
    b.String("idx", &TAPXBItem::idx);
    b.String("Lines", &TAPXBItem::Lines);
    b.String("Title", &TAPXBItem::Title);
    b.Color("Color", &TAPXBItem::Color, clNone);
}

void TAPXBHolidayItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TAPXBHolidayItem> b(p);
    b.Color("BgColor", &TAPXBHolidayItem::BgColor, clNone);
    b.Enum("Schedule", &TAPXBHolidayItem::Schedule, SchTypeInfo(), schOnce);
}

void TAPXSkinBase::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TAPXSkinBase> b(p);
    // Name is the one naming property (isName) and is written through SetName.
    b.String("Name", &TAPXSkinBase::Name, &TAPXSkinBase::SetName).isName = true;
    b.Integer("Tag", &TAPXSkinBase::Tag);
    b.String("DocType", &TAPXSkinBase::DocType);
    b.Integer("DocVer", &TAPXSkinBase::DocVer);
    b.Integer("lgID", &TAPXSkinBase::lgID);
}

void TAPXSkinDiaryBase::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TAPXSkinDiaryBase> b(p);
    b.Collection("Data", &TAPXSkinDiaryBase::Data);
}

void TAPXSkinHolidayBase::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TAPXSkinHolidayBase> b(p);
    b.Collection("Data", &TAPXSkinHolidayBase::Data);
}

void TWNotesBase::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TWNotesBase> b(p);
    b.Strings("QuickNote", &TWNotesBase::QuickNote);
}

// Name is left as it is, so the root line built in LoadBytes can still use it. Each derived Clear
// calls this first and then empties its own data.
void TAPXSkinBase::Clear() {
    Tag = 0;
    DocType.clear();
    DocVer = 0;
    lgID = 0;
}
void TAPXSkinDiaryBase::Clear() {
    TAPXSkinBase::Clear();
    Data.Clear();
}
void TAPXSkinHolidayBase::Clear() {
    TAPXSkinBase::Clear();
    Data.Clear();
}
void TWNotesBase::Clear() {
    TAPXSkinBase::Clear();
    QuickNote.clear();
}

namespace {

// The Unicode code point of one Windows-1252 byte (an unassigned byte keeps its own, as Windows reads it).
char32_t CodePoint1252(unsigned char byte) {
    // A zero result stands for an unassigned byte and falls back to the byte itself.
    const char16_t cp = Cp1252CodePoint(byte);
    return cp ? cp : byte;
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Deepest element nesting of an XML document, walked without recursion.
int XmlDepth(const pugi::xml_node& root) {
    int deepest = 0;
    // Each entry pairs a node with its depth. The document node is depth 0, so the root element is
    // depth 1.
    std::vector<std::pair<pugi::xml_node, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > deepest) deepest = depth;
        // The walk stops once the caller's limit is passed, so beyond it the returned value only
        // means "too deep".
        if (deepest > kMaxOldNesting + 4) break;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) stack.emplace_back(child, depth + 1);
    }
    return deepest;
}

// The XML text as UTF-8: kept when it says it is UTF-8 (a byte-order mark or the declaration), otherwise
// taken as Windows-1252.
std::string XmlAsUtf8(const std::string& bytes) {
    // A UTF-8 byte-order mark is dropped and the rest is kept as it is.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
    std::string head = LowerAscii(bytes.substr(0, std::min<size_t>(bytes.size(), 200)));
    // An encoding counts only when the text starts with "<?xml" and the encoding comes before
    // "?>". For example, encoding="UTF-8" keeps the bytes, while encoding="windows-1252" or no
    // declaration sends them through AnsiToUtf8.
    size_t decl = head.rfind("<?xml", 0) == 0 ? head.find("encoding") : std::string::npos;
    size_t end = head.find("?>");
    if (decl != std::string::npos && decl < end) {
        std::string rest = head.substr(decl, end - decl);
        if (rest.find("utf-8") != std::string::npos || rest.find("utf8") != std::string::npos) return bytes;
    }
    return AnsiToUtf8(bytes);
}

}  // namespace

// Replaces the first line with rootLine and copies the rest. Quoted bytes become UTF-8, character
// codes become code points, and binary values are kept verbatim, while object and collection
// nesting is bounded. On failure it sets problem and returns empty; a success is never empty,
// because it starts with rootLine.
std::string PrepareOldText(const std::string& bytes, const std::string& rootLine, std::string& problem) {
    size_t firstBreak = bytes.find('\n');
    if (firstBreak == std::string::npos) {
        problem = "the text has no line after its first";
        return {};
    }
    std::string out = rootLine + "\r\n";
    out.reserve(bytes.size() + 64);
    // Line numbers count from 2 because the first line was replaced.
    int line = 2, depth = 1;  // the root object is open
    auto fail = [&](const std::string& why) {
        problem = why + " at line " + std::to_string(line);
        return std::string();
    };
    size_t i = firstBreak + 1;
    const size_t n = bytes.size();
    while (i < n) {
        const char c = bytes[i];
        if (c == '\n') {
            ++line;
            out += c;
            ++i;
        } else if (c == '\'') {
            // A quoted piece: it ends on the same line (a doubled quote stays inside).
            out += c;
            ++i;
            for (;;) {
                // A string may not run past its own line.
                if (i >= n || bytes[i] == '\r' || bytes[i] == '\n') return fail("an unterminated string");
                if (bytes[i] == '\'') {
                    // A doubled quote is an escaped quote and is kept doubled.
                    if (i + 1 < n && bytes[i + 1] == '\'') {
                        out += "''";
                        i += 2;
                        continue;
                    }
                    out += '\'';
                    ++i;
                    break;
                }
                // Each byte is converted on its own, since Windows-1252 has one byte per
                // character.
                out += AnsiToUtf8(std::string_view(&bytes[i], 1));
                ++i;
            }
        } else if (c == '#') {
            // A character code: a byte of the file's code page, written as its Unicode code point.
            ++i;
            // '$' marks a hexadecimal code, as in #$41.
            const bool hex = i < n && bytes[i] == '$';
            if (hex) ++i;
            uint32_t code = 0;
            size_t digits = 0;
            while (i < n && (hex ? std::isxdigit(static_cast<unsigned char>(bytes[i]))
                                 : std::isdigit(static_cast<unsigned char>(bytes[i])))) {
                // HexDigitValue also serves decimal digits, because '0' to '9' have the same value
                // in both.
                code = code * (hex ? 16 : 10) + static_cast<uint32_t>(HexDigitValue(bytes[i]));
                // The bound is checked after each digit, so a long run of digits cannot overflow.
                // For example, #$41 gives 65 and is written as #65.
                if (++digits > 6 || code > 255) return fail("a character code above 255");
                ++i;
            }
            if (digits == 0) return fail("a \"#\" without a character code");
            out +=
                '#' + std::to_string(static_cast<uint32_t>(CodePoint1252(static_cast<unsigned char>(code))));
        } else if (c == '{') {
            // Binary data: hexadecimal digits up to the closing brace.
            size_t close = bytes.find('}', i);
            if (close == std::string::npos) return fail("an unterminated binary value");
            // Line breaks inside the braces are counted so that later error lines stay right.
            for (size_t k = i; k < close; ++k)
                if (bytes[k] == '\n') ++line;
            out.append(bytes, i, close + 1 - i);
            i = close + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t s = i;
            while (i < n && IsWordChar(bytes[i])) ++i;
            std::string word = bytes.substr(s, i - s);
            // These keywords open a level and "end" closes one, compared case-insensitively. The
            // whole word is taken first, so "endless" or "Item.Color" ('.' is a word character)
            // does not count.
            if (SameTextAscii(word, "object") || SameTextAscii(word, "inherited") ||
                SameTextAscii(word, "inline") || SameTextAscii(word, "item")) {
                if (++depth > kMaxOldNesting) return fail("objects nested too deeply");
            } else if (SameTextAscii(word, "end")) {
                --depth;
            }
            out += word;
        } else if (c == '<') {
            // '<' opens a collection level and '>' closes one.
            if (++depth > kMaxOldNesting) return fail("collections nested too deeply");
            out += c;
            ++i;
        } else if (c == '>') {
            --depth;
            out += c;
            ++i;
        } else {
            out += AnsiToUtf8(std::string_view(&bytes[i], 1));
            ++i;
        }
    }
    return out;
}

// Clears the object, keeps the reason in m_problem and reports it through SetResult with errRead.
// Callers return its result.
bool TAPXSkinBase::Refuse(const std::string& why) {
    Clear();
    m_problem = why;
    return SetResult(false, errRead, 0, 0, why);
}

namespace {

// Whether the document holds the XML filer's wrapper: the root's object with "ObjClassName" or "Obj".
bool HasWrapper(const pugi::xml_document& doc) {
    // Only the direct children of the first "o" element under "objects" are looked at.
    for (pugi::xml_node child : doc.child("objects").child("o").children()) {
        const std::string_view name = child.attribute("name").value();
        if ((child.name() == std::string_view("p") && name == "ObjClassName") ||
            (child.name() == std::string_view("o") && name == "Obj"))
            return true;
    }
    return false;
}

}  // namespace

bool TAPXSkinBase::LoadBytes(const std::string& bytes) {
    Clear();
    m_problem.clear();
    m_unreadable = false;
    m_hasContent = bytes.find_first_not_of(" \t\r\n") != std::string::npos;
    // The size limit is checked before any parsing. kMaxOldFileSize >> 20 gives the limit in MB
    // for the message.
    if (bytes.size() > kMaxOldFileSize)
        return Refuse("the file is larger than " + std::to_string(kMaxOldFileSize >> 20) + " MB");
    // A file of only white space loads successfully with nothing read, and m_hasContent is false.
    if (!m_hasContent) return true;  // nothing but white space: an empty file
    // Only a first byte of 'o' selects the textual form. Leading white space or a byte-order mark
    // sends the file down the XML path.
    if (bytes[0] == 'o') {
        // Any root name and class: the first line becomes the reader's own.
        const std::string root = "object " + (Name().empty() ? ClassName() : Name() + ": " + ClassName());
        std::string problem;
        const std::string text = PrepareOldText(bytes, root, problem);
        if (text.empty()) return Refuse(problem);
        int errorLine = 0;
        if (!ReadComponentText(text, *this, &errorLine))
            return Refuse("the text stops making sense at line " + std::to_string(errorLine));
        return true;
    }
    const std::string text = XmlAsUtf8(bytes);
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
        return Refuse("neither the textual nor the XML form");
    // The depth is checked on the parsed tree before either reader runs.
    if (XmlDepth(doc) > kMaxOldNesting + 4) return Refuse("elements nested too deeply");
    // The framework's XML filer writes the object inside its wrapper ("Obj", after its class name); a
    // component's own document has the properties straight in the root's object. Both are read.
    const bool read = HasWrapper(doc) ? ReadObjectXml(text, *this) : ReadComponentXml(text, *this);
    if (!read) return Refuse("an XML document without an object");
    return true;
}

bool TAPXSkinBase::Load(const std::string& path) {
    // State is reset here as well, so a failed Load leaves no data from an earlier load.
    Clear();
    m_problem.clear();
    m_unreadable = m_hasContent = false;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(PathFromUtf8(path), ec);
    // Only a missing path is a successful, empty load. symlink_status does not follow links, so a
    // dangling link goes on to ReadRegularFile.
    if (status.type() == std::filesystem::file_type::not_found) return true;
    // Only a plain file of a bounded size is opened: a folder, a pipe or a device (a link to one too) would
    // fail, block or never end.
    std::string bytes, why;
    if (!ReadRegularFile(path, bytes, static_cast<int64_t>(kMaxOldFileSize), &why)) {
        // A file that is too large is recognised by errRead and a reason starting with "it is
        // larger". It gets the same message as in LoadBytes and leaves m_unreadable false; every
        // other failure sets it true.
        const bool tooLarge = GetErrorCode() == errRead && why.rfind("it is larger", 0) == 0;
        Refuse(tooLarge ? "the file is larger than " + std::to_string(kMaxOldFileSize >> 20) + " MB" : why);
        m_unreadable = !tooLarge;
        return false;
    }
    return LoadBytes(bytes);
}

// Registers the six importer classes with TXClassRegistry.
void RegisterImporterClasses() {
    TXClassRegistry::RegisterClasses<TAPXBItem, TAPXBDiaryItem, TAPXBHolidayItem, TAPXSkinDiaryBase,
                                     TAPXSkinHolidayBase, TWNotesBase>();
}

}  // namespace vx
