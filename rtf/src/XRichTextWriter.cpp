/*
 * Serializes a TXRichDocument as RTF. CollectTables first gathers every font (by name and clamped
 * character set) and colour used by runs. The body is then written to its own string, because the
 * header's tables must come before it yet are complete only after collection. Paragraph writes
 * \pard properties and bullets, then groups consecutive runs sharing a link into one HYPERLINK
 * field. Run writes each text run in its own brace group, and Picture writes image runs.
 * JoinRichTexts reads two RTF texts, puts an italic line between them, and writes the result.
 */
#include "vexa/rtf/XRichTextWriter.h"

#include <algorithm>
#include <map>
#include <utility>

#include "XCodePages.h"
#include "vexa/core/XStrings.h"
#include "vexa/media/XBitmap.h"

namespace vx {

namespace {

constexpr int kSymbolCharset = 2;
const char* const kBulletFont = "Symbol";

class Writer {
public:
    explicit Writer(const TXRichDocument& doc) : m_doc(doc) {}

    std::string Write() {
        CollectTables();
        std::string body;
        for (const TXRichParagraph& para : m_doc.Paragraphs) Paragraph(body, para);
        // No \deff: a run without a font of its own takes the reader's default.
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl";
        // A font's number is its position in m_fontList, the same index AddFont returns and
        // FontIndex looks up.
        for (size_t i = 0; i < m_fontList.size(); ++i) {
            const auto& [name, charset] = m_fontList[i];
            out += "{\\f" + std::to_string(i) + "\\fnil";
            if (charset >= 0) out += "\\fcharset" + std::to_string(charset);
            out += ' ';
            Text(out, name, 0);
            out += ";}";
        }
        // The colour table begins with an empty entry, the automatic colour, so m_colorList[k] is
        // colour k+1. Red is the low byte, so 0x00336699 is written as red 153, green 102, blue
        // 51.
        out += "}\n{\\colortbl ;";
        for (const TXColor color : m_colorList)
            out += "\\red" + std::to_string(color & 0xFF) + "\\green" + std::to_string((color >> 8) & 0xFF) +
                   "\\blue" + std::to_string((color >> 16) & 0xFF) + ";";
        out += "}\n\\viewkind4\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    // Colours with any bit of the top byte set are not put in the table and are written as colour
    // 0.
    static bool HasColor(TXColor color) { return (static_cast<uint32_t>(color) & 0xFF000000u) == 0; }

    // Must run before any Paragraph call, since Paragraph and Run look fonts and colours up in
    // these maps, and a bullet paragraph needs the Symbol entry to exist.
    void CollectTables() {
        bool bullets = false;
        for (const TXRichParagraph& para : m_doc.Paragraphs) {
            bullets = bullets || para.Bullet;
            for (const TXRichRun& run : para.Runs) {
                if (!run.Format.FontName.empty()) AddFont(run.Format.FontName, run.Format.Charset);
                AddColor(run.Format.Color);
                AddColor(run.Format.Highlight);
            }
        }
        // The bullets' font comes last, so that the first font is one of the text.
        if (bullets) AddFont(kBulletFont, kSymbolCharset);
    }

    // Character sets are clamped to -1..255 before keying, so out-of-range values share one entry.
    // A repeated key returns its existing index.
    int AddFont(const std::string& name, int charset) {
        const auto key = std::make_pair(name, std::clamp(charset, -1, 255));
        const auto it = m_fonts.find(key);
        if (it != m_fonts.end()) return it->second;
        const int index = static_cast<int>(m_fontList.size());
        m_fonts.emplace(key, index);
        m_fontList.push_back(key);
        return index;
    }

    // Uses the same clamped key as AddFont so the lookups match. No font name gives -1, and the
    // run then writes no \f.
    int FontIndex(const TXRichCharFormat& f) const {
        if (f.FontName.empty()) return -1;
        const auto it = m_fonts.find(std::make_pair(f.FontName, std::clamp(f.Charset, -1, 255)));
        return it == m_fonts.end() ? -1 : it->second;
    }

    void AddColor(TXColor color) {
        if (!HasColor(color) || m_colors.count(color)) return;
        m_colorList.push_back(color);
        m_colors.emplace(color, static_cast<int>(m_colorList.size()));  // 0 is the automatic colour
    }

    // Gives 0 for automatic colours or colours not in the table, and Run then omits the word.
    int ColorIndex(TXColor color) const {
        const auto it = m_colors.find(color);
        return HasColor(color) && it != m_colors.end() ? it->second : 0;
    }

    // UTF-8 text in the code page of a character set: \'hh where the code page has the character, \uN
    // (with one "?" to skip) where not; RTF's own characters escaped; tabs and line breaks as words.
    static void Text(std::string& out, const std::string& utf8, int codePage) {
        for (size_t i = 0; i < utf8.size();) {
            const char32_t cp = DecodeUtf8(utf8, i);
            if (cp == '\\' || cp == '{' || cp == '}') {
                out += '\\';
                out += static_cast<char>(cp);
            } else if (cp == '\t') {
                out += "\\tab ";
            } else if (cp == '\n') {
                out += "\\line ";
            } else if (cp >= 0x20 && cp < 0x7F) {
                out += static_cast<char>(cp);
            } else if (cp < 0x20 || cp == 0x7F) {
                // Other control characters are no text.
            } else if (const unsigned char byte = rtf::CodePageByte(codePage, cp)) {
                static const char hex[] = "0123456789abcdef";
                out += "\\'";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else if (cp > 0xFFFF) {
                const char32_t v = cp - 0x10000;
                Unicode(out, static_cast<char16_t>(0xD800 + (v >> 10)));
                Unicode(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
            } else {
                Unicode(out, static_cast<char16_t>(cp));
            }
        }
    }

    static void Unicode(std::string& out, char16_t unit) {
        out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
    }

    // An alignment past raJustify is written as left. Indents and spacings of zero are omitted. A
    // bullet writes its text group, \'b7 in the Symbol font, plus a \pn description using the same
    // font number.
    void Paragraph(std::string& out, const TXRichParagraph& para) {
        out += "\\pard";
        static const char* const aligns[] = {"", "\\qc", "\\qr", "\\qj"};
        out += aligns[para.Align <= raJustify ? para.Align : raLeft];
        auto twips = [&](const char* word, int32_t value) {
            if (value) out += std::string("\\") + word + std::to_string(value);
        };
        twips("li", para.LeftIndent);
        twips("ri", para.RightIndent);
        twips("fi", para.FirstIndent);
        twips("sb", para.SpaceBefore);
        twips("sa", para.SpaceAfter);
        if (para.Bullet) {
            const std::string symbol = std::to_string(m_fonts.at({kBulletFont, kSymbolCharset}));
            out += "{\\pntext\\f" + symbol + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + symbol +
                   "\\pnindent0{\\pntxtb\\'b7}}";
        }
        out += '\n';
        // Runs of one link share a field.
        for (size_t i = 0; i < para.Runs.size();) {
            const std::string& link = para.Runs[i].Link;
            size_t end = i + 1;
            while (end < para.Runs.size() && para.Runs[end].Link == link) ++end;
            if (link.empty()) {
                for (; i < end; ++i) Run(out, para.Runs[i]);
                continue;
            }
            out += "{\\field{\\*\\fldinst{HYPERLINK \"";
            // The target as one quoted argument: a quote inside it is percent-encoded.
            std::string target;
            // For example, a"b becomes a%22b, so the quoted argument cannot end early.
            for (const char c : link) target += c == '"' ? std::string("%22") : std::string(1, c);
            Text(out, target, 0);
            out += "\"}}{\\fldrslt{";
            for (; i < end; ++i) Run(out, para.Runs[i]);
            out += "}}}";
        }
        out += "\\par\n";
    }

    // Pictures are written by Picture, and empty text runs produce nothing. The separating space
    // is added only when a control word was written, so an unformatted run's text follows '{'
    // directly. A run without a table font uses 1252, matching the header's \ansicpg1252.
    void Run(std::string& out, const TXRichRun& run) {
        if (run.IsPicture()) {
            Picture(out, run.Picture);
            return;
        }
        if (run.Text.empty()) return;
        const TXRichCharFormat& f = run.Format;
        out += '{';
        const int font = FontIndex(f);
        if (font >= 0) out += "\\f" + std::to_string(font);
        if (f.Size > 0) out += "\\fs" + std::to_string(f.Size);
        if (f.Bold) out += "\\b";
        if (f.Italic) out += "\\i";
        if (f.Underline) out += "\\ul";
        if (f.Strike) out += "\\strike";
        if (const int c = ColorIndex(f.Color)) out += "\\cf" + std::to_string(c);
        if (const int c = ColorIndex(f.Highlight)) out += "\\highlight" + std::to_string(c);
        if (out.back() != '{') out += ' ';  // ends the last control word
        int codePage = rtf::CharsetCodePage(f.Charset < 0 ? 0 : f.Charset);
        if (font < 0) codePage = 1252;
        Text(out, run.Text, codePage);
        out += '}';
    }

    // PNG and JPEG bytes pass through unchanged. Any other class is decoded and re-encoded as PNG,
    // taking the bitmap's size. A failed decode or encode, or empty data, drops the picture
    // without output. Hex is written 128 characters (64 bytes) per line.
    static void Picture(std::string& out, const TXRichPicture& picture) {
        std::string bytes = picture.Bytes;
        const char* blip = "\\pngblip";
        int width = picture.PixelWidth, height = picture.PixelHeight;
        if (picture.DataClass == kJpegClass) {
            blip = "\\jpegblip";
        } else if (picture.DataClass != kPngClass) {
            // Anything else is stored as PNG.
            TXBitmap bitmap;
            if (!DecodeImage(picture.DataClass, picture.Bytes, bitmap) || bitmap.Empty()) return;
            bytes.clear();
            if (!EncodePng(bitmap, bytes)) return;
            width = bitmap.Width();
            height = bitmap.Height();
        }
        if (bytes.empty()) return;
        out += "{\\pict";
        out += blip;
        if (width > 0) out += "\\picw" + std::to_string(width);
        if (height > 0) out += "\\pich" + std::to_string(height);
        if (picture.WidthTwips > 0) out += "\\picwgoal" + std::to_string(picture.WidthTwips);
        if (picture.HeightTwips > 0) out += "\\pichgoal" + std::to_string(picture.HeightTwips);
        out += '\n';
        const std::string hex = BytesToHex(bytes);
        for (size_t i = 0; i < hex.size(); i += 128) {
            out.append(hex, i, 128);
            out += '\n';
        }
        out += '}';
    }

    const TXRichDocument& m_doc;
    std::map<std::pair<std::string, int>, int> m_fonts;
    std::vector<std::pair<std::string, int>> m_fontList;
    std::map<TXColor, int> m_colors;
    std::vector<TXColor> m_colorList;
};

}  // namespace

std::string WriteRichText(const TXRichDocument& document) {
    return Writer(document).Write();
}

// The result holds the first document's paragraphs, an empty paragraph, a paragraph with line in
// italics, and then the second document's paragraphs.
std::string JoinRichTexts(std::string_view first, const std::string& line, std::string_view second) {
    TXRichDocument joined = ReadRichText(first);
    TXRichDocument other = ReadRichText(second);
    joined.Paragraphs.emplace_back();
    TXRichParagraph& heading = joined.Paragraphs.emplace_back();
    TXRichRun& run = heading.Runs.emplace_back();
    run.Text = line;
    run.Format.Italic = true;
    for (TXRichParagraph& p : other.Paragraphs) joined.Paragraphs.push_back(std::move(p));
    return WriteRichText(joined);
}

}  // namespace vx
