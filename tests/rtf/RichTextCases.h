// Rich texts for the round trips of the writer: reader, (Qt's text document,) writer, reader again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexa/core/XStrings.h"
#include "vexa/media/XBitmap.h"
#include "vexa/rtf/XRichText.h"

namespace vx::test {

// Builds a 24-bit bitmap whose pixels all differ by position: the low byte is x*37 and the next
// byte is y*53, each masked to 0..255, with 0x40 fixed above them. A swapped row or column
// therefore changes the pixels. For example, (1, 2) gives 0x25 | 0x6A << 8 | 0x400000 = 0x406A25,
// and x = 7 gives 259 & 0xFF = 3.
inline TXBitmap Pattern(int width, int height) {
    TXBitmap b(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, static_cast<uint32_t>((x * 37) & 0xFF | ((y * 53) & 0xFF) << 8 | 0x400000));
    return b;
}

// A failed encoding is recorded as a test failure without stopping the caller, and the bytes are
// returned as EncodeImage left them.
inline std::string Encoded(const char* dataClass, const TXBitmap& bitmap) {
    std::string bytes;
    EXPECT_TRUE(EncodeImage(dataClass, bitmap, bytes));
    return bytes;
}

// Compares the shown size in twips exactly, then decodes both pictures and compares their pixel
// sizes. An ASSERT failure here returns only from this helper, not from the calling test.
inline void ExpectSamePicture(const TXRichPicture& x, const TXRichPicture& y) {
    EXPECT_EQ(x.WidthTwips, y.WidthTwips);
    EXPECT_EQ(x.HeightTwips, y.HeightTwips);
    TXBitmap before, after;
    ASSERT_TRUE(DecodeImage(x.DataClass, x.Bytes, before));
    ASSERT_TRUE(DecodeImage(y.DataClass, y.Bytes, after));
    ASSERT_EQ(before.Width(), after.Width());
    ASSERT_EQ(before.Height(), after.Height());
    if (x.DataClass == kJpegClass) return;  // kept as its bytes, not re-encoded
    // The mask keeps only the three colour bytes, so any value in the top byte is ignored.
    for (int row = 0; row < before.Height(); ++row)
        for (int col = 0; col < before.Width(); ++col)
            ASSERT_EQ(before.Pixel(col, row) & 0xFFFFFF, after.Pixel(col, row) & 0xFFFFFF);
}

// Every listed attribute of two documents, run by run; pictures by their decoded pixels and sizes.
inline void ExpectSameDocument(const TXRichDocument& expected, const TXRichDocument& actual) {
    // This must hold before indexing actual's paragraphs. On failure the message prints the text
    // that was read.
    ASSERT_EQ(expected.Paragraphs.size(), actual.Paragraphs.size()) << actual.PlainText();
    for (size_t p = 0; p < expected.Paragraphs.size(); ++p) {
        // Names the paragraph, and below it the run, in every failure raised inside the loops.
        SCOPED_TRACE("paragraph " + std::to_string(p));
        const TXRichParagraph &a = expected.Paragraphs[p], &b = actual.Paragraphs[p];
        EXPECT_EQ(a.Align, b.Align);
        EXPECT_EQ(a.LeftIndent, b.LeftIndent);
        EXPECT_EQ(a.RightIndent, b.RightIndent);
        EXPECT_EQ(a.FirstIndent, b.FirstIndent);
        EXPECT_EQ(a.SpaceBefore, b.SpaceBefore);
        EXPECT_EQ(a.SpaceAfter, b.SpaceAfter);
        EXPECT_EQ(a.Bullet, b.Bullet);
        // Run counts must match before the runs are indexed in pairs.
        ASSERT_EQ(a.Runs.size(), b.Runs.size()) << b.PlainText();
        for (size_t r = 0; r < a.Runs.size(); ++r) {
            SCOPED_TRACE("run " + std::to_string(r));
            const TXRichRun &x = a.Runs[r], &y = b.Runs[r];
            EXPECT_EQ(x.Text, y.Text);
            EXPECT_EQ(x.Link, y.Link);
            // Stops here so that a picture is never compared as text, or text as a picture.
            ASSERT_EQ(x.IsPicture(), y.IsPicture());
            if (x.IsPicture()) {
                ExpectSamePicture(x.Picture, y.Picture);
                continue;  // a picture's character format is nothing it shows
            }
            // Every character attribute is compared, including the font's charset, which decides
            // how the reader maps bytes.
            EXPECT_EQ(x.Format.FontName, y.Format.FontName);
            EXPECT_EQ(x.Format.Charset, y.Format.Charset);
            EXPECT_EQ(x.Format.Size, y.Format.Size);
            EXPECT_EQ(x.Format.Bold, y.Format.Bold);
            EXPECT_EQ(x.Format.Italic, y.Format.Italic);
            EXPECT_EQ(x.Format.Underline, y.Format.Underline);
            EXPECT_EQ(x.Format.Strike, y.Format.Strike);
            EXPECT_EQ(x.Format.Color, y.Format.Color);
            EXPECT_EQ(x.Format.Highlight, y.Format.Highlight);
        }
    }
}

// One round-trip case. expectedText is the plain text of the document, with paragraphs joined by a
// newline.
struct RoundTrip {
    const char* name;
    std::string rtf;
    const char* expectedText;
};

// Rich text as the rich-edit control and word processors write it: read, written, read again.
inline std::vector<RoundTrip> RoundTrips() {
    // Each picture is encoded once. The 5 × 3 PNG and bitmap match the \picw5\pich3 in the
    // sources, and the 16 × 16 JPEG matches \picw16\pich16.
    const TXBitmap picture = Pattern(5, 3);
    const std::string png = Encoded(kPngClass, picture);
    const std::string bmp = Encoded(kBitmapClass, picture);
    const std::string jpeg = Encoded(kJpegClass, Pattern(16, 16));
    return {
        {"styles, sizes and colours",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 "
         "Arial;}{\\f1\\froman\\fcharset0 "
         "Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\\viewkind4\\uc1"
         "\\pard\\f0\\fs20 plain \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone  \\strike gone\\strike0  "
         "\\cf1 red\\cf0  \\highlight2 marked\\highlight0  \\f1\\fs32 big\\par}",
         "plain bold italic under gone red marked big"},
        {"Cyrillic, Central European and Greek fonts",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 "
         "Arial;}{\\f1\\fnil\\fcharset238 "
         "Arial CE;}{\\f2\\fnil\\fcharset161 Arial Greek;}}\\pard\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 "
         "\\'80\\par\\f1 Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9c l\\'b9 \\par\\f2 "
         "\\'ca\\'e1\\'eb\\'e7\\'ec\\'dd\\'f1"
         "\\'e1 \\u8364?\\u26085?\\par}",
         "Привет Ђ\nZażółć gęś lą \nΚαλημέρα €日"},
        {"paragraph alignment, indents, spacing and bullets",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fnil\\fcharset2 Symbol;}}"
         "\\pard\\qc\\sb120\\sa240\\f0 centre\\par\\pard\\qr\\ri567 right\\par\\pard\\qj\\li720\\fi-360 "
         "justified\\par\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
         "\\fi-360\\li720 one\\par{\\pntext\\f1\\'B7\\tab}two\\par\\pard after\\par}",
         "centre\nright\njustified\none\ntwo\nafter"},
        {"pictures: PNG, JPEG and a bitmap, with and without a shown size",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Tahoma;}}\\pard\\f0 a{\\pict\\pngblip\\picw5\\pich3\\picwgoal300"
         "\\pichgoal180 " +
             BytesToHex(png) + "}b{\\pict\\jpegblip\\picw16\\pich16 " + BytesToHex(jpeg) +
             "}c{\\pict\\dibitmap0\\picwgoal150\\pichgoal90 " + BytesToHex(bmp.substr(14)) + "}\\par}",
         "abc"},
        {"links, one around a picture, with quotes and backslashes",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}\\pard"
         "\\f0 see {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a?b=1&c=2\"}}{\\fldrslt{\\ul\\cf1 "
         "the site}}} or {\\field{\\*\\fldinst{HYPERLINK \"mailto:someone@example.com\"}}{\\fldrslt{mail "
         "\\b me}}}{\\field{\\*\\fldinst{HYPERLINK \"file:///C:\\\\\\\\notes\\\\\\\\x.txt\"}}{\\fldrslt{"
         "{\\pict\\pngblip\\picw5\\pich3 " +
             BytesToHex(png) + "}}}}\\par}",
         "see the site or mail me"},
        {"RTF's own characters, tabs, line breaks and characters beyond 16 bits",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\pard\\f0 a\\{b\\}c\\\\d\\tab e\\line f "
         "\\u-10179?\\u-8704?\\par\\par\\pard last\\par}",
         "a{b}c\\d\te\nf 😀\n\nlast"},
    };
}

}  // namespace vx::test
