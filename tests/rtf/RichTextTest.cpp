/*
 * Tests the rich-text reader. Most cases read an input with ReadRichText, turn the document into a
 * short string with Describe, and compare that string with the expected one, so a single string
 * checks every run's text and format. Other tests check IsRtf and the plain-text fallback with its
 * code pages, and show that groups nested beyond kMaxRichTextDepth are dropped. Further tests
 * cover picture bytes and sizes, including a paletted bitmap built by hand, and the byte-to-UTF-8
 * tables of AppendCodePageChar.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "vexa/core/XStrings.h"
#include "vexa/media/XBitmap.h"
#include "vexa/rtf/XRichText.h"

namespace vx {
namespace {

// The document in short: paragraphs separated by " | ", each led by its non-default properties in
// parentheses; runs of default format as their text, others as [format:text] with b, i, u, s, the colour
// #RRGGBB, the background bg#RRGGBB, the font f=Name, the size in half-points hN and the link ->target.
std::string Hex(TXColor c) {
    // The channel read from the low byte is printed first, so 0x0000FF becomes "FF0000". Each
    // masked channel takes two hex digits, so six digits and the terminator fit in the buffer.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
}

// Builds the compact form described above, one paragraph at a time, in reading order.
std::string Describe(const TXRichDocument& doc) {
    std::string out;
    for (size_t p = 0; p < doc.Paragraphs.size(); ++p) {
        const TXRichParagraph& para = doc.Paragraphs[p];
        if (p) out += " | ";
        std::string props;
        auto add = [&](const std::string& s) { props += (props.empty() ? "" : " ") + s; };
        // Picks the letter by the alignment's numeric value, so the enum's order must match l, c,
        // r, j.
        if (para.Align != raLeft) add(std::string(1, "lcrj"[para.Align]));
        if (para.Bullet) add("*");
        if (para.LeftIndent) add("li" + std::to_string(para.LeftIndent));
        if (para.FirstIndent) add("fi" + std::to_string(para.FirstIndent));
        if (para.RightIndent) add("ri" + std::to_string(para.RightIndent));
        if (para.SpaceBefore) add("sb" + std::to_string(para.SpaceBefore));
        if (para.SpaceAfter) add("sa" + std::to_string(para.SpaceAfter));
        // A paragraph with only default properties shows its runs alone, with no parentheses.
        if (!props.empty()) out += "(" + props + ")";
        for (const TXRichRun& run : para.Runs) {
            // A picture shows only its data class; its size and bytes are checked by the picture
            // test.
            if (run.IsPicture()) {
                out += "[picture " + run.Picture.DataClass + "]";
                continue;
            }
            const TXRichCharFormat& f = run.Format;
            std::string attrs;
            auto attr = [&](const std::string& s) { attrs += (attrs.empty() ? "" : " ") + s; };
            if (f.Bold) attr("b");
            if (f.Italic) attr("i");
            if (f.Underline) attr("u");
            if (f.Strike) attr("s");
            // clNone means no colour was set, so only set colours appear.
            if (f.Color != clNone) attr("#" + Hex(f.Color));
            if (f.Highlight != clNone) attr("bg#" + Hex(f.Highlight));
            if (!f.FontName.empty()) attr("f=" + f.FontName);
            if (f.Size) attr("h" + std::to_string(f.Size));
            if (!run.Link.empty()) attr("->" + run.Link);
            // A run with no attributes is shown as bare text, which gives strings such as
            // "a[b:b]c".
            out += attrs.empty() ? run.Text : "[" + attrs + ":" + run.Text + "]";
        }
    }
    return out;
}

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(RichTextReader, ReadsTheFormatOfEveryRun) {
    // The table starts with an empty entry, so \cf1 is red and \cf2 is blue. In the cases, \cf0
    // and the out-of-range \cf9 both show no colour.
    const std::string colors = R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})";
    // The charsets 0, 238, 204 and 161 lead, in the code-page case, to é, čš, Ая and α from the
    // same kind of \' bytes.
    const std::string fonts =
        R"({\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fswiss\fcharset238 Arial CE;}{\f2\fnil\fcharset204 )"
        R"(Arial Cyr;}{\f3\fnil\fcharset161{\*\panose 0}Greek;}})";
    const Case cases[] = {
        {"styles on and off",
         R"({\rtf1 a\b b\b0 c\i d\i0\ul e\ulnone\strike f\strike0 g\ul h\ul0 i\b1 j\plain k})",
         "a[b:b]c[i:d][u:e][s:f]g[u:h]i[b:j]k"},
        {"colours from the table",
         R"({\rtf1)" + colors + R"(\cf1 r\cf2 b\cf0 a\highlight2 h\highlight0\cf9 x})",
         "[#FF0000:r][#0000FF:b]a[bg#0000FF:h]x"},
        {"font names and sizes", R"({\rtf1\deff0)" + fonts + R"(a\f1\fs28 b\plain c})",
         "[f=Arial:a][f=Arial CE h28:b][f=Arial:c]"},
        {"code page of the font's character set",
         R"({\rtf1\ansi)" + fonts + R"(\f0 caf\'e9 \f1\'e8\'9a \f2\'c0\'ff \f3\'e1})",
         "[f=Arial:café ][f=Arial CE:čš ][f=Arial Cyr:Ая ][f=Greek:α]"},
        {"document code page", R"({\rtf1\ansi\ansicpg1251 \'c0\'e1\'e2})", "Абв"},
        {"code page 1252 by default", R"({\rtf1 \'80\'93x\'94})", "€“x”"},
        {"two-byte characters of Shift JIS marked, one mark each",
         R"({\rtf1\ansi\ansicpg932 \'82\'a0\'82\'a2 x})", "\uFFFD\uFFFD x"},
        {"a Big5 trail byte in the ASCII range is no letter of its own", R"({\rtf1\ansi\ansicpg950 \'a4@b})",
         "\uFFFDb"},
        {"single-byte katakana and GBK's euro", R"({\rtf1\ansi\ansicpg932 \'b1\'dd{\ansicpg936 \'80}})",
         "ｱﾝ€"},
        {"unicode with one fallback character", R"({\rtf1\uc1\u8364?\u233 e!})", "€é!"},
        {"unicode without fallback", R"({\rtf1\uc0\u8364 x})", "€x"},
        {"unicode with two fallback characters", R"({\rtf1\uc2\u8364\'80\'80x})", "€x"},
        {"fallback ends with the group", R"({\rtf1{\uc3\u8364 a}b})", "€b"},
        {"negative unicode and surrogate pairs", R"({\rtf1\u-1280?\u-10179?\u-8704?\u-10179? x})", "ﬀ😀� x"},
        {"nested groups", R"({\rtf1 a{\b b{\i c}d}e})", "a[b:b][b i:c][b:d]e"},
        {"unknown destinations and words",
         R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}}a{\*\foo hidden {deeper} text}b\foo c{\*\b x}d})",
         "abcd"},
        {"a mark of an ignorable group after its text", R"({\rtf1 a{b\*\foo c}d})", "abcd"},
        {"unknown destination with escaped braces", R"({\rtf1 a{\*\foo \{ \} \\}b})", "ab"},
        {"binary data skipped", R"({\rtf1 a\bin4 {}\}b{\*\foo\bin2 }}}c})", "abc"},
        {"truncated input", R"({\rtf1{\b bold\par sec)", "[b:bold] | [b:sec]"},
        {"truncated escape", R"({\rtf1 a\)", "a"},
        {"text after the document", R"({\rtf1 a}b)", "a"},
        {"special characters",
         R"({\rtf1 a\tab b\line c\~d\-e\_f\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\{\}\\})",
         "a\tb\nc\u00A0d\u00ADe\u2011f—–•‘’“”{}\\"},
        {"line ends in the source are not text", "{\\rtf1 a\r\nb\\\r\nc}", "ab | c"},
        {"paragraph properties",
         R"({\rtf1\pard\qc c\par\pard\qr\li720\fi-360\ri100 r\par\qj\sb120\sa240 j\par\pard l\par})",
         "(c)c | (r li720 fi-360 ri100)r | (j li720 fi-360 ri100 sb120 sa240)j | l"},
        {"empty paragraphs", R"({\rtf1 a\par\par b\par})", "a |  | b"},
        {"bullets of the rich-edit control",
         R"({\rtf1{\fonttbl{\f0\fnil\fcharset2 Symbol;}{\f1 Arial;}}\f1\pard{\pntext\f0\'B7\tab}{\*\pn\pnlvlblt)"
         R"(\pnf0\pnindent0{\pntxtb\'B7}}\fi-360\li360 one\par{\pntext\f0\'B7\tab}two\par\pard three\par})",
         "(* li360 fi-360)[f=Arial:one] | (* li360 fi-360)[f=Arial:two] | [f=Arial:three]"},
        {"list paragraphs of a word processor", R"({\rtf1{\listtext 1.\tab}\ls1 one\par\pard two})",
         "(*)one | two"},
        {"hyperlink field",
         R"({\rtf1)" + colors +
             R"(see {\field{\*\fldinst{HYPERLINK "https://example.com/a?b=1"}})"
             R"({\fldrslt{\ul\cf2 the site}}} now})",
         "see [u #0000FF ->https://example.com/a?b=1:the site] now"},
        {"hyperlink with a switch and no quotes",
         R"({\rtf1{\field{\*\fldinst HYPERLINK \\l "top" }{\fldrslt up}}{\field{\*\fldinst HYPERLINK )"
         R"(mailto:a@b.c}{\fldrslt mail}}})",
         "[->#top:up][->mailto:a@b.c:mail]"},
        {"other fields show their result", R"({\rtf1{\field{\*\fldinst PAGE}{\fldrslt 7}}})", "7"},
        {"hidden text", R"({\rtf1 a\v hidden\v0 b})", "ab"},
        {"empty document", R"({\rtf1})", ""},
    };
    // Every rich-text input must also be recognised by IsRtf.
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(ReadRichText(c.input)), c.expected) << c.name;
        EXPECT_TRUE(IsRtf(c.input)) << c.name;
    }
}

// Input without an RTF header is read as plain text. Each CR LF, LF or lone CR ends a paragraph.
TEST(RichTextReader, PlainTextIsWindows1252WithLineEndsAsParagraphs) {
    const Case cases[] = {
        {"line ends", "caf\xe9\r\nline two\nx\rlast\r\n", "café | line two | x | last"},
        {"the upper half of the code page", "\x80\x8a\x93\x9f\xa0\xff", "€Š“Ÿ\u00A0ÿ"},
        {"empty lines and tabs", "a\r\n\r\n\tb", "a |  | \tb"},
        {"markup is text", "<b>{\\b x}</b>", "<b>{\\b x}</b>"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(IsRtf(c.input)) << c.name;
        EXPECT_EQ(Describe(ReadRichText(c.input)), c.expected) << c.name;
    }
    // With 1250 given, bytes E8 9A read as čš rather than the Windows-1252 characters.
    EXPECT_EQ(ReadRichText("\xe8\x9a", 1250).PlainText(), "čš");  // another code page when asked for
    // Whitespace and line ends before {\rtf are allowed.
    EXPECT_TRUE(IsRtf(" \r\n{\\rtf1 x}"));
    EXPECT_EQ(Describe(ReadRichText(" \r\n{\\rtf1 x}")), "x");
    // A cut-off header is not taken as RTF.
    EXPECT_FALSE(IsRtf("{\\rt"));
}

// The plain text keeps paragraph breaks but leaves out the picture and the bullet's \pntext.
TEST(RichTextReader, PlainTextOfTheDocumentLeavesOutFormatAndPictures) {
    const TXRichDocument doc = ReadRichText(
        R"({\rtf1{\b Title}\par {\pict\pngblip 89504e47}line \i two\par{\pntext\'B7\tab}{\*\pn\pnlvlblt}item})");
    EXPECT_EQ(doc.PlainText(), "Title\nline two\nitem");
    EXPECT_EQ(doc.Paragraphs[1].PlainText(), "line two");
}

// Groups nested beyond the limit are left out with what they hold; the text around them stays.
TEST(RichTextReader, DeepNestingIsLeftOutAndTheRestRead) {
    // Opens 50 more groups than the limit allows, each holding an x. Only the groups within the
    // limit add their x, which gives the size checked below.
    const int deep = kMaxRichTextDepth + 50;
    std::string input = "{\\rtf1 a";
    for (int i = 0; i < deep; ++i) input += "{x";
    for (int i = 0; i < deep; ++i) input += "}";
    input += "b}";
    const std::string text = ReadRichText(input).PlainText();
    EXPECT_EQ(text.front(), 'a');
    EXPECT_EQ(text.back(), 'b');
    // The document's own group and the 255 within it.
    EXPECT_EQ(text.size(), 2 + static_cast<size_t>(kMaxRichTextDepth) - 1);
    // Unbalanced: far more groups opened than closed.
    EXPECT_EQ(
        ReadRichText("{\\rtf1 a" + std::string(100, '{') + "b" + std::string(100000, '{') + "c").PlainText(),
        "ab");
}

// Lower-case hex checks that the reader accepts either case.
std::string HexOf(const std::string& bytes) {
    return LowerAscii(BytesToHex(bytes));
}

// Pixel (x, y) is x*40 | y*60 << 8 | 0x800000, and every channel stays below 256. For example, (5,
// 3) gives 0x80B4C8.
TXBitmap Sample() {
    TXBitmap b(6, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            b.SetPixel(x, y, static_cast<uint32_t>(x * 40 | (y * 60) << 8 | 0x800000));
    return b;
}

TEST(RichTextReader, PicturesKeepTheirBytesAndDecode) {
    const TXBitmap sample = Sample();
    std::string png, bmp;
    ASSERT_TRUE(EncodeImage(kPngClass, sample, png));
    ASSERT_TRUE(EncodeImage(kBitmapClass, sample, bmp));
    const std::string dib = bmp.substr(14);  // a device-independent bitmap is a BMP without its file header
    // Hexadecimal data broken into lines as writers do, a \bin picture, and one of a kind that is not read.
    std::string pngHex = HexOf(png);
    // Breaks the hex text with CR LF at intervals, and the reader must skip these line ends.
    for (size_t at = 64; at < pngHex.size(); at += 65) pngHex.insert(at, "\r\n");
    // \picprop lies inside the picture group, and \picscalex50 halves the shown width. The
    // \shppict copy is kept while the \nonshppict metafile and the EMF are dropped, so runs 1, 3
    // and 4 are the pictures.
    const std::string input =
        "{\\rtf1 a{\\pict{\\*\\picprop x}\\pngblip\\picw6\\pich4\\picwgoal300\\pichgoal200"
        "\\picscalex50 " +
        pngHex + "}b{\\pict\\dibitmap0\\picwgoal90\\pichgoal60 " + HexOf(dib) +
        "}{\\*\\shppict{\\pict\\pngblip\\bin" + std::to_string(png.size()) + " " + png +
        "}}{\\nonshppict{\\pict\\wmetafile8 0100}}{\\pict\\emfblip 0100}c}";
    const TXRichDocument doc = ReadRichText(input);
    EXPECT_EQ(Describe(doc), "a[picture TPngImage]b[picture TBitmap][picture TPngImage]c");
    ASSERT_EQ(doc.Paragraphs.size(), 1u);
    const auto& runs = doc.Paragraphs[0].Runs;
    const TXRichPicture& first = runs[1].Picture;
    EXPECT_EQ(first.Bytes, png);
    // 300 twips scaled by 50 percent gives 150, while the unscaled height stays 200.
    EXPECT_EQ(first.WidthTwips, 150);
    EXPECT_EQ(first.HeightTwips, 200);
    EXPECT_EQ(first.PixelWidth, 6);
    EXPECT_EQ(first.PixelHeight, 4);
    const TXRichPicture& second = runs[3].Picture;
    EXPECT_EQ(second.Bytes, bmp);  // the file header made again
    EXPECT_EQ(second.WidthTwips, 90);
    TXBitmap decoded;
    ASSERT_TRUE(DecodeImage(second.DataClass, second.Bytes, decoded));
    EXPECT_EQ(decoded, sample);
    // The picture given as raw \bin bytes keeps them unchanged.
    EXPECT_EQ(runs[4].Picture.Bytes, png);
    // A two-colour bitmap, 2 × 2: its colour table (black, then red) lies between header and pixels.
    std::string dib1(40, '\0');
    // Bytes of the 40-byte header: size 40, width 2, height 2, one plane, one bit per pixel; the
    // rest stays zero.
    const unsigned char header[] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0};
    std::copy(std::begin(header), std::end(header), dib1.begin());
    dib1 += std::string("\0\0\0\0\0\0\xFF\0", 8);  // the colour table, blue green red 0
    // Each row is padded to four bytes. Byte 0x40 sets the second pixel's bit, so the bottom row
    // is black then red, and 0x80 makes the top row red then black.
    dib1 += std::string("\x40\0\0\0\x80\0\0\0",
                        8);  // rows bottom up: (black, red), then the top one (red, black)
    // The rebuilt file header must count the colour table before the pixels, or the pixels below
    // would be read from the wrong place.
    const TXRichDocument paletted = ReadRichText("{\\rtf1{\\pict\\dibitmap0 " + HexOf(dib1) + "}}");
    ASSERT_EQ(paletted.Paragraphs.size(), 1u);
    ASSERT_TRUE(DecodeImage(kBitmapClass, paletted.Paragraphs[0].Runs[0].Picture.Bytes, decoded));
    ASSERT_EQ(decoded.Width(), 2);
    // Decoded rows run top down, so (0, 0) is the top row's red.
    EXPECT_EQ(decoded.Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(decoded.Pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(decoded.Pixel(1, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(decoded.Pixel(0, 1) & 0xFFFFFF, 0u);
    // Damaged: a picture without data, a bitmap too short for its header, a truncated picture.
    EXPECT_EQ(
        Describe(ReadRichText("{\\rtf1 a{\\pict\\pngblip}{\\pict\\dibitmap0 2800}b{\\pict\\pngblip 8950")),
        "ab");
}

// AppendCodePageChar appends the UTF-8 form of one byte in the given code page. Bytes with no
// character, such as 0x81 and 0x9D in 1252 or 0xFF in 949, give U+FFFD. In 1258, 0xD2 is a
// combining mark.
TEST(RichTextReader, CodePageTablesMapEveryByte) {
    struct Byte {
        int codePage;
        unsigned char byte;
        const char* utf8;
    } const bytes[] = {
        {1250, 0xE8, "č"},      {1250, 0x8A, "Š"}, {1251, 0xC0, "А"},      {1251, 0xFF, "я"},
        {1252, 0xE9, "é"},      {1252, 0x80, "€"}, {1252, 0x81, "\uFFFD"}, {1253, 0xE1, "α"},
        {1254, 0xF0, "ğ"},      {1255, 0xE0, "א"}, {1256, 0xC7, "ا"},      {1257, 0xE8, "č"},
        {1258, 0xD2, "\u0309"}, {874, 0xA1, "ก"},  {437, 0xE9, "é"},       {1252, 'A', "A"},
        {932, 0xB1, "ｱ"},       {936, 0x80, "€"},  {949, 0xFF, "\uFFFD"},  {1252, 0x9D, "\uFFFD"},
    };
    for (const Byte& b : bytes) {
        std::string out;
        AppendCodePageChar(out, b.byte, b.codePage);
        EXPECT_EQ(out, b.utf8) << b.codePage << " " << int(b.byte);
    }
}

}  // namespace
}  // namespace vx
