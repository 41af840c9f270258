// The document the rich text reader builds: pictures, runs of like formatting and paragraphs.
#include <algorithm>

#include "XRichTextReader.h"

namespace vx::rtf {

namespace {

// Appends the value as four bytes, least significant first, which is how the BMP file header
// stores its fields; 0x436 becomes the bytes 36 04 00 00.
void PutLE32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads four bytes at At as a little-endian value, starting from the highest byte and shifting
// each one up; the caller must make sure At + 4 is within the string.
uint32_t GetLE32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// A BMP file of a device-independent bitmap (a BITMAPINFOHEADER, its colour table and its pixels): the
// file header in front, with the offset of the pixels after the colour table. Empty when the bitmap has
// no header to read.
std::string DibToBmp(const std::string& dib) {
    // Sixteen bytes cover the reads of the small header. For a 40-byte or larger header, the check
    // that headerSize fits in the data guarantees that offsets 32 to 35 exist.
    if (dib.size() < 16) return {};
    const uint32_t headerSize = GetLE32(dib, 0);
    if (headerSize < 12 || headerSize > dib.size()) return {};
    uint64_t table = 0;
    // The small header keeps its bit count at offset 10, and its colour table has 2^bits entries
    // of three bytes each, so 8 bits gives 3 << 8 = 768 bytes.
    if (headerSize == 12) {  // BITMAPCOREHEADER: three-byte colour entries
        const unsigned bits = static_cast<unsigned char>(dib[10]) | static_cast<unsigned char>(dib[11]) << 8;
        if (bits <= 8) table = uint64_t{3} << bits;
    } else if (headerSize >= 40) {
        // The bit count is at offset 14, the compression at 16 and the number of colours used at
        // 32. A nonzero count of colours used gives that many 4-byte entries; otherwise 8 bits or
        // fewer gives a full table (4 << 8 = 1024 bytes for 8 bits), and more bits give none.
        const unsigned bits = static_cast<unsigned char>(dib[14]) | static_cast<unsigned char>(dib[15]) << 8;
        const uint32_t compression = GetLE32(dib, 16);
        const uint32_t used = GetLE32(dib, 32);
        if (used != 0)
            table = uint64_t{used} * 4;
        else if (bits <= 8)
            table = uint64_t{4} << bits;
        // Only an exactly 40-byte header with compression 3 or 6 has 12 or 16 more bytes before
        // the pixels, counted here with the table.
        if (headerSize == 40 && (compression == 3 || compression == 6)) table += compression == 3 ? 12 : 16;
    } else {
        return {};
    }
    // Example: a 40-byte header with 8 bits and no count of colours used gives 14 + 40 + 1024 =
    // 1078. Data too short to hold the header and table, or a file too large for the 32-bit size
    // field, yields no BMP.
    const uint64_t offset = 14 + uint64_t{headerSize} + table;
    const uint64_t size = 14 + uint64_t{dib.size()};
    if (offset > size || size > UINT32_MAX) return {};
    // The 14-byte file header: "BM", the whole file's size, four zero bytes and the offset of the
    // pixels.
    std::string bmp = "BM";
    PutLE32(bmp, static_cast<uint32_t>(size));
    PutLE32(bmp, 0);
    PutLE32(bmp, static_cast<uint32_t>(offset));
    return bmp + dib;
}

}  // namespace

// The picture is moved out and m_picture reset before any check, so a dropped picture leaves
// nothing behind for the next \pict. Pictures of an unread kind, with no bytes, outside the text
// or hidden are dropped.
void Reader::EndPicture() {
    Picture p = std::move(m_picture);
    m_picture = Picture{};
    if (p.DataClass.empty() || p.Bytes.empty() || Top().Destination != Dest::Text || Top().Char.Hidden)
        return;
    TXRichRun run;
    run.Picture.DataClass = p.DataClass;
    // A device-independent bitmap gets a BMP file header; when DibToBmp yields nothing the picture
    // is left out.
    run.Picture.Bytes = p.Dib ? DibToBmp(p.Bytes) : std::move(p.Bytes);
    if (run.Picture.Bytes.empty()) return;
    // The goal size times the percentage scale: a goal of 1440 at scale 50 gives 720 twips. A
    // missing or non-positive goal or scale gives 0, meaning "not given".
    auto scaled = [](int32_t goal, int32_t scale) {
        return goal > 0 && scale > 0 ? Clamp32(int64_t{goal} * scale / 100) : 0;
    };
    run.Picture.WidthTwips = scaled(p.GoalW, p.ScaleX);
    run.Picture.HeightTwips = scaled(p.GoalH, p.ScaleY);
    run.Picture.PixelWidth = std::max(p.PicW, 0);
    run.Picture.PixelHeight = std::max(p.PicH, 0);
    // Pending text is flushed first so it stays in front of the picture; the picture run takes the
    // current font, colours and link.
    Flush();
    ResolveFormat(Top().Char, run);
    AddRun(std::move(run));
}

// Turns the indexes of the character properties into a format: font -1 means the \deff font, and
// an unknown font number leaves the name empty and the character set at -1. Trailing spaces are
// trimmed from the font name.
void Reader::ResolveFormat(const CharProps& props, TXRichRun& run) {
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
    // Colour index 0 and indexes outside the table give clNone, the renderer's default.
    auto color = [&](int index) {
        return index > 0 && static_cast<size_t>(index) < m_colors.size() ? m_colors[index] : clNone;
    };
    f.Color = color(props.Color);
    f.Highlight = color(props.Highlight);
    if (props.Link >= 0 && static_cast<size_t>(props.Link) < m_links.size()) run.Link = m_links[props.Link];
}

// Turns the pending text into a run with the properties it was typed under. It is appended to the
// previous text run when the format and link are the same, so "ab" then "cd" become one run "abcd"
// that counts once against the element limit.
void Reader::Flush() {
    if (m_pending.empty()) return;
    TXRichRun run;
    run.Text = std::move(m_pending);
    // Cleared explicitly because a moved-from string has no guaranteed contents.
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

// Each run and each paragraph counts as one element; past kMaxElements reading stops (m_done) and
// this run is dropped.
void Reader::AddRun(TXRichRun&& run) {
    if (++m_elements > kMaxElements) {
        m_done = true;
        return;
    }
    m_para.Runs.push_back(std::move(run));
}

// A high surrogate still waiting for its low half becomes U+FFFD before the text is flushed.
void Reader::EndParagraph() {
    if (m_highSurrogate) {  // a lone surrogate at the paragraph's end
        m_highSurrogate = 0;
        Emit(0xFFFD);
    }
    Flush();
    // Paragraph properties are taken from the state current at \par, so alignment or indents set
    // anywhere in the paragraph apply to the whole of it.
    const ParaProps& p = Top().Para;
    m_para.Align = p.Align;
    m_para.LeftIndent = p.Left;
    m_para.RightIndent = p.Right;
    m_para.FirstIndent = p.First;
    m_para.SpaceBefore = p.Before;
    m_para.SpaceAfter = p.After;
    // A bullet comes from \pn or \ls in the properties, or from a \pntext group met in this
    // paragraph; that flag is reset for the next paragraph.
    m_para.Bullet = p.Bullet || m_paraBullet;
    m_paraBullet = false;
    if (++m_elements > kMaxElements) {
        m_done = true;
        return;
    }
    m_doc.Paragraphs.push_back(std::move(m_para));
    // Reset because the moved-from paragraph is not guaranteed to be empty.
    m_para = TXRichParagraph{};
}

}  // namespace vx::rtf
