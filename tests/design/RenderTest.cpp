/*
 * Exercises the preview and print renderers on a 100 × 50 pixel page holding one half-opaque fill
 * item with a 2-pixel key-coloured inset. The tests check output size and depth, blended pixels,
 * buffer retention and progress reporting. CountingProgress records the maximum and the steps it
 * is given, so a print can be checked against the page's item count.
 */
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "vexa/core/XProgress.h"
#include "vexa/design/XRenderers.h"

namespace vx {
namespace {

using test::Rgb;
using test::TXFillItem;

class CountingProgress : public TXEmptyProgress {
public:
    void SetMax(uint32_t max) override { Max = max; }
    void StepIt() override { ++Steps; }
    uint32_t Max = 0, Steps = 0;
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDesignClasses();
        page->ResizePage(2540, 1270, 0, 0, 0, 0);  // 1 × 0.5 inch
        page->DPI = 100;
        page->BgColor = 0x00FF00;
        page->BackgroundItem()->BgColor = clNone;
        item = page->AddItem<TXFillItem>();
        item->Left = 254;  // 10 px at 100 DPI
        item->Top = 254;
        item->Width = 508;
        item->Height = 254;
        item->Inset = 2;
        item->SetByteValue(0, 128);
    }
    std::unique_ptr<TXPageObject> page = MakeOwned<TXPageObject>();
    TXFillItem* item = nullptr;
};

TEST_F(RenderTest, PreviewAtThePagesOwnDpi) {
    TXBitmap out;
    ASSERT_TRUE(RenderPreview(*page, out));
    EXPECT_EQ(out.Width(), 100);
    EXPECT_EQ(out.Height(), 50);
    EXPECT_EQ(out.BitsPerPixel(), 32);
    EXPECT_EQ(Rgb(out, 0, 0), 0x00FF00u);
    EXPECT_EQ(Rgb(out, 11, 11), 0x00FF00u);  // the key-coloured margin of the item
    EXPECT_EQ(Rgb(out, 15, 15), 0x7F7E00u);
    EXPECT_FALSE(item->ContentBuffer().Empty());  // kept for the next render
    const int painted = item->PaintCount();
    // The second preview reuses the kept content buffer, so the paint count does not change.
    ASSERT_TRUE(RenderPreview(*page, out, false, false));
    EXPECT_EQ(item->PaintCount(), painted);
    EXPECT_EQ(Rgb(out, 15, 15), 0x7F7E00u);
}

TEST_F(RenderTest, PrintInPrintOrderWithProgress) {
    CountingProgress progress;
    TXBitmap out;
    // At 200 DPI the output is twice as large, so the item begins at pixel 20; (21, 21) falls in
    // its key margin and (30, 30) inside its content.
    ASSERT_TRUE(RenderPrint(*page, out, 200, 0, &progress));
    EXPECT_EQ(out.Width(), 200);
    EXPECT_EQ(out.BitsPerPixel(), 24);
    EXPECT_EQ(Rgb(out, 21, 21), 0x00FF00u);
    EXPECT_EQ(Rgb(out, 30, 30), 0x7F7E00u);
    // There are three steps beyond one per item, and the announced maximum matches the steps
    // taken.
    EXPECT_EQ(progress.Steps, 3u + static_cast<uint32_t>(page->ItemCount()));
    EXPECT_EQ(progress.Max, progress.Steps);
    EXPECT_TRUE(item->ContentBuffer().Empty());  // freed item by item
    EXPECT_TRUE(page->KeepBuffers());            // and switched back on
    EXPECT_TRUE(page->NeedsLayout());
}

TEST_F(RenderTest, EmptyPagesGiveNoPicture) {
    // A zero-width page gives no picture: both renderers return false, and the preview empties the
    // bitmap it was given.
    page->ResizePage(0, 100, 0, 0, 0, 0);
    TXBitmap out(5, 5);
    EXPECT_FALSE(RenderPreview(*page, out));
    EXPECT_TRUE(out.Empty());
    EXPECT_FALSE(RenderPrint(*page, out, 300, 0));
}

}  // namespace
}  // namespace vx
