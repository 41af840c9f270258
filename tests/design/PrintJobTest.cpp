#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "vexa/design/XPrintJob.h"
#include "vexa/design/XRenderers.h"

namespace vx {
namespace {

using test::Rgb;

// Carries a plan out on a white sheet of the bitmap's size (printer and bitmap at one resolution).
TXBitmap Transfer(const TXPrintPlan& plan, const TXBitmap& bitmap) {
    TXBitmap paper(bitmap.Width(), bitmap.Height(), 24);
    FillRect(paper, {0, 0, paper.Width(), paper.Height()}, 0xFFFFFF);
    if (plan.WholeBitmap) return bitmap;
    if (plan.Fill) FillRect(paper, plan.FillArea, plan.FillColor);
    for (const TXPrintCopy& c : plan.Copies)
        for (int y = 0; y < c.Source.Height(); ++y)
            for (int x = 0; x < c.Source.Width(); ++x)
                paper.SetPixel(c.Target.Left + x, c.Target.Top + y,
                               bitmap.Pixel(c.Source.Left + x, c.Source.Top + y));
    return paper;
}

int Differences(const TXBitmap& a, const TXBitmap& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) n += Rgb(a, x, y) != Rgb(b, x, y);
    return n;
}

// A white 2 × 2 inch page at 100 dpi.
std::unique_ptr<TXPageObject> WhitePage() {
    RegisterDesignClasses();
    auto page = MakeOwned<TXPageObject>();
    page->ResizePage(5080, 5080, 0, 0, 0, 0);
    page->DPI = 100;
    page->BackgroundItem()->BgColor = 0xFFFFFF;
    page->BackgroundItem()->ImagePosition = ipColorOnly;
    return page;
}

struct Decoration {
    const char* name;
    int border, dx, dy;
    TXDShadowStyle style;
};

class PrintTransferDecorations : public ::testing::TestWithParam<Decoration> {};

// Only the items are sent when the background is white: a shadow or a border outside an item's laid-out
// rectangle would be cut off on paper.
TEST_P(PrintTransferDecorations, SendingOnlyTheItemsLosesNoInk) {
    const Decoration& d = GetParam();
    auto page = WhitePage();
    auto* box = page->AddItem<TXDShapeItem>();
    box->Left = box->Top = 1270;
    box->Width = box->Height = 1270;
    box->BgColor = 0x4080C0;
    box->BorderColor = 0x202020;
    box->BorderWidth = d.border;
    box->ShadowDX = d.dx;
    box->ShadowDY = d.dy;
    box->ShadowStyle = d.style;
    box->ShadowColor = 0x303030;
    auto* ellipse = page->AddItem<TXDShapeItem>();
    ellipse->ShapeType = stEllipse;
    ellipse->Left = 500;
    ellipse->Top = 3500;
    ellipse->Width = 3000;
    ellipse->Height = 800;
    ellipse->BgColor = 0x80C040;
    ellipse->ShadowDX = d.dx;
    ellipse->ShadowDY = d.dy;
    ellipse->ShadowStyle = d.style;
    ellipse->ShadowColor = 0x606060;
    TXBitmap bitmap;
    ASSERT_TRUE(RenderPrint(*page, bitmap, 100, page->DPI));
    TXPrinterMetrics printer{100, 100, bitmap.Width(), bitmap.Height(), 0, 0, true};
    const TXPrintPlan plan = PlanPrintTransfer(*page, bitmap, printer);
    ASSERT_FALSE(plan.WholeBitmap);
    EXPECT_EQ(plan.Copies.size(), 2u);
    EXPECT_EQ(Differences(Transfer(plan, bitmap), bitmap), 0);
}

INSTANTIATE_TEST_SUITE_P(Decorations, PrintTransferDecorations,
                         ::testing::Values(Decoration{"Border", 150, 0, 0, ssFlat},
                                           Decoration{"FlatShadow", 0, 120, 120, ssFlat},
                                           Decoration{"ShadowUpLeft", 0, -120, -80, ssFlat},
                                           Decoration{"BlurredShadow", 0, 120, 120, ssBlur},
                                           Decoration{"BorderAndBlurredShadow", 100, -90, 120, ssBlur}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrintTransfer, APictureOrDecoratedBackgroundSendsTheWholePage) {
    struct Case {
        TXImagePosition position;
        int border, dx;
        bool whole;
    } cases[] = {{ipColorOnly, 0, 0, false},
                 {ipStretch, 0, 0, true},
                 {ipColorOnly, 50, 0, true},
                 {ipColorOnly, 0, 50, true}};
    for (const Case& c : cases) {
        auto page = WhitePage();
        TXDBgItem* bg = page->BackgroundItem();
        bg->ImagePosition = c.position;
        bg->BorderWidth = c.border;
        bg->ShadowDX = c.dx;
        TXBitmap bitmap;
        ASSERT_TRUE(RenderPrint(*page, bitmap, 100, page->DPI));
        const TXPrintPlan plan = PlanPrintTransfer(*page, bitmap, {100, 100, 200, 200, 0, 0, true});
        EXPECT_EQ(plan.WholeBitmap, c.whole) << c.position << " " << c.border << " " << c.dx;
        EXPECT_EQ(plan.Page, (TXRect{0, 0, 200, 200}));
    }
}

TEST(PrintTransfer, AColouredBackgroundIsFilledFadedByItsAlpha) {
    auto page = WhitePage();
    TXDBgItem* bg = page->BackgroundItem();
    bg->BgColor = 0x0000FF;  // red
    bg->Alpha = 128;
    page->SetIntValue(4, 254);  // a left margin of 0.1 inch; the background is not full-page
    bg->FullPage = false;
    TXBitmap bitmap;
    ASSERT_TRUE(RenderPrint(*page, bitmap, 100, page->DPI));
    const TXPrintPlan plan = PlanPrintTransfer(*page, bitmap, {200, 200, 400, 400, 0, 0, true});
    ASSERT_TRUE(plan.Fill);
    EXPECT_EQ(plan.FillColor, 0x7F7FFFu);                 // red stays 255, the others become 127 × 255 / 255
    EXPECT_EQ(plan.FillArea, (TXRect{20, 0, 400, 400}));  // the margin at twice the bitmap's resolution
    EXPECT_TRUE(plan.Copies.empty());
}

TEST(PrintTransfer, PaperAndResolution) {
    struct Case {
        const char* name;
        TXPrinterMetrics printer;
        TXRect page;
        bool scaled, defaultDpi;
    } cases[] = {
        // A4 at 600 dpi on A4, full page and with the printable area's offsets.
        {"A4", {600, 600, 4961, 7016, 100, 120, true}, {0, 0, 4961, 7016}, false, false},
        {"A4Offsets", {600, 600, 4961, 7016, 100, 120, false}, {-100, -120, 4861, 6896}, false, false},
        // A4 as a printing service keeps it, in whole points (595 × 842): the design is not shrunk.
        {"A4InPoints", {600, 600, 4958, 7017, 0, 0, true}, {0, 0, 4961, 7016}, false, false},
        // Letter is 5100 × 6600 at 600 dpi: the page shrinks to 6600 / 7016 (4666 wide) and is centred.
        {"A4OnLetter", {600, 600, 5100, 6600, 0, 0, true}, {217, 0, 4883, 6600}, true, false},
        {"NoResolution", {0, 0, 0, 0, 0, 0, true}, {0, 0, 4961, 7016}, false, true},
    };
    auto page = WhitePage();
    page->ResizePage(21000, 29700, 0, 0, 0, 0);
    TXBitmap none;
    for (const Case& c : cases) {
        const TXPrintPlan plan = PlanPrintTransfer(*page, none, c.printer);
        EXPECT_EQ(plan.Page, c.page) << c.name;
        EXPECT_EQ(plan.ScaledToFit, c.scaled) << c.name;
        EXPECT_EQ(plan.DefaultResolution, c.defaultDpi) << c.name;
        EXPECT_EQ(plan.Note().empty(), !c.scaled && !c.defaultDpi) << c.name;
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A page printed at 600 dpi holds its photo at the printed size for one item only as long as it paints it:
// printing frees each item's pictures after painting (the preview keeps them for the next render).
TEST(PrintTransfer, PrintingFreesThePicturesItPainted) {
    auto page = WhitePage();
    auto* photo = page->AddItem<TXDImageItem>();
    photo->Width = photo->Height = 2540;
    TXBitmap source(64, 64, 24);
    FillRect(source, {0, 0, 64, 64}, 0x336699);
    std::string png;
    ASSERT_TRUE(EncodeImage(kPngClass, source, png));
    photo->Image->SetBytes(png);
    photo->Image->DataClass = kPngClass;
    photo->Image->Width = photo->Image->Height = 64;
    TXBitmap out;
    ASSERT_TRUE(RenderPrint(*page, out, 100, page->DPI));
    ASSERT_TRUE(RenderPrint(*page, out, 100, page->DPI));
    EXPECT_EQ(photo->PictureDecodes(), 2);
    ASSERT_TRUE(RenderPreview(*page, out));
    ASSERT_TRUE(RenderPreview(*page, out));
    EXPECT_EQ(photo->PictureDecodes(), 3);
}

}  // namespace
}  // namespace vx
