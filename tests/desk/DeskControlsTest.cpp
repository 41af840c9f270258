// The desk controls added to a wallpaper page: the row at the "ControlSpacer" for icons of 24, 32 and 48
// pixels from either side, hidden controls left out, and the icons themselves.
#include <gtest/gtest.h>

#include "vexa/design/XDesign.h"
#include "vexa/design/XPage.h"
#include "vexa/desk/XDeskControls.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {
namespace {

// Fixture giving each test a page with a hidden "ControlSpacer" and a "VideoSpacer", plus fresh
// icon settings; the row test calls SetUp again per row, and the reassigned unique_ptrs drop the
// previous row's page and its items.
class DeskControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The design and settings classes are registered before any item or settings object is
        // made.
        RegisterDesignClasses();
        RegisterSettingsClasses();
        page = MakeOwned<TXPageObject>();
        icons = MakeOwned<TXFotoDeskIconIniObject>();
        spacer = page->AddItem<TXDLiveImageItem>();
        spacer->SetNameText("ControlSpacer");
        spacer->Visible = false;
        // Both anchor indices are 6, the same values the loaded page in the corner test gives its
        // spacer and panel.
        spacer->AXIdx = spacer->AYIdx = 6;
        video = page->AddItem<TXDLiveImageItem>();
        video->SetNameText("VideoSpacer");
    }
    // Gathers the items named "Control" in the order the page holds them, which the tests take to
    // be the order AddControls added them.
    std::vector<TXDesignItem*> Controls() const {
        std::vector<TXDesignItem*> out;
        for (int i = 0; i < page->ItemCount(); ++i)
            if (page->Item(i)->Name() == "Control") out.push_back(page->Item(i));
        return out;
    }
    // Each command gets the caption "Caption of <name>", empty Args and a custom hit, so the row
    // test can check that the caption and command reach the item's Hit.
    static std::vector<TXDeskControl> Commands(std::initializer_list<const char*> names) {
        std::vector<TXDeskControl> out;
        for (const char* n : names) out.push_back({n, std::string("Caption of ") + n, "", xhtCustom});
        return out;
    }
    std::unique_ptr<TXPageObject> page;
    std::unique_ptr<TXFotoDeskIconIniObject> icons;
    TXDesignItem* spacer = nullptr;
    TXDesignItem* video = nullptr;
};

// Controls step by Size + Gap from the spacer's anchored offset. For example, 32 pixels from the
// right gives AlR 20, 56 and 92 and a spacer width of 108. For 24 pixels the step is 27, the
// bottom offset is 16 + 4 = 20 and the row is 32 high. For 48 pixels the bottom offset is 14 and
// the row is 48 high.
TEST_F(DeskControlsTest, IconsMakeARowFromTheSpacersAnchoredSide) {
    struct Row {
        int Size;
        bool FromLeft;
        int Gap, BottomShift, RowHeight;
    };
    const Row rows[] = {
        {24, false, 3, 4, 32}, {32, false, 4, 0, 32}, {48, false, 4, -2, 48},
        {24, true, 3, 4, 32},  {32, true, 4, 0, 32},  {48, true, 4, -2, 48},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.Size) + (row.FromLeft ? " from the left" : " from the right"));
        // Called again so that anchors set for an earlier row, such as AlLTo, do not carry over
        // into the next one.
        SetUp();
        icons->IconSize = row.Size;
        icons->IconAlpha = 200;
        if (row.FromLeft) {
            spacer->AlLTo = 0, spacer->AlL = 12;
        } else {
            spacer->AlRTo = 0, spacer->AlR = 20;
        }
        spacer->AlBTo = 0, spacer->AlB = 16;
        ASSERT_EQ(AddControls(*page, *icons, Commands({"menu", "photo", "next"})), 3);
        const auto controls = Controls();
        ASSERT_EQ(controls.size(), 3u);
        for (size_t i = 0; i < controls.size(); ++i) {
            const TXDesignItem& c = *controls[i];
            const int step = static_cast<int>(i) * (row.Size + row.Gap);
            EXPECT_EQ(c.Width, row.Size);
            EXPECT_EQ(c.Height, row.Size);
            EXPECT_FALSE(c.Scaled);
            EXPECT_EQ(c.Alpha, 200);
            // The side the spacer is not anchored to stays at 0, while the anchored side
            // accumulates the step.
            EXPECT_EQ(c.AlL, row.FromLeft ? 12 + step : 0);
            EXPECT_EQ(c.AlR, row.FromLeft ? 0 : 20 + step);
            EXPECT_EQ(c.AlB, 16 + row.BottomShift);
            EXPECT_EQ(c.AlLTo, spacer->AlLTo);
            EXPECT_EQ(c.AlRTo, spacer->AlRTo);
            EXPECT_EQ(c.AlBTo, 0);
            EXPECT_EQ(c.TransparentColor, TXColor(0xFF00FF));
        }
        auto& first = static_cast<TXDLiveImageItem&>(*controls[0]);
        EXPECT_EQ(first.Hit->Command, "menu");
        EXPECT_EQ(first.Hit->Hit(), xhtCustom);
        EXPECT_EQ(first.Hit->Caption, "Caption of menu");
        // The spacer widens to cover every slot, including the gap after the last one: for 24
        // pixels, 3 × 27 = 81.
        EXPECT_EQ(spacer->Width, 3 * (row.Size + row.Gap));
        EXPECT_EQ(spacer->Height, row.RowHeight);
        // The video spacer takes the row height too, though no control is anchored to it.
        EXPECT_EQ(video->Height, row.RowHeight);
        EXPECT_TRUE(spacer->Visible);
    }
}

// A "photo" entry with Visible false in the icon settings drops that command, so "next" takes the
// second slot. The 36 is the step the row table gives 32-pixel icons, and the spacer spans only
// the two shown controls.
TEST_F(DeskControlsTest, AHiddenControlLeavesNoGap) {
    spacer->AlRTo = 0, spacer->AlR = 20;
    auto* hidden = icons->Controls.Add();
    hidden->SetName("photo");
    hidden->Visible = false;
    ASSERT_EQ(AddControls(*page, *icons, Commands({"menu", "photo", "next"})), 2);
    const auto controls = Controls();
    EXPECT_EQ(static_cast<TXDLiveImageItem&>(*controls[1]).Hit->Command, "next");
    EXPECT_EQ(controls[1]->AlR, 20 + 36);
    EXPECT_EQ(spacer->Width, 2 * 36);
}

TEST_F(DeskControlsTest, NoSpacerNoIconsAndNoShownControlNoRow) {
    // A page without a "ControlSpacer" gets no items at all.
    auto bare = MakeOwned<TXPageObject>();
    const int items = bare->ItemCount();
    EXPECT_EQ(AddControls(*bare, *icons, Commands({"menu"})), 0);
    EXPECT_EQ(bare->ItemCount(), items);
    // A command with no known icon adds nothing, and the spacer keeps its hidden state and zero
    // width.
    EXPECT_EQ(AddControls(*page, *icons, Commands({"no_such_command"})), 0);
    EXPECT_FALSE(spacer->Visible);
    EXPECT_EQ(spacer->Width, 0);
}

// On the 400 × 300 page, the panel's anchors put it at y 200 to 290, in the same corner as the
// spacer. After KeepControlsClear, each control's bottom must lie between 161 and 192 and its top
// must stay on the page.
TEST_F(DeskControlsTest, TheRowMovesOffACalendarInItsCorner) {
    // A 400 × 300 page with a panel in the bottom-right corner, where the controls hang too.
    const std::string text =
        "object TXStoredPage\n  Page.Units = muPixels\n  Page.Width = 400\n  Page.Height = 300\n"
        "  Page.Items = <\n"
        "    item\n      ObjClassName = 'TXDShapeItem'\n      Obj.Name = 'Backing'\n      Obj.Scaled = "
        "False\n"
        "      Obj.Width = 150\n      Obj.Height = 90\n      Obj.AXIdx = 6\n      Obj.AYIdx = 6\n"
        "      Obj.AlR = 10\n      Obj.AlRTo = 0\n      Obj.AlB = 10\n      Obj.AlBTo = 0\n    end\n"
        "    item\n      ObjClassName = 'TXDLiveImageItem'\n      Obj.Name = 'ControlSpacer'\n"
        "      Obj.Visible = False\n      Obj.Scaled = False\n      Obj.Width = 32\n      Obj.Height = 32\n"
        "      Obj.AXIdx = 6\n      Obj.AYIdx = 6\n      Obj.AlR = 20\n      Obj.AlRTo = 0\n"
        "      Obj.AlB = 20\n      Obj.AlBTo = 0\n    end>\nend\n";
    auto loaded = MakeOwned<TXPageObject>();
    int line = 0;
    // On failure the loader writes the offending line into line, and the assertion prints it.
    ASSERT_TRUE(LoadDesignText(text, *loaded, nullptr, &line)) << line;
    ASSERT_EQ(AddControls(*loaded, *icons, Commands({"menu", "next", "prev"})), 3);
    // Runs after AddControls because it moves the controls that call added.
    KeepControlsClear(*loaded);
    const TXRect panel = loaded->FindItem("Backing")->GetBoundsRect();
    ASSERT_FALSE(panel.IsEmpty());
    for (int i = 0; i < loaded->ItemCount(); ++i) {
        const TXDesignItem& item = *loaded->Item(i);
        if (item.Name() != "Control") continue;
        const TXRect r = item.GetBoundsRect();
        EXPECT_TRUE(r.Intersect(panel).IsEmpty());
        EXPECT_LE(r.Bottom + 8, panel.Top) << "just above the panel";
        EXPECT_GT(r.Bottom, panel.Top - 40);
        EXPECT_GE(r.Top, 0);
    }
}

// The controls in their order: the radio after "dpr" when there is one, the two a photo offers at the end,
// the home page as a web hit carrying its address, the information with the photo.
TEST(DeskIconsTest, TheControlsFollowWhatIsOffered) {
    // Joins the names with a trailing space after each one, so the expected strings end in a
    // space.
    auto names = [](const std::vector<TXDeskControl>& controls) {
        std::string out;
        for (const TXDeskControl& c : controls) out += c.Name + " ";
        return out;
    };
    const std::string own =
        "menu photo toggle_calendar toggle_notes toggle_icons dpr next prev active_print ";
    EXPECT_EQ(names(DeskControls()), own);
    const std::vector<TXDeskControl> all = DeskControls({"https://example.org/home", "Nature!p1", true});
    EXPECT_EQ(names(all),
              "menu photo toggle_calendar toggle_notes toggle_icons dpr radio next prev active_print "
              "active_home copyright ");
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[6].Hit, xhtCustom);
    EXPECT_EQ(all[10].Hit, xhtWeb);
    EXPECT_EQ(all[10].Args, "https://example.org/home");
    EXPECT_EQ(all[11].Hit, xhtCustom);
    EXPECT_EQ(all[11].Args, "Nature!p1");
    // The address and the photo name each add their control independently of the other.
    EXPECT_EQ(names(DeskControls({"", "Nature!p1", false})), own + "copyright ");
    EXPECT_EQ(names(DeskControls({"https://example.org/home", "", false})), own + "active_home ");
    // On a page the home icon opens its address itself: a web hit with no command.
    auto page = MakeOwned<TXPageObject>();
    auto* spacer = page->AddItem<TXDLiveImageItem>();
    spacer->SetNameText("ControlSpacer");
    auto icons = MakeOwned<TXFotoDeskIconIniObject>();
    ASSERT_EQ(AddControls(*page, *icons, all), 12);
    const auto* home = dynamic_cast<const TXDLiveImageItem*>(page->Item(page->ItemCount() - 2));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->Hit->Hit(), xhtWeb);
    EXPECT_EQ(home->Hit->Command, "");
    EXPECT_EQ(home->Hit->Args, "https://example.org/home");
}

// What a photo offers: its copyright line, author or licence make the information; a safe web page of its
// pack the home page (in the language asked, or the fallback language).
TEST(DeskIconsTest, APhotoOffersWhatItsPackSays) {
    struct Row {
        const char *Copyright, *Author, *License, *Web;
        TXDeskControlOffer Offer;
    };
    RegisterFotoPackClasses();
    const Row rows[] = {
        {"", "", "", "", {}},
        {"(c) 2026 A. Photographer", "", "", "", {"", "Nature!p1", false}},
        {"", "A. Photographer", "", "", {"", "Nature!p1", false}},
        {"", "", "CC BY 4.0", "", {"", "Nature!p1", false}},
        {"", "", "", "https://example.org/nature", {"https://example.org/nature", "", false}},
        {"", "", "", "javascript:alert(1)", {}},
        {"", "", "", "file:///etc/passwd", {}},
        {"", "B", "", "http://example.org", {"http://example.org", "Nature!p1", false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Copyright) + "|" + row.Author + "|" + row.License + "|" + row.Web);
        TXFotoPack pack;
        TXFotoItem& foto = pack.Foto();
        foto.CreateDisplay()->Copyright.SetText(9, row.Copyright);
        foto.UseInfo = true;
        TXFotoInfoObject* info = foto.CreateInfo();
        info->Author.SetText(9, row.Author);
        info->License.SetText(9, row.License);
        info->Web.SetText(9, row.Web);
        EXPECT_EQ(DeskControlOffer(&pack, "Nature!p1", 9), row.Offer);
        // Without a photo name the offer is empty, whatever the pack says.
        EXPECT_EQ(DeskControlOffer(&pack, "", 9), TXDeskControlOffer{});
    }
    // A null pack gives the empty offer.
    EXPECT_EQ(DeskControlOffer(nullptr, "Nature!p1", 9), TXDeskControlOffer{});
}

TEST(DeskIconsTest, EveryCommandHasAnIconOnATransparentCorner) {
    // Covers all 12 controls of a full offer at each of the three sizes.
    for (int size : {24, 32, 48})
        for (const TXDeskControl& c : DeskControls({"https://example.org", "Nature!p1", true})) {
            SCOPED_TRACE(c.Name + " at " + std::to_string(size));
            TXBitmap icon;
            ASSERT_TRUE(PaintDeskIcon(c.Name, size, icon));
            EXPECT_EQ(icon.Width(), size);
            EXPECT_EQ(icon.BitsPerPixel(), 32);
            // The top byte is read as alpha: 0 at the corner pixel and 255 at the centre.
            EXPECT_EQ(icon.Pixel(0, 0) >> 24, 0u) << "the rounded corner is see-through";
            EXPECT_EQ(icon.Pixel(size / 2, size / 2) >> 24, 255u) << "the tile is opaque";
        }
    TXBitmap icon;
    // A name without an icon returns false.
    EXPECT_FALSE(PaintDeskIcon("calendar_day", 32, icon));
    // The icons differ from each other.
    TXBitmap next, prev;
    PaintDeskIcon("next", 32, next);
    PaintDeskIcon("prev", 32, prev);
    // The bitmaps' operator== compares their contents, so matching icons would fail here.
    EXPECT_FALSE(next == prev);
}

}  // namespace
}  // namespace vx
