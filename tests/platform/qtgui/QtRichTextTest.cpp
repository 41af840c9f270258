#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "mock/PixelProbe.h"
#include "mock/QtCanvasApp.h"
#include "rtf/RichTextCases.h"
#include "vexa/core/XStrings.h"
#include "vexa/design/XCanvas.h"
#include "vexa/media/XBitmap.h"
#include "vexa/platform/XQtGui.h"
#include "vexa/platform/XQtRichText.h"
#include "vexa/rtf/XRichTextWriter.h"

namespace vx {
namespace {

using test::At;
using test::BoxOf;
using test::BoxOfAllBut;
using test::Count;

constexpr TXColor kRed = 0x0000FF, kWhite = 0xFFFFFF, kInk = 0x000000;
const std::string kColors = R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})";

class QtRichTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::UseQtCanvas(); }
    void SetUp() override {
        m_canvas = CreateCanvas(m_target);
        ASSERT_NE(m_canvas, nullptr);
        m_canvas->SetFont({"Arial", -16, 0, kInk, fqNonAntialiased});
    }
    int Format(const std::string& text, int width, int maxHeight, TXBitmap& out, bool* cut = nullptr) {
        return m_canvas->FormatRichText(text, width, maxHeight, out, kWhite, cut);
    }
    TXBitmap m_target{1, 1};
    std::unique_ptr<TXCanvas> m_canvas;
};

struct Span {
    int Left, Right;  // columns, right outside
};

// The columns with ink (anything but white), as spans; gaps narrower than MinGap columns are bridged, so
// the spans are the words of a line.
std::vector<Span> InkSpans(const TXBitmap& b, int minGap) {
    std::vector<Span> spans;
    int gap = minGap;
    for (int x = 0; x < b.Width(); ++x) {
        bool ink = false;
        for (int y = 0; y < b.Height() && !ink; ++y) ink = At(b, x, y) != kWhite;
        if (!ink) {
            ++gap;
            continue;
        }
        if (gap >= minGap || spans.empty())
            spans.push_back({x, x + 1});
        else
            spans.back().Right = x + 1;
        gap = 0;
    }
    return spans;
}

int InkIn(const TXBitmap& b, const Span& span) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = span.Left; x < span.Right; ++x) n += At(b, x, y) != kWhite;
    return n;
}

TEST_F(QtRichTextTest, NoteShowsBoldAndColouredWordsWhereTheyBelong) {
    TXBitmap out;
    const int h = Format(R"({\rtf1)" + kColors + R"(\fs24 word {\b word} {\cf1 red}})", 300, 200, out);
    ASSERT_GT(h, 0);
    const std::vector<Span> words = InkSpans(out, 3);
    ASSERT_EQ(words.size(), 3u);
    // The same word, bold, takes more ink.
    EXPECT_GT(InkIn(out, words[1]), InkIn(out, words[0]) * 6 / 5);
    // Red ink only in the third word, and nowhere else.
    const TXRect red = BoxOf(out, kRed);
    ASSERT_FALSE(red.IsEmpty());
    EXPECT_GE(red.Left, words[2].Left);
    EXPECT_LE(red.Right, words[2].Right);
    EXPECT_GT(red.Left, words[0].Right);
    EXPECT_EQ(Count(out, kRed) + Count(out, kInk) + Count(out, kWhite), out.Width() * out.Height());
}

TEST_F(QtRichTextTest, HeightGrowsWithParagraphsAndWholeLinesAreKeptWhenCut) {
    TXBitmap out;
    bool cut = true;
    std::string text = R"({\rtf1 one)";
    std::vector<int> heights;
    for (const char* more : {"", R"(\par two)", R"(\par three)", R"(\par\sb240 four)"}) {
        text += more;
        heights.push_back(Format(text + "}", 200, 1000, out, &cut));
        EXPECT_FALSE(cut);
        EXPECT_EQ(out.Height(), heights.back());
    }
    const int line = heights[0];
    EXPECT_GT(line, 10);
    EXPECT_EQ(heights[1], 2 * line);
    EXPECT_EQ(heights[2], 3 * line);
    EXPECT_GE(heights[3], 4 * line + 12);  // space before the last paragraph (240 twips, 16 pixels)
    // Less room than the text needs: the lines that fit, and the cut reported.
    EXPECT_EQ(Format(text + "}", 200, 2 * line + line / 2, out, &cut), 2 * line);
    EXPECT_TRUE(cut);
    EXPECT_EQ(Format(text + "}", 200, line / 2, out, &cut), 0);
    EXPECT_TRUE(cut);
    EXPECT_TRUE(out.Empty());
    // A rich text without paragraphs shows nothing, like an empty text.
    EXPECT_EQ(Format(R"({\rtf1{\fonttbl{\f0 Arial;}}})", 200, 1000, out, &cut), 0);
    EXPECT_FALSE(cut);
    EXPECT_TRUE(out.Empty());
}

// Text that is not rich text is Windows-1252, the same as the rich text of the same characters.
TEST_F(QtRichTextTest, PlainTextIsReadAsWindows1252) {
    TXBitmap plain, rich, utf8;
    Format("caf\xe9 \x80\r\nline", 200, 200, plain);
    Format(R"({\rtf1 caf\'e9 \'80\par line})", 200, 200, rich);
    Format("caf\xc3\xa9 \xe2\x82\xac\r\nline", 200, 200, utf8);
    EXPECT_FALSE(plain.Empty());
    EXPECT_EQ(plain, rich);
    EXPECT_NE(plain, utf8);  // UTF-8 bytes are other characters in Windows-1252
}

TEST_F(QtRichTextTest, PicturesAreDrawnFromTheirBytes) {
    TXBitmap red(10, 10, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) red.SetPixel(x, y, 0xFF0000);
    std::string png, bmp;
    ASSERT_TRUE(EncodeImage(kPngClass, red, png));
    ASSERT_TRUE(EncodeImage(kBitmapClass, red, bmp));
    TXBitmap out;
    // At its own size, then at a goal of 300 × 150 twips: 20 × 10 pixels.
    Format("{\\rtf1 a{\\pict\\pngblip " + BytesToHex(png) + "}}", 200, 200, out);
    EXPECT_EQ(Count(out, kRed), 100);
    Format("{\\rtf1 a{\\pict\\dibitmap0\\picwgoal300\\pichgoal150 " + BytesToHex(bmp.substr(14)) + "}}", 200,
           200, out);
    EXPECT_EQ(Count(out, kRed), 200);
    EXPECT_EQ(BoxOf(out, kRed).Width(), 20);
    // A damaged picture draws nothing; the text still does.
    EXPECT_GT(Format("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a}}", 200, 200, out), 0);
    EXPECT_EQ(Count(out, kRed), 0);
}

TEST_F(QtRichTextTest, DocumentHasListsLinksPicturesAndAlignment) {
    std::string png;
    ASSERT_TRUE(EncodeImage(kPngClass, TXBitmap(4, 3, 24), png));
    const TXRichDocument rich = ReadRichText(
        R"({\rtf1)" + kColors +
        R"({\pntext\'B7\tab}{\*\pn\pnlvlblt}one\par{\pntext\'B7\tab}two\par\pard\qc )" +
        R"(centre {\field{\*\fldinst HYPERLINK "http://example.com/"}{\fldrslt link}}\par{\pict\pngblip )" +
        BytesToHex(png) + "}}");
    QTextDocument doc;
    BuildTextDocument(rich, doc, QFont("Arial", 12), QColor(0, 0, 200));
    ASSERT_EQ(doc.blockCount(), 4);
    const QTextBlock one = doc.begin(), two = one.next(), centre = two.next(), picture = centre.next();
    ASSERT_NE(one.textList(), nullptr);
    EXPECT_EQ(one.textList(), two.textList());
    EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_GT(one.blockFormat().leftMargin(), 0);
    EXPECT_EQ(centre.textList(), nullptr);
    EXPECT_TRUE(centre.blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_EQ(one.text(), "one");
    EXPECT_EQ(centre.text(), "centre link");
    bool linked = false;
    for (auto it = centre.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (it.fragment().text() != "link") continue;
        linked = f.isAnchor() && f.anchorHref() == "http://example.com/" && f.fontUnderline() &&
                 f.foreground().color() == QColor(0, 0, 200);
    }
    EXPECT_TRUE(linked);
    const QTextFragment image = picture.begin().fragment();
    ASSERT_TRUE(image.charFormat().isImageFormat());
    const QVariant resource =
        doc.resource(QTextDocument::ImageResource, QUrl(image.charFormat().toImageFormat().name()));
    EXPECT_EQ(resource.value<QImage>().size(), QSize(4, 3));
}

// A note with most of what the rich-edit control writes; VEXA_RICH_SAMPLE names a PNG file to write it to.
TEST_F(QtRichTextTest, SampleNote) {
    TXBitmap red(24, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) red.SetPixel(x, y, x < 12 ? 0xC00000 : 0x0080FF);
    std::string png;
    ASSERT_TRUE(EncodeImage(kPngClass, red, png));
    const std::string note =
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset238 Times )"
        R"(New Roman;}{\f2\fnil\fcharset2 Symbol;}})" +
        kColors + R"(\pard\qc\b\fs32 Shopping list\b0\fs20\par\pard\sa60 Today: {\i milk}, {\ul bread}, )" +
        R"({\strike butter}, {\cf1 red} and {\cf2\highlight1 blue} words; {\f1 \'e8\'e1rky \'9a\'e9}, )" +
        R"(\u8364? 12.\par{\pntext\f2\'B7\tab}{\*\pn\pnlvlblt\pnf2\pnindent0{\pntxtb\'B7}}\fi-360\li360 first )" +
        R"(bullet\par{\pntext\f2\'B7\tab}second bullet with a longer text that wraps around\par\pard\qr )" +
        R"(see {\field{\*\fldinst{HYPERLINK "https://example.com/"}}{\fldrslt{\ul\cf2 example.com}}}\par )" +
        R"(\pard picture: {\pict\pngblip\picwgoal480\pichgoal320 )" + BytesToHex(png) + R"(}\par})";
    m_canvas->SetFont({"Arial", -13, 0, kInk, fqDefault});
    TXBitmap out;
    bool cut = true;
    const int h = Format(note, 260, 400, out, &cut);
    EXPECT_GT(h, 100);
    EXPECT_FALSE(cut);
    EXPECT_GT(Count(out, 0x0000C0), 0);  // the picture's dark red half
    if (const char* path = std::getenv("VEXA_RICH_SAMPLE")) {
        std::string bytes;
        ASSERT_TRUE(EncodeImage(kPngClass, out, bytes));
        std::ofstream(path, std::ios::binary) << bytes;
    }
}

// What the editors save: the text read, shown in Qt's text document, taken back from it and written is the
// text that was read, every listed attribute included (fonts by their own names, not the faces they are
// shown in; sizes in half-points, not the pixels they became; a link's own underline and colour only).
TEST(QtRichTextEditing, TextTakenBackFromTheDocumentWritesAsItWasRead) {
    test::UseQtCanvas();
    for (const test::RoundTrip& c : test::RoundTrips()) {
        SCOPED_TRACE(c.name);
        const TXRichDocument first = ReadRichText(c.rtf);
        QTextDocument doc;
        BuildTextDocument(first, doc, QFont(QStringLiteral("Arial")));
        const TXRichDocument back = ReadTextDocument(doc);
        test::ExpectSameDocument(first, ReadRichText(WriteRichText(back)));
    }
}

// What the user changes in the editor is what is written: a new size in points, a new font, a link's
// colour of its own, a new bullet list.
TEST(QtRichTextEditing, ChangesMadeInTheDocumentAreWritten) {
    test::UseQtCanvas();
    const TXRichDocument first = ReadRichText(
        R"({\rtf1{\fonttbl{\f0\fcharset204 Arial;}}\pard\f0\fs20 one {\field{\*\fldinst{HYPERLINK )"
        R"("https://example.com/"}}{\fldrslt{link}}}\par\pard two\par})");
    QTextDocument doc;
    BuildTextDocument(first, doc, QFont(QStringLiteral("Arial")));
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);  // "one "
    ChangeCharFormat(cursor, [](QTextCharFormat& f) {
        f.clearProperty(QTextFormat::FontPixelSize);
        f.setFontPointSize(14);
    });
    cursor.setPosition(4);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);  // "link"
    QTextCharFormat color;
    color.setForeground(QColor(0, 128, 0));
    color.setProperty(LinkColorProperty, false);
    color.setFontFamilies({QStringLiteral("DejaVu Serif")});
    cursor.mergeCharFormat(color);
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.createList(QTextListFormat::ListDisc);
    const TXRichDocument back = ReadRichText(WriteRichText(ReadTextDocument(doc)));
    ASSERT_EQ(back.Paragraphs.size(), 2u);
    const auto& runs = back.Paragraphs[0].Runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Text, "one ");
    EXPECT_EQ(runs[0].Format.Size, 28);
    EXPECT_EQ(runs[0].Format.FontName, "Arial");
    EXPECT_EQ(runs[0].Format.Charset, 204);
    EXPECT_EQ(runs[1].Link, "https://example.com/");
    EXPECT_EQ(runs[1].Format.Color, 0x008000u);
    EXPECT_EQ(runs[1].Format.FontName, "DejaVu Serif");
    EXPECT_FALSE(runs[1].Format.Underline);  // the link's own underline is no underline of the text
    EXPECT_TRUE(back.Paragraphs[1].Bullet);
    EXPECT_FALSE(back.Paragraphs[0].Bullet);
}

// HTML in (as "vexa-tool rtf from-html" and a paste take it), rich text out, read back.
TEST(QtRichTextEditing, HtmlBecomesRichTextWithItsFormatLinksAndPictures) {
    test::UseQtCanvas();
    TXBitmap pixels(4, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) pixels.SetPixel(x, y, x < 2 ? 0xFF0000 : 0x00FF00);
    std::string png;
    ASSERT_TRUE(EncodeImage(kPngClass, pixels, png));
    const QString html =
        QStringLiteral(
            "<p align=center><b>Bold</b> <i>it</i> <u>un</u> <s>st</s> <span style='color:#ff0000;"
            "font-family:\"DejaVu Sans\";font-size:15pt'>red</span></p><ul><li>item</li></ul>"
            "<p><a href='mailto:a@example.com'>mail</a> <img width=8 height=4 src='data:image/png;base64,") +
        QString::fromLatin1(QByteArray::fromStdString(png).toBase64()) + QStringLiteral("'></p>");
    const TXRichDocument rich = ReadRichText(WriteRichText(HtmlToRichDocument(html)));
    ASSERT_EQ(rich.Paragraphs.size(), 3u) << rich.PlainText();
    EXPECT_EQ(rich.Paragraphs[0].Align, raCenter);
    const auto& runs = rich.Paragraphs[0].Runs;
    ASSERT_EQ(runs.size(), 9u);  // the words and the spaces between them
    EXPECT_TRUE(runs[0].Format.Bold);
    EXPECT_EQ(runs[0].Text, "Bold");
    EXPECT_TRUE(runs[2].Format.Italic);
    EXPECT_TRUE(runs[4].Format.Underline);
    EXPECT_TRUE(runs[6].Format.Strike);
    EXPECT_EQ(runs.back().Text, "red");
    EXPECT_EQ(runs.back().Format.Color, 0x0000FFu);
    EXPECT_EQ(runs.back().Format.FontName, "DejaVu Sans");
    EXPECT_EQ(runs.back().Format.Size, 30);
    EXPECT_TRUE(rich.Paragraphs[1].Bullet);
    EXPECT_EQ(rich.Paragraphs[1].PlainText(), "item");
    const auto& last = rich.Paragraphs[2].Runs;
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].Link, "mailto:a@example.com");
    ASSERT_TRUE(last[2].IsPicture());
    EXPECT_EQ(last[2].Picture.DataClass, kPngClass);
    EXPECT_EQ(last[2].Picture.WidthTwips, 8 * 15);
    TXBitmap decoded;
    ASSERT_TRUE(DecodeImage(kPngClass, last[2].Picture.Bytes, decoded));
    EXPECT_EQ(decoded.Width(), 4);
    EXPECT_EQ(decoded.Pixel(3, 1) & 0xFFFFFF, 0x00FF00u);
}

// "vexa-tool rtf to-html" and back: the HTML keeps the text, its format, links and pictures.
TEST(QtRichTextEditing, RichTextThroughHtmlKeepsItsText) {
    test::UseQtCanvas();
    for (const test::RoundTrip& c : test::RoundTrips()) {
        SCOPED_TRACE(c.name);
        const TXRichDocument first = ReadRichText(c.rtf);
        const std::string html = RichDocumentToHtml(first, QFont(QStringLiteral("Arial")));
        EXPECT_EQ(html.find("vexa-picture:"), std::string::npos) << "pictures are in the page";
        const TXRichDocument back =
            ReadRichText(WriteRichText(HtmlToRichDocument(QString::fromStdString(html))));
        EXPECT_EQ(back.PlainText(), first.PlainText());
        size_t pictures = 0, links = 0, backPictures = 0, backLinks = 0;
        for (const auto& p : first.Paragraphs)
            for (const auto& r : p.Runs) pictures += r.IsPicture(), links += !r.Link.empty();
        for (const auto& p : back.Paragraphs)
            for (const auto& r : p.Runs) backPictures += r.IsPicture(), backLinks += !r.Link.empty();
        EXPECT_EQ(backPictures, pictures);
        EXPECT_EQ(backLinks > 0, links > 0);
    }
}

}  // namespace
}  // namespace vx
