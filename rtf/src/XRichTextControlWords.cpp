// The control words the rich text reader knows, and what each does to the destination, text or paragraph.
#include <algorithm>
#include <unordered_map>

#include "XCodePages.h"
#include "XRichTextReader.h"
#include "vexa/core/XStrings.h"

namespace vx::rtf {

namespace {

// The table is built once and keyed by views of string literals, so its keys stay valid. A null
// result means the word is unknown; for Word::Char entries the second value is the code point
// written.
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

// The target of a HYPERLINK field instruction, or empty for any other field.
std::string HyperlinkTarget(const std::string& inst) {
    size_t i = inst.find_first_not_of(" \t\r\n");
    // The keyword is matched without regard to ASCII case after leading white space; any other
    // field instruction has no target.
    if (i == std::string::npos || !SameTextAscii(std::string_view(inst).substr(i, 9), "HYPERLINK")) return {};
    i += 9;
    std::string prefix;
    for (;;) {
        i = inst.find_first_not_of(" \t\r\n", i);
        if (i == std::string::npos) return {};
        // Switches are consumed until the first token that does not start with a backslash; that
        // token is the target.
        if (inst[i] != '\\') break;
        // A switch: \l names a place in the document; the others (\o tip, \t frame, \m, \n) are left out
        // with the argument they take.
        const char sw = i + 1 < inst.size() ? inst[i + 1] : 0;
        // Skips the backslash and its letter. When the backslash is the last character, the next
        // search finds nothing and no target results.
        i += 2;
        if (sw == 'l' || sw == 'L') {
            prefix = "#";
            continue;
        }
        // \o and \t take an argument: a quoted one is skipped to its closing quote, another up to
        // the next white space. An unclosed quote or an argument at the very end gives no target.
        // Other switches take none.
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
    // A quoted target runs to the next quote or to the end; an unquoted one runs to white space or
    // the end. Example: HYPERLINK \l "top" gives "#top".
    if (inst[i] == '"') {
        const size_t end = inst.find('"', i + 1);
        target = inst.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    } else {
        target = inst.substr(i, inst.find_first_of(" \t\r\n", i) - i);
    }
    // The "#" prefix is added only to a non-empty target, so \l "" still gives no link.
    return target.empty() ? target : prefix + target;
}
}  // namespace

void Reader::ControlWord(std::string_view name, bool hasParam, int32_t param) {
    const WordInfo* info = LookUp(name);
    const Word kind = info ? info->Kind : Word::Unknown;
    // \bin is handled before the fallback count and the skipping checks, so its raw bytes are
    // always stepped over and never read as control words or text. The count is cut to the bytes
    // that remain, and negative counts read as 0.
    if (kind == Word::Bin) {
        // Raw bytes: part of a picture's data, skipped anywhere else.
        const size_t n = std::min<size_t>(param > 0 ? param : 0, m_in.size() - m_pos);
        // The bytes are kept only when the current group is a picture and m_overflow is zero.
        if (m_overflow == 0 && Top().Destination == Dest::Picture)
            m_picture.Bytes.append(m_in.substr(m_pos, n));
        m_pos += n;
        return;
    }
    if (m_fallback > 0) {
        --m_fallback;
        return;
    }
    // The group-start flag is cleared by any word that reaches here, so only a group's first word
    // can be tested for \*.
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
    // Unknown words outside a \* group are ignored on their own, and the group goes on being read.
    if (kind == Word::Unknown) return;
    // Inside tables and pictures, each known word goes to that destination's handler alone, so
    // formatting words there never change the text state.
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
        // The bullet or number text of a list item is not part of the document; the paragraph was
        // already marked as a bullet.
        case Dest::ListText:
            return;
        default:
            break;
    }
    // Each handler returns true when it took the word, so at most one of them acts. The on flag is
    // true for \b or \b1 and false for \b0.
    if (DestinationWord(kind, param) || DocumentWord(kind, param) ||
        CharacterWord(kind, !hasParam || param != 0, param) || ParagraphWord(kind, param))
        return;
    TextWord(kind, info, param);
}

// A destination is set on the current group's state only, so it ends when that group closes.
bool Reader::DestinationWord(Word kind, int32_t param) {
    State& s = Top();
    switch (kind) {
        case Word::FontTable:
            s.Destination = Dest::FontTable;
            // No font is selected until the first \f, so character-set words before it are
            // ignored.
            m_font = nullptr;
            break;
        case Word::ColorTable:
            s.Destination = Dest::ColorTable;
            m_colors.clear();
            m_color = 0;
            m_colorSet = false;
            break;
        case Word::Pict:
            // Pending text is flushed so that it keeps its place in front of the picture.
            Flush();
            s.Destination = Dest::Picture;
            m_picture = Picture{};
            break;
        case Word::Field:
            // Each field up to kMaxFields gets an index into m_fields (its instruction) and
            // m_links. Beyond that limit Field stays -1: the instruction is skipped and the result
            // is read as plain text.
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
                // By \fldrslt the instruction has been read, so its target is known. Setting the
                // link index on the character properties gives every run of the result that link.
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

// \ansi sets code page 1252, \ansicpgN sets code page N, and \deffN sets the font used by runs
// with no \f. Readable destinations need nothing; returning true only stops further handling.
bool Reader::DocumentWord(Word kind, int32_t param) {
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

// Sets one character property on the current group's state. Colour and font values are kept as
// indexes and resolved when the text is flushed.
bool Reader::CharacterWord(Word kind, bool on, int32_t param) {
    State& s = Top();
    switch (kind) {
        case Word::FontNumber:
            s.Char.Font = param;
            break;
        case Word::Plain: {
            // \plain resets every character property except the link, so text inside a hyperlink's
            // result keeps its link.
            const int link = s.Char.Link;
            s.Char = CharProps{};
            s.Char.Link = link;
            break;
        }
        case Word::FontSize:
            // Half-points; a negative size becomes 0, the renderer's default.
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

// \pard resets only the current group's paragraph properties. \par, \page, \sect and \row each end
// a paragraph; \line adds "\n", and \tab and \cell add "\t".
bool Reader::ParagraphWord(Word kind, int32_t param) {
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
            // \ls0 leaves the paragraph as it is; only a positive list number marks it as a
            // bullet.
            if (param > 0) s.Para.Bullet = true;
            break;
        default:
            return false;
    }
    return true;
}

void Reader::TextWord(Word kind, const WordInfo* info, int32_t param) {
    State& s = Top();
    switch (kind) {
        case Word::Unicode:
            PutUnit(static_cast<char16_t>(param));
            m_fallback = s.FallbackCount;
            break;
        case Word::FallbackCount:
            // Kept on the group's state so it ends with the group, and limited to 0 to 16 tokens.
            s.FallbackCount = std::clamp(param, 0, 16);
            break;
        case Word::Char:
            PutChar(info->Char);
            break;
        default:
            break;
    }
}

void Reader::FontTableWord(Word kind, int32_t param) {
    switch (kind) {
        case Word::FontNumber:
            // \fN selects the entry for N, making it if needed; at most 4096 numbers are kept. A
            // new number past that selects nothing, so its words are ignored. The pointer stays
            // valid as the map grows, since an unordered_map's elements do not move.
            if (m_fonts.size() < 4096 || m_fonts.count(param))
                m_font = &m_fonts[param];
            else
                m_font = nullptr;
            // Seeing a font number again starts its entry afresh.
            if (m_font) *m_font = FontEntry{};
            break;
        case Word::FontCharset:
            if (m_font) {
                // The code page comes from the character set only when none was given yet, so a
                // \cpg read earlier wins. It is derived from the raw parameter, before the clamp.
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

void Reader::ColorTableWord(Word kind, int32_t param) {
    // \red, \green and \blue each set one byte of the colour being built, red lowest. For example,
    // \red255\green128\blue0 gives 0x0080FF. Values are kept between 0 and 255, and any other word
    // is ignored.
    const int shift = kind == Word::Red ? 0 : kind == Word::Green ? 8 : kind == Word::Blue ? 16 : -1;
    if (shift < 0) return;
    m_color = (m_color & ~(0xFF << shift)) | (std::clamp(param, 0, 255) << shift);
    // Records that the entry being built has at least one component.
    m_colorSet = true;
}

// The last kind word wins. \dibitmap marks the data to get a BMP header at EndPicture, and any
// other picture kind clears the class, so EndPicture drops it.
void Reader::PictureWord(Word kind, int32_t param) {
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
        // Sizes are stored as given; EndPicture turns non-positive ones into 0.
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
        // A skipped destination met inside the picture makes its group skipped.
        case Word::Skipped:
            Top().Destination = Dest::Skip;
            break;
        default:
            break;
    }
}

}  // namespace vx::rtf
