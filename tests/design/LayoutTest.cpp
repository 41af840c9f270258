#include <gtest/gtest.h>

#include "DesignTestUtil.h"

namespace vx {
namespace {

using test::MakePage;
using test::TXFillItem;

TEST(DesignUnits, PixelsFromDesignUnits) {
    struct Case {
        int32_t value;
        int dpi;
        int32_t px;
    } cases[] = {
        {1024, 0, 1024},  {-7, 0, -7},     // DPI 0: design units are pixels
        {2540, 254, 254}, {2540, 96, 96},  // one inch
        {10, 254, 1},     {5, 254, 0},     // 0.5 → 0 (ties to even)
        {15, 254, 2},     {25, 254, 2},    // 1.5 → 2, 2.5 → 2
        {35, 254, 4},     {-15, 254, -2},  // 3.5 → 4, −1.5 → −2
        {-25, 254, -2},   {2147483647, 2540, 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(DesignToPixels(c.value, c.dpi), c.px) << c.value << " at " << c.dpi;
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDesignClasses(); }
    // A 1000 × 800 page with margins 10, 20, 30, 40.
    std::unique_ptr<TXPageObject> page = MakePage(1000, 800, 10, 20, 30, 40);
    TXFillItem* Add(int32_t left, int32_t top, int32_t w, int32_t h) {
        auto* it = page->AddItem<TXFillItem>();
        it->Left = left;
        it->Top = top;
        it->Width = w;
        it->Height = h;
        return it;
    }
};

TEST_F(LayoutTest, PageEdgesAndMargins) {
    TXFillItem* a = Add(5, 5, 100, 50);
    a->SetIntValue(11, 0);
    a->AlL = 7;
    a->SetIntValue(12, 0);
    a->AlT = 3;
    TXFillItem* b = Add(5, 5, 100, 50);
    b->FullPage = true;
    b->SetIntValue(11, 0);
    b->AlL = 7;
    b->SetIntValue(14, 0);
    b->AlB = 3;
    TXFillItem* c = Add(5, 5, 100, 50);
    c->SetIntValue(13, 0);
    c->AlR = 6;
    c->SetIntValue(14, 0);
    c->AlB = 2;
    TXFillItem* d = Add(123, 45, 100, 50);  // not anchored: keeps its stored place
    page->Layout(0, 0);
    EXPECT_EQ(a->GetBoundsRect(), TXRect::FromSize(10 + 7, 20 + 3, 100, 50));
    EXPECT_EQ(b->GetBoundsRect(), TXRect::FromSize(7, 800 - 3 - 50, 100, 50));
    EXPECT_EQ(c->GetBoundsRect(), TXRect::FromSize(1000 - 30 - 6 - 100, 800 - 40 - 2 - 50, 100, 50));
    EXPECT_EQ(d->GetBoundsRect(), TXRect::FromSize(123, 45, 100, 50));
    EXPECT_EQ(page->MarginRect(), (TXRect{10, 20, 970, 760}));
}

TEST_F(LayoutTest, StretchBetweenAnchorsKeepsTheStoredWidth) {
    TXFillItem* left = Add(0, 0, 100, 30);
    left->SetIntValue(5, 1);
    left->SetIntValue(11, 0);
    TXFillItem* right = Add(0, 0, 50, 30);
    right->SetIntValue(5, 2);
    right->SetIntValue(13, 0);
    TXFillItem* mid = Add(0, 0, 10, 30);
    mid->SetIntValue(11, 1);
    mid->AlL = 5;
    mid->SetIntValue(13, 2);
    mid->AlR = 5;
    page->Layout(0, 0);
    EXPECT_EQ(left->GetBoundsRect().Right, 110);
    EXPECT_EQ(right->X(), 970 - 50);
    EXPECT_EQ(mid->X(), 115);
    EXPECT_EQ(mid->LaidWidth(), 920 - 5 - 115);
    EXPECT_EQ(mid->Width, 10);  // stored width unchanged
    // A second layout gives the same result (the stretch is not lost).
    page->Layout(0, 0);
    EXPECT_EQ(mid->LaidWidth(), 800);
}

TEST_F(LayoutTest, HidingAnAnchorTargetClosesUpOnItsOwnAnchor) {
    TXFillItem* first = Add(0, 0, 100, 30);
    first->SetIntValue(11, 0);
    first->SetIntValue(5, 1);
    TXFillItem* second = Add(0, 0, 80, 30);
    second->SetIntValue(11, 1);
    second->AlL = 4;
    second->SetIntValue(5, 2);
    TXFillItem* third = Add(0, 0, 60, 30);
    third->SetIntValue(11, 2);
    third->AlL = 4;
    page->Layout(0, 0);
    EXPECT_EQ(second->X(), 114);
    EXPECT_EQ(third->X(), 198);
    second->SetBoolValue(0, false);
    page->Layout(0, 0);
    EXPECT_EQ(third->X(), 114);   // on the right edge of "first", where "second" was anchored
    EXPECT_EQ(second->X(), 114);  // still laid out
    first->SetBoolValue(0, false);
    page->Layout(0, 0);
    EXPECT_EQ(third->X(), 10 + 4);  // through both hidden items to the page margin
}

TEST_F(LayoutTest, UnanchoredKeepsStoredLeft) {
    TXFillItem* a = Add(321, 12, 10, 10);
    a->SetIntValue(11, -1);
    a->SetIntValue(13, -1);
    page->Layout(0, 0);
    EXPECT_EQ(a->X(), 321);
}

TEST_F(LayoutTest, CyclesAndUnknownAnchorsEndAtThePage) {
    // Two hidden items anchored to each other, and a visible one anchored to the cycle.
    TXFillItem* p = Add(0, 0, 10, 10);
    p->SetIntValue(5, 1);
    p->SetIntValue(11, 2);
    p->SetIntValue(13, 2);
    p->Visible = false;
    TXFillItem* q = Add(0, 0, 10, 10);
    q->SetIntValue(5, 2);
    q->SetIntValue(11, 1);
    q->SetIntValue(13, 1);
    q->Visible = false;
    TXFillItem* r = Add(0, 0, 10, 10);
    r->SetIntValue(11, 1);
    r->AlL = 3;
    TXFillItem* s = Add(0, 0, 10, 10);
    s->SetIntValue(11, 99);  // no item carries 99
    s->SetIntValue(12, 77);
    TXFillItem* self = Add(0, 0, 10, 10);
    self->SetIntValue(6, 5);
    self->SetIntValue(12, 5);  // anchored to itself
    page->Layout(0, 0);
    EXPECT_EQ(r->X(), 10 + 3);
    EXPECT_EQ(s->X(), 10);
    EXPECT_EQ(s->Y(), 20);
    page->Layout(0, 0);  // and again, from the positions of the first round
    EXPECT_EQ(r->X(), 13);
}

TEST_F(LayoutTest, DependencyOrderDoesNotDependOnInsertionOrder) {
    // C is anchored to the page, B to C, A to B; they are added C, A, B.
    TXFillItem* c = Add(0, 0, 100, 10);
    c->SetIntValue(5, 3);
    c->SetIntValue(11, 0);
    TXFillItem* a = Add(0, 0, 100, 10);
    a->SetIntValue(5, 1);
    a->SetIntValue(11, 2);
    TXFillItem* b = Add(0, 0, 100, 10);
    b->SetIntValue(5, 2);
    b->SetIntValue(11, 3);
    page->Layout(0, 0);
    EXPECT_EQ(c->X(), 10);
    EXPECT_EQ(b->X(), 110);
    EXPECT_EQ(a->X(), 210);
    const auto& h = page->HorzAnchored();
    auto pos = [&](TXDesignItem* it) { return std::find(h.begin(), h.end(), it) - h.begin(); };
    EXPECT_LT(pos(c), pos(b));
    EXPECT_LT(pos(b), pos(a));
}

TEST_F(LayoutTest, ListsFollowTheIdentities) {
    TXFillItem* a = Add(0, 0, 1, 1);
    auto has = [](const std::vector<TXDesignItem*>& l, TXDesignItem* it) {
        return std::find(l.begin(), l.end(), it) != l.end();
    };
    EXPECT_TRUE(has(page->FreeItems(), a));
    a->SetIntValue(5, 4);
    EXPECT_TRUE(has(page->HorzAnchored(), a));
    EXPECT_TRUE(has(page->FreeItems(), a));  // its vertical identity is still ≤ 0
    a->SetIntValue(6, 4);
    EXPECT_FALSE(has(page->FreeItems(), a));
    EXPECT_TRUE(has(page->VertAnchored(), a));
    a->SetIntValue(5, 0);
    EXPECT_FALSE(has(page->HorzAnchored(), a));
    EXPECT_TRUE(has(page->FreeItems(), a));
    delete a;  // destroying an item takes it off every list
    EXPECT_FALSE(has(page->VertAnchored(), a));
    EXPECT_FALSE(has(page->FreeItems(), a));
    EXPECT_EQ(page->ItemCount(), 1);
}

TEST_F(LayoutTest, DpiScalesDecorationsToAtLeastOnePixel) {
    page->DPI = 254;
    auto* it = page->AddItem<TXDBorderItem>();
    it->Width = 2540;
    it->Height = 1000;
    it->BorderWidth = 2;  // 0.2 px
    it->ShadowDX = -3;
    it->ShadowDY = 30;
    page->Layout(254, 0);
    EXPECT_EQ(it->ScaledWidth(), 254);
    EXPECT_EQ(it->BorderPx(), 1);
    EXPECT_EQ(it->ShadowPxX(), -1);
    EXPECT_EQ(it->LaidWidth(), 254 + 1 + 2);
    EXPECT_EQ(it->LaidHeight(), 100 + 3 + 2);
    it->ShadowStyle = ssBlur;
    page->Layout(254, 0);
    EXPECT_EQ(it->LaidWidth(), 254 + 1 + 4 + 2);
    EXPECT_EQ(page->PixelWidth(), 100);  // 1000 design units
}

TEST_F(LayoutTest, AutoSizedPicturesAtTheirOwnSize) {
    auto* image = page->AddItem<TXDImageItem>();
    image->Image->Width = 280;
    image->Image->Height = 140;
    image->SetAutoSize(true);
    page->Layout(0, 0);
    EXPECT_EQ(image->ScaledWidth(), 280);  // in pixels, the picture's pixels
    page->Layout(280, 0);
    EXPECT_EQ(image->ScaledWidth(), 560);  // on paper at 140 pixels to the inch
    EXPECT_EQ(image->ScaledHeight(), 280);
}

TEST_F(LayoutTest, OuterSizesIncludeDecorations) {
    auto* it = page->AddItem<TXDBorderItem>();
    it->ShadowDX = -4;
    it->BorderWidth = 3;
    it->SetOuterWidth(100);
    EXPECT_EQ(it->Width, 90);
    EXPECT_EQ(it->GetOuterWidth(), 100);
    it->SetOuterWidth(5);
    EXPECT_EQ(it->Width, 0);  // clamped
    it->SetIntValue(1, -20);
    EXPECT_EQ(it->Height, 0);
}

TEST_F(LayoutTest, RescaleAndRescaleToPage) {
    TXFillItem* a = Add(100, 50, 200, 100);
    a->AlL = 11;
    a->AlB = 3;
    TXFillItem* fixed = Add(100, 50, 200, 100);
    fixed->Scaled = false;
    page->RescaleToPage(2000, 400, 0, 0, 0, 0);
    EXPECT_EQ(a->Width, 400);
    EXPECT_EQ(a->Left, 200);
    EXPECT_EQ(a->AlL, 22);
    EXPECT_EQ(a->Height, 50);
    EXPECT_EQ(a->Top, 25);
    EXPECT_EQ(a->AlB, 2);  // 1.5 → 2
    EXPECT_EQ(fixed->Width, 200);
    EXPECT_EQ(fixed->Left, 100);
    EXPECT_EQ(page->BackgroundItem()->Width, 2000);
    // An item that keeps its proportions grows on both axes by the shorter side of the work area over the
    // page's shorter side (here 1200 over 400), as far as it fits the work area.
    TXFillItem* grid = Add(100, 50, 200, 100);
    grid->ProportionalScale = true;
    grid->AlR = 10;
    const double lengths = page->LengthScale();
    page->RescaleToPage(4000, 1200, 0, 0, 0, 0);  // factors 2 and 3
    EXPECT_EQ(grid->Width, 600);
    EXPECT_EQ(grid->Height, 300);
    EXPECT_EQ(grid->Left, 300);
    EXPECT_EQ(grid->Top, 150);
    EXPECT_EQ(grid->AlR, 30);
    EXPECT_DOUBLE_EQ(page->LengthScale(), 3 * lengths);  // the lengths the items compute follow
    EXPECT_EQ(a->Height, 150);                           // the others by their own axis
    a->Rescale(0, 2);                                    // a zero factor changes nothing
    EXPECT_EQ(a->Height, 150);
}

// The proportional factor follows the shorter side of the work area: the same on a landscape and a portrait
// monitor of one short side, smaller with a taskbar, and lowered where an item would not fit the work area.
TEST_F(LayoutTest, ProportionalItemsFollowTheShorterSideOfTheWorkArea) {
    const struct {
        const char* what;
        int32_t width, height, left, top, right, bottom;
        int32_t itemWidth;  // stored, on a 1024 x 768 page
        int32_t scaled;     // its width after the rescaling
    } cases[] = {
        {"landscape", 1920, 1080, 0, 0, 0, 0, 300, 422},       // 1080 / 768
        {"portrait", 1080, 1920, 0, 0, 0, 0, 300, 422},        // the same short side
        {"a taskbar", 1920, 1080, 0, 0, 0, 48, 300, 403},      // 1032 / 768
        {"twice as large", 3840, 2160, 0, 0, 0, 0, 300, 844},  // twice the landscape one
        {"too wide", 1080, 1920, 0, 0, 0, 0, 900, 1080},       // 1265 would not fit 1080
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page->Clear();
        page->ResizePage(1024, 768, 0, 0, 0, 0);
        TXFillItem* item = Add(10, 10, c.itemWidth, 100);
        item->ProportionalScale = true;
        page->RescaleToPage(c.width, c.height, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(item->Width, c.scaled);
    }
}

TEST_F(LayoutTest, RescaleTakesDecorationsAndTextSizesAlong) {
    auto* box = page->AddItem<TXDBorderItem>();
    box->BorderWidth = 3;
    box->ShadowDX = -5;
    box->ShadowDY = 2;
    box->Scaled = false;  // the decorations follow anyway
    auto* text = page->AddItem<TXDTextItem>();
    text->Font->Size = 10;
    text->Height = 40;
    page->RescaleToPage(2000, 1200, 0, 0, 0, 0);  // factors 2 and 1.5
    EXPECT_EQ(box->BorderWidth, 6);
    EXPECT_EQ(box->ShadowDX, -10);
    EXPECT_EQ(box->ShadowDY, 4);  // by the horizontal factor too
    EXPECT_EQ(box->Width, 0);
    EXPECT_EQ(text->Font->Size, 15);
    EXPECT_EQ(text->Height, 60);
}

TEST_F(LayoutTest, SettersChangeOnlyOnADifferentValue) {
    TXFillItem* a = Add(0, 0, 10, 10);
    int changes = 0;
    page->OnChanged = [&](TXPageObject*) { ++changes; };
    page->Layout(0, 0);
    ASSERT_FALSE(page->NeedsLayout());
    a->SetIntValue(0, 10);
    a->SetByteValue(0, 255);
    a->SetBoolValue(0, true);
    a->SetColorValue(0, clNone);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(page->NeedsLayout());
    a->SetIntValue(0, 11);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(page->NeedsLayout());
    a->SetByteValue(1, 7);
    EXPECT_EQ(changes, 2);
}

TEST_F(LayoutTest, AssignCopiesDeeply) {
    auto* border = page->AddItem<TXDBorderItem>();
    border->SetNameText("box");
    border->BgGradient->Stops.Add();
    border->Image->SetBytes("not a picture");
    auto* group = page->AddItem<TXDGroupItem>();
    group->GID = 9;
    TXFillItem* member = Add(1, 2, 3, 4);
    member->SetIntValue(4, 9);
    EXPECT_EQ(member->Group(), group);

    auto copy = MakeOwned<TXPageObject>();
    int sizeChanges = 0;
    copy->OnSizeChanged = [&](TXPageObject*) { ++sizeChanges; };
    copy->Assign(page.get());
    EXPECT_EQ(sizeChanges, 1);
    ASSERT_EQ(copy->ItemCount(), page->ItemCount());
    EXPECT_EQ(copy->Width, 1000);
    EXPECT_EQ(copy->RightMargin, 30);
    auto* box = dynamic_cast<TXDBorderItem*>(copy->FindItem("box"));
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box, border);
    EXPECT_EQ(box->Page(), copy.get());
    EXPECT_EQ(box->BgGradient->Stops.Count(), 1);
    box->Image->SetBytes("changed");
    box->SetNameText("other");
    EXPECT_EQ(border->Image->Bytes(), "not a picture");
    EXPECT_EQ(border->Name(), "box");
    auto* copiedMember = dynamic_cast<TXFillItem*>(copy->Item(copy->ItemCount() - 1));
    ASSERT_NE(copiedMember, nullptr);
    ASSERT_NE(copiedMember->Group(), nullptr);
    EXPECT_EQ(copiedMember->Group()->Page(), copy.get());
    // Destroying a group frees its members from it.
    delete group;
    EXPECT_EQ(member->GroupID, 0);
    EXPECT_EQ(member->Group(), nullptr);
}

TEST_F(LayoutTest, BackgroundItemIsAlwaysFirst) {
    TXDBgItem* bg = page->BackgroundItem();
    EXPECT_EQ(page->Item(0), bg);
    EXPECT_TRUE(bg->FullPage);
    EXPECT_EQ(bg->ImagePosition, ipColorOnly);
    EXPECT_EQ(bg->BgColor, 0xFFFFFF);
    page->Clear();
    EXPECT_EQ(page->ItemCount(), 0);
    EXPECT_EQ(page->LeftMargin, 0);
    TXDBgItem* again = page->BackgroundItem();
    EXPECT_EQ(page->Item(0), again);
    EXPECT_EQ(page->BackgroundItem(), again);
}

}  // namespace
}  // namespace vx
