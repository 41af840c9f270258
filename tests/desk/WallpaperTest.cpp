#include <gtest/gtest.h>

#include "design/DesignTestUtil.h"
#include "vexa/desk/XWallpaper.h"
#include "vexa/media/XPhotoColors.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {
namespace {

class WallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDesignClasses();
        layout->ResizePage(1024, 768, 0, 0, 0, 0);
        TXDBgItem* bg = layout->BackgroundItem();
        bg->DefaultName = "DefaultFoto";
        grid = layout->AddItem<TXDMonthItem>();
        grid->SetNameText("Grid");
        grid->DefaultName = "DefaultMonth\r\nDefaultCalendar";
        grid->Width = 300;
        grid->Height = 200;
        grid->SetIntValue(13, 0);
        grid->SetIntValue(14, 0);
        grid->AlR = 10;
        grid->AlB = 10;
        pack.Display.Colors->Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        pack.Foto().Data().SetBytes("picture bytes");
        in.Width = 2048;
        in.Height = 1536;
        in.WorkArea = {0, 0, 2048, 1496};  // a 40-pixel panel at the bottom
        in.Today = EncodeDate(2026, 12, 13);
        in.Pack = &pack;
    }
    std::unique_ptr<TXPageObject> layout = MakeOwned<TXPageObject>();
    TXDMonthItem* grid = nullptr;
    TXFotoPack pack;
    TXWallpaperInput in;
    TXDDefaultList photoDefaults;
};

TEST_F(WallpaperTest, LayoutScaledToTheMonitorAndBound) {
    auto page = MakeOwned<TXPageObject>();
    ComposeWallpaperPage(*page, *layout, in, photoDefaults);
    EXPECT_TRUE(page->TransparentDesign);
    EXPECT_EQ(page->ResampleQuality, 1);
    auto* g = dynamic_cast<TXDMonthItem*>(page->FindItem("Grid"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->CalendarColors->GridColor, 11);  // the pack's colours (the user's choice by default)
    EXPECT_TRUE(g->UseBgAlpha);                   // the user's month opacity
    EXPECT_EQ(g->BgAlpha, 63);
    EXPECT_EQ(page->BackgroundItem()->Image->Bytes(), "picture bytes");
    page->Layout(0, 0);
    EXPECT_EQ(g->GetBoundsRect(), TXRect::FromSize(2048 - 20 - 600, 1536 - 40 - 20 - 400, 600, 400));
    EXPECT_EQ(g->ShownMonth(), 12);
    EXPECT_EQ(g->ShownYear(), 2026);
    EXPECT_EQ(layout->FindItem("Grid"), grid);  // the layout itself is left as it was
    EXPECT_EQ(grid->Width, 300);
}

// The ad places: invisible without ads; with them, the picture and the click the owner's hook gives.
TEST_F(WallpaperTest, AdPlacesShowWhatTheAdHookGivesThem) {
    auto* place = layout->AddItem<TXDLiveImageItem>();
    place->SetNameText("Ad1");
    place->DefaultName = "DefaultAd1";
    place->Width = 120;
    place->Height = 60;
    struct Case {
        bool hook;
        bool visible;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        if (c.hook)
            in.Ads = [](const TXFotoPack&, TXDDefaultList& defaults) {
                for (int i = 0; i < defaults.Count(); ++i) {
                    auto* ad = dynamic_cast<TXDDefaultLiveImage*>(defaults.Item(i));
                    if (!ad || ad->Name() != "DefaultAd1") continue;
                    ad->Visible = true;
                    ad->Image->SetBytes("ad picture");
                    ad->Hit->SetHit(xhtWeb);
                    ad->Hit->Command = "https://shop.example/";
                }
            };
        auto page = MakeOwned<TXPageObject>();
        photoDefaults.Clear();
        ComposeWallpaperPage(*page, *layout, in, photoDefaults);
        auto* shown = dynamic_cast<TXDLiveImageItem*>(page->FindItem("Ad1"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Visible, c.visible);
        if (c.visible) {
            EXPECT_EQ(shown->Image->Bytes(), "ad picture");
            EXPECT_EQ(shown->Hit->Hit(), xhtWeb);
            EXPECT_EQ(shown->Hit->Command, "https://shop.example/");
        }
    }
}

TEST_F(WallpaperTest, TheUsersChoicesWin) {
    auto design = MakeOwned<TXFotoDesignIniObject>();
    design->ShowCalendar->Visible = false;
    design->UseDefaultColors = false;
    design->MonthColors->CalendarColors->Set({21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
    in.Design = design.get();
    auto page = MakeOwned<TXPageObject>();
    ComposeWallpaperPage(*page, *layout, in, photoDefaults);
    auto* g = dynamic_cast<TXDMonthItem*>(page->FindItem("Grid"));
    EXPECT_FALSE(g->Visible);
    EXPECT_EQ(g->CalendarColors->GridColor, 31);
    EXPECT_TRUE(page->BackgroundItem()->Visible);
}

// A panel behind the calendar stays behind readable text whatever the colours: black behind light day
// numbers, white behind dark ones, unless the calendar's background is such a panel itself (near black behind
// light text, near white behind dark text, 4.5 : 1 or more), a light one at least 78 % opaque; the month
// caption takes the day colour. Shapes of other names keep theirs.
TEST_F(WallpaperTest, BackingPanelsFollowTheDayColour) {
    auto* panel = layout->AddItem<TXDShapeItem>();
    panel->SetNameText("BackingNotes");
    panel->BgColor = 0x123456;
    panel->Alpha = 158;
    auto* other = layout->AddItem<TXDShapeItem>();
    other->SetNameText("Frame");
    other->BgColor = 0x123456;
    auto* caption = layout->AddItem<TXDMonthTextItem>();
    caption->SetNameText("Caption");
    caption->TextColor = 0x0000FF;
    struct Case {
        TXColor background, day, panel;
    } cases[] = {
        // A background that is no panel: black or white.
        {0x808080, 0xE0E0E0, 0x000000},
        {0x808080, 0xFFFFFF, 0x000000},
        {0x808080, 0x00FFFF, 0x000000},
        {0x808080, 0x333333, 0xFFFFFF},
        {0x808080, 0x000080, 0xFFFFFF},
        {0x808080, 0x202020, 0xFFFFFF},
        {0x333333, 0xE0E0E0, 0x000000},  // the user's default dark grey is too light for a panel
        {0xD0D0D0, 0x202020, 0xFFFFFF},  // too dark for a light panel
        {0x20140E, 0x333333, 0xFFFFFF},  // dark behind dark text
        // Tinted panels, as a photo's colours bring them.
        {0x20140E, 0xF0EEEA, 0x20140E},
        {0x0E1420, 0xE0E0E0, 0x0E1420},
        {0xEEF2F6, 0x302418, 0xEEF2F6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.background << " " << c.day);
        pack.Display.Colors->BgColor = c.background;
        pack.Display.Colors->DayColor = c.day;
        auto page = MakeOwned<TXPageObject>();
        ComposeWallpaperPage(*page, *layout, in, photoDefaults);
        const auto* backing = dynamic_cast<TXDShapeItem*>(page->FindItem("BackingNotes"));
        EXPECT_EQ(backing->BgColor, c.panel);
        // A light panel at least 78 % opaque, a dark one as the layout made it.
        EXPECT_EQ(backing->Alpha, RelativeLuminance(c.panel) > 0.5 ? 199 : 158);
        EXPECT_EQ(dynamic_cast<TXDShapeItem*>(page->FindItem("Frame"))->BgColor, 0x123456);
        EXPECT_EQ(dynamic_cast<TXDMonthTextItem*>(page->FindItem("Caption"))->TextColor, c.day);
    }
    // Without a calendar item nothing changes.
    auto bare = MakeOwned<TXPageObject>();
    bare->AddItem<TXDShapeItem>()->SetNameText("Backing");
    FitCalendarBackings(*bare);
    EXPECT_EQ(dynamic_cast<TXDShapeItem*>(bare->FindItem("Backing"))->BgColor, 0);
}

// A photo with colours computed from it: the wallpaper's calendar takes them, and its panel is the photo's
// tinted panel, not black. The user's own colours are left as the settings define them.
TEST_F(WallpaperTest, APhotosComputedColoursReachTheCalendarAndItsPanel) {
    auto* backing = layout->AddItem<TXDShapeItem>();
    backing->SetNameText("Backing");
    backing->BgColor = 0;
    TXBitmap photo(60, 40);
    for (int y = 0; y < photo.Height(); ++y)
        for (int x = 0; x < photo.Width(); ++x) photo.SetPixel(x, y, x < 40 ? 0xFF1E3C5A : 0xFFD07020);
    pack.Display.Colors->Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    SetPhotoColors(pack.Foto(), photo);
    const TXPhotoPalette palette = PhotoPalette(photo);
    auto design = MakeOwned<TXFotoDesignIniObject>();
    in.Design = design.get();
    auto page = MakeOwned<TXPageObject>();
    ComposeWallpaperPage(*page, *layout, in, photoDefaults);
    const TXCalendarColors& c = *dynamic_cast<TXDMonthItem*>(page->FindItem("Grid"))->CalendarColors;
    EXPECT_EQ(c.BgColor, palette.Panel);
    EXPECT_EQ(c.DayColor, palette.Text);
    EXPECT_EQ(c.SundayColor, palette.WeekendText);
    EXPECT_EQ(c.HolidayColor, palette.Accent);
    EXPECT_EQ(c.TodayColor, palette.Accent);
    EXPECT_EQ(dynamic_cast<TXDShapeItem*>(page->FindItem("Backing"))->BgColor, palette.Panel);
    EXPECT_NE(palette.Panel, 0x000000);
    EXPECT_EQ(design->MonthColors->CalendarColors->SundayBgColor, 0x0020C2);
    EXPECT_EQ(design->MonthColors->CalendarColors->TodayColor, 0x00FFFF);
}

}  // namespace
}  // namespace vx
