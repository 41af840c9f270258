// The designs built into the program: every wallpaper layout on every shape of monitor with a taskbar on any
// side, the print templates at their resolution, the slide page, and the template boxes with thumbnails.
#include <gtest/gtest.h>

#include "mock/QtCanvasApp.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "vexa/core/XTime.h"
#include "vexa/design/XDesign.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XPage.h"
#include "vexa/design/XPrintPage.h"
#include "vexa/design/XRenderers.h"
#include "vexa/desk/XWallpaper.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XPhotoColors.h"
#include "vexa/net/XAdv.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/platform/XQtGui.h"
#include "vexa/resources/XBuiltInLayouts.h"
#include "vexa/resources/XBuiltInTemplates.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XStreamObjects.h"

// Fontconfig keeps a few allocations made through Qt's font database until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace vx {
namespace {

class BuiltInDesigns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::UseQtCanvas();
        RegisterDesignClasses();
        RegisterSettingsClasses();
        RegisterStreamObjectClasses();
    }
    static std::unique_ptr<TXPageObject> Load(const std::string& text) {
        auto page = MakeOwned<TXPageObject>();
        int line = 0;
        EXPECT_TRUE(LoadDesignText(text, *page, nullptr, &line)) << "line " << line;
        return page;
    }
};

bool Inside(const TXRect& r, const TXRect& area) {
    return r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom;
}

std::string Show(const TXRect& r) {
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom) + ")";
}

TEST_F(BuiltInDesigns, EveryLayoutIsAPixelPageWithTheNamedItemsAndPlaces) {
    std::vector<std::string> expected;
    for (const char* base : {"0", "1", "2", "3", "4", "181", "182", "183", "184", "331", "332", "333", "334"})
        for (const char* variant : {"", "_s", "_q_j"}) expected.push_back(std::string(base) + variant);
    for (const char* name : {"101", "101_s", "102_s", "103", "103_s", "104_s", "401", "403", "501_q_j"})
        expected.push_back(name);
    std::vector<std::string> names;
    for (const TXEmbeddedFile& f : BuiltInLayouts()) names.push_back(DesignName(f));
    ASSERT_EQ(names, expected);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto page = Load(BuiltInLayout(name));
        EXPECT_EQ(page->Width, 1024);
        EXPECT_EQ(page->Height, 768);
        EXPECT_EQ(page->DPI, 0);
        auto* bg = dynamic_cast<TXDBgItem*>(page->Item(0));
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->Name(), "Background");
        EXPECT_TRUE(bg->NamesDefault("DefaultFoto"));
        EXPECT_TRUE(bg->FullPage);
        EXPECT_EQ(bg->ImagePosition, ipStretch);
        const std::map<std::string, std::string> places = {
            {"Ad1", "DefaultAd1"}, {"Ad2", "DefaultAd2"},          {"Ad3", "DefaultAd3"},
            {"Ad4", "DefaultAd4"}, {"VideoSpacer", "VideoSpacer"}, {"ControlSpacer", "ControlSpacer"}};
        for (const auto& [item, def] : places) {
            auto* place = dynamic_cast<TXDLiveImageItem*>(page->FindItem(item));
            ASSERT_NE(place, nullptr) << item;
            EXPECT_TRUE(place->NamesDefault(def)) << item;
            EXPECT_EQ(place->AlRTo, 0) << item;
            EXPECT_EQ(place->AlBTo, 0) << item;
        }
        int grids = 0;
        for (int i = 1; i < page->ItemCount(); ++i) {
            TXDesignItem* item = page->Item(i);
            if (dynamic_cast<TXDCustomVScheduleItem*>(item)) continue;
            if (dynamic_cast<TXDMonthItem*>(item)) {
                ++grids;
                EXPECT_TRUE(item->NamesDefault("DefaultMonth") && item->NamesDefault("DefaultCalendar"));
            } else if (dynamic_cast<TXDMonthTextItem*>(item)) {
                EXPECT_TRUE(item->NamesDefault("DefaultMonthText") && item->NamesDefault("DefaultCalendar"));
            }
        }
        EXPECT_GE(grids, 1);
        const bool notes = name.ends_with("_s") || name.ends_with("_q_j");
        auto* schedule = dynamic_cast<TXDVScheduleItem*>(page->FindItem("DefaultSchedule"));
        ASSERT_EQ(schedule != nullptr, notes);
        if (!schedule) continue;
        EXPECT_FALSE(schedule->Visible);
        for (const char* def : {"DefaultMonth", "DefaultCalendar", "DefaultSchedule"})
            EXPECT_TRUE(schedule->NamesDefault(def)) << def;
        EXPECT_TRUE(schedule->VScheduleParts & (1 << vspJournals));
        EXPECT_EQ((schedule->VScheduleParts & (1 << vspQNote)) != 0, name.ends_with("_q_j"));
    }
}

// Every layout at four monitor shapes, each without a taskbar and with a 48-pixel one at the bottom or the
// left, with the notes shown: the days are clickable inside the work area, every calendar item and panel lies
// inside it, the panels do not cover each other, and the day numbers keep a readable size.
TEST_F(BuiltInDesigns, EveryLayoutStaysInsideTheWorkAreaOnEveryMonitor) {
    struct Monitor {
        int w, h;
    };
    const Monitor monitors[] = {{1920, 1080}, {1080, 1920}, {2560, 1080}, {1280, 1024}};
    auto settings = MakeOwned<TXFotoDesignIniObject>();
    settings->ShowNotes->Visible = true;
    auto format = MakeOwned<TXFormatSettingsObject>();
    for (const TXEmbeddedFile& f : BuiltInLayouts()) {
        const std::string name = DesignName(f);
        auto layout = Load(BuiltInLayout(name));
        for (const Monitor& m : monitors)
            for (const TXRect& area :
                 {TXRect{0, 0, m.w, m.h}, TXRect{0, 0, m.w, m.h - 48}, TXRect{48, 0, m.w, m.h}}) {
                SCOPED_TRACE(name + " at " + std::to_string(m.w) + "x" + std::to_string(m.h) + " in " +
                             Show(area));
                TXWallpaperInput in;
                in.Width = m.w;
                in.Height = m.h;
                in.WorkArea = area;
                in.Today = EncodeDate(2026, 12, 13);
                in.Format = format.get();
                in.Design = settings.get();
                auto page = MakeOwned<TXPageObject>();
                TXDDefaultList photo;
                ComposeWallpaperPage(*page, *layout, in, photo);
                page->Layout(0, 0);
                TXAreaCollection hits;
                page->CollectHits(hits);
                int days = 0;
                for (int i = 0; i < hits.Count(); ++i) {
                    if (hits.Item(i)->Command != "calendar_day") continue;
                    ++days;
                    EXPECT_TRUE(Inside(hits.Item(i)->Area, area))
                        << hits.Item(i)->Args << " " << Show(hits.Item(i)->Area);
                }
                EXPECT_GE(days, 31);
                std::vector<TXRect> panels;
                for (int i = 1; i < page->ItemCount(); ++i) {
                    TXDesignItem* item = page->Item(i);
                    if (!item->Visible || dynamic_cast<TXDLiveImageItem*>(item)) continue;
                    const TXRect r = item->GetBoundsRect();
                    EXPECT_TRUE(Inside(r, area)) << item->Name() << " " << Show(r);
                    if (item->Name().starts_with("Backing")) {
                        for (const TXRect& other : panels)
                            EXPECT_TRUE(r.Intersect(other).IsEmpty()) << item->Name();
                        panels.push_back(r);
                    }
                    // Day numbers at least 1.5 % of the shorter side high (a cap height of about 1.1 %).
                    if (auto* grid = dynamic_cast<TXDMonthItem*>(item); grid && grid->Month == 0) {
                        EXPECT_GE(grid->TextHeight() * 1000, 15 * std::min(m.w, m.h)) << grid->Name();
                    }
                }
            }
    }
}

// A built-in layout composed for a monitor of W x H with its work area (the whole monitor when empty), the
// notes shown, on Sunday 13 December 2026 (a month of five weeks from a Tuesday), laid out.
std::unique_ptr<TXPageObject> ComposeLayout(const TXPageObject& layout, int w, int h, TXRect area = {}) {
    static auto settings = [] {
        auto s = MakeOwned<TXFotoDesignIniObject>();
        s->ShowNotes->Visible = true;
        return s;
    }();
    static auto format = MakeOwned<TXFormatSettingsObject>();
    format->FirstDay = 1;
    TXWallpaperInput in;
    in.Width = w;
    in.Height = h;
    in.WorkArea = area;
    in.Today = EncodeDate(2026, 12, 13);
    in.Format = format.get();
    in.Design = settings.get();
    auto page = MakeOwned<TXPageObject>();
    TXDDefaultList photo;
    ComposeWallpaperPage(*page, layout, in, photo);
    page->Layout(0, 0);
    return page;
}

// The parts whose sizes the tests compare: the month the layout is about, its caption, the notes.
struct Parts {
    TXDMonthItem* grid = nullptr;
    TXDMonthTextItem* caption = nullptr;
    TXDVScheduleItem* notes = nullptr;
    bool BoxGrid() const { return grid && (grid->MonthType == mtBox || grid->MonthType == mtClearBox); }
    // The caption's size: the caption item's height, or the font of the caption a box grid draws.
    int32_t CaptionSize() const {
        if (caption && caption->Visible) return caption->GetBoundsRect().Height();
        return BoxGrid() ? grid->CaptionFontHeight() : 0;
    }
};

Parts PartsOf(TXPageObject& page) {
    Parts p;
    p.grid = dynamic_cast<TXDMonthItem*>(page.FindItem("Month"));
    p.caption = dynamic_cast<TXDMonthTextItem*>(page.FindItem("MonthText"));
    p.notes = dynamic_cast<TXDVScheduleItem*>(page.FindItem("DefaultSchedule"));
    return p;
}

// Every length follows one scale: at 3840 x 2160 the day cells, the notes' lines and the caption are twice
// what they are at 1920 x 1080; a portrait monitor shows the grid no smaller than a landscape one of the same
// short side; every layout shows the month and its year.
TEST_F(BuiltInDesigns, EveryLayoutKeepsItsProportionsOnEveryMonitorAndShowsTheMonth) {
    for (const TXEmbeddedFile& f : BuiltInLayouts()) {
        const std::string name = DesignName(f);
        SCOPED_TRACE(name);
        auto layout = Load(BuiltInLayout(name));
        auto hd = ComposeLayout(*layout, 1920, 1080), uhd = ComposeLayout(*layout, 3840, 2160),
             portrait = ComposeLayout(*layout, 1080, 1920);
        const Parts a = PartsOf(*hd), b = PartsOf(*uhd), p = PartsOf(*portrait);
        ASSERT_NE(a.grid, nullptr);
        auto twice = [](double small, double large) { return large / std::max(1.0, small); };
        EXPECT_NEAR(twice(a.grid->CellHeight(), b.grid->CellHeight()), 2.0, 0.1) << "day cells";
        EXPECT_NEAR(twice(a.grid->CellWidth(), b.grid->CellWidth()), 2.0, 0.1) << "day cells";
        EXPECT_NEAR(twice(a.grid->FontHeight(), b.grid->FontHeight()), 2.0, 0.1) << "figures";
        if (a.notes) EXPECT_NEAR(twice(a.notes->LineHeight(), b.notes->LineHeight()), 2.0, 0.1) << "notes";
        ASSERT_GT(a.CaptionSize(), 0) << "no month caption";
        EXPECT_NEAR(twice(a.CaptionSize(), b.CaptionSize()), 2.0, 0.1) << "caption";
        EXPECT_GE(p.grid->FontHeight(), a.grid->FontHeight()) << "portrait";
        EXPECT_GE(p.grid->CellHeight(), a.grid->CellHeight()) << "portrait";
        // The caption names the month and the year (a box grid draws its own from the month it shows).
        if (a.caption && a.caption->Visible)
            EXPECT_EQ(a.caption->Text, "December 2026");
        else
            EXPECT_TRUE(a.BoxGrid());
        EXPECT_EQ(a.grid->ShownMonth(), 12);
        EXPECT_EQ(a.grid->ShownYear(), 2026);
    }
}

// December 2026 spans five weeks: a month grid that is not set beside another has five week rows, and the
// panel behind it ends as far below its last row as it begins above its caption.
TEST_F(BuiltInDesigns, AFiveWeekMonthHasFiveRowsAndItsPanelEndsThere) {
    int checked = 0;
    for (const TXEmbeddedFile& f : BuiltInLayouts()) {
        const std::string name = DesignName(f);
        SCOPED_TRACE(name);
        auto layout = Load(BuiltInLayout(name));
        auto page = ComposeLayout(*layout, 1920, 1080, {0, 0, 1920, 1032});
        const Parts parts = PartsOf(*page);
        if (!parts.BoxGrid() || parts.grid->SixWeeks) continue;
        ++checked;
        TXDMonthItem& g = *parts.grid;
        const TXRect grid = g.GetBoundsRect();
        EXPECT_EQ(g.DayCell(31).Bottom, grid.Height()) << "the 31st in the last row";
        EXPECT_EQ(g.DayCell(31).Top - g.DayCell(1).Top, 4 * g.CellHeight()) << "five rows";
        const TXDesignItem* panel = nullptr;
        for (int i = 1; i < page->ItemCount(); ++i) {
            const TXDesignItem* item = page->Item(i);
            if (item->Name() == "Backing" && Inside(grid, item->GetBoundsRect())) panel = item;
        }
        ASSERT_NE(panel, nullptr);
        // The panel ends as far below its last month (stacked ones follow the first) as it begins above it.
        const TXRect back = panel->GetBoundsRect();
        int32_t last = grid.Bottom;
        for (int i = 1; i < page->ItemCount(); ++i)
            if (auto* other = dynamic_cast<const TXDMonthItem*>(page->Item(i));
                other && Inside(other->GetBoundsRect(), back))
                last = std::max(last, other->GetBoundsRect().Bottom);
        EXPECT_NEAR(back.Bottom - last, grid.Top - back.Top, 1) << Show(back) << " " << Show(grid);
    }
    EXPECT_GE(checked, 15);
}

TEST_F(BuiltInDesigns, PrintTemplatesPrintOnA4AtTheirResolution) {
    ASSERT_EQ(BuiltInPrintTemplates().size(), 10u);
    for (const TXEmbeddedFile& f : BuiltInPrintTemplates()) {
        const std::string name = DesignName(f);
        SCOPED_TRACE(name);
        auto templ = Load(BuiltInPrintTemplate(name));
        EXPECT_EQ(templ->DPI, 300);
        const bool landscape = name.find("landscape") != std::string::npos ||
                               name.find("lanscape") != std::string::npos || name == "Desktop";
        EXPECT_EQ(templ->Width, landscape ? 29700 : 21000);
        EXPECT_EQ(templ->Height, landscape ? 21000 : 29700);
        TXPrintInput in;
        in.Month = 2;
        in.Year = 2028;
        auto page = MakeOwned<TXPageObject>();
        TXDDefaultList photo;
        ComposePrintPage(*page, *templ, in, photo);
        TXBitmap paper;
        ASSERT_TRUE(RenderPrint(*page, paper, templ->DPI, templ->DPI));
        EXPECT_NEAR(paper.Width(), landscape ? 3508 : 2480, 1);
        EXPECT_NEAR(paper.Height(), landscape ? 2480 : 3508, 1);
        // Every item on the paper.
        for (int i = 1; i < page->ItemCount(); ++i)
            EXPECT_TRUE(Inside(page->Item(i)->GetBoundsRect(), {0, 0, paper.Width(), paper.Height()}))
                << page->Item(i)->Name();
    }
}

// A colour reference T of the way from A to B.
TXColor Mix(TXColor a, TXColor b, double t) {
    TXColor out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        out |= static_cast<TXColor>(std::lround(x + (y - x) * t)) << shift;
    }
    return out;
}

// With the default print settings every template prints legibly on paper: each text colour of each calendar
// is at least 4.5 : 1 against each background it may be drawn on (its panel, or the paper under a clear
// calendar; the weekday, caption, weekend and holiday bands), nothing is drawn as a glyph shadow, and every
// item keeps a margin of at least 10 mm. A photo pack with colours of its own (a wallpaper's dark panel) does
// not change that: paper keeps the print colours.
TEST_F(BuiltInDesigns, PrintTemplatesPrintLegiblyWithoutShadowsInsideAMargin) {
    TXBitmap dusk(96, 64);
    for (int y = 0; y < dusk.Height(); ++y)
        for (int x = 0; x < dusk.Width(); ++x) dusk.SetPixel(x, y, y < 40 ? 0xFF203048 : 0xFF402818);
    TXFotoPack pack;
    ASSERT_TRUE(pack.Foto().Data().LoadFromBitmap(dusk, kJpegClass, 90));
    SetPhotoColors(pack.Foto(), dusk);
    ASSERT_FALSE(pack.Foto().Display()->Colors->AnyNone());
    const TXFotoPack* photos[] = {nullptr, &pack};
    for (const TXFotoPack* photo : photos)
        for (const TXEmbeddedFile& f : BuiltInPrintTemplates()) {
            const std::string name = DesignName(f);
            SCOPED_TRACE(name + (photo ? " with a photo of its own colours" : ""));
            auto templ = Load(BuiltInPrintTemplate(name));
            TXPrintInput in;
            in.Month = 12;
            in.Year = 2026;
            in.Pack = photo;
            auto page = MakeOwned<TXPageObject>();
            TXDDefaultList photoDefaults;
            ComposePrintPage(*page, *templ, in, photoDefaults);
            const TXColor paper = page->BackgroundItem()->BgColor;
            ASSERT_TRUE(IsRgbColor(paper));
            for (int i = 1; i < page->ItemCount(); ++i) {
                TXDesignItem* item = page->Item(i);
                SCOPED_TRACE(item->Name());
                EXPECT_GE(item->Left, 1000);
                EXPECT_GE(item->Top, 1000);
                EXPECT_LE(item->Left + item->Width, page->Width - 1000);
                EXPECT_LE(item->Top + item->Height, page->Height - 1000);
                auto* grid = dynamic_cast<TXDMonthItem*>(item);
                if (!grid) continue;
                EXPECT_EQ(grid->DayShadow, 0);
                // Nor a raised or lowered edge, which prints as a grey shadow line.
                EXPECT_TRUE(grid->BorderStyle == bsFlat || grid->BorderWidth == 0);
                TXCalendarColors& c = *grid->CalendarColors;
                const bool clear = grid->MonthType == mtClearBox || grid->MonthType == mtClearHorzLine ||
                                   grid->MonthType == mtClearVertLine;
                // A translucent panel would show the photo through: paper gets opaque ones.
                EXPECT_TRUE(clear || !grid->UseBgAlpha || grid->BgAlpha == 255);
                std::vector<TXColor> texts = {c.DayColor, c.SaturdayColor, c.SundayColor, c.HolidayColor};
                if (!grid->SkipToday) texts.push_back(c.TodayColor);
                for (TXColor text : texts)
                    for (TXColor back :
                         {clear ? paper : c.BgColor, c.SaturdayBgColor, c.SundayBgColor, c.HolidayBgColor})
                        EXPECT_GE(ContrastRatio(text, back), 4.5) << std::hex << text << " on " << back;
                // The airy look draws the weekday names quieter, 30 % of the way to the paper, each over its
                // column's band (on weekends tinted with the weekend's colour).
                if (grid->Look == lkAiry) {
                    const std::pair<TXColor, TXColor> names[] = {{c.DayColor, clear ? paper : c.BgColor},
                                                                 {c.SaturdayColor, c.SaturdayBgColor},
                                                                 {c.SundayColor, c.SundayBgColor}};
                    for (const auto& [text, band] : names) {
                        const TXColor quiet = Mix(text, paper, 0.3);
                        EXPECT_GE(ContrastRatio(quiet, band), 4.5) << std::hex << text << " on " << band;
                        EXPECT_GE(ContrastRatio(quiet, Mix(band, text, 22 / 255.0)), 4.5)
                            << std::hex << text << " on " << band;
                    }
                }
                // Any shadow would be drawn in this green.
                c.DayShadowColor = 0x00FF00;
            }
            TXBitmap sheet;
            ASSERT_TRUE(RenderPrint(*page, sheet, 100, templ->DPI));
            int green = 0;
            for (int y = 0; y < sheet.Height(); ++y)
                for (int x = 0; x < sheet.Width(); ++x) {
                    const uint32_t p = sheet.Pixel(x, y);
                    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    green += g - std::max(r, b) > 60;
                }
            EXPECT_EQ(green, 0) << "shadow pixels";
        }
}

// Each ad place of every layout shows its ad's banner as it is (a PNG whose left half is red and right half
// blue, over a grey photo) inside the work area and clear of the calendar, its panels and notes, and a click
// there reaches the ad: its area is where the banner is painted, and no other area lies above it. Pictures of
// "1_s" go to VEXA_SCREENSHOTS when it names a folder.
TEST_F(BuiltInDesigns, EveryLayoutShowsItsAdsBannersWhereTheyAreClicked) {
    RegisterAdvClasses();
    RegisterShownAdFormat(adfSimpleMap);
    constexpr uint32_t kRed = 0xD03020, kBlue = 0x2040D0;
    TXBitmap banner(240, 65, 32);
    for (int y = 0; y < banner.Height(); ++y)
        for (int x = 0; x < banner.Width(); ++x)
            banner.SetPixel(x, y, 0xFF000000u | (x < banner.Width() / 2 ? kRed : kBlue));
    TXAdvData program;
    program.AddDefaultBillboards();
    for (int n = 1; n <= 4; ++n) {
        TXAdItem* ad = program.Billboards.Ensure("Desktop" + std::to_string(n))->Ads.Add();
        ad->SetName("banner " + std::to_string(n));
        ad->Part->SetFormat(adfSimpleMap);
        auto* map = static_cast<TXSimpleMapObject*>(ad->Part->Content());
        ASSERT_TRUE(map->LoadFromBitmap(banner, kPngClass));
        map->Hit->SetHit(xhtWeb);
        map->Hit->Command = "https://ads.example/" + std::to_string(n);
        ad->ChooseActiveParts();
    }
    TXAdEnvironment env;
    env.Now = EncodeDate(2026, 12, 13) + 0.5;
    env.Random = [](int) { return 0; };
    TXBitmap grey(320, 200, 24);
    for (int y = 0; y < grey.Height(); ++y)
        for (int x = 0; x < grey.Width(); ++x) grey.SetPixel(x, y, 0xFF808080u);
    TXFotoPack pack;
    pack.Header.UseAdv = fpaDefault;
    ASSERT_TRUE(pack.Foto().Data().LoadFromBitmap(grey, kJpegClass));
    pack.Display.Colors->Set({0x202020, 0x202020, 0x202020, 0x202020, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                              0xFFFFFF, 0x000000, 0xFFFFFF});
    auto settings = MakeOwned<TXFotoDesignIniObject>();
    settings->ShowNotes->Visible = true;
    auto format = MakeOwned<TXFormatSettingsObject>();
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    for (const TXEmbeddedFile& f : BuiltInLayouts()) {
        const std::string name = DesignName(f);
        SCOPED_TRACE(name);
        auto layout = Load(BuiltInLayout(name));
        TXWallpaperInput in;
        in.Width = 1920;
        in.Height = 1080;
        in.WorkArea = {0, 0, 1920, 1040};
        in.Today = EncodeDate(2026, 12, 13);
        in.Format = format.get();
        in.Design = settings.get();
        in.Pack = &pack;
        in.Ads = [&](const TXFotoPack& shown, TXDDefaultList& defaults) {
            TXPackAdvChoice choice = ChoosePackAdvData(&shown, &program, TXAdVariant::Display, env);
            FillAdDefaults(choice, kDesktopAdSubCategories, env, defaults);
        };
        auto page = MakeOwned<TXPageObject>();
        TXDDefaultList photo;
        ComposeWallpaperPage(*page, *layout, in, photo);
        TXBitmap picture;
        ASSERT_TRUE(RenderPreview(*page, picture));
        if (const char* folder = std::getenv("VEXA_SCREENSHOTS"); folder && name == "1_s") {
            std::string png;
            ASSERT_TRUE(EncodePng(picture, png, 24));
            ASSERT_TRUE(SafeWriteFile(std::string(folder) + "/wallpaper-ads-1_s.png", png));
        }
        TXAreaCollection hits;
        page->CollectHits(hits);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            TXDesignItem* place = page->FindItem("Ad" + std::to_string(n));
            ASSERT_NE(place, nullptr);
            EXPECT_TRUE(place->Visible);
            const TXRect r = place->GetBoundsRect();
            ASSERT_GT(r.Width(), 8);
            ASSERT_GT(r.Height(), 8);
            EXPECT_TRUE(Inside(r, in.WorkArea)) << Show(r);
            for (int i = 0; i < page->ItemCount(); ++i) {
                const TXDesignItem* other = page->Item(i);
                if (other->Visible && !other->FullPage && !other->Name().starts_with("Ad") &&
                    other->Name().find("Spacer") == std::string::npos &&
                    !dynamic_cast<const TXDSpaceItem*>(other))  // a space paints nothing
                    EXPECT_TRUE(other->GetBoundsRect().Intersect(r).IsEmpty())
                        << other->Name() << " " << Show(other->GetBoundsRect()) << " under " << Show(r);
            }
            const int mid = (r.Top + r.Bottom) / 2;
            EXPECT_PRED2(near, picture.Pixel(r.Left + r.Width() / 4, mid) & 0xFFFFFF, kRed) << Show(r);
            EXPECT_PRED2(near, picture.Pixel(r.Left + r.Width() * 3 / 4, mid) & 0xFFFFFF, kBlue) << Show(r);
            // The topmost area under the banner's middle is the ad's, and it covers the banner.
            int top = -1;
            for (int i = 0; i < hits.Count(); ++i) {
                const TXRect& a = hits.Item(i)->Area;
                if ((r.Left + r.Right) / 2 >= a.Left && (r.Left + r.Right) / 2 < a.Right && mid >= a.Top &&
                    mid < a.Bottom)
                    top = i;
            }
            ASSERT_GE(top, 0);
            EXPECT_EQ(hits.Item(top)->Args, "https://ads.example/" + std::to_string(n));
            EXPECT_EQ(Show(hits.Item(top)->Area), Show(r));
        }
    }
}

TEST_F(BuiltInDesigns, TheSlidePageHasTheBackgroundAndSixPlaces) {
    auto page = Load(BuiltInSlideLayout());
    ASSERT_EQ(page->ItemCount(), 7);
    EXPECT_EQ(page->Item(0)->Name(), "Background");
    EXPECT_TRUE(page->Item(0)->NamesDefault("DefaultFoto"));
    const char* names[] = {"VideoSpacer", "Ad4", "Ad3", "ControlSpacer", "Ad2", "Ad1"};
    const char* defaults[] = {"VideoSpacer",   "DefaultAd4", "DefaultAd3",
                              "ControlSpacer", "DefaultAd2", "DefaultAd1"};
    for (int i = 0; i < 6; ++i) {
        auto* place = dynamic_cast<TXDLiveImageItem*>(page->Item(i + 1));
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->Name(), names[i]);
        EXPECT_TRUE(place->NamesDefault(defaults[i]));
        EXPECT_EQ(place->AlRTo, 0);
        EXPECT_EQ(place->AlBTo, 0);
    }
}

TEST_F(BuiltInDesigns, TemplateBoxesCarryEachDesignWithItsThumbnail) {
    TXTemplatesBox layouts, print;
    LoadBuiltInTemplates(layouts, print);
    ASSERT_EQ(layouts.Items.Count(), static_cast<int>(BuiltInLayouts().size()));
    ASSERT_EQ(print.Items.Count(), 10);
    for (auto [box, cls] : {std::pair{&layouts, kJpegClass}, std::pair{&print, kBitmapClass}})
        for (int i = 0; i < box->Items.Count(); ++i) {
            auto* item = static_cast<TXTemplateItem*>(box->Items.Item(i));
            SCOPED_TRACE(item->GetName());
            EXPECT_EQ(item->TemplateData().DataClass, ".txt");
            auto page = Load(item->TemplateData().Bytes());
            TXBitmap thumb;
            ASSERT_EQ(item->Data().DataClass, cls);
            ASSERT_TRUE(DecodeImage(cls, item->Data().Bytes(), thumb));
            if (box == &layouts) {
                EXPECT_EQ(thumb.Width(), 124);
                EXPECT_EQ(thumb.Height(), 93);
            } else {
                EXPECT_EQ(std::max(thumb.Width(), thumb.Height()), 124);
            }
        }
    EXPECT_EQ(layouts.Items.Item(4)->GetName(), "1_s");
}

}  // namespace
}  // namespace vx
