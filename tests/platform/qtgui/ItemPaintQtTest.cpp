// Design items painting real text through the Qt canvas: embossed text relief, and a small wallpaper page
// written to a PNG for looking at (VEXA_ITEMS_PNG names the file; a temporary file otherwise).
#include <gtest/gtest.h>

#include "mock/QtCanvasApp.h"

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vexa/design/XDesign.h"
#include "vexa/design/XPage.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XBlend.h"
#include "vexa/media/XGradient.h"
#include "vexa/platform/XQtGui.h"

namespace vx {
namespace {

// Drops the fourth byte, so pixels compare as 0xRRGGBB.
uint32_t Rgb(const TXBitmap& b, int x, int y) {
    return b.Pixel(x, y) & 0xFFFFFF;
}

// Lays out the page, fills the bitmap with its colour, then paints the items in index order over
// the whole bitmap, so later items cover earlier ones.
TXBitmap Render(TXPageObject& page) {
    page.Layout(0, 0);
    TXBitmap bitmap(page.PixelWidth(), page.PixelHeight(), 32);
    FillRect(bitmap, {0, 0, bitmap.Width(), bitmap.Height()}, page.BgColor);
    for (int i = 0; i < page.ItemCount(); ++i)
        page.Item(i)->Paint(bitmap, {0, 0, bitmap.Width(), bitmap.Height()}, kPaintPreview);
    return bitmap;
}

// The Qt canvas and the design classes are set up once for the suite. Each test gets a new 480 ×
// 320 page.
class ItemPaintQtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::UseQtCanvas();
        RegisterDesignClasses();
    }
    std::unique_ptr<TXPageObject> page = [] {
        auto p = MakeOwned<TXPageObject>();
        p->ResizePage(480, 320, 0, 0, 0, 0);
        return p;
    }();
};

TEST_F(ItemPaintQtTest, EmbossedTextStylesMakeRelief) {
    for (TXDTextStyle style : {tsBlendLowered, tsBlendRaised}) {
        auto p = MakeOwned<TXPageObject>();
        p->ResizePage(200, 60, 0, 0, 0, 0);
        p->BackgroundItem()->BgColor = 0x808080;
        auto* text = p->AddItem<TXDTextItem>();
        text->Left = text->Top = 4;
        text->Text = "Relief";
        text->Font->Size = 24;
        text->Font->Style = 1 << fsBold;
        text->TextStyle = style;
        text->BlendContrast = 100;
        text->SetAutoSize(true);
        const TXBitmap out = Render(*p);
        int darker = 0, lighter = 0, darkAbove = 0, lightAbove = 0;
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) {
                // The lowest byte serves as the brightness against the 0x808080 grey background.
                const int v = Rgb(out, x, y) & 0xFF;
                darker += v < 0x60;
                lighter += v > 0xA0;
                // Lowered text is dark on its upper left edges, raised text light there.
                if (y + 1 < out.Height() && x + 1 < out.Width()) {
                    const int below = Rgb(out, x + 1, y + 1) & 0xFF;
                    darkAbove += v < 0x70 && below > 0x90;
                    lightAbove += v > 0x90 && below < 0x70;
                }
            }
        // Both styles must leave clearly dark (below 0x60) and clearly light (above 0xA0) pixels
        // around the 0x80 grey.
        EXPECT_GT(darker, 40) << int(style);
        EXPECT_GT(lighter, 40) << int(style);
        // A factor of two, so a few edges of the other kind do not decide the style.
        if (style == tsBlendLowered)
            EXPECT_GT(darkAbove, 2 * lightAbove);
        else
            EXPECT_GT(lightAbove, 2 * darkAbove);
    }
}

TEST_F(ItemPaintQtTest, SmallWallpaperPage) {
    // The photo is used when the system has it. Otherwise a 64 × 40 gradient stands in, so the
    // test runs anywhere.
    const std::filesystem::path photo = "/usr/share/backgrounds/mate/nature/Dune.jpg";
    TXDBgItem* bg = page->BackgroundItem();
    bg->ImagePosition = ipCustom;
    page->ResampleQuality = 1;
    if (std::filesystem::exists(photo)) {
        ASSERT_TRUE(bg->Image->LoadFromFile(photo.string()));
    } else {
        TXBitmap sky(64, 40, 24);
        GradientFill(sky, {0, 0, 64, 40}, 0xE0A040, gdVertical, 0x40A0E0);
        ASSERT_TRUE(bg->Image->LoadFromBitmap(sky));
    }
    bg->SetByteValue(0, 230);

    auto* shape = page->AddItem<TXDShapeItem>();
    shape->Left = 20, shape->Top = 20, shape->Width = 180, shape->Height = 120;
    shape->ShapeType = stRoundRect;
    shape->BgColor = 0xFFFFFF;
    shape->BorderColor = 0x404040;
    shape->BorderWidth = 2;
    shape->SetByteValue(0, 170);

    auto* text = page->AddItem<TXDTextItem>();
    text->Left = 34, text->Top = 34;
    text->Text = "June 2025";
    text->Font->Size = 22;
    text->Font->Style = 1 << fsBold;
    text->TextColor = 0x2060C0;
    text->ShadowColor = 0x909090;
    text->ShadowDX = text->ShadowDY = 2;
    text->SetAutoSize(true);

    auto* box = page->AddItem<TXDBorderItem>();
    box->Left = 34, box->Top = 84, box->Width = 140, box->Height = 40;
    box->BgColor = 0xF0E0D0;
    box->BorderStyle = bsBlendRaised;
    box->BorderWidth = 5;
    box->BorderColor = 0x806040;
    box->ShadowDX = box->ShadowDY = 4;
    box->ShadowStyle = ssBlur;

    auto* image = page->AddItem<TXDImageItem>();
    image->Left = 250, image->Top = 150, image->Width = 200, image->Height = 140;
    image->ImagePosition = ipBestFit;
    image->BgColor = 0x202020;
    image->BorderWidth = 3;
    image->BorderColor = 0xFFFFFF;
    image->ShadowDX = image->ShadowDY = 4;
    image->Copyright = "(c) Vexa demo photo";
    // The image item shows the background's picture, framed and scaled to fit.
    image->Image->Assign(bg->Image.get());

    auto* embossed = page->AddItem<TXDTextItem>();
    embossed->Left = 250, embossed->Top = 40;
    embossed->Text = "Embossed";
    embossed->Font->Size = 26;
    embossed->Font->Style = 1 << fsBold;
    embossed->TextStyle = tsBlendLowered;
    embossed->BlendContrast = 120;
    embossed->SetAutoSize(true);

    const TXBitmap out = Render(*page);
    // The copyright band: black across the bottom of the picture, inside the white border.
    const TXRect ib = image->GetBoundsRect();
    EXPECT_EQ(Rgb(out, ib.Left + 5, ib.Bottom - 8), 0u);
    EXPECT_EQ(Rgb(out, ib.Left + 1, ib.Bottom - 8), 0xFFFFFFu);
    // The text's colour somewhere in its box.
    const TXRect tb = text->GetBoundsRect();
    int ink = 0;
    for (int y = tb.Top; y < tb.Bottom; ++y)
        for (int x = tb.Left; x < tb.Right; ++x) ink += Rgb(out, x, y) == 0xC06020u;
    EXPECT_GT(ink, 50);

    std::string png;
    // Blending at full strength into a 24-bit copy keeps the fourth byte out of the PNG.
    TXBitmap opaque(out.Width(), out.Height(), 24);  // the fourth byte is no alpha
    Blend(opaque, out, 0, 0, 255);
    ASSERT_TRUE(EncodeImage(kPngClass, opaque, png));
    const char* env = std::getenv("VEXA_ITEMS_PNG");
    const std::filesystem::path file =
        env && *env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / "vexa-items.png";
    std::ofstream(file, std::ios::binary) << png;
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace vx
