// What the shadow, border, image, background, shape, text and rich-text items paint, probed at chosen
// pixels of small rendered pages.
#include <gtest/gtest.h>

#include <set>

#include "DesignTestUtil.h"
#include "vexa/design/XFixedMetricsCanvas.h"

namespace vx {
namespace {

using test::MakePage;
using test::RenderPage;
using test::Rgb;

constexpr TXColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kBlack = 0;
// The same colours as Rgb reads them (0xRRGGBB).
constexpr uint32_t R = 0xFF0000, B = 0x0000FF, G = 0x00FF00, W = 0xFFFFFF, K = 0;

// A 4 × 2 picture: the left half red, the right half blue.
void LoadTwoColourPicture(TXImageObject& image) {
    TXBitmap bmp(4, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) bmp.SetPixel(x, y, x < 2 ? 0xFFFF0000u : 0xFF0000FFu);
    ASSERT_TRUE(image.LoadFromBitmap(bmp));
}

// Installs the fixed-metrics canvas (8 × 16 pixel characters) for the tests that draw text.
class WithFixedCanvas {
public:
    WithFixedCanvas() {
        SetCanvasFactory([](TXBitmap& b) { return std::make_unique<TXFixedMetricsCanvas>(b, 8, 16); });
    }
    ~WithFixedCanvas() { SetCanvasFactory(nullptr); }
};

class ItemPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDesignClasses();
        page->BackgroundItem()->BgColor = kWhite;
    }
    template <class T>
    T* Add(int left, int top, int width, int height) {
        T* item = page->AddItem<T>();
        item->Left = left;
        item->Top = top;
        item->Width = width;
        item->Height = height;
        return item;
    }
    std::unique_ptr<TXPageObject> page = MakePage(40, 40);
};

// ---- background fills ----

struct Probe {
    int x, y;
    uint32_t rgb;
};
struct PlacementCase {
    TXImagePosition position;
    std::vector<Probe> probes;  // item coordinates
};

class PlacementTest : public ItemPaintTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, PicturePlacedInTheBox) {
    auto* box = Add<TXDBorderItem>(1, 1, 10, 10);
    box->BgColor = kGreen;
    box->ImagePosition = GetParam().position;
    LoadTwoColourPicture(*box->Image);
    const TXBitmap out = RenderPage(*page);
    for (const Probe& p : GetParam().probes)
        EXPECT_EQ(Rgb(out, 1 + p.x, 1 + p.y), p.rgb) << p.x << "," << p.y;
    EXPECT_EQ(Rgb(out, 0, 0), W);  // nothing outside the item
    EXPECT_EQ(Rgb(out, 11, 11), W);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PlacementTest,
    ::testing::Values(
        // Stretch fills the box.
        PlacementCase{ipStretch, {{0, 0, R}, {4, 9, R}, {5, 0, B}, {9, 9, B}}},
        // Best fit enlarges to 10 × 5 and letterboxes with the background colour.
        PlacementCase{ipBestFit, {{0, 1, G}, {0, 2, R}, {4, 6, R}, {5, 2, B}, {9, 6, B}, {9, 7, G}}},
        PlacementCase{ipFitWidth, {{5, 1, G}, {0, 2, R}, {9, 6, B}, {5, 7, G}}},
        // Fit height: 20 × 10 centred, cut at the box.
        PlacementCase{ipFitHeight, {{0, 0, R}, {4, 9, R}, {5, 0, B}, {9, 9, B}}},
        // Centre and custom cover the box.
        PlacementCase{ipCenter, {{0, 0, R}, {4, 5, R}, {5, 5, B}, {9, 9, B}}},
        PlacementCase{ipCustom, {{0, 0, R}, {9, 9, B}}},
        // Tile repeats the picture at its own size from the top-left corner.
        PlacementCase{
            ipTile, {{0, 0, R}, {1, 1, R}, {2, 0, B}, {3, 3, B}, {4, 2, R}, {7, 9, B}, {8, 9, R}, {9, 9, R}}},
        // Colour only and default ignore the picture.
        PlacementCase{ipColorOnly, {{0, 0, G}, {9, 9, G}}},
        PlacementCase{ipDefault, {{0, 0, G}, {5, 5, G}}}));

TEST_F(ItemPaintTest, CoverStaysInsideTheBorder) {
    // An image item draws its picture after its border.
    auto* box = Add<TXDImageItem>(0, 0, 10, 10);
    box->ImagePosition = ipCenter;
    box->BorderWidth = 1;
    box->BorderColor = kBlack;
    LoadTwoColourPicture(*box->Image);
    const TXBitmap out = RenderPage(*page);
    // The 12 × 12 item: a black border round a box the picture covers.
    EXPECT_EQ(Rgb(out, 0, 6), K);
    EXPECT_EQ(Rgb(out, 11, 6), K);
    EXPECT_EQ(Rgb(out, 1, 6), R);
    EXPECT_EQ(Rgb(out, 10, 6), B);
}

TEST_F(ItemPaintTest, PictureWithoutDataLeavesTheBrushFill) {
    auto* box = Add<TXDBorderItem>(0, 0, 10, 10);
    box->BgColor = kGreen;
    box->ImagePosition = ipBestFit;
    box->Image->DataClass = kJpegClass;
    box->Image->SetBytes("not a picture");
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 5, 5), G);
}

TEST_F(ItemPaintTest, TransparentColourShowsWhatLiesBeneath) {
    auto* box = Add<TXDBorderItem>(0, 0, 10, 10);
    box->BgColor = kGreen;
    box->BorderWidth = 2;
    box->BorderColor = kRed;
    box->TransparentColor = kBlue;
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 0, 5), R);
    EXPECT_EQ(Rgb(out, 6, 6), W);  // the background was filled with the key colour
}

// ---- borders ----

struct BorderCase {
    TXDBorderStyle style;
    uint32_t top, left, bottom, right;
};

class BorderStyleTest : public ItemPaintTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BorderStyleTest, SidesInTheirColours) {
    auto* box = Add<TXDBorderItem>(0, 0, 8, 8);
    box->BgColor = kGreen;
    box->BorderStyle = GetParam().style;
    box->BorderWidth = 2;
    box->BorderColor = 0x808080;
    const TXBitmap out = RenderPage(*page);  // a 12 × 12 item
    EXPECT_EQ(Rgb(out, 6, 0), GetParam().top);
    EXPECT_EQ(Rgb(out, 0, 6), GetParam().left);
    EXPECT_EQ(Rgb(out, 6, 11), GetParam().bottom);
    EXPECT_EQ(Rgb(out, 11, 6), GetParam().right);
    EXPECT_EQ(Rgb(out, 6, 6), G);
}

INSTANTIATE_TEST_SUITE_P(Styles, BorderStyleTest,
                         ::testing::Values(BorderCase{bsFlat, 0x808080, 0x808080, 0x808080, 0x808080},
                                           // Dark above and left, light below and right.
                                           BorderCase{bsLowered, 0x404040, 0x404040, 0xBFBFBF, 0xBFBFBF},
                                           BorderCase{bsRaised, 0xBFBFBF, 0xBFBFBF, 0x404040, 0x404040},
                                           // Outer edge black or white, shading to the border colour.
                                           BorderCase{bsGradientLowered, K, K, W, W},
                                           BorderCase{bsGradientRaised, W, W, K, K}));

TEST_F(ItemPaintTest, BorderInsetsTheBackgroundAndZeroWidthDrawsNone) {
    auto* box = Add<TXDBorderItem>(0, 0, 8, 8);
    box->BgColor = kGreen;
    box->BorderColor = kRed;
    TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 0, 0), G);
    EXPECT_EQ(box->LaidWidth(), 8);
    box->SetIntValue(100, 1);
    out = RenderPage(*page);
    EXPECT_EQ(box->LaidWidth(), 10);
    EXPECT_EQ(Rgb(out, 0, 0), R);
    EXPECT_EQ(Rgb(out, 1, 1), G);
    EXPECT_EQ(Rgb(out, 9, 9), R);
}

TEST_F(ItemPaintTest, BlendedBorderStripsMeetAlongTheDiagonals) {
    auto* box = Add<TXDBorderItem>(0, 0, 6, 6);
    box->BgColor = kWhite;
    box->BorderStyle = bsBlendLowered;
    box->BorderWidth = 3;
    box->BorderColor = 0x808080;
    const TXBitmap out = RenderPage(*page);  // 12 × 12
    // The outer rows and columns: black at half opacity above and left, white below and right.
    const uint32_t dark = 0x7F7F7F;
    EXPECT_EQ(Rgb(out, 5, 0), dark);
    EXPECT_EQ(Rgb(out, 0, 5), dark);
    EXPECT_EQ(Rgb(out, 11, 5), W);
    // Top-right corner: the diagonal pixel and those right of it belong to the right strip.
    EXPECT_EQ(Rgb(out, 10, 0), dark);
    EXPECT_EQ(Rgb(out, 11, 0), W);
    EXPECT_EQ(Rgb(out, 11, 1), W);
    EXPECT_EQ(Rgb(out, 10, 1), Rgb(out, 10, 5));  // the right strip's second column
    EXPECT_EQ(Rgb(out, 9, 1), Rgb(out, 5, 1));    // the top strip's second row
    // Bottom-left corner: the left strip keeps the diagonal, the bottom strip lies right of it.
    EXPECT_EQ(Rgb(out, 0, 11), dark);
    EXPECT_EQ(Rgb(out, 1, 11), W);
}

// ---- shadows ----

struct ShadowCase {
    int dx, dy;
    std::vector<Probe> probes;
};

class ShadowTest : public ItemPaintTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowTest, ShadowOnTheSideTheOffsetsPointTo) {
    auto* box = Add<TXDBorderItem>(0, 0, 10, 10);
    box->BgColor = kGreen;
    box->ShadowColor = kBlue;
    box->ShadowDX = GetParam().dx;
    box->ShadowDY = GetParam().dy;
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(box->LaidWidth(), 10 + std::abs(GetParam().dx));
    for (const Probe& p : GetParam().probes) EXPECT_EQ(Rgb(out, p.x, p.y), p.rgb) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, ShadowTest,
    ::testing::Values(
        ShadowCase{3, 2, {{0, 0, G}, {9, 9, G}, {11, 5, B}, {5, 11, B}, {11, 0, W}, {0, 11, W}}},
        ShadowCase{-3, -2, {{3, 2, G}, {12, 11, G}, {1, 5, B}, {5, 1, B}, {12, 0, W}, {0, 11, W}}},
        ShadowCase{0, 0, {{0, 0, G}, {10, 5, W}}}));

TEST_F(ItemPaintTest, ShadowGradientSuppressesTheShadow) {
    auto* box = Add<TXDBorderItem>(0, 0, 10, 10);
    box->ShadowDX = box->ShadowDY = 3;
    box->ShadowColor = kBlue;
    box->ShadowGradient->Stops.Add();
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 11, 11), W);
}

TEST_F(ItemPaintTest, BlurredShadowFadesOut) {
    auto* box = Add<TXDBorderItem>(0, 0, 10, 10);
    box->BgColor = kGreen;
    box->ShadowStyle = ssBlur;
    box->ShadowDX = box->ShadowDY = 2;
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(box->LaidWidth(), 16);  // 4 more pixels for the blur
    // The shadow box (2, 2, 12, 12), blurred: dark inside its edge, lighter outside it, fading out.
    const uint32_t inner = Rgb(out, 10, 5) & 0xFF, outer = Rgb(out, 13, 5) & 0xFF;
    EXPECT_LT(inner, 0x80u);
    EXPECT_GT(outer, inner);
    EXPECT_GT(Rgb(out, 15, 15) & 0xFF, 0xF0u);
    EXPECT_EQ(Rgb(out, 5, 5), G);
}

// ---- images ----

TEST_F(ItemPaintTest, CopyrightBandAtTheBottom) {
    WithFixedCanvas canvas;
    auto* image = Add<TXDImageItem>(0, 0, 20, 40);
    image->BgColor = kGreen;
    image->ImagePosition = ipColorOnly;
    image->Copyright = "c";
    const TXBitmap out = RenderPage(*page);
    // Caption font 12 pixels: a band 24 pixels high.
    EXPECT_EQ(Rgb(out, 2, 15), G);
    EXPECT_EQ(Rgb(out, 2, 16), K);
    EXPECT_EQ(Rgb(out, 19, 39), K);
    // The text, white, centred, from the band's top plus half the font height.
    EXPECT_EQ(Rgb(out, 9, 23), W);
    EXPECT_EQ(Rgb(out, 9, 21), K);
    EXPECT_EQ(Rgb(out, 2, 23), K);
}

TEST_F(ItemPaintTest, DraftShowsPlaceholders) {
    auto* image = Add<TXDImageItem>(0, 0, 40, 40);
    LoadTwoColourPicture(*image->Image);
    const TXBitmap out = RenderPage(*page, 0, kPaintPreview | kPaintDraft);
    EXPECT_EQ(Rgb(out, 0, 0), K);
    EXPECT_EQ(Rgb(out, 20, 9), K);   // the 10-pixel outline
    EXPECT_EQ(Rgb(out, 20, 11), W);  // between the outline and the diagonals
    EXPECT_EQ(Rgb(out, 20, 20), K);  // where the diagonals cross
    EXPECT_EQ(Rgb(out, 30, 30), K);
}

TEST_F(ItemPaintTest, EmbossedPictureReliefOverTheBackground) {
    page->BackgroundItem()->BgColor = 0x808080;
    auto* image = Add<TXDImageItem>(0, 0, 10, 10);
    image->ImageStyle = isBlendLowered;
    TXBitmap bmp(10, 10, 24);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x) bmp.SetPixel(x, y, 0xFFFFFFFFu);
    ASSERT_TRUE(image->Image->LoadFromBitmap(bmp));
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(image->LaidWidth(), 11);  // one pixel of depth
    // Mask 50: taken away at the square, added one pixel down and right.
    EXPECT_EQ(Rgb(out, 2, 2), 0x4E4E4Eu);
    EXPECT_EQ(Rgb(out, 5, 5), 0x808080u);
    EXPECT_EQ(Rgb(out, 8, 8), 0xB2B2B2u);
    EXPECT_EQ(Rgb(out, 0, 0), 0x808080u);
}

// ---- the page background ----

TEST_F(ItemPaintTest, BackgroundFadesTowardWhiteByAlpha) {
    TXDBgItem* bg = page->BackgroundItem();
    bg->ImagePosition = ipStretch;
    bg->BgColor = kBlack;
    LoadTwoColourPicture(*bg->Image);
    for (auto [alpha, left] : {std::pair{255, R}, std::pair{0, W}, std::pair{128, 0xFF7E7Eu}}) {
        bg->SetByteValue(0, static_cast<uint8_t>(alpha));
        const TXBitmap out = RenderPage(*page);
        EXPECT_EQ(Rgb(out, 0, 0), left) << alpha;
    }
    // Colour only: the colour faded.
    bg->ImagePosition = ipColorOnly;
    bg->SetByteValue(0, 0);
    EXPECT_EQ(Rgb(RenderPage(*page), 5, 5), W);
    bg->SetByteValue(0, 255);
    EXPECT_EQ(Rgb(RenderPage(*page), 5, 5), K);
}

TEST_F(ItemPaintTest, DraftLeavesOutThePhoto) {
    TXDBgItem* bg = page->BackgroundItem();
    bg->ImagePosition = ipStretch;
    LoadTwoColourPicture(*bg->Image);
    EXPECT_EQ(Rgb(RenderPage(*page, 0, kPaintPreview | kPaintDraft), 0, 0), W);
}

// A page that keeps no pictures between renders (the wallpaper's, a printed one) decodes the photo straight
// into the target: the same pixels (within one step of a channel) as from the picture a page keeps, for a
// photo enlarged and shrunk, placed every way, in JPEG and PNG.
TEST_F(ItemPaintTest, APhotoDecodedStraightIntoThePageIsThePhotoKept) {
    TXBitmap photo(120, 80, 24);
    uint32_t state = 5;
    for (int y = 0; y < photo.Height(); ++y)
        for (int x = 0; x < photo.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            photo.SetPixel(x, y, (x * 2) << 16 | (y * 3) << 8 | (state >> 24));
        }
    for (const char* cls : {kJpegClass, kPngClass})
        for (TXImagePosition position : {ipStretch, ipBestFit, ipFitWidth, ipCenter, ipTile})
            for (const auto& [w, h] : {std::pair{300, 170}, std::pair{70, 50}}) {
                std::vector<TXBitmap> out;
                for (bool keep : {true, false}) {
                    auto p = MakePage(w, h);
                    p->ResampleQuality = 1;
                    p->SetKeepBuffers(keep);
                    TXDBgItem* bg = p->BackgroundItem();
                    bg->ImagePosition = position;
                    ASSERT_TRUE(bg->Image->LoadFromBitmap(photo, cls, 95));
                    out.push_back(RenderPage(*p));
                }
                int most = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int c = 0; c < 24; c += 8)
                            most =
                                std::max(most, std::abs(static_cast<int>((out[0].Pixel(x, y) >> c) & 0xFF) -
                                                        static_cast<int>((out[1].Pixel(x, y) >> c) & 0xFF)));
                EXPECT_LE(most, 1) << cls << " position " << static_cast<int>(position) << " " << w << "x"
                                   << h;
            }
}

TEST_F(ItemPaintTest, PhotoIsDecodedOncePerSize) {
    TXDBgItem* bg = page->BackgroundItem();
    bg->ImagePosition = ipStretch;
    page->ResampleQuality = 1;
    LoadTwoColourPicture(*bg->Image);
    RenderPage(*page);
    RenderPage(*page);
    EXPECT_EQ(bg->PictureDecodes(), 1);
    LoadTwoColourPicture(*bg->Image);  // the same picture again
    RenderPage(*page);
    EXPECT_EQ(bg->PictureDecodes(), 1);
    TXBitmap other(4, 2, 24);
    ASSERT_TRUE(bg->Image->LoadFromBitmap(other));
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(bg->PictureDecodes(), 2);
    EXPECT_EQ(Rgb(out, 0, 0), K);
    // Bytes changed in place through the stream (the same size, a white picture): seen at the next render.
    const size_t pixels = bg->Image->Bytes().size() - 2 * 12;  // two rows of 4 × 3 bytes at the end
    TXMemoryStream& stream = bg->Image->DataStream();
    stream.Seek(static_cast<int64_t>(pixels), soBeginning);
    const std::string white(24, '\xff');
    stream.Write(white.data(), static_cast<int64_t>(white.size()));
    EXPECT_EQ(Rgb(RenderPage(*page), 0, 0), W);
    EXPECT_EQ(bg->PictureDecodes(), 3);
}

// ---- shapes ----

TEST_F(ItemPaintTest, ShapesWithOutlineAndShadow) {
    auto* rect = Add<TXDShapeItem>(0, 0, 10, 10);
    rect->BgColor = kGreen;
    rect->BorderColor = kRed;
    rect->BorderWidth = 2;
    auto* ellipse = Add<TXDShapeItem>(20, 0, 10, 10);
    ellipse->ShapeType = stEllipse;
    ellipse->BgColor = kGreen;
    ellipse->ShadowColor = kBlue;
    ellipse->ShadowDX = ellipse->ShadowDY = 3;
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 0, 0), R);
    // Laid out 14 × 14 (the border width on each side): the outline round the whole item.
    EXPECT_EQ(Rgb(out, 13, 13), R);
    EXPECT_EQ(Rgb(out, 7, 7), G);
    EXPECT_EQ(Rgb(out, 14, 14), W);
    // The ellipse: corners clear, centre filled, its copy below right in the shadow colour.
    EXPECT_EQ(Rgb(out, 20, 0), W);
    EXPECT_EQ(Rgb(out, 25, 5), G);
    EXPECT_EQ(Rgb(out, 31, 11), B);
    EXPECT_EQ(Rgb(out, 32, 0), W);
}

// A filled rounded panel has smooth corners: pixels its corner curve crosses are mixed by coverage (no stair
// steps), its straight edges stay crisp, the corner keeps its stored size, and its alpha applies to all of
// it.
TEST_F(ItemPaintTest, RoundedPanelsHaveSmoothCornersOfTheirSize) {
    for (int alpha : {255, 128}) {
        SCOPED_TRACE(alpha);
        page->Clear();
        page->ResizePage(100, 100, 0, 0, 0, 0);
        auto* panel = Add<TXDShapeItem>(10, 10, 60, 40);
        panel->ShapeType = stRoundRect;
        panel->Corner = 20;  // a radius of 10
        panel->BgColor = kBlack;
        panel->Alpha = static_cast<uint8_t>(alpha);
        const TXBitmap out = RenderPage(*page);
        const uint32_t inside = Rgb(out, 40, 30);
        if (alpha == 255)
            EXPECT_EQ(inside, K);
        else
            EXPECT_NEAR(static_cast<int>(inside & 0xFF), 0x80, 3);  // half over the white page
        EXPECT_EQ(Rgb(out, 10, 11), W);                             // the corner is cut
        EXPECT_EQ(Rgb(out, 40, 10), inside);                        // the straight top edge is whole
        EXPECT_EQ(Rgb(out, 40, 9), W);
        EXPECT_EQ(Rgb(out, 10, 30), inside);  // the left edge too
        // Along the corner's curve, greys between the page and the panel.
        std::set<uint32_t> greys;
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 20; ++x) {
                const uint32_t p = Rgb(out, x, y);
                if (p != W && p != inside) greys.insert(p);
            }
        EXPECT_GE(greys.size(), 4u);
        EXPECT_EQ(Rgb(out, 13, 13), inside);  // inside the radius-10 curve
    }
}

// ---- texts ----

TEST_F(ItemPaintTest, TextAutoSizeShadowAndColour) {
    WithFixedCanvas canvas;
    auto* text = Add<TXDTextItem>(0, 0, 0, 0);
    text->Text = "abc";
    text->TextColor = kBlue;
    text->ShadowColor = kRed;
    text->ShadowDX = text->ShadowDY = 2;
    text->SetAutoSize(true);
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(text->Width, 24);
    EXPECT_EQ(text->Height, 16);
    EXPECT_EQ(text->LaidWidth(), 26);
    EXPECT_FLOAT_EQ(text->XTScale, 1.0f);
    EXPECT_EQ(Rgb(out, 0, 0), B);
    EXPECT_EQ(Rgb(out, 6, 0), B);
    EXPECT_EQ(Rgb(out, 7, 0), W);  // the gap between the characters
    EXPECT_EQ(Rgb(out, 7, 5), R);  // the shadow shows through the gap
    EXPECT_EQ(Rgb(out, 24, 17), R);
    EXPECT_EQ(Rgb(out, 25, 17), W);
}

TEST_F(ItemPaintTest, TextAlignedInAWiderBox) {
    WithFixedCanvas canvas;
    for (auto [alignment, first] :
         {std::pair{taLeftJustify, 0}, std::pair{taCenter, 12}, std::pair{taRightJustify, 24}}) {
        auto* text = Add<TXDTextItem>(0, 0, 40, 16);
        text->Text = "ab";
        text->Alignment = alignment;
        const TXBitmap out = RenderPage(*page);
        EXPECT_EQ(Rgb(out, first, 8), K) << int(alignment);
        EXPECT_EQ(Rgb(out, first + 14, 8), K) << int(alignment);
        EXPECT_EQ(Rgb(out, first + 16, 8), W) << int(alignment);
        if (first > 0) {
            EXPECT_EQ(Rgb(out, first - 1, 8), W) << int(alignment);
        }
        text->SetBoolValue(0, false);
    }
}

TEST_F(ItemPaintTest, EmbossedTextChangesWhatLiesBeneath) {
    WithFixedCanvas canvas;
    page->BackgroundItem()->BgColor = 0x808080;
    auto* text = Add<TXDTextItem>(0, 0, 32, 16);
    text->Text = "ab";
    text->TextStyle = tsBlendRaised;
    const TXBitmap out = RenderPage(*page);
    bool lighter = false, darker = false;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x) {
            lighter |= (Rgb(out, x, y) & 0xFF) > 0x80;
            darker |= (Rgb(out, x, y) & 0xFF) < 0x80;
        }
    EXPECT_TRUE(lighter);
    EXPECT_TRUE(darker);
}

TEST_F(ItemPaintTest, WithoutCanvasTextIsLeftOutAndBoxesArePainted) {
    auto* text = Add<TXDTextItem>(0, 0, 30, 16);
    text->Text = "abc";
    auto* box = Add<TXDBorderItem>(0, 20, 10, 10);
    box->BgColor = kGreen;
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(Rgb(out, 2, 2), W);
    EXPECT_EQ(Rgb(out, 2, 22), G);
}

TEST_F(ItemPaintTest, RichTextBackgroundFollowsTheText) {
    WithFixedCanvas canvas;
    page->BackgroundItem()->BgColor = kGreen;
    auto* rich = Add<TXDRichTextItem>(0, 0, 40, 40);
    rich->BgColor = kWhite;
    rich->Text = "ab";
    const TXBitmap out = RenderPage(*page);
    EXPECT_EQ(rich->UsedHeight(), 16);
    EXPECT_EQ(Rgb(out, 6, 0), K);  // the text from 6 pixels in
    EXPECT_EQ(Rgb(out, 5, 0), W);
    EXPECT_EQ(Rgb(out, 30, 10), W);
    EXPECT_EQ(Rgb(out, 30, 20), G);  // below the text the item is clear
}

}  // namespace
}  // namespace vx
