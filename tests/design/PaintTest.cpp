/*
 * Checks how a page composites its items into a bitmap. Each test starts from a 64 × 48 green page
 * holding one red 20 × 20 fill item at (10, 10), changes one property, renders with RenderPage and
 * samples pixels with Rgb. Item colours are written with red in the low byte, while Rgb reads red
 * in the high byte, so the red fill reads back as 0xFF0000.
 */
#include <gtest/gtest.h>

#include "DesignTestUtil.h"

namespace vx {
namespace {

using test::MakePage;
using test::RenderPage;
using test::Rgb;
using test::TXFillItem;

class PaintTest : public ::testing::Test {
protected:
    // Both the page and its background item are green, so any pixel the item leaves alone reads
    // 0x00FF00.
    void SetUp() override {
        RegisterDesignClasses();
        page->BgColor = 0x00FF00;  // green page
        page->BackgroundItem()->BgColor = 0x00FF00;
        item = page->AddItem<TXFillItem>();
        item->Left = 10;
        item->Top = 10;
        item->Width = 20;
        item->Height = 20;
        item->Fill = 0x0000FF;  // red
    }
    std::unique_ptr<TXPageObject> page = MakePage(64, 48);
    TXFillItem* item = nullptr;
};

TEST_F(PaintTest, OpaqueItemOverThePage) {
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 15, 15), 0xFF0000u);
    EXPECT_EQ(Rgb(out, 5, 5), 0x00FF00u);
    EXPECT_EQ(Rgb(out, 30, 30), 0x00FF00u);  // right and bottom edges are outside
}

TEST_F(PaintTest, InvisibleItemsAreLaidOutButNotPainted) {
    item->SetBoolValue(0, false);
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 15, 15), 0x00FF00u);
    // Layout still runs for the hidden item and gives its full width, but the item is never
    // painted.
    EXPECT_EQ(item->LaidWidth(), 20);
    EXPECT_EQ(item->PaintCount(), 0);
}

TEST_F(PaintTest, KeyColourPixelsLeaveTheTargetAtEveryOpacity) {
    item->Inset = 5;  // the buffer's border stays the key colour (magenta)
    // Pixel (11, 11) lies in the 5-pixel inset border and (15, 15) in the painted content, so the
    // border must vanish even at alpha 1 and 255.
    for (int alpha : {1, 128, 254, 255}) {
        item->SetByteValue(0, static_cast<uint8_t>(alpha));
        TXBitmap out = RenderPage(*page);
        EXPECT_EQ(Rgb(out, 11, 11), 0x00FF00u) << alpha;
        EXPECT_NE(Rgb(out, 15, 15), 0x00FF00u) << alpha;
    }
    // A named key colour works the same way; magenta is then an ordinary colour.
    item->SetColorValue(0, 0x0000FF);
    // The loop left byte value 0 at 255, so this render is opaque and the content reads back as
    // exact magenta.
    item->Fill = 0xFF00FF;
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 11, 11), 0x00FF00u);
    EXPECT_EQ(Rgb(out, 15, 15), 0xFF00FFu);
}

TEST_F(PaintTest, AlphaZeroHidesTheItem) {
    item->SetByteValue(0, 0);
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 15, 15), 0x00FF00u);
}

TEST_F(PaintTest, BackgroundLayerWithItsOwnOpacity) {
    item->Back = 0xFF0000;  // blue background layer
    item->Inset = 5;
    item->SetBoolValue(2, true);
    item->SetByteValue(1, 0);  // BgAlpha 0: only the content shows
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 11, 11), 0x00FF00u);
    EXPECT_EQ(Rgb(out, 15, 15), 0xFF0000u);
    item->SetByteValue(1, 255);
    out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 11, 11), 0x0000FFu);
    item->SetByteValue(1, 128);
    out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 11, 11), 0x007E7Fu);  // blue (128·255) >> 8 = 127, green (127·255) >> 8 = 126
}

TEST_F(PaintTest, BuffersAreKeptBetweenRenders) {
    RenderPage(*page);
    const int painted = item->PaintCount();
    EXPECT_GT(painted, 0);
    TXBitmap second = RenderPage(*page);
    EXPECT_EQ(item->PaintCount(), painted);  // repainted from the retained buffer
    EXPECT_EQ(Rgb(second, 15, 15), 0xFF0000u);
    item->Fill = 0xFFFFFF;
    item->MarkDirty();
    TXBitmap third = RenderPage(*page);
    EXPECT_GT(item->PaintCount(), painted);
    EXPECT_EQ(Rgb(third, 15, 15), 0xFFFFFFu);
    // A new size repaints even without the dirty mark.
    item->Width = 30;
    const int before = item->PaintCount();
    RenderPage(*page);
    EXPECT_GT(item->PaintCount(), before);
}

TEST_F(PaintTest, WithoutKeepBuffersEveryRenderRepaints) {
    page->SetKeepBuffers(false);
    RenderPage(*page);
    // With buffers not kept, the content buffer is gone after the render and the item stays dirty,
    // so the next render paints it again.
    EXPECT_TRUE(item->ContentBuffer().Empty());
    EXPECT_TRUE(item->Dirty());
    const int painted = item->PaintCount();
    RenderPage(*page);
    EXPECT_GT(item->PaintCount(), painted);
}

TEST_F(PaintTest, TransparentItemsPaintOverACopyOfTheTarget) {
    item->Transparent = true;
    item->Inset = 5;
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 11, 11), 0x00FF00u);  // the copy of the page, put back opaquely
    EXPECT_EQ(Rgb(out, 15, 15), 0xFF0000u);
}

TEST_F(PaintTest, OpaqueTwentyFourBitTarget) {
    item->Inset = 5;
    item->SetByteValue(0, 128);
    // Half-opaque red over green gives red (128·255) >> 8 = 127 and green (127·255) >> 8 = 126,
    // which reads back as 0x7F7E00 on the 24-bit output.
    TXBitmap out = RenderPage(*page, 0, kPaintOpaqueTarget, 24);
    EXPECT_EQ(out.BitsPerPixel(), 24);
    EXPECT_EQ(Rgb(out, 11, 11), 0x00FF00u);
    EXPECT_EQ(Rgb(out, 15, 15), 0x7F7E00u);
}

// Shifted to x −10..9 and y 40..59 on a 64 × 48 page, only columns 0..9 and rows 40..47 remain,
// and (10, 40) is past the item's right edge.
TEST_F(PaintTest, ItemsReachingOutsideTheTargetAreClipped) {
    item->Left = -10;
    item->Top = 40;
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 0, 40), 0xFF0000u);
    EXPECT_EQ(Rgb(out, 9, 47), 0xFF0000u);
    EXPECT_EQ(Rgb(out, 10, 40), 0x00FF00u);
}

// A box with its default colour needs nothing beneath it. Setting colour value 100 to clNone makes
// it need the background and count as transparent, while a PNG picture makes it need the
// background without being transparent.
TEST_F(PaintTest, BackgroundsWithoutColourOrWithTransparentPicturesNeedWhatLiesUnder) {
    auto* box = page->AddItem<TXDBorderItem>();
    page->Layout(0, 0);
    EXPECT_FALSE(box->NeedsBackground());
    EXPECT_FALSE(box->IsTransparent());
    box->SetColorValue(100, clNone);
    page->Layout(0, 0);
    EXPECT_TRUE(box->NeedsBackground());
    EXPECT_TRUE(box->IsTransparent());
    box->SetColorValue(100, 0);
    box->Image->DataClass = kPngClass;
    page->Layout(0, 0);
    EXPECT_TRUE(box->NeedsBackground());
    EXPECT_FALSE(box->IsTransparent());
}

// DrawingColor lowers the high byte of 0xFF00FF by one, leaves an already nudged value as it is,
// and passes other colours and clNone through unchanged.
TEST(DrawingColours, MagentaIsNudged) {
    EXPECT_EQ(DrawingColor(0xFF00FF), 0xFE00FF);
    EXPECT_EQ(DrawingColor(0xFE00FF), 0xFE00FF);
    EXPECT_EQ(DrawingColor(0x123456), 0x123456);
    EXPECT_EQ(DrawingColor(clNone), clNone);
}

}  // namespace
}  // namespace vx
