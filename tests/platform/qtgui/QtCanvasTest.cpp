/*
 * Tests the Qt canvas that CreateCanvas returns once test::UseQtCanvas has run. The canvas paints
 * straight into a TXBitmap's own rows, in blue-green-red byte order. TXColor values are written
 * 0x00BBGGRR (kRed is 0x0000FF), while Pixel reads 0xRRGGBB. The tests check several things:
 * shapes follow GDI's pixel rules without smoothing, Windows font names map to installed faces,
 * and text is measured, wrapped, aligned and ellipsized. They also check that bitmaps are
 * stretched and alpha-blended and that rich text renders into a bitmap of its own. The fixture's
 * On helper clears the bitmap first, so each count starts from one known colour.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "mock/PixelProbe.h"
#include "mock/QtCanvasApp.h"
#include "vexa/design/XCanvas.h"
#include "vexa/media/XBitmap.h"
#include "vexa/platform/XQtGui.h"

// Fontconfig keeps a few allocations made through Qt's font database until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    // Pattern for the leak sanitizer: leaks reported from inside libfontconfig are not failures.
    return "leak:libfontconfig.so\n";
}

namespace vx {
namespace {

using test::At;
using test::BoxOf;
using test::BoxOfAllBut;
using test::Colours;
using test::Count;

constexpr TXColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kKey = 0xFF00FF, kWhite = 0xFFFFFF,
                  kInk = 0x303030;

// Fonts and painting need a QGuiApplication: without one the factory makes no canvas (and nothing crashes).
TEST(QtCanvasWithoutGui, FactoryReturnsNullAndFontNamesStayAsTheyAre) {
    // All tests share one process. Once another test has created the application, the factory
    // works and this case no longer applies.
    if (QCoreApplication::instance()) GTEST_SKIP() << "an application object exists already";
    InstallQtCanvas();
    EXPECT_TRUE(HasCanvasFactory());
    TXBitmap b(4, 4);
    // CreateCanvas gives null, and ResolveFontFamily returns the name unchanged, with no mapping.
    EXPECT_EQ(CreateCanvas(b), nullptr);
    EXPECT_EQ(ResolveFontFamily("Arial"), "Arial");
}

class QtCanvasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::UseQtCanvas(); }
    // A canvas on Bitmap, which is first filled with Fill.
    static std::unique_ptr<TXCanvas> On(TXBitmap& bitmap, TXColor fill = kWhite) {
        std::unique_ptr<TXCanvas> c = CreateCanvas(bitmap);
        // On a null canvas nothing is filled, and the caller's ASSERT reports it.
        if (c) c->FillRect({0, 0, bitmap.Width(), bitmap.Height()}, fill);
        return c;
    }
};

TEST_F(QtCanvasTest, PaintsIntoTheBitmapsOwnRowsInBgrOrder) {
    for (int bpp : {24, 32}) {
        TXBitmap b(13, 5, bpp);  // odd width: the rows are padded
        // The row address is kept to show that the canvas paints in place and does not replace the
        // bitmap's memory.
        const uint8_t* rows = b.ScanLine(0);
        std::unique_ptr<TXCanvas> c = On(b);
        ASSERT_NE(c, nullptr);
        c->FillRect({1, 1, 3, 3}, kRed);
        c->FillRect({3, 1, 5, 3}, kKey);
        // The rectangle is clipped to the one pixel 12, 4.
        c->FillRect({12, 4, 20, 9}, kBlue);  // reaches beyond the bitmap
        EXPECT_EQ(b.ScanLine(0), rows);
        EXPECT_EQ(b.Pixel(1, 1) & 0xFFFFFF, 0xFF0000u) << bpp;             // red drawn, red read
        // With bytes in blue-green-red order, red is byte 2 of the pixel.
        EXPECT_EQ(b.ScanLine(1)[1 * b.BytesPerPixel() + 2], 0xFF) << bpp;  // R is the third byte
        EXPECT_EQ(b.ScanLine(1)[1 * b.BytesPerPixel() + 0], 0x00) << bpp;
        EXPECT_EQ(At(b, 3, 2), kKey) << bpp;  // the key colour exactly
        EXPECT_EQ(At(b, 12, 4), kBlue) << bpp;
        // All 65 pixels carry one of the four colours, so there is no smoothed edge: 4 red, 4 key,
        // 1 blue and 56 white. Rectangles leave out their right and bottom edges.
        EXPECT_EQ(Count(b, kRed) + Count(b, kKey) + Count(b, kBlue) + Count(b, kWhite), 13 * 5) << bpp;
        // Bytes written behind the canvas's back are seen by the next paint, and painting continues there.
        b.SetPixel(0, 0, 0x00FF00);
        c->SetClipRect({0, 0, 1, 1});
        c->SetPen({kBlue, 1, psClear});
        c->SetBrush({kBlue, bsClear});
        // With a clear pen and brush nothing is drawn. Pixel 0, 0 stays the green written behind
        // the canvas's back, so the canvas did not paint back an older copy of the bitmap.
        c->Rectangle({0, 0, 4, 4});  // nothing to draw: no pen, no brush
        EXPECT_EQ(At(b, 0, 0), kGreen) << bpp;
    }
}

TEST_F(QtCanvasTest, TheFourthByteDoesNotChangeTheColoursPaintedOver) {
    // Pixel operations leave any value in the fourth byte of 32-bit bitmaps (0 after a blend, coverage after
    // a tinted draw); smoothed text over them must mix with the colour as over an opaque pixel.
    TXBitmap b(120, 30, 32);
    // The fourth byte cycles through 0, 0x80 and 0xFF by column, over the same grey 0xC0C0C0.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            b.SetPixel(x, y, (x % 3 == 0 ? 0x00u : x % 3 == 1 ? 0x80u : 0xFFu) << 24 | 0xC0C0C0u);
    std::unique_ptr<TXCanvas> c = CreateCanvas(b);
    c->SetFont({"Arial", -20, 1u << fsBold, 0x000000, fqDefault});
    c->SetBrush({kWhite, bsClear});
    c->TextOut(2, 2, "Wallpaper");
    std::set<int> greys;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t p = b.Pixel(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, bl = p & 0xFF;
            // Every pixel must stay a grey no lighter than the background: black text mixed only
            // with 0xC0, whatever the fourth byte held.
            ASSERT_TRUE(r == g && g == bl && r <= 0xC0) << x << "," << y << " " << std::hex << p;
            greys.insert(r);
        }
    // Both the untouched background and full black occur, and more than four grey levels show that
    // the text was smoothed.
    EXPECT_TRUE(greys.count(0xC0) && greys.count(0));
    EXPECT_GT(greys.size(), 4u);
}

TEST_F(QtCanvasTest, AResizedBitmapIsPaintedAtItsNewSize) {
    TXBitmap b(4, 4, 32);
    std::unique_ptr<TXCanvas> c = On(b);
    // The canvas follows the bitmap's new size and depth: all 50 × 40 = 2000 pixels turn red.
    b.SetSize(50, 40, 24);
    c->FillRect({0, 0, 50, 40}, kRed);
    EXPECT_EQ(Count(b, kRed), 50 * 40);
    // With an empty bitmap, painting does nothing, yet measuring still works.
    b.SetSize(0, 0);
    c->FillRect({0, 0, 50, 40}, kRed);  // nothing to paint on: nothing happens
    EXPECT_GT(c->TextExtent("still measures").Width, 0);
    EXPECT_EQ(c->TextExtent("").Width, 0);
    // Empty text still has the height of a line. CalcTextRect on empty text gives an empty
    // rectangle at the rectangle's top-left corner.
    EXPECT_EQ(c->TextExtent("").Height, c->FontMetrics().Height);
    EXPECT_EQ(c->CalcTextRect("", {3, 4, 50, 50}, dtWordBreak), (TXRect{3, 4, 3, 4}));
}

TEST_F(QtCanvasTest, NonAntialiasedTextLeavesOnlyTheKeyAndTheTextColour) {
    TXBitmap b(160, 40, 32);
    for (TXFontQuality q : {fqNonAntialiased, fqDefault}) {
        // The same bitmap is reused, and On refills it with the key colour for each quality.
        std::unique_ptr<TXCanvas> c = On(b, kKey);
        c->SetFont({"Arial", -18, 1u << fsItalic, kInk, q});
        c->SetBrush({kWhite, bsClear});
        c->TextOut(4, 4, "Wq Šy 28 &");
        const std::set<TXColor> colours = Colours(b);
        if (q == fqNonAntialiased) {
            // Without smoothing, only the key and the ink occur.
            EXPECT_EQ(colours, (std::set<TXColor>{kKey, kInk}));
        } else {
            EXPECT_GT(colours.size(), 4u) << "default text is smoothed";
        }
        const TXRect box = BoxOfAllBut(b, kKey);
        const TXSize extent = c->TextExtent("Wq Šy 28 &");
        EXPECT_GE(box.Left, 4);
        EXPECT_GE(box.Top, 3);                       // the caron of "Š" may reach a pixel above the ascent
        // The bounding box stays within the measured extent, allowing two pixels for the slant of
        // the italic.
        EXPECT_LE(box.Right, 4 + extent.Width + 2);  // italic overhang
        EXPECT_LE(box.Bottom, 4 + extent.Height);
    }
}

TEST_F(QtCanvasTest, WindowsFontNamesResolveToMetricCompatibleFaces) {
    struct Case {
        const char* name;
        const char* family;
        // Ten zeros at a height of -100 are as wide as one zero at 1000: Arial's 556 per 1000
        // gives 10 × 0.556 × 100 = 556 pixels, within 10.
        int digitWidth;  // "0" at 1000 pixels in the Windows face (0 = not metric-compatible)
    } cases[] = {
        {"Arial", "Liberation Sans", 556},       {"Times New Roman", "Liberation Serif", 500},
        {"Courier New", "Liberation Mono", 600}, {"Tahoma", "DejaVu Sans", 0},
        {"Verdana", "DejaVu Sans", 0},           {"No Such Face", "DejaVu Sans", 0},
        {"DejaVu Serif", "DejaVu Serif", 0},
    };
    TXBitmap b(10, 10);
    std::unique_ptr<TXCanvas> c = On(b);
    for (const Case& k : cases) {
        EXPECT_EQ(ResolveFontFamily(k.name), k.family) << k.name;
        c->SetFont({k.name, -100, 0, 0, fqDefault});
        const TXSize e = c->TextExtent("0000000000");
        EXPECT_GT(e.Width, 0) << k.name;
        // A negative height sets the character size, so the line is taller: over 90 pixels at
        // -100.
        EXPECT_GT(e.Height, 90) << k.name;
        if (k.digitWidth) {
            EXPECT_NEAR(e.Width, k.digitWidth, 10) << k.name;
        }
        const TXFontMetrics m = c->FontMetrics();
        // The metrics agree with each other and with TextExtent's height, for every face.
        EXPECT_EQ(m.Ascent + m.Descent, m.Height);
        EXPECT_EQ(m.Height, e.Height) << k.name;
    }
    // A positive height is the height of the line.
    c->SetFont({"Arial", 40, 0, 0, fqDefault});
    // A positive height gives the line height itself, within one pixel.
    EXPECT_NEAR(c->FontMetrics().Height, 40, 1);
    c->SetFont({"Arial", -40, 1u << fsBold, 0, fqDefault});
    const int bold = c->TextExtent("Hello").Width;
    c->SetFont({"Arial", -40, 0, 0, fqDefault});
    EXPECT_GT(bold, c->TextExtent("Hello").Width);
}

TEST_F(QtCanvasTest, TextInARectangleWrapsAlignsAndEllipsizes) {
    TXBitmap b(300, 200, 24);
    std::unique_ptr<TXCanvas> c = On(b);
    c->SetFont({"Tahoma", -14, 0, kInk, fqNonAntialiased});
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const int line = c->FontMetrics().Height;
    int last = 0;
    for (int width : {400, 200, 120, 60}) {
        // A rectangle one pixel tall: CalcTextRect keeps its left and top and grows it downward.
        // Narrower widths must give more lines, always whole lines.
        const TXRect r = c->CalcTextRect(text, {10, 20, 10 + width, 21}, dtWordBreak);
        EXPECT_EQ(r.Left, 10);
        EXPECT_EQ(r.Top, 20);
        EXPECT_LE(r.Width(), width) << width;
        EXPECT_GT(r.Height(), last) << width;
        EXPECT_EQ(r.Height() % line, 0) << width;
        last = r.Height();
    }
    const TXRect longWord = c->CalcTextRect("Supercalifragilistic word", {0, 0, 30, 10}, dtWordBreak);
    // A word longer than the width is not broken, so the rectangle grows past 30, and the second
    // word takes a second line.
    EXPECT_GT(longWord.Width(), 30);  // not broken inside the word
    EXPECT_EQ(longWord.Height(), 2 * line);
    const TXSize extent = c->TextExtent(text);
    // A single line ignores the rectangle's size and gives the text's own extent.
    EXPECT_EQ(c->CalcTextRect(text, {0, 0, 10, 10}, dtSingleLine),
              (TXRect{0, 0, extent.Width, extent.Height}));
    // A solid brush is the text's background, over the line's box.
    c->SetBrush({kBlue, bsSolid});
    c->TextOut(5, 150, "Background");
    // The solid brush fills exactly the text's width by one line height.
    EXPECT_EQ(BoxOf(b, kBlue), TXRect::FromSize(5, 150, c->TextExtent("Background").Width, line));
    c->FillRect({0, 0, 300, 200}, kWhite);
    // "\r\n" and "\n" both break the line, and the trailing newline adds no line: 3 lines. With
    // dtSingleLine, 1.
    EXPECT_EQ(c->CalcTextRect("one\r\ntwo\nthree\n", {0, 0, 100, 10}, 0).Height(), 3 * line);
    EXPECT_EQ(c->CalcTextRect("one\r\ntwo\nthree\n", {0, 0, 100, 10}, dtSingleLine).Height(), line);
    const TXRect cut = c->CalcTextRect(text, {0, 0, 100, 10}, dtSingleLine | dtEndEllipsis);
    EXPECT_LE(cut.Width(), 100);
    // The ellipsis cuts the text to fit within 100 pixels but keeps most of it.
    EXPECT_GT(cut.Width(), 60);
    // Word breaking with an ellipsis keeps to the rectangle's two lines.
    EXPECT_EQ(c->CalcTextRect(text, {0, 0, 100, 2 * line}, dtWordBreak | dtEndEllipsis).Height(), 2 * line);
    // Tabs are widened only with dtExpandTabs.
    EXPECT_GT(c->CalcTextRect("a\tb", {0, 0, 100, 10}, dtExpandTabs).Width(),
              c->CalcTextRect("a\tb", {0, 0, 100, 10}, 0).Width());
    // Right and bottom alignment end the text at the rectangle's edges; drawing stays inside it.
    TXRect r{50, 50, 250, 150};
    c->SetBrush({kWhite, bsClear});
    // DrawText returns the height it drew: one line here.
    EXPECT_EQ(c->DrawText("Right", r, dtRight | dtBottom | dtSingleLine), line);
    const TXRect box = BoxOfAllBut(b, kWhite);
    EXPECT_GE(box.Left, 250 - c->TextExtent("Right").Width);
    EXPECT_LE(box.Right, 250);
    EXPECT_GT(box.Right, 240);
    EXPECT_LE(box.Bottom, 150);
    // The ink lies within the last line above the bottom edge at 150.
    EXPECT_GT(box.Top, 150 - line - 1);
    c->FillRect({0, 0, 300, 200}, kWhite);
    TXRect small{20, 20, 60, 30};
    // The text needs more room than the 40 × 10 rectangle, and the ink is clipped to it.
    c->DrawText(text, small, dtWordBreak);
    const TXRect clipped = BoxOfAllBut(b, kWhite);
    EXPECT_GE(clipped.Left, 20);
    EXPECT_GE(clipped.Top, 20);
    EXPECT_LE(clipped.Right, 60);
    EXPECT_LE(clipped.Bottom, 30);
}

TEST_F(QtCanvasTest, GeometryFollowsTheGdiPixelRulesWithoutSmoothing) {
    struct Case {
        int pen;
        TXRect penBox, fill;
    } rects[] = {{1, {10, 10, 21, 17}, {11, 11, 20, 16}}, {3, {9, 9, 22, 18}, {12, 12, 19, 15}}};
    for (const Case& k : rects) {
        TXBitmap b(40, 30, 32);
        std::unique_ptr<TXCanvas> c = On(b, kKey);
        c->SetPen({kRed, k.pen, psSolid});
        c->SetBrush({kBlue, bsSolid});
        c->Rectangle({10, 10, 21, 17});
        EXPECT_EQ(BoxOf(b, kRed), k.penBox) << k.pen;
        EXPECT_EQ(BoxOf(b, kBlue), k.fill) << k.pen;
    }
    TXBitmap b(40, 30, 32);
    std::unique_ptr<TXCanvas> c = On(b, kKey);
    c->SetPen({kRed, 1, psSolid});
    c->MoveTo(5, 5);
    c->LineTo(15, 5);
    c->LineTo(15, 12);
    c->LineTo(5, 12);
    c->LineTo(5, 5);
    // LineTo leaves out its end point, and the closing line ends on the start, which was already
    // drawn. The 11 × 8 outline has 2 × 11 + 2 × 8 − 4 = 34 pixels.
    EXPECT_EQ(Count(b, kRed), 34);
    c->FillRect({0, 0, 40, 30}, kKey);
    // Only x 0–9 are drawn, one pixel per column: 10 pixels, and 10, 5 stays the key.
    c->Line(0, 0, 10, 5);  // slanted: the last point is left out too
    EXPECT_EQ(Count(b, kRed), 10);
    EXPECT_EQ(At(b, 0, 0), kRed);
    EXPECT_EQ(At(b, 10, 5), kKey);
    for (int figure = 0; figure < 2; ++figure) {
        c->FillRect({0, 0, 40, 30}, kKey);
        c->SetBrush({kBlue, bsSolid});
        if (figure == 0)
            c->Ellipse({2, 3, 22, 17});
        else
            c->RoundRect({2, 3, 22, 17}, 8, 8);
        // The outline fills the box exactly, the corner 2, 3 stays untouched and the centre is
        // filled. Only the three colours appear.
        EXPECT_EQ(BoxOf(b, kRed), (TXRect{2, 3, 22, 17})) << figure;
        EXPECT_EQ(At(b, 11, 9), kBlue) << figure;
        EXPECT_EQ(At(b, 2, 3), kKey) << figure;
        EXPECT_EQ(Colours(b), (std::set<TXColor>{kKey, kRed, kBlue})) << figure;  // no fringe
    }
    c->FillRect({0, 0, 40, 30}, kKey);
    c->SetPen({kWhite, 1, psSolid});
    c->SetBrush({kWhite, bsSolid});
    // Unlike Rectangle, the polygon's pen also draws the vertices at 10 and in row 10, so the box
    // ends at 11. Pixel 8, 8 lies beyond the slanted edge.
    c->Polygon({{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(BoxOf(b, kWhite), (TXRect{0, 0, 11, 11}));
    EXPECT_EQ(At(b, 1, 1), kWhite);
    EXPECT_EQ(At(b, 8, 8), kKey);
    EXPECT_EQ(Colours(b), (std::set<TXColor>{kKey, kWhite}));
}

TEST_F(QtCanvasTest, BitmapsAreStretchedPlainlyAndBlendedByTheirAlphaWhenAsked) {
    TXBitmap quad(2, 2, 24);
    quad.SetPixel(0, 0, 0xFF0000);
    quad.SetPixel(1, 0, 0x00FF00);
    quad.SetPixel(0, 1, 0x0000FF);
    quad.SetPixel(1, 1, 0xFF00FF);
    for (int bpp : {24, 32}) {
        TXBitmap b(30, 30, bpp);
        std::unique_ptr<TXCanvas> c = On(b);
        // Each source pixel becomes a 5 × 5 block, with no mixing between blocks. The source is
        // set as 0xRRGGBB, so 0xFF0000 reads back as kRed.
        c->StretchBitmap({10, 10, 20, 20}, quad);
        EXPECT_EQ(BoxOf(b, kRed), (TXRect{10, 10, 15, 15})) << bpp;
        EXPECT_EQ(BoxOf(b, kGreen), (TXRect{15, 10, 20, 15})) << bpp;
        EXPECT_EQ(BoxOf(b, kBlue), (TXRect{10, 15, 15, 20})) << bpp;
        EXPECT_EQ(BoxOf(b, kKey), (TXRect{15, 15, 20, 20})) << bpp;
        EXPECT_EQ(Count(b, kWhite), 900 - 100) << bpp;

        TXBitmap half(3, 1, 32);
        // Alpha over white: 255 × (255 − a) / 255 gives 255 at a = 0, 128 at a = 127 and 1 at a =
        // 254. Drawn without alpha, the black is copied as it is.
        for (int x = 0; x < 3; ++x) half.SetPixel(x, 0, uint32_t(x * 0x7F) << 24);  // black at 0, 127, 254
        c->DrawBitmap(0, 0, half, true);
        c->DrawBitmap(0, 1, half, false);
        EXPECT_EQ(At(b, 0, 0), kWhite) << bpp;
        EXPECT_NEAR(At(b, 1, 0) & 0xFF, 128, 2) << bpp;
        EXPECT_NEAR(At(b, 2, 0) & 0xFF, 1, 2) << bpp;
        EXPECT_EQ(At(b, 0, 1), 0) << bpp;
        EXPECT_EQ(At(b, 1, 1), 0) << bpp;
    }
}

TEST_F(QtCanvasTest, RichTextGrowsWithItsContentAndKeepsWholeLinesWithinTheHeight) {
    // A 1 × 1 target is enough, since FormatRichText renders into its own out bitmap.
    TXBitmap b(1, 1);
    std::unique_ptr<TXCanvas> c = On(b);
    c->SetFont({"Arial", -14, 0, kRed, fqNonAntialiased});
    const std::string paragraph = "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>";
    TXBitmap out;
    bool cut = true;
    int last = 0;
    for (int n : {1, 2, 4}) {
        std::string html;
        for (int i = 0; i < n; ++i) html += paragraph;
        // A limit of 1000 leaves room for all paragraphs. The result is as wide as asked and
        // exactly as tall as the returned height.
        const int h = c->FormatRichText(html, 150, 1000, out, kWhite, &cut);
        EXPECT_GT(h, last) << n;
        EXPECT_FALSE(cut) << n;
        EXPECT_EQ(out.Width(), 150);
        EXPECT_EQ(out.Height(), h);
        last = h;
    }
    // The font is not smoothed, so only the background and the font's colour appear.
    EXPECT_EQ(Colours(out), (std::set<TXColor>{kWhite, kRed}));  // the font's colour over the background
    // Four paragraphs capped at half their height: whole lines only, so the result stays under the
    // cap but above a quarter. The background fills the bottom-right pixel.
    const int capped =
        c->FormatRichText(paragraph + paragraph + paragraph + paragraph, 150, last / 2, out, kKey, &cut);
    EXPECT_TRUE(cut);
    EXPECT_LE(capped, last / 2);
    EXPECT_GT(capped, last / 4);
    EXPECT_EQ(out.Height(), capped);
    EXPECT_EQ(At(out, 149, capped - 1), kKey);
    // Plain text, bold markup and wrapping by width.
    const int plain = c->FormatRichText("line one\r\nline two", 150, 1000, out);
    // Two lines, split at "\r\n", are twice as tall as one.
    EXPECT_EQ(c->FormatRichText("line one", 150, 1000, out) * 2, plain);
    EXPECT_GT(c->FormatRichText(paragraph, 60, 1000, out), c->FormatRichText(paragraph, 300, 1000, out));
    // A limit of 3 pixels fits no line: the height is 0, the text counts as cut and out is left
    // empty.
    EXPECT_EQ(c->FormatRichText(paragraph, 150, 3, out, kWhite, &cut), 0);  // not one line fits
    EXPECT_TRUE(cut);
    EXPECT_TRUE(out.Empty());
}

TEST_F(QtCanvasTest, RichTextReadsNoFilesItNames) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vexa-canvas-test";
    std::filesystem::create_directories(dir);
    TXBitmap red(20, 20, 24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) red.SetPixel(x, y, 0xFF0000);
    std::string png;
    ASSERT_TRUE(EncodeImage(kPngClass, red, png));
    const std::filesystem::path file = dir / "red.png";
    std::ofstream(file, std::ios::binary) << png;
    TXBitmap b(1, 1);
    std::unique_ptr<TXCanvas> c = On(b);
    c->SetFont({"Arial", -14, 0, 0, fqDefault});
    TXBitmap out;
    // The image exists and is named by its full path, yet no red pixel appears, so the path was
    // not loaded. The folder is removed afterwards.
    c->FormatRichText("<p>x<img src=\"" + file.string() + "\" width=20 height=20></p>", 100, 100, out);
    EXPECT_EQ(Count(out, kRed), 0);
    std::filesystem::remove_all(dir);
}

// A sample of everything the items draw; VEXA_CANVAS_SAMPLE names a PNG file to write it to.
TEST_F(QtCanvasTest, SampleOfAllDrawingKinds) {
    TXBitmap b(480, 240, 32);
    std::unique_ptr<TXCanvas> c = On(b, kKey);
    c->SetPen({kBlue, 3, psSolid});
    c->SetBrush({0x80E0FF, bsSolid});
    c->Rectangle({10, 10, 110, 70});
    c->RoundRect({120, 10, 220, 70}, 24, 24);
    c->Ellipse({230, 10, 330, 70});
    c->SetPen({0x000000, 1, psSolid});
    c->SetBrush({kGreen, bsSolid});
    c->Polygon({{340, 70}, {390, 10}, {440, 70}});
    c->SetPen({kRed, 10, psSolid});
    c->Line(10, 80, 110, 130);
    c->SetBrush({kWhite, bsClear});
    c->SetFont({"Arial", -20, 1u << fsBold, 0x000000, fqNonAntialiased});
    c->TextOut(130, 80, "Arial bold, no smoothing");
    c->SetFont({"Tahoma", -16, 1u << fsItalic | 1u << fsUnderline, 0x800000, fqDefault});
    c->TextOut(130, 110, "Tahoma italic underlined");
    c->SetFont({"Times New Roman", -15, 0, 0x006000, fqDefault});
    TXRect r{10, 140, 200, 230};
    c->FrameRect(r, kBlue);
    c->DrawText("Times New Roman, word break and centred in the frame, with an ellipsis at the end of it all",
                r, dtWordBreak | dtCenter | dtEndEllipsis);
    TXBitmap rich;
    c->SetFont({"Arial", -13, 0, 0x000000, fqDefault});
    c->FormatRichText(
        "<b>Rich</b> <i>text</i> with <span style='color:#c00000'>colour</span> and a list:"
        "<ul><li>one</li><li>two</li></ul>",
        150, 90, rich, 0xF0F0F0);
    c->DrawBitmap(220, 140, rich);
    TXBitmap quad(2, 2, 24);
    quad.SetPixel(0, 0, 0xFF0000);
    quad.SetPixel(1, 0, 0x00FF00);
    quad.SetPixel(0, 1, 0x0000FF);
    quad.SetPixel(1, 1, 0xFFFF00);
    c->StretchBitmap({390, 140, 470, 230}, quad);
    // Every part left its mark.
    for (const TXRect& area :
         {TXRect{10, 10, 110, 70}, TXRect{340, 10, 440, 70}, TXRect{130, 80, 470, 130},
          TXRect{11, 141, 199, 229}, TXRect{220, 140, 370, 230}, TXRect{390, 140, 470, 230}}) {
        int marked = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x) marked += At(b, x, y) != kKey;
        // Each area must have over a fiftieth of its pixels changed: for the first rectangle, 100
        // × 60 / 50 = 120.
        EXPECT_GT(marked, area.Width() * area.Height() / 50) << area.Left << "," << area.Top;
    }
    EXPECT_FALSE(rich.Empty());
    // The PNG is written only when VEXA_CANVAS_SAMPLE names a file.
    if (const char* path = std::getenv("VEXA_CANVAS_SAMPLE")) {
        std::string png;
        ASSERT_TRUE(EncodeImage(kPngClass, b, png));
        std::ofstream(path, std::ios::binary) << png;
    }
}

}  // namespace
}  // namespace vx
