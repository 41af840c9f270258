#include <gtest/gtest.h>

#include "mock/PixelProbe.h"
#include "vexa/design/XFixedMetricsCanvas.h"
#include "vexa/media/XBitmap.h"

namespace vx {
namespace {

using test::At;
using test::BoxOf;
using test::Count;

// TXColor keeps red in the low byte, while raw pixel reads give 0xRRGGBB. So kRed reads back as
// 0xFF0000 and kBlue as 0x0000FF, and kKey and kWhite are the same either way.
constexpr TXColor kRed = 0x0000FF, kBlue = 0xFF0000, kKey = 0xFF00FF, kWhite = 0xFFFFFF;

struct Surface {
    // The bitmap is declared before the canvas, so it exists when the canvas binds to it with 6 ×
    // 10 cells. The white fill makes every pixel the test leaves undrawn read as kWhite.
    explicit Surface(int w = 40, int h = 30, int bpp = 32) : bitmap(w, h, bpp), canvas(bitmap, 6, 10) {
        canvas.FillRect({0, 0, w, h}, kWhite);
    }
    TXBitmap bitmap;
    TXFixedMetricsCanvas canvas;
};

// The factory is process-wide state, so the test installs one and sets it back to null at the end
// for the tests that follow.
TEST(CanvasFactory, NullUntilInstalledThenBoundToTheBitmap) {
    TXBitmap b(4, 4);
    SetCanvasFactory(nullptr);
    EXPECT_FALSE(HasCanvasFactory());
    EXPECT_EQ(CreateCanvas(b), nullptr);
    SetCanvasFactory([](TXBitmap& bitmap) { return std::make_unique<TXFixedMetricsCanvas>(bitmap); });
    std::unique_ptr<TXCanvas> c = CreateCanvas(b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(&c->Bitmap(), &b);
    c->FillRect({1, 1, 2, 2}, kRed);
    EXPECT_EQ(At(b, 1, 1), kRed);
    SetCanvasFactory(nullptr);
    EXPECT_EQ(CreateCanvas(b), nullptr);
}

// The height is -(points × dpi / 72) rounded to nearest: 8 × 96 / 72 = 10.67 gives -11, 16 × 120 /
// 72 = 26.67 gives -27, and negative points give a positive height.
TEST(CanvasFont, PointsBecomeANegativeCharacterHeightRoundedLikeMulDiv) {
    struct Case {
        int points, dpi, height;
    } cases[] = {{8, 96, -11},   {10, 96, -13}, {9, 96, -12}, {12, 72, -12},
                 {16, 120, -27}, {0, 96, 0},    {-8, 96, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(FontHeightFromPoints(c.points, c.dpi), c.height) << c.points << "@" << c.dpi;
    TXFontObject object;
    object.Name = "Tahoma";
    object.Size = 10;
    object.Style = 1u << fsBold | 1u << fsStrikeOut;
    object.Color = kRed;
    const TXCanvasFont f = TXCanvasFont::FromObject(object, 96, fqNonAntialiased);
    EXPECT_EQ(f.Name, "Tahoma");
    EXPECT_EQ(f.Height, -13);
    EXPECT_TRUE(f.Has(fsBold) && f.Has(fsStrikeOut) && !f.Has(fsItalic) && !f.Has(fsUnderline));
    EXPECT_EQ(f.Color, kRed);
    EXPECT_EQ(f.Quality, fqNonAntialiased);
}

// clNone draws nothing at either depth, whether it is passed to FillRect or set on the brush.
TEST(FixedMetricsCanvas, ColoursLandExactlyInBothDepthsAndNoColourDrawsNothing) {
    for (int bpp : {24, 32}) {
        Surface s(8, 4, bpp);
        s.canvas.FillRect({0, 0, 2, 4}, kKey);
        s.canvas.FillRect({2, 0, 4, 4}, kRed);
        s.canvas.FillRect({4, 0, 6, 4}, clNone);
        s.canvas.SetBrush({clNone, bsSolid});
        s.canvas.FillRect({6, 0, 8, 4});
        EXPECT_EQ(s.bitmap.Pixel(0, 0) & 0xFFFFFF, 0xFF00FFu) << bpp;
        EXPECT_EQ(s.bitmap.Pixel(2, 0) & 0xFFFFFF, 0xFF0000u) << bpp;  // red drawn, red read
        EXPECT_EQ(At(s.bitmap, 4, 0), kWhite) << bpp;
        EXPECT_EQ(At(s.bitmap, 6, 0), kWhite) << bpp;
    }
}

TEST(FixedMetricsCanvas, DrawingStaysInsideTheBitmapAndTheClipRectangle) {
    Surface s(20, 20);
    s.canvas.FillRect({-100, -100, 100, 100}, kRed);  // beyond every edge: clipped, no stray writes
    // 400 is every pixel of the 20 × 20 bitmap, so the oversized fill reached all of them and
    // nothing beyond.
    EXPECT_EQ(Count(s.bitmap, kRed), 400);
    s.canvas.SetClipRect({5, 5, 10, 8});
    EXPECT_EQ(s.canvas.ClipRect(), (TXRect{5, 5, 10, 8}));
    s.canvas.FillRect({0, 0, 20, 20}, kBlue);
    s.canvas.SetPen({kBlue, 3, psSolid});
    s.canvas.SetBrush({kBlue, bsSolid});
    s.canvas.SetFont({"Arial", -10, 0, kBlue, fqDefault});
    s.canvas.Line(-50, -40, 70, 60);
    s.canvas.Ellipse({-10, -10, 30, 30});
    TXRect r{-5, 0, 40, 20};
    s.canvas.DrawText("a long line of text", r, dtNoClip);
    EXPECT_EQ(BoxOf(s.bitmap, kBlue), (TXRect{5, 5, 10, 8}));
    s.canvas.ResetClip();
    EXPECT_EQ(s.canvas.ClipRect(), (TXRect{0, 0, 20, 20}));
    // A clip rectangle outside the bitmap is cut down to an empty one, and a later fill writes no
    // pixel.
    s.canvas.SetClipRect({30, 30, 40, 40});  // outside the bitmap: nothing may be drawn
    EXPECT_TRUE(s.canvas.ClipRect().IsEmpty());
    s.canvas.FillRect({0, 0, 20, 20}, kKey);
    EXPECT_EQ(Count(s.bitmap, kKey), 0);
}

TEST(FixedMetricsCanvas, RectanglePenCoversItsWidthAcrossTheEdgePixels) {
    struct Case {
        int pen;
        TXPenStyle style;
        TXRect penBox;  // bounding box of the outline
        TXRect fill;    // the brush's pixels inside it
    } cases[] = {
        {1, psSolid, {10, 10, 21, 17}, {11, 11, 20, 16}},
        {0, psSolid, {10, 10, 21, 17}, {11, 11, 20, 16}},  // width 0 draws 1 pixel wide
        {3, psSolid, {9, 9, 22, 18}, {12, 12, 19, 15}},
        {4, psSolid, {8, 8, 22, 18}, {12, 12, 18, 14}},  // two pixels outside, two inside
        {1, psClear, {}, {10, 10, 20, 16}},              // no pen: one column and row smaller
    };
    for (const Case& c : cases) {
        Surface s;
        s.canvas.SetPen({kRed, c.pen, c.style});
        s.canvas.SetBrush({kBlue, bsSolid});
        s.canvas.Rectangle({10, 10, 21, 17});
        EXPECT_EQ(BoxOf(s.bitmap, kRed), c.penBox) << c.pen;
        EXPECT_EQ(BoxOf(s.bitmap, kBlue), c.fill) << c.pen;
        EXPECT_EQ(Count(s.bitmap, kBlue), c.fill.Width() * c.fill.Height()) << c.pen;
    }
}

// LineTo leaves out its end point, so four sides of 10 and 7 pixels close a loop of 34 pixels. The
// diagonal from (0,0) to (10,5) likewise draws 10 pixels, starting at (0,0) and stopping short of
// (10,5).
TEST(FixedMetricsCanvas, LinesLeaveOutTheirLastPointSoAChainMeetsWithoutOverlap) {
    Surface s;
    s.canvas.SetPen({kRed, 1, psSolid});
    s.canvas.MoveTo(5, 5);
    s.canvas.LineTo(15, 5);
    s.canvas.LineTo(15, 12);
    s.canvas.LineTo(5, 12);
    s.canvas.LineTo(5, 5);
    EXPECT_EQ(s.canvas.PenPos(), (TXPoint{5, 5}));
    EXPECT_EQ(BoxOf(s.bitmap, kRed), (TXRect{5, 5, 16, 13}));
    EXPECT_EQ(Count(s.bitmap, kRed), 2 * 10 + 2 * 7);  // every corner once
    Surface d;
    d.canvas.SetPen({kBlue, 1, psSolid});
    d.canvas.Line(0, 0, 10, 5);
    EXPECT_EQ(Count(d.bitmap, kBlue), 10);
    EXPECT_EQ(At(d.bitmap, 0, 0), kBlue);
    EXPECT_EQ(At(d.bitmap, 10, 5), kWhite);
}

// The ellipse's and the rounded rectangle's outlines fill their rectangle's whole bounding box. A
// polygon's fill takes the pixels whose centres lie inside, while its outline reaches every
// vertex.
TEST(FixedMetricsCanvas, FiguresTouchTheEdgesOfTheirRectangle) {
    Surface s;
    s.canvas.SetPen({kRed, 1, psSolid});
    s.canvas.SetBrush({kBlue, bsSolid});
    s.canvas.Ellipse({2, 3, 22, 17});
    EXPECT_EQ(BoxOf(s.bitmap, kRed), (TXRect{2, 3, 22, 17}));
    EXPECT_EQ(At(s.bitmap, 11, 9), kBlue);  // centre
    EXPECT_EQ(At(s.bitmap, 2, 3), kWhite);  // corner outside the ellipse
    Surface r;
    r.canvas.SetPen({kRed, 1, psSolid});
    r.canvas.SetBrush({kBlue, bsSolid});
    r.canvas.RoundRect({2, 3, 22, 17}, 8, 8);
    EXPECT_EQ(BoxOf(r.bitmap, kRed), (TXRect{2, 3, 22, 17}));
    EXPECT_EQ(At(r.bitmap, 2, 3), kWhite);  // rounded corner
    EXPECT_EQ(At(r.bitmap, 11, 3), kRed);   // straight top edge
    Surface p;
    p.canvas.SetPen({kKey, 1, psClear});
    p.canvas.SetBrush({kKey, bsSolid});
    p.canvas.Polygon({{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(At(p.bitmap, 1, 1), kKey);
    EXPECT_EQ(At(p.bitmap, 8, 8), kWhite);
    EXPECT_EQ(BoxOf(p.bitmap, kKey), (TXRect{0, 0, 9, 9}));  // pixel centres inside
    p.canvas.SetPen({kRed, 1, psSolid});
    p.canvas.Polygon({{0, 0}, {10, 0}, {0, 10}});  // the outline passes through every corner
    EXPECT_EQ(BoxOf(p.bitmap, kRed), (TXRect{0, 0, 11, 11}));
    EXPECT_EQ(At(p.bitmap, 10, 0), kRed);
    EXPECT_EQ(At(p.bitmap, 0, 10), kRed);
}

TEST(FixedMetricsCanvas, TextMeasuresByCharactersAndWrapsAtSpaces) {
    Surface s(200, 100);
    // Cells are counted per UTF-8 character: five of them give 30 pixels.
    EXPECT_EQ(s.canvas.TextExtent("Šárka"), (TXSize{30, 10}));  // five characters, not seven bytes
    const TXFontMetrics m = s.canvas.FontMetrics();
    EXPECT_EQ(m.Ascent + m.Descent, m.Height);
    EXPECT_EQ(m.Height, 10);
    // Word break: the needed height grows as the width shrinks.
    const std::string text = "one two three four five";
    int last = 0;
    for (int width : {200, 80, 50, 30}) {
        const TXRect r = s.canvas.CalcTextRect(text, {5, 7, 5 + width, 8}, dtWordBreak);
        EXPECT_EQ(r.Left, 5);
        EXPECT_EQ(r.Top, 7);
        EXPECT_LE(r.Width(), std::max(width, 30)) << width;  // "three" alone overhangs 30
        EXPECT_GT(r.Height(), last) << width;
        last = r.Height();
    }
    EXPECT_EQ(last, 50);  // one word a line
    // Line breaks: new lines unless single line.
    EXPECT_EQ(s.canvas.CalcTextRect("ab\r\ncd\n", {0, 0, 100, 100}, 0).Height(), 20);
    EXPECT_EQ(s.canvas.CalcTextRect("ab\r\ncd\n", {0, 0, 100, 100}, dtSingleLine), (TXRect{0, 0, 42, 10}));
    EXPECT_EQ(s.canvas.CalcTextRect("", {0, 0, 100, 100}, 0), (TXRect{0, 0, 0, 0}));
    // The tab runs to column 8 and "b" adds one cell: 8 × 6 + 6 = 54.
    EXPECT_EQ(s.canvas.CalcTextRect("a\tb", {0, 0, 100, 100}, dtExpandTabs).Width(), 8 * 6 + 6);
}

// "abc" is 18 pixels wide, but its box ends one column short because each cell leaves its last
// column blank. Right alignment starts at 70 - 18 = 52, and centring starts at 10 + (60 - 18) / 2
// = 31 and 10 + (30 - 10) / 2 = 20.
TEST(FixedMetricsCanvas, TextIsPlacedByTheAlignmentFlags) {
    struct Case {
        uint32_t flags;
        TXRect box;  // the boxes of "abc" drawn into (10, 10, 70, 40)
    } cases[] = {
        {dtLeft | dtTop | dtSingleLine, {10, 10, 27, 20}},
        {dtRight | dtSingleLine, {52, 10, 69, 20}},
        {dtCenter | dtVCenter | dtSingleLine, {31, 20, 48, 30}},
        {dtBottom | dtSingleLine, {10, 30, 27, 40}},
    };
    for (const Case& c : cases) {
        Surface s(80, 50);
        s.canvas.SetFont({"Arial", -10, 0, kRed, fqNonAntialiased});
        s.canvas.SetBrush({kWhite, bsClear});
        TXRect r{10, 10, 70, 40};
        // DrawText returns the height of the text drawn, one line of 10 pixels.
        EXPECT_EQ(s.canvas.DrawText("abc", r, c.flags), 10);
        EXPECT_EQ(r, (TXRect{10, 10, 70, 40}));  // only dtCalcRect changes the rectangle
        EXPECT_EQ(BoxOf(s.bitmap, kRed), c.box) << c.flags;
        EXPECT_EQ(Count(s.bitmap, kRed), 3 * 5 * 10) << c.flags;  // three cells less their last column
    }
}

TEST(FixedMetricsCanvas, TextIsClippedToItsRectangleAndEllipsized) {
    Surface s(100, 40);
    s.canvas.SetFont({"Arial", 0, 0, kRed, fqDefault});
    TXRect r{0, 0, 30, 10};
    // Clipped to 30 pixels, five cells are drawn, and the last red column is 28.
    s.canvas.DrawText("abcdefgh", r, dtSingleLine);
    EXPECT_EQ(BoxOf(s.bitmap, kRed), (TXRect{0, 0, 29, 10}));  // the fifth cell's gap is at 29
    EXPECT_EQ(s.canvas.CalcTextRect("abcdefgh", {0, 0, 30, 10}, dtSingleLine | dtEndEllipsis).Width(), 30);
    // Word break with an ellipsis: the last line that fits ends in one when more text follows.
    EXPECT_EQ(s.canvas.CalcTextRect("aa bb cc dd", {0, 0, 18, 20}, dtWordBreak | dtEndEllipsis),
              (TXRect{0, 0, 18, 20}));
    Surface o(100, 40);
    o.canvas.SetFont({"Arial", 0, 0, kRed, fqDefault});
    o.canvas.SetBrush({kBlue, bsSolid});  // the text background
    // The background brush fills each cell's blank column, so at x 95 it shows blue between the
    // red cells starting at 90 and 96. The bitmap's edge at 100 cuts off the rest.
    o.canvas.TextOut(90, 5, "abcd");      // not clipped but to the bitmap
    EXPECT_EQ(BoxOf(o.bitmap, kRed), (TXRect{90, 5, 100, 15}));
    EXPECT_EQ(BoxOf(o.bitmap, kBlue), (TXRect{95, 5, 96, 15}));  // the gap between the cells
}

TEST(FixedMetricsCanvas, StretchAndAlphaDrawingOfBitmaps) {
    TXBitmap quad(2, 2, 24);
    quad.SetPixel(0, 0, 0xFF0000);
    quad.SetPixel(1, 0, 0x00FF00);
    quad.SetPixel(0, 1, 0x0000FF);
    quad.SetPixel(1, 1, 0xFF00FF);
    Surface s(30, 30);
    // Each source pixel becomes a 5 × 5 block. SetPixel takes raw 0xRRGGBB, so 0xFF0000 is matched
    // as kRed.
    s.canvas.StretchBitmap({10, 10, 20, 20}, quad);
    EXPECT_EQ(BoxOf(s.bitmap, kRed), (TXRect{10, 10, 15, 15}));
    EXPECT_EQ(BoxOf(s.bitmap, 0x00FF00), (TXRect{15, 10, 20, 15}));
    EXPECT_EQ(BoxOf(s.bitmap, kBlue), (TXRect{10, 15, 15, 20}));
    EXPECT_EQ(BoxOf(s.bitmap, kKey), (TXRect{15, 15, 20, 20}));
    // Stretching a bitmap onto itself is refused and leaves it unchanged.
    s.canvas.StretchBitmap({0, 0, 30, 30}, s.bitmap);  // its own bitmap: refused
    EXPECT_EQ(At(s.bitmap, 0, 0), kWhite);

    TXBitmap half(1, 1, 32);
    half.SetPixel(0, 0, 0x80000000);  // black at half opacity
    Surface a(4, 4);
    a.canvas.DrawBitmap(1, 1, half, true);
    a.canvas.DrawBitmap(2, 2, half, false);
    // Blending half-opaque black onto white gives 255 × 127 / 255 = 127, which is 0x7F in each
    // channel. Without blending the black is copied as it is.
    EXPECT_EQ(a.bitmap.Pixel(1, 1) & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(a.bitmap.Pixel(2, 2) & 0xFFFFFF, 0u);
}

// FormatRichText returns the height of the whole lines that fit within the height limit and sizes
// the output bitmap to the width by that height, with kKey as the background. The cut flag tells
// whether lines were left out. A width of 30 holds five cells, and "&amp;" becomes a single
// character, so "th&ee" fits on one line.
TEST(FixedMetricsCanvas, RichTextKeepsWholeLinesWithinTheHeight) {
    Surface s(10, 10);
    s.canvas.SetFont({"Arial", 0, 0, kRed, fqDefault});
    TXBitmap out;
    bool cut = true;
    // Five characters a line: "one", "two", "th&ee".
    EXPECT_EQ(s.canvas.FormatRichText("<p>one two</p><p>th&amp;ee</p>", 30, 100, out, kKey, &cut), 30);
    EXPECT_FALSE(cut);
    EXPECT_EQ(out.Width(), 30);
    EXPECT_EQ(out.Height(), 30);
    EXPECT_EQ(At(out, 29, 29), kKey);  // background
    EXPECT_EQ(At(out, 0, 0), kRed);
    // A limit of 25 holds only two whole 10-pixel lines, so 20 is returned and cut is set.
    EXPECT_EQ(s.canvas.FormatRichText("<p>one two</p><p>three</p>", 30, 25, out, kKey, &cut), 20);
    EXPECT_TRUE(cut);
    EXPECT_EQ(out.Height(), 20);
    EXPECT_EQ(s.canvas.FormatRichText("plain text", 60, 9, out, kKey, &cut), 0);  // no line fits
    EXPECT_TRUE(cut);
    EXPECT_TRUE(out.Empty());
    EXPECT_EQ(s.canvas.FormatRichText("", 60, 100, out, kKey, &cut), 0);
    EXPECT_FALSE(cut);
}

}  // namespace
}  // namespace vx
