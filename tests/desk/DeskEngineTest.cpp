// The desk engine over real photo packs in a temporary data folder and a desktop whose monitors the test
// sets: where each monitor's picture lands, the work areas, layouts, photo choice and schedules, pending
// packs and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "design/DesignTestUtil.h"
#include "mock/PixelProbe.h"
#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XFixedMetricsCanvas.h"
#include "vexa/desk/XFotoDeskEngine.h"
#include "vexa/desk/XSlideShow.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XBlend.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XStreamObjects.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

class TestDesktop : public IXDesktop {
public:
    std::string Name() const override { return "test"; }
    bool CachesByFileName() const override { return caches; }
    bool ShowsFromMemory() const override { return fromMemory; }
    std::vector<TXMonitorInfo> Monitors() override { return monitors; }
    TXWallpaperMapping Mapping() const override { return mapping; }
    bool SetWallpaper(const TXWallpaperPictures& pictures, std::string& error) override {
        ++calls;
        if (during) during();
        last = pictures;
        if (!refuse.empty()) error = refuse;
        return refuse.empty();
    }
    std::vector<TXMonitorInfo> monitors;
    TXWallpaperMapping mapping = TXWallpaperMapping::SpannedFromVirtual;
    TXWallpaperPictures last;
    std::string refuse;
    std::function<void()> during;  // runs while the wallpaper is being set
    int calls = 0;
    bool caches = false;
    bool fromMemory = false;
};

// A layout: the photo over the page and a marker of that colour (red in the low byte) anchored to the work
// area's top-left corner.
std::string Layout(const std::string& marker) {
    return "object TXStoredPage\n"
           "  Page.Units = muPixels\n  Page.Width = 1024\n  Page.Height = 768\n"
           "  Page.Items = <\n"
           "    item\n      ObjClassName = 'TXDBgItem'\n      Obj.Name = 'Background'\n"
           "      Obj.DefaultName = 'DefaultFoto'#13#10\n      Obj.FullPage = True\n"
           "      Obj.Width = 1024\n      Obj.Height = 768\n      Obj.ImagePosition = ipStretch\n    end\n"
           "    item\n      ObjClassName = 'TXDShapeItem'\n      Obj.Name = 'Marker'\n"
           "      Obj.Scaled = False\n      Obj.Width = 10\n      Obj.Height = 10\n"
           "      Obj.AXIdx = 1\n      Obj.AYIdx = 1\n      Obj.AlLTo = 0\n      Obj.AlTTo = 0\n"
           "      Obj.BgColor = " +
           marker + "\n    end>\nend\n";
}

class DeskEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDesignClasses();
        RegisterSettingsClasses();
        RegisterFotoPackClasses();
        RegisterStreamObjectClasses();
        SetCanvasFactory([](TXBitmap& b) { return std::make_unique<TXFixedMetricsCanvas>(b, 8, 0); });
        dir = fs::temp_directory_path() /
              ("vexa-desk-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Pictures");
        data = dir.string() + std::string(1, PathDelimiter());
        headers->SearchFolders = {data + "Pictures" + std::string(1, PathDelimiter())};
        settings.reset(MakeComponent<TXFotoDeskIni>().release());
        for (const auto& [name, marker] :
             {std::pair{"first", "$000000FF"}, std::pair{"second", "$0000FF00"}}) {
            auto* item = static_cast<TXTemplateItem*>(layouts.Items.Add());
            item->SetName(name);
            item->TemplateData().SetBytes(Layout(marker));
        }
    }
    void TearDown() override {
        engine.reset();
        SetCanvasFactory(nullptr);
        fs::remove_all(dir);
    }
    // A pack of single-colour photos "<pack>!p0", "<pack>!p1", … (colours 0x101010 × (i + 1) + Tint).
    void WritePack(const std::string& file, const std::string& id, int photos, TXColor tint,
                   TXDateTime date = EncodeDate(2026, 1, 1),
                   const std::function<void(TXFotoItem&, int)>& more = nullptr) {
        TXFotoPack pack;
        pack.Clear();
        pack.Header.ID = id;
        pack.Header.PackDate = date;
        for (int i = 0; i < photos; ++i) {
            TXBitmap picture(64, 48, 24);
            FillRect(picture, {0, 0, 64, 48}, PhotoColor(tint, i));
            std::string png, why;
            ASSERT_TRUE(EncodeImage(kPngClass, picture, png));
            TXFotoItem* f = pack.Fotos.AddFoto();
            TXBitmap thumb;
            ASSERT_TRUE(LoadFotoFromPicture(png, *f, thumb, why)) << why;
            f->SetName("p" + std::to_string(i));
            if (more) more(*f, i);
            pack.Header.FotoNames.push_back(f->GetName());
        }
        pack.Header.FotoCount = photos;
        ASSERT_TRUE(SaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, data + "Pictures/" + file));
    }
    static TXColor PhotoColor(TXColor tint, int i) { return 0x101010 * static_cast<TXColor>(i + 1) + tint; }
    void Start(std::vector<TXMonitorInfo> monitors,
               TXWallpaperMapping mapping = TXWallpaperMapping::SpannedFromVirtual) {
        desktop.monitors = std::move(monitors);
        desktop.mapping = mapping;
        headers->Refresh();
        engine = std::make_unique<TXCustomFotoDeskEngine>(*settings, *headers, layouts);
        engine->SetDesktop(&desktop);
        engine->SetDataFolder(data);
        engine->SetClock([this] { return now; });
        engine->OnReport = [this](const std::string& line) { reports.push_back(line); };
        engine->RebuildMonitors();
    }
    TXBitmap Picture(const std::string& file) {
        std::string bytes;
        TXBitmap b;
        EXPECT_TRUE(ReadFileBytes(file, bytes)) << file;
        EXPECT_TRUE(DecodeImage(kBitmapClass, bytes, b)) << file;
        return b;
    }
    static TXMonitorInfo Mon(const std::string& name, TXRect bounds, TXRect work = {}, bool primary = false) {
        return {name, bounds, work.IsEmpty() ? bounds : work, primary};
    }

    fs::path dir;
    std::string data;
    XComponentPtr<TXFotoPackHeaders> headers = MakeComponent<TXFotoPackHeaders>();
    std::unique_ptr<TXFotoDeskIni> settings;
    TXTemplatesBox layouts;
    TestDesktop desktop;
    std::unique_ptr<TXCustomFotoDeskEngine> engine;
    TXDateTime now = EncodeDate(2026, 12, 13) + 10.0 / 24;
    std::vector<std::string> reports;
};

// A secondary monitor left of the primary one: tiled from the primary's corner it lands at the right end of
// the picture (the tiling wraps it onto its place); spanned it lies left of the primary.
TEST_F(DeskEngineTest, MonitorsLandWhereTheDesktopMapsThePicture) {
    WritePack("a.wfp", "A", 2, 0x000000);
    const std::vector<TXMonitorInfo> monitors = {Mon("main", {0, 0, 200, 100}, {}, true),
                                                 Mon("left", {-120, 20, 0, 80})};
    for (auto mapping : {TXWallpaperMapping::TiledFromPrimary, TXWallpaperMapping::SpannedFromVirtual}) {
        SCOPED_TRACE(static_cast<int>(mapping));
        settings.reset(MakeComponent<TXFotoDeskIni>().release());
        Start(monitors, mapping);
        ASSERT_TRUE(engine->RefreshWallpaper()) << engine->LastError();
        engine->Command(1, xhtCustom, "", "next", "next");  // monitor 2 shows the second photo
        TXBitmap all = Picture(data + "wallpaper.bmp");
        ASSERT_EQ(all.Width(), 320);
        ASSERT_EQ(all.Height(), 100);
        const TXColor first = PhotoColor(0, 0), second = PhotoColor(0, 1);
        // The markers sit at each monitor's work-area corner; the photos fill the rest.
        if (mapping == TXWallpaperMapping::TiledFromPrimary) {
            EXPECT_EQ(test::At(all, 0, 0), 0x0000FFu);  // the primary's marker at the picture's corner
            EXPECT_EQ(test::At(all, 100, 50), first);
            EXPECT_EQ(test::At(all, 200, 20), 0x0000FFu);  // the left monitor wrapped to x 200 .. 320
            EXPECT_EQ(test::At(all, 260, 50), second);
        } else {
            EXPECT_EQ(test::At(all, 0, 20), 0x0000FFu);  // the left monitor first
            EXPECT_EQ(test::At(all, 60, 50), second);
            EXPECT_EQ(test::At(all, 120, 0), 0x0000FFu);
            EXPECT_EQ(test::At(all, 220, 50), first);
            EXPECT_EQ(test::At(all, 60, 90), 0u);  // below the shorter monitor: no picture
        }
        EXPECT_EQ(Picture(data + "1.bmp").Width(), 120);
        EXPECT_EQ(desktop.last.Monitors.size(), 2u);
        EXPECT_EQ(desktop.last.Desktop, data + "wallpaper.bmp");
    }
}

TEST_F(DeskEngineTest, WorkAreasLayoutsAndMonitorChanges) {
    WritePack("a.wfp", "A", 1, 0x000000);
    // A taskbar at the top: the marker anchored to the top starts below it.
    Start({Mon("1", {0, 0, 200, 100}, {0, 30, 200, 100}, true)});
    ASSERT_TRUE(engine->RefreshWallpaper());
    TXBitmap all = Picture(data + "wallpaper.bmp");
    EXPECT_EQ(test::At(all, 0, 29), PhotoColor(0, 0));
    EXPECT_EQ(test::At(all, 0, 30), 0x0000FFu);
    EXPECT_EQ(engine->Monitor(0).WorkAreaRel, (TXRect{0, 30, 200, 100}));
    // A layout name no layout carries falls back to the first when there is no default layout, and says so
    // once; a known one is used.
    settings->Desktop->Monitor(0)->Design->LayoutID = "no such layout";
    engine->LoadLayout(0);
    engine->LoadLayout(0);
    EXPECT_EQ(engine->Monitor(0).LayoutName, "first");
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const std::string& r) {
                                return r ==
                                       "there is no layout \"no such layout\"; the layout \"first\" is "
                                       "shown instead";
                            }),
              1);
    settings->Desktop->Monitor(0)->Design->LayoutID = "second";
    engine->LoadLayout(0);
    ASSERT_TRUE(engine->RefreshWallpaper());
    EXPECT_EQ(test::At(Picture(data + "wallpaper.bmp"), 0, 30), 0x00FF00u);
    // A second monitor comes and goes: its objects are dropped before the next picture.
    desktop.monitors.push_back(Mon("2", {200, 0, 300, 100}));
    ASSERT_TRUE(engine->DisplayChanged());
    EXPECT_EQ(engine->MonitorCount(), 2);
    EXPECT_EQ(Picture(data + "wallpaper.bmp").Width(), 300);
    EXPECT_TRUE(fs::exists(dir / "1.bmp"));
    ASSERT_TRUE(SafeWriteFile(data + "12345678.bmp", "the user's"));
    desktop.monitors.pop_back();
    ASSERT_TRUE(engine->DisplayChanged());
    EXPECT_EQ(engine->MonitorCount(), 1);
    EXPECT_EQ(Picture(data + "wallpaper.bmp").Width(), 200);
    EXPECT_EQ(desktop.last.Monitors.size(), 1u);
    // The gone monitor's picture goes with it; a file of the user's that is only a number stays.
    EXPECT_FALSE(fs::exists(dir / "1.bmp"));
    EXPECT_TRUE(fs::exists(dir / "0.bmp"));
    EXPECT_TRUE(fs::exists(dir / "12345678.bmp"));
}

// Where the layout named in the settings does not exist, the default layout is shown.
TEST_F(DeskEngineTest, AnUnknownLayoutGivesTheDefaultOne) {
    WritePack("a.wfp", "A", 1, 0x000000);
    auto* item = static_cast<TXTemplateItem*>(layouts.Items.Add());
    item->SetName(kDefaultLayout);
    item->TemplateData().SetBytes(Layout("$0000FF00"));
    settings->Desktop->Monitor(0)->Design->LayoutID = "9_gone";
    Start({Mon("1", {0, 0, 100, 50}, {}, true)});
    EXPECT_EQ(engine->Monitor(0).LayoutName, kDefaultLayout);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "there is no layout \"9_gone\"; the layout \"1_s\" is shown instead");
}

// A photo hidden on monitor 2 is passed over there and still shown on monitor 1; a pack switched off for a
// monitor is passed over there; next and prev walk over what is acceptable.
TEST_F(DeskEngineTest, PhotoChoicePerMonitor) {
    WritePack("a.wfp", "A", 3, 0x000000);
    WritePack("b.wfp", "B", 1, 0x000008);
    Start({Mon("1", {0, 0, 100, 50}, {}, true), Mon("2", {100, 0, 200, 50})});
    const std::string first = headers->NameOf({0, 0});
    TXFotoDeskIniItem* hidden = settings->Desktop->Fotos.Add();
    hidden->SetName(first);
    hidden->Hidden = 1u << 1;
    ASSERT_TRUE(engine->RefreshWallpaper());
    EXPECT_EQ(engine->CurrentPhoto(0), first);
    EXPECT_NE(engine->CurrentPhoto(1), first);
    EXPECT_FALSE(engine->Acceptable(1, first));
    EXPECT_TRUE(engine->Acceptable(0, first));
    // Pack B switched off for monitor 1: stepping from the last photo of A passes over it.
    settings->Desktop->Monitor(0)->FotoPack->UnCheckedGroups = {"B"};
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        engine->Command(0, xhtCustom, "", "next", "next");
        seen.push_back(engine->CurrentPhoto(0));
    }
    for (const std::string& photo : seen) EXPECT_EQ(headers->HeaderOfFoto(photo)->ID, "A") << photo;
    EXPECT_EQ(seen[3], seen[0]);  // three photos of A, round and round
    engine->Command(0, xhtCustom, "", "prev", "prev");
    EXPECT_EQ(engine->CurrentPhoto(0), seen[2]);
}

// The photo changes when the clock passes the schedule and not before; the day's change recomposes.
TEST_F(DeskEngineTest, ThePhotoScheduleAndTheChangeOfDay) {
    WritePack("a.wfp", "A", 3, 0x000000);
    Start({Mon("1", {0, 0, 100, 50}, {}, true)});
    TXFotoPackIniObject& fp = *settings->Desktop->Monitor(0)->FotoPack;
    fp.Frequency = wfHourly;
    engine->MinuteTick();  // the first check stores the hour
    const std::string first = engine->CurrentPhoto(0);
    const int refreshes = engine->RefreshCount();
    for (int minute = 1; minute < 50; ++minute) {
        now = EncodeDate(2026, 12, 13) + 10.0 / 24 + minute / 1440.0;
        engine->MinuteTick();
    }
    EXPECT_EQ(engine->CurrentPhoto(0), first);
    EXPECT_EQ(engine->RefreshCount(), refreshes);
    now = EncodeDate(2026, 12, 13) + 11.0 / 24 + 1 / 1440.0;
    engine->MinuteTick();
    EXPECT_NE(engine->CurrentPhoto(0), first);
    EXPECT_EQ(engine->RefreshCount(), refreshes + 1);
    // The change of day recomposes with the new date even when the photo stays.
    fp.Frequency = wfMonthly;
    now = EncodeDate(2026, 12, 14) + 1 / 1440.0;
    const int before = engine->RefreshCount();
    engine->DayTick();
    EXPECT_EQ(engine->RefreshCount(), before + 1);
}

TEST_F(DeskEngineTest, PendingPacksAreReleasedOnTheirDay) {
    WritePack("a.wfp", "A", 1, 0x000000);
    WritePack("today.wft", "T", 1, 0x000000, EncodeDate(2026, 12, 14) + 0.9);
    WritePack("tomorrow.wft", "M", 1, 0x000000, EncodeDate(2026, 12, 15));
    Start({Mon("1", {0, 0, 100, 50}, {}, true)});
    EXPECT_EQ(headers->Count(), 1);
    now = EncodeDate(2026, 12, 14) + 1 / 1440.0;
    engine->DayTick();
    EXPECT_TRUE(fs::exists(dir / "Pictures" / "today.wfp"));
    EXPECT_FALSE(fs::exists(dir / "Pictures" / "today.wft"));
    EXPECT_TRUE(fs::exists(dir / "Pictures" / "tomorrow.wft"));
    EXPECT_EQ(headers->Count(), 2);
}

// A refresh that fails keeps the previous picture and says why; so does a desktop that refuses it.
TEST_F(DeskEngineTest, AFailingRefreshKeepsThePreviousWallpaper) {
    WritePack("a.wfp", "A", 1, 0x000000);
    Start({Mon("1", {0, 0, 100, 50}, {}, true)});
    ASSERT_TRUE(engine->RefreshWallpaper());
    std::string before;
    ASSERT_TRUE(ReadFileBytes(data + "wallpaper.bmp", before));
    // A monitor too large for any picture.
    desktop.monitors = {Mon("huge", {0, 0, 200000, 200000}, {}, true)};
    engine->RebuildMonitors();
    EXPECT_FALSE(engine->RefreshWallpaper());
    EXPECT_NE(engine->LastError().find("gives no picture"), std::string::npos) << engine->LastError();
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("the previous one stays"), std::string::npos);
    std::string after;
    ASSERT_TRUE(ReadFileBytes(data + "wallpaper.bmp", after));
    EXPECT_EQ(after, before);
    // The desktop refuses: the files are written, the failure is reported in words.
    desktop.monitors = {Mon("1", {0, 0, 100, 50}, {}, true)};
    engine->RebuildMonitors();
    desktop.refuse = "no such schema";
    EXPECT_FALSE(engine->RefreshWallpaper());
    EXPECT_NE(engine->LastError().find("no such schema"), std::string::npos);
}

// A desktop that draws from memory is given the pictures before the files are written; the files follow.
// Files that then cannot be written do not undo the picture on the desktop, and the report says so.
TEST_F(DeskEngineTest, ADesktopThatDrawsFromMemoryIsServedBeforeTheFiles) {
    WritePack("a.wfp", "A", 2, 0x000000);
    desktop.fromMemory = true;
    Start({Mon("1", {0, 0, 100, 50}, {}, true), Mon("2", {100, 0, 160, 40})});
    bool filesThen = true;
    desktop.during = [&] { filesThen = fs::exists(data + "wallpaper.bmp") || fs::exists(data + "0.bmp"); };
    ASSERT_TRUE(engine->RefreshWallpaper()) << engine->LastError();
    EXPECT_FALSE(filesThen);
    ASSERT_EQ(desktop.last.Placed.size(), 2u);
    EXPECT_EQ(desktop.last.DesktopSize.Width, 160);
    EXPECT_EQ(Picture(data + "wallpaper.bmp").Width(), 160);
    EXPECT_EQ(test::At(Picture(data + "1.bmp"), 30, 20), test::At(*engine->ShownPicture(1), 30, 20));

    // The desktop's picture cannot be replaced (a folder took its name).
    desktop.during = nullptr;
    fs::remove(data + "wallpaper.bmp");
    fs::create_directory(data + "wallpaper.bmp");
    const int calls = desktop.calls;
    EXPECT_FALSE(engine->RefreshWallpaper());
    EXPECT_EQ(desktop.calls, calls + 1);
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("the wallpaper is shown, but its files were not written"),
              std::string::npos)
        << reports.back();
    EXPECT_NE(engine->ShownPicture(0), nullptr);
    // A desktop that refuses is said so.
    fs::remove(data + "wallpaper.bmp");
    desktop.refuse = "no root window";
    EXPECT_FALSE(engine->RefreshWallpaper());
    EXPECT_NE(reports.back().find("no root window"), std::string::npos) << reports.back();
    EXPECT_TRUE(fs::is_regular_file(data + "wallpaper.bmp"));
}

// A desktop that keeps pictures by their file name gets every picture under a new name, and the older names
// are gone; "wallpaper.bmp" and the monitors' pictures stay where they are.
TEST_F(DeskEngineTest, ADesktopThatCachesByNameGetsNewNames) {
    WritePack("a.wfp", "A", 2, 0x000000);
    desktop.caches = true;
    Start({Mon("1", {0, 0, 100, 50}, {}, true)});
    // Files of the user's that look a little like ours are left alone.
    for (const char* other : {"1-holiday.bmp", "wallpaper-old.bmp", "0-1-2-3.bmp"})
        ASSERT_TRUE(SafeWriteFile(data + other, "mine"));
    ASSERT_TRUE(engine->RefreshWallpaper());
    const TXWallpaperPictures first = desktop.last;
    engine->Command(0, xhtCustom, "", "next", "next");
    const TXWallpaperPictures second = desktop.last;
    EXPECT_NE(first.Desktop, second.Desktop);
    EXPECT_NE(first.Monitors[0], second.Monitors[0]);
    EXPECT_FALSE(fs::exists(first.Desktop));
    EXPECT_FALSE(fs::exists(first.Monitors[0]));
    EXPECT_EQ(Picture(second.Desktop), Picture(data + "wallpaper.bmp"));
    EXPECT_EQ(test::At(Picture(second.Monitors[0]), 50, 25), PhotoColor(0, 1));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) files += entry.path().extension() == ".bmp";
    EXPECT_EQ(files, 7);  // wallpaper.bmp, 0.bmp, their two new names and the user's three
}

TEST_F(DeskEngineTest, TogglesChangeTheSettingsAndEveryCommandReachesTheOwner) {
    WritePack("a.wfp", "A", 1, 0x000000);
    Start({Mon("1", {0, 0, 100, 50}, {}, true)});
    std::vector<std::string> seen;
    engine->OnCommand = [&](int, TXHitType, const std::string&, const std::string& command,
                            const std::string&) { seen.push_back(command); };
    TXFotoDesignIniObject& design = *settings->Desktop->Monitor(0)->Design;
    engine->Command(0, xhtCustom, "", "toggle_calendar", "toggle_calendar");
    EXPECT_FALSE(design.ShowCalendar->Visible);
    engine->Command(0, xhtCustom, "", "toggle_notes", "toggle_notes");
    EXPECT_TRUE(design.ShowNotes->Visible);
    engine->Command(0, xhtCustom, "20261213", "calendar_day", "");
    EXPECT_EQ(seen, (std::vector<std::string>{"toggle_calendar", "toggle_notes", "calendar_day"}));
    EXPECT_EQ(engine->RefreshCount(), 2);
}

// The colour of the page's marker item (the layout's own colour tells which layout a page was made from).
TXColor MarkerOf(const TXPageObject& page) {
    for (int i = 0; i < page.ItemCount(); ++i)
        if (auto* shape = dynamic_cast<const TXDBorderItem*>(page.Item(i));
            shape && shape->Name() == "Marker")
            return shape->BgColor;
    return clNone;
}

// Design mode with a monitor left of the primary one: the design windows show the working copies and the
// layout chosen at once, the wallpaper waits until design mode closes, and then everything is kept.
TEST_F(DeskEngineTest, DesignModeWorksOnCopiesAndKeepsThemAtTheEnd) {
    WritePack("a.wfp", "A", 2, 0x000000);
    Start({Mon("main", {0, 0, 200, 100}, {}, true), Mon("left", {-120, 20, 0, 80})});
    ASSERT_TRUE(engine->RefreshWallpaper());
    std::vector<int> previews;
    engine->OnDesignPreview = [&](int monitor) { previews.push_back(monitor); };
    ASSERT_TRUE(engine->BeginDesignMode());
    EXPECT_TRUE(engine->DesignModeOpen());
    EXPECT_FALSE(engine->BeginDesignMode());  // a second open: the window that is open is raised instead
    TXFotoDesignIniObject& left = *settings->Desktop->Monitor(1)->Design;
    ASSERT_TRUE(left.HasWorkingCopy());
    ASSERT_TRUE(settings->Desktop->Monitor(0)->Design->HasWorkingCopy());
    const uint8_t storedAlpha = left.MonthAlpha->BgAlpha;
    left.WorkingMonthAlpha().BgAlpha = 17;
    EXPECT_EQ(left.MonthAlpha->BgAlpha, storedAlpha);

    // Another layout for the left monitor: its design window follows, the wallpaper does not yet.
    left.LayoutID = "second";
    engine->Command(1, xhtCustom, "", "layout", "layout");
    engine->Command(1, xhtCustom, "", "style", "style");
    engine->Command(1, xhtCustom, "", "next", "next");
    EXPECT_EQ(previews, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(engine->RefreshCount(), 1);
    TXPageObject page;
    ASSERT_TRUE(engine->ComposeDesignPage(1, page));
    EXPECT_EQ(page.Width, 120);
    EXPECT_EQ(MarkerOf(page), 0x00FF00u);
    TXFotoDesignIniObject composed;
    left.AssignWorkingTo(composed);
    EXPECT_EQ(composed.MonthAlpha->BgAlpha, 17);
    EXPECT_EQ(composed.LayoutID, "second");

    // Closing keeps the working copies, reads the layouts and refreshes the wallpaper.
    ASSERT_TRUE(engine->EndDesignMode());
    EXPECT_FALSE(engine->DesignModeOpen());
    EXPECT_FALSE(left.HasWorkingCopy());
    EXPECT_EQ(left.MonthAlpha->BgAlpha, 17);
    EXPECT_EQ(engine->RefreshCount(), 2);
    EXPECT_EQ(engine->Monitor(1).LayoutName, "second");
    TXBitmap all = Picture(data + "wallpaper.bmp");
    EXPECT_EQ(test::At(all, 0, 20), 0x00FF00u);  // the left monitor's marker in the new layout
    EXPECT_EQ(test::At(all, 120, 0), 0x0000FFu);
    EXPECT_FALSE(engine->EndDesignMode());
    // Outside design mode a command refreshes the wallpaper again.
    engine->Command(0, xhtCustom, "", "next", "next");
    EXPECT_EQ(engine->RefreshCount(), 3);
    EXPECT_EQ(previews.size(), 3u);
}

// Monitors come and go while design mode is open: a new monitor gets its working copy, an index of a
// monitor that has gone (a selector of before the change) is refused, and closing still works.
TEST_F(DeskEngineTest, DisplayChangesWhileDesignModeIsOpen) {
    WritePack("a.wfp", "A", 2, 0x000000);
    Start({Mon("main", {0, 0, 200, 100}, {}, true), Mon("left", {-120, 20, 0, 80})});
    int rebuilt = 0;
    engine->OnMonitorsChanged = [&] { ++rebuilt; };
    ASSERT_TRUE(engine->BeginDesignMode());
    desktop.monitors.push_back(Mon("right", {200, 0, 300, 100}));
    EXPECT_TRUE(engine->DisplayChanged());
    EXPECT_EQ(rebuilt, 1);
    ASSERT_EQ(engine->MonitorCount(), 3);
    EXPECT_TRUE(settings->Desktop->Monitor(2)->Design->HasWorkingCopy());
    TXPageObject page;
    EXPECT_TRUE(engine->ComposeDesignPage(2, page));
    EXPECT_FALSE(engine->ComposeDesignPage(3, page));
    EXPECT_FALSE(engine->ComposeDesignPage(-1, page));

    desktop.monitors.resize(1);
    EXPECT_TRUE(engine->DisplayChanged());
    EXPECT_EQ(engine->MonitorCount(), 1);
    EXPECT_FALSE(engine->ValidMonitor(1));
    EXPECT_FALSE(engine->ComposeDesignPage(1, page));
    std::vector<std::string> seen;
    engine->OnCommand = [&](int monitor, TXHitType, const std::string&, const std::string& command,
                            const std::string&) { seen.push_back(std::to_string(monitor) + command); };
    engine->Command(2, xhtCustom, "", "layout", "layout");  // from a stale selector: nothing breaks
    EXPECT_EQ(seen, (std::vector<std::string>{"2layout"}));
    settings->Desktop->Monitor(0)->Design->WorkingNotesAlpha().NotesAlpha = 99;
    EXPECT_TRUE(engine->EndDesignMode());
    EXPECT_EQ(settings->Desktop->Monitor(0)->Design->NotesAlpha->NotesAlpha, 99);
    // The settings items of the monitors that went keep their working copies no longer.
    EXPECT_FALSE(settings->Desktop->Monitor(2)->Design->HasWorkingCopy());
}

// Design mode does not open while the wallpaper is being refreshed.
TEST_F(DeskEngineTest, DesignModeDoesNotOpenDuringARefresh) {
    WritePack("a.wfp", "A", 1, 0x000000);
    Start({Mon("1", {0, 0, 100, 50}, {}, true)});
    bool opened = true;
    desktop.during = [&] {
        EXPECT_TRUE(engine->Refreshing());
        opened = engine->BeginDesignMode();
    };
    ASSERT_TRUE(engine->RefreshWallpaper());
    EXPECT_FALSE(opened);
    EXPECT_FALSE(engine->DesignModeOpen());
    EXPECT_FALSE(engine->Refreshing());
    desktop.during = nullptr;
    EXPECT_TRUE(engine->BeginDesignMode());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Every command of the wallpaper against the engine, for the monitor left of the primary one: what it does
// to the monitor's photo and settings, whether the wallpaper is composed again, and that the owner sees it.
TEST_F(DeskEngineTest, EveryCommandDoesWhatItsRowSays) {
    WritePack("a.wfp", "A", 3, 0x000000);
    Start({Mon("1", {0, 0, 100, 50}, {}, true), Mon("2", {-100, 0, 0, 50})});
    ASSERT_TRUE(engine->RefreshWallpaper());
    const std::string photo0 = headers->NameOf({0, 0}), photo2 = headers->NameOf({0, 2});
    enum Effect { None, PhotoChanges, PhotoIsArg, CalendarFlips, NotesFlip, RadioPlays };
    struct Row {
        const char* Command;
        TXHitType Hit;
        int Monitor;
        std::string Args;
        int Refreshes;
        Effect Does;
        bool Radio = true;  // a radio component is there
    };
    const Row rows[] = {
        {"next", xhtCustom, 1, "", 1, PhotoChanges},
        {"prev", xhtCustom, 1, "", 1, PhotoChanges},
        {"toggle_calendar", xhtCustom, 1, "", 1, CalendarFlips},
        {"toggle_notes", xhtCustom, 1, "", 1, NotesFlip},
        {"refresh", xhtCustom, 1, "", 1, None},
        {"image", xhtCustom, 1, photo2, 1, PhotoIsArg},
        {"image", xhtCustom, 1, "Nowhere!photo", 1, None},  // not a photo: only composed again
        {"image", xhtCustom, 1, "", 1, None},
        {"calendar_day", xhtCustom, 1, "20261213", 0, None},  // the owner opens the journal
        {"quick_note", xhtCustom, 1, "", 0, None},
        {"calendar_holiday", xhtCustom, 1, "20261225", 0, None},
        {"menu", xhtCustom, 1, "", 0, None},
        {"photo", xhtCustom, 1, "", 0, None},
        {"active_print", xhtCustom, 1, "", 0, None},
        {"toggle_icons", xhtCustom, 1, "", 0, None},
        {"dpr", xhtCustom, 1, "", 0, None},
        {"radio", xhtCustom, 1, "", 0, RadioPlays},
        {"radio", xhtCustom, 1, "", 0, None, false},  // without a radio nothing plays
        {"radio", xhtWeb, 1, "", 0, None},
        {"video", xhtCustom, 1, "", 0, None},
        {"music", xhtCustom, 1, "", 0, None},
        {"layout", xhtCustom, 1, "", 0, None},  // outside design mode
        {"style", xhtCustom, 1, "", 0, None},
        {"next", xhtWeb, 1, "", 0, None},     // only custom hits are the engine's
        {"next", xhtCustom, 2, "", 0, None},  // no such monitor
        {"next", xhtCustom, -1, "", 0, None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Command) + " on " + std::to_string(row.Monitor) + " " + row.Args);
        std::vector<std::string> seen;
        engine->OnCommand = [&](int monitor, TXHitType, const std::string& args, const std::string& command,
                                const std::string&) {
            seen.push_back(std::to_string(monitor) + " " + command + " " + args);
        };
        TXFotoDesignIniObject& design = *settings->Desktop->Monitor(1)->Design;
        const bool calendar = design.ShowCalendar->Visible, notes = design.ShowNotes->Visible;
        const std::string before = engine->CurrentPhoto(1), other = engine->CurrentPhoto(0);
        std::vector<int> played;
        if (row.Radio)
            engine->SetRadio([&](int monitor) { played.push_back(monitor); });
        else
            engine->SetRadio(nullptr);
        const int refreshes = engine->RefreshCount();
        engine->Command(row.Monitor, row.Hit, row.Args, row.Command, row.Command);
        EXPECT_EQ(played, row.Does == RadioPlays ? std::vector<int>{row.Monitor} : std::vector<int>{});
        EXPECT_EQ(engine->RefreshCount() - refreshes, row.Refreshes);
        EXPECT_EQ(seen,
                  std::vector<std::string>{std::to_string(row.Monitor) + " " + row.Command + " " + row.Args});
        EXPECT_EQ(engine->CurrentPhoto(0), other) << "the other monitor keeps its photo";
        if (row.Does == PhotoIsArg)
            EXPECT_EQ(engine->CurrentPhoto(1), row.Args);
        else
            EXPECT_EQ(engine->CurrentPhoto(1) != before, row.Does == PhotoChanges);
        EXPECT_EQ(design.ShowCalendar->Visible != calendar, row.Does == CalendarFlips);
        EXPECT_EQ(design.ShowNotes->Visible != notes, row.Does == NotesFlip);
        if (row.Does == PhotoIsArg) engine->Command(1, xhtCustom, photo0, "image", "image");  // back
    }
}

// The numeric commands: -50 (the colour defaults changed) composes the monitor's design window again, in
// design mode only; 105 (the thumbnail window closed) and any other number change nothing here. Every one
// reaches the owner as it came.
TEST_F(DeskEngineTest, EveryNumericCommandDoesWhatItsRowSays) {
    WritePack("a.wfp", "A", 3, 0x000000);
    Start({Mon("1", {0, 0, 100, 50}, {}, true), Mon("2", {-100, 0, 0, 50})});
    ASSERT_TRUE(engine->RefreshWallpaper());
    std::vector<int> previews;
    engine->OnDesignPreview = [&](int monitor) { previews.push_back(monitor); };
    struct Row {
        int Command;
        TXHitType Hit;
        int Monitor;
        bool DesignMode;
        std::vector<int> Previews;
    };
    const Row rows[] = {
        {TXCustomFotoDeskEngine::kCmdColorDefaults, xhtCustom, 1, true, {1}},
        {TXCustomFotoDeskEngine::kCmdColorDefaults, xhtCustom, 0, true, {0}},
        {TXCustomFotoDeskEngine::kCmdColorDefaults, xhtCustom, 1, false, {}},  // no design window to compose
        {TXCustomFotoDeskEngine::kCmdColorDefaults, xhtWeb, 1, true, {}},      // only custom hits
        {TXCustomFotoDeskEngine::kCmdColorDefaults, xhtCustom, 2, true, {}},   // no such monitor
        {TXCustomFotoDeskEngine::kCmdThumbnailsClosed, xhtCustom, 1, true, {}},
        {TXCustomFotoDeskEngine::kCmdThumbnailsClosed, xhtCustom, 1, false, {}},
        {50, xhtCustom, 1, true, {}},
        {0, xhtCustom, 1, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.Command) + " on " + std::to_string(row.Monitor) +
                     (row.DesignMode ? " in design mode" : ""));
        if (row.DesignMode) ASSERT_TRUE(engine->BeginDesignMode());
        std::vector<std::string> seen;
        engine->OnIntCommand = [&](int monitor, TXHitType, const std::string& args, int command,
                                   const std::string& name) {
            seen.push_back(std::to_string(monitor) + " " + std::to_string(command) + " " + args + " " + name);
        };
        previews.clear();
        const int refreshes = engine->RefreshCount();
        const std::string before = engine->CurrentPhoto(1);
        engine->IntCommand(row.Monitor, row.Hit, "x", row.Command, "colors");
        EXPECT_EQ(previews, row.Previews);
        EXPECT_EQ(engine->RefreshCount(), refreshes) << "the wallpaper itself is not composed";
        EXPECT_EQ(engine->CurrentPhoto(1), before);
        EXPECT_EQ(seen, std::vector<std::string>{std::to_string(row.Monitor) + " " +
                                                 std::to_string(row.Command) + " x colors"});
        if (row.DesignMode) ASSERT_TRUE(engine->EndDesignMode());
    }
}

// What the monitor's photo offers the controls follows the photo: "copyright" for the photo that names its
// author, "active_home" for the one whose pack names a web page; the radio when one is there.
TEST_F(DeskEngineTest, ThePhotoAndTheRadioDecideWhichControlsAreOffered) {
    WritePack("a.wfp", "A", 3, 0x000000, EncodeDate(2026, 1, 1), [](TXFotoItem& foto, int i) {
        if (i == 0) return;
        foto.UseInfo = true;
        TXFotoInfoObject* info = foto.CreateInfo();
        if (i == 1) info->Author.SetText(9, "A. Photographer");
        if (i == 2) info->Web.SetText(9, "https://example.org/nature");
    });
    headers->LgID = 9;
    Start({Mon("1", {0, 0, 100, 50}, {}, true)});
    const std::string p0 = headers->NameOf({0, 0}), p1 = headers->NameOf({0, 1});
    ASSERT_TRUE(engine->RefreshWallpaper());
    ASSERT_EQ(engine->CurrentPhoto(0), p0);
    EXPECT_EQ(engine->Monitor(0).Offer, TXDeskControlOffer{});
    engine->Command(0, xhtCustom, "", "next", "next");
    EXPECT_EQ(engine->Monitor(0).Offer, (TXDeskControlOffer{"", p1, false}));
    engine->SetRadio([](int) {});
    engine->Command(0, xhtCustom, "", "next", "next");
    EXPECT_EQ(engine->Monitor(0).Offer, (TXDeskControlOffer{"https://example.org/nature", "", true}));
}

// The desktop picture is made row by row from the monitors' pictures as it is written: it is the picture
// the monitors' own files give when placed one after the other, for monitors left of and above the primary
// one (tiled: wrapped around both sides). The pictures stay in memory for the desktop and the owner's
// windows until the owner lets them go.
TEST_F(DeskEngineTest, TheDesktopPictureIsTheMonitorsPicturesPlaced) {
    WritePack("a.wfp", "A", 3, 0x000000);
    const std::vector<TXMonitorInfo> monitors = {Mon("main", {0, 0, 200, 100}, {}, true),
                                                 Mon("left", {-120, 20, 0, 80}),
                                                 Mon("above", {30, -50, 130, 0})};
    auto rgbEqual = [](const TXBitmap& a, const TXBitmap& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) return false;
        return true;
    };
    for (auto mapping : {TXWallpaperMapping::TiledFromPrimary, TXWallpaperMapping::SpannedFromVirtual}) {
        SCOPED_TRACE(static_cast<int>(mapping));
        settings.reset(MakeComponent<TXFotoDeskIni>().release());
        Start(monitors, mapping);
        engine->Command(1, xhtCustom, "", "next", "next");
        engine->Command(2, xhtCustom, "", "prev", "prev");
        ASSERT_TRUE(engine->RefreshWallpaper()) << engine->LastError();
        const TXRect virt{-120, -50, 200, 100};
        TXBitmap expected(virt.Width(), virt.Height(), 24);
        for (int i = 0; i < 3; ++i) {
            const TXBitmap own = Picture(data + std::to_string(i) + ".bmp");
            ASSERT_NE(engine->ShownPicture(i), nullptr) << i;
            EXPECT_TRUE(rgbEqual(*engine->ShownPicture(i), own)) << i;
            const TXRect& b = monitors[static_cast<size_t>(i)].Bounds;
            if (mapping == TXWallpaperMapping::SpannedFromVirtual) {
                Blend(expected, own, b.Left - virt.Left, b.Top - virt.Top, 255);
                continue;
            }
            const int x = (b.Left + virt.Width()) % virt.Width(), y = (b.Top + virt.Height()) % virt.Height();
            for (int dy : {0, -virt.Height()})
                for (int dx : {0, -virt.Width()}) Blend(expected, own, x + dx, y + dy, 255);
        }
        EXPECT_EQ(Picture(data + "wallpaper.bmp"), expected);
        // Spanned, the desktop may draw the pictures in memory at their places instead of reading the file.
        const TXWallpaperPictures& given = desktop.last;
        if (mapping == TXWallpaperMapping::SpannedFromVirtual) {
            EXPECT_EQ(given.DesktopSize, (TXSize{virt.Width(), virt.Height()}));
            ASSERT_EQ(given.Placed.size(), 3u);
            TXBitmap drawn(virt.Width(), virt.Height(), 24);
            for (const TXPlacedPicture& p : given.Placed) Blend(drawn, *p.Picture, p.At.X, p.At.Y, 255);
            EXPECT_EQ(drawn, expected);
        } else {
            EXPECT_TRUE(given.Placed.empty());
        }
        engine->ReleasePictures();
        EXPECT_EQ(engine->ShownPicture(0), nullptr);
        EXPECT_TRUE(engine->Pictures().Placed.empty());
        EXPECT_EQ(engine->Pictures().Desktop, data + "wallpaper.bmp");
    }
}

// The slide page keeps its ad places: the slide shows the picture the engine's ad hook gives the first place,
// in the bottom-right corner, and its area opens the ad's page.
TEST_F(DeskEngineTest, TheSlideShowShowsTheAdsOfItsPlaces) {
    WritePack("a.wfp", "a", 2, 0x000080);
    Start({Mon("one", {0, 0, 800, 600}, {}, true)});
    TXBitmap banner(120, 60, 24);
    FillRect(banner, {0, 0, 120, 60}, 0x2040D0);  // blue (red in the low byte)
    engine->OnAdDefaults = [&banner](const TXFotoPack&, TXDDefaultList& defaults) {
        auto* ad = dynamic_cast<TXDDefaultLiveImage*>(defaults.Find("DefaultAd1"));
        ASSERT_NE(ad, nullptr);
        ad->Visible = true;
        ad->ImagePosition = ipStretch;
        ad->BgColor = clNone;
        ASSERT_TRUE(ad->Image->LoadFromBitmap(banner, kPngClass));
        ad->Hit->SetHit(xhtWeb);
        ad->Hit->Command = ad->Hit->Args = "https://shop.example/";
    };
    TXSlideShow slides(*engine, *headers, *settings);
    ASSERT_TRUE(slides.LoadLayout(
        "object TXStoredPage\n  Page.Units = muPixels\n  Page.Width = 1024\n  Page.Height = 768\n"
        "  Page.Items = <\n"
        "    item\n      ObjClassName = 'TXDBgItem'\n      Obj.Name = 'Background'\n"
        "      Obj.DefaultName = 'DefaultFoto'#13#10\n      Obj.FullPage = True\n"
        "      Obj.Width = 1024\n      Obj.Height = 768\n      Obj.ImagePosition = ipStretch\n    end\n"
        "    item\n      ObjClassName = 'TXDLiveImageItem'\n      Obj.Name = 'Ad1'\n"
        "      Obj.DefaultName = 'DefaultAd1'#13#10\n      Obj.Visible = False\n"
        "      Obj.Width = 120\n      Obj.Height = 60\n      Obj.AXIdx = 1\n      Obj.AYIdx = 1\n"
        "      Obj.AlR = 20\n      Obj.AlB = 20\n      Obj.AlRTo = 0\n      Obj.AlBTo = 0\n    end>\nend\n"));
    slides.Start();
    TXBitmap slide;
    TXAreaCollection hits;
    ASSERT_TRUE(slides.Render(0, slide, hits));
    ASSERT_EQ(hits.Count(), 1);
    EXPECT_EQ(hits.Item(0)->Args, "https://shop.example/");
    const TXRect r = hits.Item(0)->Area;
    EXPECT_GT(r.Left, 600);
    EXPECT_GT(r.Top, 450);
    EXPECT_LT(r.Right, 800);
    EXPECT_LT(r.Bottom, 600);
    EXPECT_EQ(slide.Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) & 0xFFFFFF,
              banner.Pixel(0, 0) & 0xFFFFFF);
}

}  // namespace
}  // namespace vx
