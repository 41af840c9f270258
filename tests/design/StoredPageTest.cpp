#include <gtest/gtest.h>

#include <algorithm>

#include "DesignTestUtil.h"

namespace vx {
namespace {

// A small design: a month grid in the bottom-right corner with its caption above it, a clickable picture in
// the top-right corner, and an unknown item kind.
const char* const kDesign = R"(object TXStoredPage
  Page.Units = muPixels
  Page.Width = 1024
  Page.Height = 768
  Page.BgColor = clWhite
  Page.Items = <
    item
      ObjClassName = 'TXDBgItem'
      Obj.Name = 'Background'
      Obj.DefaultName = 'DefaultFoto'
      Obj.Width = 1024
      Obj.Height = 768
      Obj.ImagePosition = ipStretch
    end
    item
      ObjClassName = 'TXDMonthItem'
      Obj.Name = 'Grid'
      Obj.DefaultName = 'DefaultMonth'#13#10'DefaultCalendar'#13#10
      Obj.Width = 300
      Obj.Height = 200
      Obj.AXIdx = 1
      Obj.AYIdx = 1
      Obj.AlR = 20
      Obj.AlB = 30
      Obj.AlRTo = 0
      Obj.AlBTo = 0
      Obj.Month = 101
    end
    item
      ObjClassName = 'TXDMonthTextItem'
      Obj.Name = 'Caption'
      Obj.DefaultName = 'DefaultMonthText'#13#10'DefaultCalendar'
      Obj.Width = 300
      Obj.Height = 40
      Obj.AlR = 20
      Obj.AlB = 5
      Obj.AlRTo = 0
      Obj.AlBTo = 1
    end
    item
      ObjClassName = 'TXNoSuchItem'
      Obj.Name = 'Ghost'
    end
    item
      ObjClassName = 'TXDLiveImageItem'
      Obj.Name = 'Ad1'
      Obj.Scaled = False
      Obj.Width = 64
      Obj.Height = 64
      Obj.AlR = 8
      Obj.AlT = 8
      Obj.AlRTo = 0
      Obj.AlTTo = 0
      Obj.Hit.Hit = xhtCustom
      Obj.Hit.Command = 'menu'
    end>
end
)";

class StoredPageTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDesignClasses(); }
    std::unique_ptr<TXPageObject> Load(const std::string& text, const TXDDefaultList* defaults = nullptr) {
        auto page = MakeOwned<TXPageObject>();
        page->DataDefaults().SetDate(13, 12, 2026);
        EXPECT_TRUE(LoadDesignText(text, *page, defaults));
        return page;
    }
};

TEST_F(StoredPageTest, LoadsAndLaysOutAtTwoMonitorSizes) {
    struct Monitor {
        int w, h, left, top, right, bottom;
        TXRect grid, caption, ad;
    } monitors[] = {
        // 1920 × 1080 with a 40-pixel panel at the bottom: factors 1.875 and 1.40625.
        {1920, 1080, 0, 0, 0, 40, TXRect::FromSize(1320, 717, 562, 281), TXRect::FromSize(1320, 654, 562, 56),
         TXRect::FromSize(1848, 8, 64, 64)},
        // 1280 × 1024 with a 48-pixel panel on the left: factors 1.25 and 1.3333.
        {1280, 1024, 48, 0, 0, 0, TXRect::FromSize(880, 717, 375, 267), TXRect::FromSize(880, 657, 375, 53),
         TXRect::FromSize(1208, 8, 64, 64)},
    };
    for (const Monitor& m : monitors) {
        auto page = Load(kDesign);
        ASSERT_EQ(page->ItemCount(), 4);  // the unknown kind is left out
        EXPECT_EQ(page->Item(0), page->BackgroundItem());
        page->RescaleToPage(m.w, m.h, m.left, m.top, m.right, m.bottom);
        page->Layout(0, 0);
        EXPECT_EQ(page->FindItem("Grid")->GetBoundsRect(), m.grid) << m.w;
        EXPECT_EQ(page->FindItem("Caption")->GetBoundsRect(), m.caption) << m.w;
        EXPECT_EQ(page->FindItem("Ad1")->GetBoundsRect(), m.ad) << m.w;
        EXPECT_EQ(page->BackgroundItem()->GetBoundsRect(), (TXRect{0, 0, m.w, m.h}));
    }
}

TEST_F(StoredPageTest, StoredValuesAndDataDefaults) {
    auto page = Load(kDesign);
    auto* grid = dynamic_cast<TXDMonthItem*>(page->FindItem("Grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->NamesDefault("DefaultMonth"));
    EXPECT_TRUE(grid->NamesDefault("DefaultCalendar"));
    EXPECT_FALSE(grid->NamesDefault("DefaultFoto"));
    EXPECT_EQ(grid->DatePos, 5);  // not written: the declared default
    auto* ad = dynamic_cast<TXDLiveImageItem*>(page->FindItem("Ad1"));
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->Hit->Hit(), xhtCustom);
    EXPECT_EQ(ad->Hit->Cursor, crHandPoint);
    EXPECT_EQ(ad->Hit->Command, "menu");
    page->Layout(0, 0);  // applies the data defaults: "Month = 101" in December shows January
    EXPECT_EQ(grid->ShownMonth(), 1);
    EXPECT_EQ(grid->ShownYear(), 2027);
    auto* caption = dynamic_cast<TXDMonthTextItem*>(page->FindItem("Caption"));
    EXPECT_EQ(caption->ShownMonth(), 12);
    TXAreaCollection hits;
    page->CollectHits(hits);
    ASSERT_EQ(hits.Count(), 32);  // the 31 days of January and the clickable picture
    int days = 0, menus = 0;
    for (int i = 0; i < hits.Count(); ++i) {
        days += hits.Item(i)->Command == "calendar_day";
        if (hits.Item(i)->Command == "menu") {
            ++menus;
            EXPECT_EQ(hits.Item(i)->Area, ad->GetBoundsRect());
        }
    }
    EXPECT_EQ(days, 31);
    EXPECT_EQ(menus, 1);
}

TEST_F(StoredPageTest, StyleDefaultsAreAppliedOnLoad) {
    TXDDefaultList defaults;
    defaults.Add<TXDDefaultVisible>("DefaultCalendar")->Visible = false;
    auto page = Load(kDesign, &defaults);
    EXPECT_FALSE(page->FindItem("Grid")->Visible);
    EXPECT_FALSE(page->FindItem("Caption")->Visible);
    EXPECT_TRUE(page->BackgroundItem()->Visible);
    EXPECT_TRUE(page->FindItem("Ad1")->Visible);
}

TEST_F(StoredPageTest, WritesWhatItReads) {
    auto page = Load(kDesign);
    std::string text = SaveDesignText(*page);
    EXPECT_EQ(text.rfind("object TXStoredPage\r\n", 0), 0u) << text;
    for (const char* line : {"Page.Width = 1024", "Page.Items = <", "ObjClassName = 'TXDBgItem'",
                             "Obj.DefaultName = 'DefaultMonth'#13#10'DefaultCalendar'#13#10", "Obj.AXIdx = 1",
                             "Obj.Hit.Command = 'menu'"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("Obj.DatePos"), std::string::npos);  // defaults are not written
    EXPECT_EQ(text.find("PrintDPI"), std::string::npos);
    auto again = Load(text);
    ASSERT_EQ(again->ItemCount(), page->ItemCount());
    EXPECT_EQ(SaveDesignText(*again), text);
    // The page's own items survive the writing.
    EXPECT_EQ(page->FindItem("Grid")->Page(), page.get());
}

TEST_F(StoredPageTest, RefusesOtherTextsAndKeepsThePage) {
    auto page = Load(kDesign);
    const int before = page->ItemCount();
    for (const std::string& bad :
         {std::string(), std::string("garbage"), std::string("object TXOther\nend\n"),
          std::string(kDesign).substr(0, 400)}) {
        EXPECT_FALSE(LoadDesignText(bad, *page)) << bad;
        EXPECT_EQ(page->ItemCount(), before);
    }
}

// A design with one shape whose stored lines are Lines (each "Obj.Name = value"), on a 1024 × 768 page.
std::string ShapeWith(const std::string& lines, const std::string& page = "") {
    return "object TXStoredPage\n  Page.Width = 1024\n  Page.Height = 768\n" + page +
           "  Page.Items = <\n    item\n      ObjClassName = 'TXDShapeItem'\n      Obj.Name = 'Shape'\n" +
           lines + "    end>\nend\n";
}

// Sizes, positions and offsets from a file are kept within kMaxDesignExtent as they are read: an offset of
// INT32_MIN overflowed when the page was laid out.
TEST_F(StoredPageTest, HostileValuesAreKeptInRangeAndLaidOutSafely) {
    const int32_t M = kMaxDesignExtent;
    const struct {
        const char* what;
        std::string lines;
        int32_t TXDesignItem::*field;
        int32_t kept;
    } cases[] = {
        {"bottom offset INT32_MIN",
         "      Obj.Height = 10\n      Obj.AYIdx = 1\n      Obj.AlB = -2147483648\n      Obj.AlBTo = 0\n",
         &TXDesignItem::AlB, -M},
        {"right offset INT32_MAX",
         "      Obj.Width = 10\n      Obj.AXIdx = 1\n      Obj.AlR = 2147483647\n      Obj.AlRTo = 0\n",
         &TXDesignItem::AlR, M},
        {"left offset beyond 32 bits",
         "      Obj.AXIdx = 1\n      Obj.AlL = -99999999999\n      Obj.AlLTo = 0\n", &TXDesignItem::AlL, -M},
        {"width beyond 32 bits", "      Obj.Width = 99999999999\n", &TXDesignItem::Width, M},
        {"negative height", "      Obj.Height = -5\n", &TXDesignItem::Height, 0},
        {"left INT32_MIN", "      Obj.Left = -2147483648\n", &TXDesignItem::Left, -M},
        {"top within range", "      Obj.Top = -999999\n", &TXDesignItem::Top, -999999},
        {"top offset of a print page", "      Obj.AlT = 29700\n", &TXDesignItem::AlT, 29700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = Load(ShapeWith(c.lines));
        TXDesignItem* shape = page->FindItem("Shape");
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->*c.field, c.kept);
        // Laid out on the largest monitor: every coordinate stays where 64 bits put it, clamped to 32.
        page->RescaleToPage(16384, 16384, 0, 0, 0, 0);
        page->Layout(0, 0);
        const TXRect r = shape->GetBoundsRect();
        EXPECT_GE(r.Width(), 0);
        EXPECT_GE(r.Height(), 0);
    }
    // The offset of INT32_MIN from the bottom puts the shape below the page by the largest offset kept.
    auto page = Load(ShapeWith(cases[0].lines));
    page->Layout(0, 0);
    EXPECT_EQ(page->FindItem("Shape")->Y(), 768 + M - 10);

    // The page's own values too.
    page = Load(ShapeWith("", "  Page.DPI = 2147483647\n  Page.LeftMargin = -2147483648\n"));
    EXPECT_EQ(page->DPI, kMaxPageDpi);
    EXPECT_EQ(page->LeftMargin, -M);
}

// A design of more items than any real one is refused before it is read, at the line of the first item too
// many; one item fewer is read.
TEST_F(StoredPageTest, TooManyItemsAreRefusedAtTheirLine) {
    auto design = [](int items) {
        std::string text =
            "object TXStoredPage\n  Page.Width = 1024\n  Page.Height = 768\n  Page.Items = <\n";
        for (int i = 0; i < items; ++i)
            text += "    item\n      ObjClassName = 'TXDShapeItem'\n      Obj.Width = 4\n    end\n";
        return text + "  >\nend\n";
    };
    auto page = MakeOwned<TXPageObject>();
    int line = 0;
    ASSERT_TRUE(LoadDesignText(design(kMaxDesignItems - 1), *page, nullptr, &line));
    EXPECT_EQ(page->ItemCount(), kMaxDesignItems);  // with the background item
    const int before = page->ItemCount();
    EXPECT_FALSE(LoadDesignText(design(kMaxDesignItems + 5), *page, nullptr, &line));
    EXPECT_EQ(line, 5 + 4 * kMaxDesignItems);  // four lines an item after four of the page
    EXPECT_EQ(page->ItemCount(), before);

    // Items that together cover more pages than any real design: each as large as the page (by its size, by
    // its anchors, or as a full-page item), each with a text whose brackets do not count as a collection's.
    auto covering = [](int items, const std::string& lines) {
        std::string text =
            "object TXStoredPage\n  Page.Width = 1024\n  Page.Height = 768\n  Page.Items = <\n";
        for (int i = 0; i < items; ++i)
            text += "    item\n      ObjClassName = 'TXDShapeItem'\n" + lines +
                    "      Obj.Text = 'a <b>bold</b> text'\n    end\n";
        return text + "  >\nend\n";
    };
    const std::string shapes[] = {"      Obj.Width = 1024\n      Obj.Height = 768\n",
                                  "      Obj.Width = 5000\n      Obj.Height = 384\n",  // 2 × 0.5 pages
                                  "      Obj.AlLTo = 0\n      Obj.AlRTo = 0\n      Obj.AlTTo = 0\n"
                                  "      Obj.AlBTo = 0\n",
                                  "      Obj.FullPage = True\n"};
    for (const std::string& shape : shapes) {
        SCOPED_TRACE(shape);
        const int lineCount = 4 + static_cast<int>(std::count(shape.begin(), shape.end(), '\n'));
        EXPECT_TRUE(LoadDesignText(covering(kMaxDesignPages, shape), *page, nullptr, &line));
        std::string problem;
        EXPECT_FALSE(LoadDesignText(covering(kMaxDesignPages + 3, shape), *page, nullptr, &line, &problem));
        EXPECT_EQ(line, 5 + lineCount * kMaxDesignPages);
        EXPECT_EQ(problem, "items covering more than 16 pages");
    }
}

}  // namespace
}  // namespace vx
