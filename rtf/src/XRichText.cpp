#include "vexa/rtf/XRichText.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "XCodePages.h"
#include "vexa/core/XStrings.h"
#include "vexa/media/XBitmap.h"

namespace vx {

namespace {

// Runs and paragraphs one document may hold: a few bytes of input make one, and each costs far more memory.
constexpr size_t kMaxElements = size_t{1} << 18;
constexpr size_t kMaxFields = 1u << 16;
constexpr size_t kMaxColors = 1u << 16;

// What the text of a group is for.
enum class Dest : uint8_t {
    Text,        // the document's text
    Skip,        // a destination that is not read
    FontTable,   // \fonttbl entries: number, character set, name
    ColorTable,  // \colortbl entries
    Picture,     // \pict: parameters and hexadecimal (or \bin) data
    FieldInst,   // \fldinst: the field's instruction
    ListText,    // \pntext, \listtext: the bullet as text, left out (the paragraph becomes a list item)
};

// The character formatting as the groups carry it: font and colours still as table numbers.
struct CharProps {
    int Font = -1;  // -1: the default font (\deff)
    int Size = 0;
    bool Bold = false, Italic = false, Underline = false, Strike = false, Hidden = false;
    int Color = 0, Highlight = 0;  // colour-table numbers; 0 is the automatic colour
    int Link = -1;                 // the field whose result the text is
    friend bool operator==(const CharProps&, const CharProps&) = default;
};

struct ParaProps {
    TXRichAlign Align = raLeft;
    int32_t Left = 0, Right = 0, First = 0, Before = 0, After = 0;
    bool Bullet = false;
};

struct State {
    Dest Destination = Dest::Text;
    CharProps Char;
    ParaProps Para;
    int FallbackCount = 1;  // \uc
    int Field = -1;         // the innermost \field group this one lies in
};

struct FontEntry {
    std::string Name;
    int CodePage = 0;  // 0: the document's
    int Charset = -1;  // \fcharset, -1 when not given
    bool NameDone = false;
};

struct Picture {
    std::string DataClass;
    bool Dib = false;
    std::string Bytes;
    int Nibble = -1;
    int32_t PicW = 0, PicH = 0, GoalW = 0, GoalH = 0, ScaleX = 100, ScaleY = 100;
};

enum class Word : uint8_t {
    Unknown,
    // Destinations.
    FontTable,
    ColorTable,
    Pict,
    Field,
    FldInst,
    FldRslt,
    PnText,
    Pn,
    Skipped,
    Readable,
    // Document.
    Ansi,
    AnsiCpg,
    DefFont,
    // Font and colour tables.
    FontNumber,
    FontCharset,
    CodePage,
    Red,
    Green,
    Blue,
    // Pictures.
    PngBlip,
    JpegBlip,
    DiBitmap,
    OtherPicture,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    Bin,
    // Characters.
    Plain,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    ColorFore,
    ColorBack,
    // Paragraphs.
    Pard,
    Par,
    Line,
    Tab,
    QLeft,
    QCenter,
    QRight,
    QJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    ListNumber,
    // Text.
    Unicode,
    FallbackCount,
    Char,
};

struct WordInfo {
    Word Kind;
    char32_t Char = 0;  // for Word::Char
};

const WordInfo* LookUp(std::string_view name) {
    static const std::unordered_map<std::string_view, WordInfo> words = {
        {"fonttbl", {Word::FontTable}},
        {"colortbl", {Word::ColorTable}},
        {"pict", {Word::Pict}},
        {"field", {Word::Field}},
        {"fldinst", {Word::FldInst}},
        {"fldrslt", {Word::FldRslt}},
        {"pntext", {Word::PnText}},
        {"listtext", {Word::PnText}},
        {"pn", {Word::Pn}},
        // Destinations whose text is not part of the document (those marked \* are skipped anyway).
        {"stylesheet", {Word::Skipped}},
        {"info", {Word::Skipped}},
        {"header", {Word::Skipped}},
        {"headerl", {Word::Skipped}},
        {"headerr", {Word::Skipped}},
        {"headerf", {Word::Skipped}},
        {"footer", {Word::Skipped}},
        {"footerl", {Word::Skipped}},
        {"footerr", {Word::Skipped}},
        {"footerf", {Word::Skipped}},
        {"footnote", {Word::Skipped}},
        {"annotation", {Word::Skipped}},
        {"ftnsep", {Word::Skipped}},
        {"ftnsepc", {Word::Skipped}},
        {"ftncn", {Word::Skipped}},
        {"aftnsep", {Word::Skipped}},
        {"aftnsepc", {Word::Skipped}},
        {"aftncn", {Word::Skipped}},
        {"xe", {Word::Skipped}},
        {"tc", {Word::Skipped}},
        {"txe", {Word::Skipped}},
        {"rxe", {Word::Skipped}},
        {"bkmkstart", {Word::Skipped}},
        {"bkmkend", {Word::Skipped}},
        {"listtable", {Word::Skipped}},
        {"listoverridetable", {Word::Skipped}},
        {"revtbl", {Word::Skipped}},
        {"rsidtbl", {Word::Skipped}},
        {"filetbl", {Word::Skipped}},
        {"generator", {Word::Skipped}},
        {"nonshppict", {Word::Skipped}},
        {"objdata", {Word::Skipped}},
        {"objclass", {Word::Skipped}},
        {"objname", {Word::Skipped}},
        {"template", {Word::Skipped}},
        {"themedata", {Word::Skipped}},
        {"colorschememapping", {Word::Skipped}},
        {"latentstyles", {Word::Skipped}},
        {"datastore", {Word::Skipped}},
        {"private", {Word::Skipped}},
        {"author", {Word::Skipped}},
        {"title", {Word::Skipped}},
        {"subject", {Word::Skipped}},
        {"operator", {Word::Skipped}},
        {"keywords", {Word::Skipped}},
        {"comment", {Word::Skipped}},
        {"doccomm", {Word::Skipped}},
        {"company", {Word::Skipped}},
        // Destinations read as text although usually marked \*.
        {"shppict", {Word::Readable}},
        {"result", {Word::Readable}},
        {"ansi", {Word::Ansi}},
        {"ansicpg", {Word::AnsiCpg}},
        {"deff", {Word::DefFont}},
        {"f", {Word::FontNumber}},
        {"fcharset", {Word::FontCharset}},
        {"cpg", {Word::CodePage}},
        {"red", {Word::Red}},
        {"green", {Word::Green}},
        {"blue", {Word::Blue}},
        {"pngblip", {Word::PngBlip}},
        {"jpegblip", {Word::JpegBlip}},
        {"dibitmap", {Word::DiBitmap}},
        {"wbitmap", {Word::OtherPicture}},
        {"emfblip", {Word::OtherPicture}},
        {"wmetafile", {Word::OtherPicture}},
        {"macpict", {Word::OtherPicture}},
        {"pmmetafile", {Word::OtherPicture}},
        {"picw", {Word::PicW}},
        {"pich", {Word::PicH}},
        {"picwgoal", {Word::PicWGoal}},
        {"pichgoal", {Word::PicHGoal}},
        {"picscalex", {Word::PicScaleX}},
        {"picscaley", {Word::PicScaleY}},
        {"bin", {Word::Bin}},
        {"plain", {Word::Plain}},
        {"fs", {Word::FontSize}},
        {"b", {Word::Bold}},
        {"i", {Word::Italic}},
        {"ul", {Word::Underline}},
        {"uld", {Word::Underline}},
        {"uldash", {Word::Underline}},
        {"uldashd", {Word::Underline}},
        {"uldashdd", {Word::Underline}},
        {"uldb", {Word::Underline}},
        {"ulhwave", {Word::Underline}},
        {"ulldash", {Word::Underline}},
        {"ulth", {Word::Underline}},
        {"ulthd", {Word::Underline}},
        {"ulthdash", {Word::Underline}},
        {"ulw", {Word::Underline}},
        {"ulwave", {Word::Underline}},
        {"ulnone", {Word::UnderlineNone}},
        {"strike", {Word::Strike}},
        {"striked", {Word::Strike}},
        {"v", {Word::Hidden}},
        {"cf", {Word::ColorFore}},
        {"highlight", {Word::ColorBack}},
        {"cb", {Word::ColorBack}},
        {"chcbpat", {Word::ColorBack}},
        {"pard", {Word::Pard}},
        {"par", {Word::Par}},
        {"page", {Word::Par}},
        {"sect", {Word::Par}},
        {"row", {Word::Par}},
        {"line", {Word::Line}},
        {"tab", {Word::Tab}},
        {"cell", {Word::Tab}},
        {"ql", {Word::QLeft}},
        {"qc", {Word::QCenter}},
        {"qr", {Word::QRight}},
        {"qj", {Word::QJustify}},
        {"qd", {Word::QJustify}},
        {"li", {Word::LeftIndent}},
        {"ri", {Word::RightIndent}},
        {"fi", {Word::FirstIndent}},
        {"sb", {Word::SpaceBefore}},
        {"sa", {Word::SpaceAfter}},
        {"ls", {Word::ListNumber}},
        {"u", {Word::Unicode}},
        {"uc", {Word::FallbackCount}},
        {"emdash", {Word::Char, 0x2014}},
        {"endash", {Word::Char, 0x2013}},
        {"emspace", {Word::Char, 0x2003}},
        {"enspace", {Word::Char, 0x2002}},
        {"qmspace", {Word::Char, 0x2005}},
        {"bullet", {Word::Char, 0x2022}},
        {"lquote", {Word::Char, 0x2018}},
        {"rquote", {Word::Char, 0x2019}},
        {"ldblquote", {Word::Char, 0x201C}},
        {"rdblquote", {Word::Char, 0x201D}},
        {"zwj", {Word::Char, 0x200D}},
        {"zwnj", {Word::Char, 0x200C}},
    };
    const auto it = words.find(name);
    return it == words.end() ? nullptr : &it->second;
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The words that name a destination (the only ones a group marked \* may start with and still be read).
bool IsDestination(Word kind) {
    switch (kind) {
        case Word::FontTable:
        case Word::ColorTable:
        case Word::Pict:
        case Word::Field:
        case Word::FldInst:
        case Word::FldRslt:
        case Word::PnText:
        case Word::Pn:
        case Word::Skipped:
        case Word::Readable:
            return true;
        default:
            return false;
    }
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void PutLE32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetLE32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// A BMP file of a device-independent bitmap (a BITMAPINFOHEADER, its colour table and its pixels): the
// file header in front, with the offset of the pixels after the colour table. Empty when the bitmap has
// no header to read.
std::string DibToBmp(const std::string& dib) {
    if (dib.size() < 16) return {};
    const uint32_t headerSize = GetLE32(dib, 0);
    if (headerSize < 12 || headerSize > dib.size()) return {};
    uint64_t table = 0;
    if (headerSize == 12) {  // BITMAPCOREHEADER: three-byte colour entries
        const unsigned bits = static_cast<unsigned char>(dib[10]) | static_cast<unsigned char>(dib[11]) << 8;
        if (bits <= 8) table = uint64_t{3} << bits;
    } else if (headerSize >= 40) {
        const unsigned bits = static_cast<unsigned char>(dib[14]) | static_cast<unsigned char>(dib[15]) << 8;
        const uint32_t compression = GetLE32(dib, 16);
        const uint32_t used = GetLE32(dib, 32);
        if (used != 0)
            table = uint64_t{used} * 4;
        else if (bits <= 8)
            table = uint64_t{4} << bits;
        if (headerSize == 40 && (compression == 3 || compression == 6)) table += compression == 3 ? 12 : 16;
    } else {
        return {};
    }
    const uint64_t offset = 14 + uint64_t{headerSize} + table;
    const uint64_t size = 14 + uint64_t{dib.size()};
    if (offset > size || size > UINT32_MAX) return {};
    std::string bmp = "BM";
    PutLE32(bmp, static_cast<uint32_t>(size));
    PutLE32(bmp, 0);
    PutLE32(bmp, static_cast<uint32_t>(offset));
    return bmp + dib;
}

// The target of a HYPERLINK field instruction, or empty for any other field.
std::string HyperlinkTarget(const std::string& inst) {
    size_t i = inst.find_first_not_of(" \t\r\n");
    if (i == std::string::npos || !SameTextAscii(std::string_view(inst).substr(i, 9), "HYPERLINK")) return {};
    i += 9;
    std::string prefix;
    for (;;) {
        i = inst.find_first_not_of(" \t\r\n", i);
        if (i == std::string::npos) return {};
        if (inst[i] != '\\') break;
        // A switch: \l names a place in the document; the others (\o tip, \t frame, \m, \n) are left out
        // with the argument they take.
        const char sw = i + 1 < inst.size() ? inst[i + 1] : 0;
        i += 2;
        if (sw == 'l' || sw == 'L') {
            prefix = "#";
            continue;
        }
        if (sw == 'o' || sw == 't') {
            i = inst.find_first_not_of(" \t\r\n", i);
            if (i == std::string::npos) return {};
            if (inst[i] == '"') {
                const size_t end = inst.find('"', i + 1);
                if (end == std::string::npos) return {};
                i = end + 1;
            } else {
                i = inst.find_first_of(" \t\r\n", i);
                if (i == std::string::npos) return {};
            }
        }
    }
    std::string target;
    if (inst[i] == '"') {
        const size_t end = inst.find('"', i + 1);
        target = inst.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    } else {
        target = inst.substr(i, inst.find_first_of(" \t\r\n", i) - i);
    }
    return target.empty() ? target : prefix + target;
}

class Reader {
public:
    explicit Reader(std::string_view bytes)
        : m_in(bytes.substr(0, std::min(bytes.size(), kMaxRichTextBytes))) {}

    TXRichDocument ReadRtf() {
        m_stack.push_back(State{});  // outside every group
        m_pos = m_in.find('{');
        while (m_pos < m_in.size() && !m_done) Step();
        Flush();
        if (!m_para.Runs.empty()) EndParagraph();
        return std::move(m_doc);
    }

    TXRichDocument ReadPlain(int codePage) {
        std::string text;
        auto endParagraph = [&] {
            TXRichParagraph para;
            if (!text.empty()) para.Runs.push_back(TXRichRun{std::move(text), {}, {}, {}});
            text.clear();
            m_doc.Paragraphs.push_back(std::move(para));
        };
        for (size_t i = 0; i < m_in.size() && m_doc.Paragraphs.size() < kMaxElements; ++i) {
            const auto c = static_cast<unsigned char>(m_in[i]);
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < m_in.size() && m_in[i + 1] == '\n') ++i;
                endParagraph();
            } else if (c >= 0x20 || c == '\t') {
                AppendCodePageChar(text, c, codePage);
            }
        }
        if (!text.empty()) endParagraph();
        return std::move(m_doc);
    }

private:
    State& Top() { return m_stack.back(); }
    bool Skipping() { return m_overflow > 0 || Top().Destination == Dest::Skip; }

    void Step() {
        const auto c = static_cast<unsigned char>(m_in[m_pos++]);
        if (c == '{') {
            m_fallback = 0;
            if (m_overflow > 0 || m_stack.size() > static_cast<size_t>(kMaxRichTextDepth)) {
                ++m_overflow;
                return;
            }
            m_stack.push_back(Top());
            m_groupStart = true;
            m_ignorable = false;
            return;
        }
        if (c == '}') {
            m_fallback = 0;
            if (m_overflow > 0) {
                --m_overflow;
                return;
            }
            EndGroup();
            return;
        }
        if (c == '\\') {
            ControlSequence();
            return;
        }
        if (m_fallback > 0) {
            if (c != '\r' && c != '\n') --m_fallback;
            return;
        }
        if (c != '\r' && c != '\n') m_groupStart = false;
        if (Skipping()) return;
        Character(c);
    }

    void EndGroup() {
        if (m_stack.size() <= 2) {  // the document's group
            m_done = true;
            return;
        }
        const Dest ended = Top().Destination;
        m_stack.pop_back();
        if (ended == Dest::Picture && Top().Destination != Dest::Picture) EndPicture();
        if (ended == Dest::FontTable && m_font) m_font->NameDone = true;
    }

    // A character of text (not a brace or backslash).
    void Character(unsigned char c) {
        State& s = Top();
        switch (s.Destination) {
            case Dest::Text:
                if (c == '\t')
                    PutChar('\t');
                else if (c >= 0x20)
                    PutByte(c);
                break;
            case Dest::FontTable:
                if (c == ';') {
                    if (m_font) m_font->NameDone = true;
                } else if (c >= 0x20) {
                    PutByte(c);
                }
                break;
            case Dest::ColorTable:
                if (c == ';' && m_colors.size() < kMaxColors) {
                    m_colors.push_back(m_colorSet ? m_color : clNone);
                    m_color = 0;
                    m_colorSet = false;
                }
                break;
            case Dest::Picture: {
                const int v = HexValue(c);
                if (v < 0) break;
                if (m_picture.Nibble < 0) {
                    m_picture.Nibble = v;
                } else {
                    m_picture.Bytes += static_cast<char>(m_picture.Nibble << 4 | v);
                    m_picture.Nibble = -1;
                }
                break;
            }
            case Dest::FieldInst:
                if (c >= 0x20) PutByte(c);
                break;
            default:
                break;
        }
    }

    // One byte of the current font's code page. The double-byte code pages of East Asia are not decoded
    // here: each of their two-byte characters shows as one replacement character, never as the two
    // unrelated characters its bytes would be in a single-byte code page.
    void PutByte(unsigned char c) {
        if (m_leadByte) {
            m_leadByte = false;
            PutChar(0xFFFD);
            return;
        }
        if (c < 0x80) {
            PutChar(c);
            return;
        }
        const int codePage = CurrentCodePage();
        if (rtf::IsLeadByte(codePage, c)) {
            m_leadByte = true;
            return;
        }
        std::string utf8;
        AppendCodePageChar(utf8, c, codePage);
        size_t i = 0;
        PutChar(DecodeUtf8(utf8, i));
    }

    int CurrentCodePage() {
        State& s = Top();
        if (s.Destination == Dest::FontTable) {
            if (m_font && m_font->CodePage) return m_font->CodePage;
            return m_codePage;
        }
        if (s.Destination != Dest::Text) return 1252;
        const auto it = m_fonts.find(s.Char.Font < 0 ? m_defaultFont : s.Char.Font);
        return it != m_fonts.end() && it->second.CodePage ? it->second.CodePage : m_codePage;
    }

    // A character of the current destination; a high surrogate of \u still waiting for its pair is given
    // up first.
    void PutChar(char32_t cp) {
        if (m_highSurrogate) {
            m_highSurrogate = 0;
            Emit(0xFFFD);
        }
        Emit(cp);
    }

    void Emit(char32_t cp) {
        State& s = Top();
        switch (s.Destination) {
            case Dest::Text:
                if (s.Char.Hidden) return;
                if (!m_pending.empty() && !(m_pendingProps == s.Char)) Flush();
                m_pendingProps = s.Char;
                AppendUtf8(m_pending, cp);
                break;
            case Dest::FontTable:
                if (m_font && !m_font->NameDone && m_font->Name.size() < 256) AppendUtf8(m_font->Name, cp);
                break;
            case Dest::FieldInst:
                if (s.Field >= 0 && m_fields[s.Field].size() < 4096) AppendUtf8(m_fields[s.Field], cp);
                break;
            default:
                break;
        }
    }

    // A UTF-16 code unit of \u: surrogate pairs are joined; a lone surrogate becomes U+FFFD.
    void PutUnit(char16_t unit) {
        if (m_highSurrogate && unit >= 0xDC00 && unit <= 0xDFFF) {
            const char32_t high = m_highSurrogate;
            m_highSurrogate = 0;
            Emit(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (m_highSurrogate) Emit(0xFFFD);
            m_highSurrogate = unit;
        } else {
            PutChar(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
    }

    void ControlSequence() {
        if (m_pos >= m_in.size()) return;
        const auto c = static_cast<unsigned char>(m_in[m_pos]);
        if (!IsLetter(static_cast<char>(c))) {
            ++m_pos;
            ControlSymbol(c);
            return;
        }
        const size_t start = m_pos;
        while (m_pos < m_in.size() && IsLetter(m_in[m_pos])) ++m_pos;
        const std::string_view name = m_in.substr(start, std::min<size_t>(m_pos - start, 32));
        bool hasParam = false;
        int64_t param = 0;
        bool negative = false;
        if (m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && IsDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        for (int digits = 0; m_pos < m_in.size() && IsDigit(m_in[m_pos]); ++m_pos, ++digits) {
            hasParam = true;
            if (digits < 10) param = param * 10 + (m_in[m_pos] - '0');
        }
        if (negative) param = -param;
        if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
        ControlWord(name, hasParam, Clamp32(param));
    }

    void ControlSymbol(unsigned char c) {
        if (c == '\'') {
            // Two hexadecimal digits: one byte of the font's code page.
            int value = 0, digits = 0;
            while (digits < 2 && m_pos < m_in.size()) {
                const int v = HexValue(static_cast<unsigned char>(m_in[m_pos]));
                if (v < 0) break;
                value = value * 16 + v;
                ++m_pos;
                ++digits;
            }
            if (m_fallback > 0) {
                --m_fallback;
                return;
            }
            if (digits == 2 && !Skipping() && Top().Destination != Dest::Picture) PutByte(value);
            return;
        }
        if (c == '*') {
            if (m_groupStart) m_ignorable = true;
            return;
        }
        if (m_fallback > 0) {
            --m_fallback;
            return;
        }
        if (Skipping()) return;
        m_groupStart = false;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                Character(c);
                break;
            case '~':
                PutChar(0x00A0);
                break;
            case '-':
                PutChar(0x00AD);
                break;
            case '_':
                PutChar(0x2011);
                break;
            case '\r':
            case '\n':
                if (Top().Destination == Dest::Text) EndParagraph();
                break;
            case '\t':
                PutChar('\t');
                break;
            default:
                break;
        }
    }

    void ControlWord(std::string_view name, bool hasParam, int32_t param) {
        const WordInfo* info = LookUp(name);
        const Word kind = info ? info->Kind : Word::Unknown;
        if (kind == Word::Bin) {
            // Raw bytes: part of a picture's data, skipped anywhere else.
            const size_t n = std::min<size_t>(param > 0 ? param : 0, m_in.size() - m_pos);
            if (m_overflow == 0 && Top().Destination == Dest::Picture)
                m_picture.Bytes.append(m_in.substr(m_pos, n));
            m_pos += n;
            return;
        }
        if (m_fallback > 0) {
            --m_fallback;
            return;
        }
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        if (Skipping()) return;
        State& s = Top();
        // A group marked \* that does not start with a destination this reader knows is not read; any
        // other unknown word is left out on its own.
        if (groupStart && m_ignorable && !IsDestination(kind)) {
            s.Destination = Dest::Skip;
            return;
        }
        if (kind == Word::Unknown) return;
        switch (s.Destination) {
            case Dest::FontTable:
                FontTableWord(kind, param);
                return;
            case Dest::ColorTable:
                ColorTableWord(kind, param);
                return;
            case Dest::Picture:
                PictureWord(kind, param);
                return;
            case Dest::FieldInst:
                if (kind == Word::Unicode) {
                    PutUnit(static_cast<char16_t>(param));
                    m_fallback = s.FallbackCount;
                }
                if (kind == Word::FallbackCount) s.FallbackCount = std::clamp(param, 0, 16);
                if (kind == Word::Char) PutChar(info->Char);
                if (kind == Word::Pict || kind == Word::Skipped) s.Destination = Dest::Skip;
                return;
            case Dest::ListText:
                return;
            default:
                break;
        }
        if (DestinationWord(kind, param) || DocumentWord(kind, param) ||
            CharacterWord(kind, !hasParam || param != 0, param) || ParagraphWord(kind, param))
            return;
        TextWord(kind, info, param);
    }

    // A word that starts a destination (tables, pictures, fields, list texts, skipped groups); false when
    // Kind is none of them.
    bool DestinationWord(Word kind, int32_t param) {
        State& s = Top();
        switch (kind) {
            case Word::FontTable:
                s.Destination = Dest::FontTable;
                m_font = nullptr;
                break;
            case Word::ColorTable:
                s.Destination = Dest::ColorTable;
                m_colors.clear();
                m_color = 0;
                m_colorSet = false;
                break;
            case Word::Pict:
                Flush();
                s.Destination = Dest::Picture;
                m_picture = Picture{};
                break;
            case Word::Field:
                s.Field = -1;
                if (m_fields.size() < kMaxFields) {
                    s.Field = static_cast<int>(m_fields.size());
                    m_fields.emplace_back();
                    m_links.emplace_back();
                }
                break;
            case Word::FldInst:
                s.Destination = s.Field >= 0 ? Dest::FieldInst : Dest::Skip;
                break;
            case Word::FldRslt:
                if (s.Field >= 0) {
                    m_links[s.Field] = HyperlinkTarget(m_fields[s.Field]);
                    if (!m_links[s.Field].empty()) s.Char.Link = s.Field;
                }
                break;
            case Word::PnText:
                m_paraBullet = true;
                s.Destination = Dest::ListText;
                break;
            case Word::Pn:
                // The list properties of the paragraph around the group.
                if (m_stack.size() >= 2) m_stack[m_stack.size() - 2].Para.Bullet = true;
                s.Destination = Dest::Skip;
                break;
            case Word::Skipped:
                s.Destination = Dest::Skip;
                break;
            default:
                return false;
        }
        return true;
    }

    // A word of the document's character set and default font; false when Kind is none of them.
    bool DocumentWord(Word kind, int32_t param) {
        switch (kind) {
            case Word::Readable:
                break;
            case Word::Ansi:
                m_codePage = 1252;
                break;
            case Word::AnsiCpg:
                m_codePage = param;
                break;
            case Word::DefFont:
                m_defaultFont = param;
                break;
            default:
                return false;
        }
        return true;
    }

    // A character format word (font, size, style, colours); false when Kind is none of them.
    bool CharacterWord(Word kind, bool on, int32_t param) {
        State& s = Top();
        switch (kind) {
            case Word::FontNumber:
                s.Char.Font = param;
                break;
            case Word::Plain: {
                const int link = s.Char.Link;
                s.Char = CharProps{};
                s.Char.Link = link;
                break;
            }
            case Word::FontSize:
                s.Char.Size = std::clamp(param, 0, 32767);
                break;
            case Word::Bold:
                s.Char.Bold = on;
                break;
            case Word::Italic:
                s.Char.Italic = on;
                break;
            case Word::Underline:
                s.Char.Underline = on;
                break;
            case Word::UnderlineNone:
                s.Char.Underline = false;
                break;
            case Word::Strike:
                s.Char.Strike = on;
                break;
            case Word::Hidden:
                s.Char.Hidden = on;
                break;
            case Word::ColorFore:
                s.Char.Color = param;
                break;
            case Word::ColorBack:
                s.Char.Highlight = param;
                break;
            default:
                return false;
        }
        return true;
    }

    // A paragraph word (end, alignment, indents, spacing, lists); false when Kind is none of them.
    bool ParagraphWord(Word kind, int32_t param) {
        State& s = Top();
        switch (kind) {
            case Word::Pard:
                s.Para = ParaProps{};
                break;
            case Word::Par:
                EndParagraph();
                break;
            case Word::Line:
                PutChar('\n');
                break;
            case Word::Tab:
                PutChar('\t');
                break;
            case Word::QLeft:
                s.Para.Align = raLeft;
                break;
            case Word::QCenter:
                s.Para.Align = raCenter;
                break;
            case Word::QRight:
                s.Para.Align = raRight;
                break;
            case Word::QJustify:
                s.Para.Align = raJustify;
                break;
            case Word::LeftIndent:
                s.Para.Left = param;
                break;
            case Word::RightIndent:
                s.Para.Right = param;
                break;
            case Word::FirstIndent:
                s.Para.First = param;
                break;
            case Word::SpaceBefore:
                s.Para.Before = param;
                break;
            case Word::SpaceAfter:
                s.Para.After = param;
                break;
            case Word::ListNumber:
                if (param > 0) s.Para.Bullet = true;
                break;
            default:
                return false;
        }
        return true;
    }

    // A word that puts text: a Unicode character with its fallback, or a named character.
    void TextWord(Word kind, const WordInfo* info, int32_t param) {
        State& s = Top();
        switch (kind) {
            case Word::Unicode:
                PutUnit(static_cast<char16_t>(param));
                m_fallback = s.FallbackCount;
                break;
            case Word::FallbackCount:
                s.FallbackCount = std::clamp(param, 0, 16);
                break;
            case Word::Char:
                PutChar(info->Char);
                break;
            default:
                break;
        }
    }

    void FontTableWord(Word kind, int32_t param) {
        switch (kind) {
            case Word::FontNumber:
                if (m_fonts.size() < 4096 || m_fonts.count(param))
                    m_font = &m_fonts[param];
                else
                    m_font = nullptr;
                if (m_font) *m_font = FontEntry{};
                break;
            case Word::FontCharset:
                if (m_font) {
                    m_font->Charset = std::clamp(param, 0, 255);
                    if (!m_font->CodePage) m_font->CodePage = rtf::CharsetCodePage(param);
                }
                break;
            case Word::CodePage:
                if (m_font) m_font->CodePage = param;
                break;
            case Word::Unicode:
                PutUnit(static_cast<char16_t>(param));
                m_fallback = Top().FallbackCount;
                break;
            case Word::Skipped:
            case Word::Pict:
                Top().Destination = Dest::Skip;
                break;
            default:
                break;
        }
    }

    void ColorTableWord(Word kind, int32_t param) {
        const int shift = kind == Word::Red ? 0 : kind == Word::Green ? 8 : kind == Word::Blue ? 16 : -1;
        if (shift < 0) return;
        m_color = (m_color & ~(0xFF << shift)) | (std::clamp(param, 0, 255) << shift);
        m_colorSet = true;
    }

    void PictureWord(Word kind, int32_t param) {
        Picture& p = m_picture;
        switch (kind) {
            case Word::PngBlip:
                p.DataClass = kPngClass;
                p.Dib = false;
                break;
            case Word::JpegBlip:
                p.DataClass = kJpegClass;
                p.Dib = false;
                break;
            case Word::DiBitmap:
                p.DataClass = kBitmapClass;
                p.Dib = true;
                break;
            case Word::OtherPicture:
                p.DataClass.clear();
                p.Dib = false;
                break;
            case Word::PicW:
                p.PicW = param;
                break;
            case Word::PicH:
                p.PicH = param;
                break;
            case Word::PicWGoal:
                p.GoalW = param;
                break;
            case Word::PicHGoal:
                p.GoalH = param;
                break;
            case Word::PicScaleX:
                p.ScaleX = param;
                break;
            case Word::PicScaleY:
                p.ScaleY = param;
                break;
            case Word::Skipped:
                Top().Destination = Dest::Skip;
                break;
            default:
                break;
        }
    }

    void EndPicture() {
        Picture p = std::move(m_picture);
        m_picture = Picture{};
        if (p.DataClass.empty() || p.Bytes.empty() || Top().Destination != Dest::Text || Top().Char.Hidden)
            return;
        TXRichRun run;
        run.Picture.DataClass = p.DataClass;
        run.Picture.Bytes = p.Dib ? DibToBmp(p.Bytes) : std::move(p.Bytes);
        if (run.Picture.Bytes.empty()) return;
        auto scaled = [](int32_t goal, int32_t scale) {
            return goal > 0 && scale > 0 ? Clamp32(int64_t{goal} * scale / 100) : 0;
        };
        run.Picture.WidthTwips = scaled(p.GoalW, p.ScaleX);
        run.Picture.HeightTwips = scaled(p.GoalH, p.ScaleY);
        run.Picture.PixelWidth = std::max(p.PicW, 0);
        run.Picture.PixelHeight = std::max(p.PicH, 0);
        Flush();
        ResolveFormat(Top().Char, run);
        AddRun(std::move(run));
    }

    void ResolveFormat(const CharProps& props, TXRichRun& run) {
        TXRichCharFormat& f = run.Format;
        const auto font = m_fonts.find(props.Font < 0 ? m_defaultFont : props.Font);
        if (font != m_fonts.end()) {
            f.FontName = font->second.Name;
            f.Charset = font->second.Charset;
        }
        while (!f.FontName.empty() && f.FontName.back() == ' ') f.FontName.pop_back();
        f.Size = props.Size;
        f.Bold = props.Bold;
        f.Italic = props.Italic;
        f.Underline = props.Underline;
        f.Strike = props.Strike;
        auto color = [&](int index) {
            return index > 0 && static_cast<size_t>(index) < m_colors.size() ? m_colors[index] : clNone;
        };
        f.Color = color(props.Color);
        f.Highlight = color(props.Highlight);
        if (props.Link >= 0 && static_cast<size_t>(props.Link) < m_links.size())
            run.Link = m_links[props.Link];
    }

    // The pending text becomes a run (joined to the last one when they look alike).
    void Flush() {
        if (m_pending.empty()) return;
        TXRichRun run;
        run.Text = std::move(m_pending);
        m_pending.clear();
        ResolveFormat(m_pendingProps, run);
        if (!m_para.Runs.empty()) {
            TXRichRun& last = m_para.Runs.back();
            if (!last.IsPicture() && last.Format == run.Format && last.Link == run.Link) {
                last.Text += run.Text;
                return;
            }
        }
        AddRun(std::move(run));
    }

    void AddRun(TXRichRun&& run) {
        if (++m_elements > kMaxElements) {
            m_done = true;
            return;
        }
        m_para.Runs.push_back(std::move(run));
    }

    void EndParagraph() {
        if (m_highSurrogate) {  // a lone surrogate at the paragraph's end
            m_highSurrogate = 0;
            Emit(0xFFFD);
        }
        Flush();
        const ParaProps& p = Top().Para;
        m_para.Align = p.Align;
        m_para.LeftIndent = p.Left;
        m_para.RightIndent = p.Right;
        m_para.FirstIndent = p.First;
        m_para.SpaceBefore = p.Before;
        m_para.SpaceAfter = p.After;
        m_para.Bullet = p.Bullet || m_paraBullet;
        m_paraBullet = false;
        if (++m_elements > kMaxElements) {
            m_done = true;
            return;
        }
        m_doc.Paragraphs.push_back(std::move(m_para));
        m_para = TXRichParagraph{};
    }

    std::string_view m_in;
    size_t m_pos = 0;
    bool m_done = false;
    std::vector<State> m_stack;
    int m_overflow = 0;         // groups opened beyond the depth limit and not yet closed
    bool m_groupStart = false;  // no control word read yet in the group just opened
    bool m_ignorable = false;   // that group is marked \*
    int m_fallback = 0;         // characters still to skip after \u
    char16_t m_highSurrogate = 0;

    int m_codePage = 1252;
    bool m_leadByte = false;  // the first byte of a double-byte character was read
    int m_defaultFont = -1;
    std::map<int, FontEntry> m_fonts;
    FontEntry* m_font = nullptr;
    std::vector<TXColor> m_colors;
    TXColor m_color = 0;
    bool m_colorSet = false;
    Picture m_picture;
    std::vector<std::string> m_fields;  // instructions
    std::vector<std::string> m_links;   // their hyperlink targets

    std::string m_pending;
    CharProps m_pendingProps;
    TXRichParagraph m_para;
    bool m_paraBullet = false;
    size_t m_elements = 0;
    TXRichDocument m_doc;
};

}  // namespace

void AppendCodePageChar(std::string& utf8, unsigned char byte, int codePage) {
    if (byte < 0x80) {
        utf8 += static_cast<char>(byte);
        return;
    }
    // The single bytes of the double-byte code pages: half-width katakana in Shift JIS, the euro sign in
    // GBK; anything else there is no character of its own.
    if (codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950) {
        char32_t cp = 0xFFFD;
        if (codePage == 932 && byte >= 0xA1 && byte <= 0xDF) cp = 0xFF61 + (byte - 0xA1);
        if (codePage == 936 && byte == 0x80) cp = 0x20AC;
        AppendUtf8(utf8, cp);
        return;
    }
    const char16_t* high = rtf::CodePageHigh(codePage);
    if (!high) high = rtf::CodePageHigh(1252);
    AppendUtf8(utf8, high[byte - 0x80]);
}

std::string TXRichParagraph::PlainText() const {
    std::string text;
    for (const TXRichRun& run : Runs) text += run.Text;
    return text;
}

std::string TXRichDocument::PlainText() const {
    std::string text;
    for (size_t i = 0; i < Paragraphs.size(); ++i) {
        if (i) text += '\n';
        text += Paragraphs[i].PlainText();
    }
    return text;
}

bool IsRtf(std::string_view bytes) {
    const size_t start = bytes.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && bytes.substr(start, 5) == "{\\rtf";
}

TXRichDocument ReadRichText(std::string_view bytes, int plainCodePage) {
    Reader reader(bytes);
    return IsRtf(bytes) ? reader.ReadRtf() : reader.ReadPlain(plainCodePage);
}

}  // namespace vx
