// The rich text reader's state and the words it knows, shared by its token, control word and builder sources.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vexa/media/XBitmap.h"
#include "vexa/rtf/XRichText.h"

namespace vx::rtf {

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

int32_t Clamp32(int64_t v);

class Reader {
public:
    explicit Reader(std::string_view bytes)
        : m_in(bytes.substr(0, std::min(bytes.size(), kMaxRichTextBytes))) {}

    TXRichDocument ReadRtf();
    TXRichDocument ReadPlain(int codePage);

private:
    State& Top() { return m_stack.back(); }
    bool Skipping() { return m_overflow > 0 || Top().Destination == Dest::Skip; }

    // Tokens (XRichTextTokens.cpp).
    void Step();
    void EndGroup();

    // A character of text (not a brace or backslash).
    void Character(unsigned char c);

    // One byte of the current font's code page. The double-byte code pages of East Asia are not decoded
    // here: each of their two-byte characters shows as one replacement character, never as the two
    // unrelated characters its bytes would be in a single-byte code page.
    void PutByte(unsigned char c);

    int CurrentCodePage();

    // A character of the current destination; a high surrogate of \u still waiting for its pair is given
    // up first.
    void PutChar(char32_t cp);

    void Emit(char32_t cp);

    // A UTF-16 code unit of \u: surrogate pairs are joined; a lone surrogate becomes U+FFFD.
    void PutUnit(char16_t unit);

    void ControlSequence();
    void ControlSymbol(unsigned char c);

    // Control words (XRichTextControlWords.cpp).
    void ControlWord(std::string_view name, bool hasParam, int32_t param);

    // A word that starts a destination (tables, pictures, fields, list texts, skipped groups); false when
    // Kind is none of them.
    bool DestinationWord(Word kind, int32_t param);

    // A word of the document's character set and default font; false when Kind is none of them.
    bool DocumentWord(Word kind, int32_t param);

    // A character format word (font, size, style, colours); false when Kind is none of them.
    bool CharacterWord(Word kind, bool on, int32_t param);

    // A paragraph word (end, alignment, indents, spacing, lists); false when Kind is none of them.
    bool ParagraphWord(Word kind, int32_t param);

    // A word that puts text: a Unicode character with its fallback, or a named character.
    void TextWord(Word kind, const WordInfo* info, int32_t param);

    void FontTableWord(Word kind, int32_t param);
    void ColorTableWord(Word kind, int32_t param);
    void PictureWord(Word kind, int32_t param);

    // The document (XRichTextBuilder.cpp).
    void EndPicture();
    void ResolveFormat(const CharProps& props, TXRichRun& run);

    // The pending text becomes a run (joined to the last one when they look alike).
    void Flush();

    void AddRun(TXRichRun&& run);
    void EndParagraph();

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

}  // namespace vx::rtf
