// The rich text reader's tokens: groups, control sequences and symbols, and characters in their code pages.
#include <algorithm>

#include "XCodePages.h"
#include "XRichTextReader.h"
#include "vexa/core/XStrings.h"

namespace vx::rtf {

namespace {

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

}  // namespace

// Saturates instead of wrapping. For example, 3000000000 becomes 2147483647 and -3000000000
// becomes -2147483648.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The base State stands for "outside every group", so the document's own group is the second stack
// entry, and EndGroup stops reading at its closing brace. Input without any '{' gives npos, so the
// loop never runs. Text still pending at the end, with no closing \par, is flushed and kept as a
// last paragraph.
TXRichDocument Reader::ReadRtf() {
    m_stack.push_back(State{});  // outside every group
    m_pos = m_in.find('{');
    while (m_pos < m_in.size() && !m_done) Step();
    Flush();
    if (!m_para.Runs.empty()) EndParagraph();
    return std::move(m_doc);
}

// CR, LF and CRLF each end one paragraph, so "a\r\n\r\nb" gives "a", an empty paragraph and "b".
// Control bytes other than tab are dropped. A trailing line end adds no extra empty paragraph.
// Reading stops once kMaxElements paragraphs exist.
TXRichDocument Reader::ReadPlain(int codePage) {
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

void Reader::Step() {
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

// Nested groups inside \pict inherit the Picture destination, so the picture is finished only when
// its outermost group closes. Closing the font table also closes the name of the font being read.
void Reader::EndGroup() {
    if (m_stack.size() <= 2) {  // the document's group
        m_done = true;
        return;
    }
    const Dest ended = Top().Destination;
    m_stack.pop_back();
    if (ended == Dest::Picture && Top().Destination != Dest::Picture) EndPicture();
    if (ended == Dest::FontTable && m_font) m_font->NameDone = true;
}

// In the colour table, ';' ends an entry. An entry with no colour words becomes clNone. Picture
// data pairs hex digits and ignores everything else, so "8 9" yields the byte 0x89. A single
// trailing digit stays in Nibble.
void Reader::Character(unsigned char c) {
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

// The byte after a lead byte completes the two-byte character, which is put as one U+FFFD. ASCII
// bytes pass straight through. Other bytes go through the code page to UTF-8 and back to one code
// point.
void Reader::PutByte(unsigned char c) {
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

// Inside the font table, the font being defined supplies its code page, falling back to the
// document's. Text uses the font of the current formatting, with -1 meaning the default font.
// Every other destination reads as 1252.
int Reader::CurrentCodePage() {
    State& s = Top();
    if (s.Destination == Dest::FontTable) {
        if (m_font && m_font->CodePage) return m_font->CodePage;
        return m_codePage;
    }
    if (s.Destination != Dest::Text) return 1252;
    const auto it = m_fonts.find(s.Char.Font < 0 ? m_defaultFont : s.Char.Font);
    return it != m_fonts.end() && it->second.CodePage ? it->second.CodePage : m_codePage;
}

void Reader::PutChar(char32_t cp) {
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        Emit(0xFFFD);
    }
    Emit(cp);
}

// Hidden text is dropped. Pending text is flushed whenever the formatting changes, so each run
// holds one format. Font names are capped at 256 bytes and field instructions at 4096.
void Reader::Emit(char32_t cp) {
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

// For example, 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A second high
// surrogate turns the first into U+FFFD. Emit is called directly because the pending high
// surrogate has already been consumed.
void Reader::PutUnit(char16_t unit) {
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

// A backslash at the very end of the input is dropped. All letters are consumed, but at most 32
// name the word. '-' is a sign only when a digit follows. Digits past the tenth are consumed but
// ignored, so \fs99999999999 gives 9999999999, clamped to 2147483647. One space after the word is
// its delimiter.
void Reader::ControlSequence() {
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

// The hex digits after \' are consumed even while a fallback is owed, and the whole escape counts
// as one fallback character. With fewer than two digits nothing is put. In pictures, \' escapes
// are not data.
void Reader::ControlSymbol(unsigned char c) {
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
    // \* marks the group only when it comes before any control word or text in that group.
    if (c == '*') {
        if (m_groupStart) m_ignorable = true;
        return;
    }
    if (m_fallback > 0) {
        --m_fallback;
        return;
    }
    if (Skipping()) return;
    // After a symbol, a later \* in this group no longer marks it ignorable.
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
        // A backslash followed by a line break ends the paragraph, but only in document text.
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

}  // namespace vx::rtf
