// The headless monitors, which desktop a session gets, and what CreateDesktop makes of a forced name.
#include <gtest/gtest.h>

#include <map>

#include "DesktopTestUtil.h"
#include "vexa/platform/XDesktops.h"

namespace vx {
namespace {

// Builds a monitor from its fields in the struct's order (name, bounds, work area, primary), so
// the case tables below stay one line per monitor.
TXMonitorInfo Monitor(const std::string& name, TXRect bounds, TXRect work, bool primary) {
    return {name, bounds, work, primary};
}

// Compares field by field so a failure names the field that differs. The size is checked with
// ASSERT first, so the loop never indexes past the actual vector. Traces count from 1 to match the
// parser's "monitor N" wording.
void ExpectMonitors(const std::vector<TXMonitorInfo>& actual, const std::vector<TXMonitorInfo>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("monitor " + std::to_string(i + 1));
        EXPECT_EQ(actual[i].Name, expected[i].Name);
        EXPECT_EQ(actual[i].Bounds, expected[i].Bounds);
        EXPECT_EQ(actual[i].WorkArea, expected[i].WorkArea);
        EXPECT_EQ(actual[i].Primary, expected[i].Primary);
    }
}

// Monitors are separated by ';'. Each is WIDTHxHEIGHT, optionally +X+Y or -X, then optionally
// ",work=L,T,R,B" given relative to the monitor's origin. An empty spec gives one 1920x1080
// primary. For example, "1920x1080+2560-200" gives right 2560+1920=4480 and bottom -200+1080=880;
// its work area 10,20,1910,1060 becomes 2570,-180,4470,860. A monitor without an explicit work
// area gets its whole bounds.
TEST(MonitorSpec, GoodSpecsGiveMonitorsInVirtualCoordinates) {
    const TXRect fullHd = TXRect::FromSize(0, 0, 1920, 1080);
    struct TCase {
        std::string Spec;
        std::vector<TXMonitorInfo> Expected;
    } cases[] = {
        {"", {Monitor("1", fullHd, fullHd, true)}},
        {"1920x1080", {Monitor("1", fullHd, fullHd, true)}},
        {"1920x1080+0+0,work=0,0,1920,1040;1280x1024-1280+0",
         {Monitor("1", fullHd, {0, 0, 1920, 1040}, true),
          Monitor("2", {-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false)}},
        // Spaces around the parts; a work area on a monitor whose origin is not 0, 0.
        {" 2560x1440+0+0 ; 1920x1080+2560-200 , work=10,20,1910,1060 ",
         {Monitor("1", {0, 0, 2560, 1440}, {0, 0, 2560, 1440}, true),
          Monitor("2", {2560, -200, 4480, 880}, {2570, -180, 4470, 860}, false)}},
        {"800x600;800x600+800+0;800x600+0+600",
         {Monitor("1", {0, 0, 800, 600}, {0, 0, 800, 600}, true),
          Monitor("2", {800, 0, 1600, 600}, {800, 0, 1600, 600}, false),
          Monitor("3", {0, 600, 800, 1200}, {0, 600, 800, 1200}, false)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("spec \"" + c.Spec + "\"");
        std::vector<TXMonitorInfo> monitors;
        // Seeded with a value so the next check proves that a successful parse clears the error
        // rather than leaving it untouched.
        std::string error = "stale";
        ASSERT_TRUE(ParseMonitorSpec(c.Spec, monitors, error)) << error;
        EXPECT_EQ(error, "");
        ExpectMonitors(monitors, c.Expected);
    }
}

// Messages are matched as substrings, so some cases pin only the tail of the message. A trailing
// or doubled ';' is an error, not an ignored part. A negative offset is written with '-' alone, so
// "+-1920" is refused. A work area of zero height fails the same "inside" rule as one that sticks
// out.
TEST(MonitorSpec, BadSpecsNameThePartThatIsWrong) {
    struct TCase {
        std::string Spec, Message;
    } cases[] = {
        {"1920", "monitor 1 \"1920\": the size must be WIDTHxHEIGHT"},
        {"axb", "monitor 1 \"axb\": the width must be a number"},
        {"1920x0", "monitor 1 \"1920x0\": the height must be a number from 1"},
        {"99999x1080", "the width must be a number from 1 to 32767"},
        {"1920x1080+5+0",
         "monitor 1 \"1920x1080+5+0\": the first monitor is the primary one and must stand at +0+0"},
        {"1920x1080;800x600+1920", "monitor 2 \"800x600+1920\": the origin must be +X+Y"},
        {"1920x1080;800x600+1920+y", "monitor 2 \"800x600+1920+y\": the Y offset must be a number"},
        {"1920x1080;800x600+x+0", "monitor 2 \"800x600+x+0\": the X offset must be a number"},
        {"1920x1080;800x600+-1920+0", "monitor 2 \"800x600+-1920+0\": the X offset"},
        {"1920x1080;;800x600", "monitor 2 is empty"},
        {"1920x1080;", "monitor 2 is empty"},
        {"1920x1080,work=0,0,1920",
         "monitor 1 \"1920x1080,work=0,0,1920\": the work area needs four numbers"},
        {"1920x1080,work=0,0,1921,1080", "the work area must lie inside the monitor"},
        {"1920x1080,work=0,1080,1920,1080", "the work area must lie inside the monitor"},
        {"1920x1080,work=0,x,1920,1080", "the work area's top edge must be a number"},
        {"1920x1080,wrk=0,0,1,1", "after the geometry only work=L,T,R,B may follow"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("spec \"" + c.Spec + "\"");
        // Seeded with one monitor so the final check proves that a failed parse leaves the output
        // empty, with no old or partly parsed monitors.
        std::vector<TXMonitorInfo> monitors = {TXMonitorInfo{}};
        std::string error;
        EXPECT_FALSE(ParseMonitorSpec(c.Spec, monitors, error));
        EXPECT_NE(error.find(c.Message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        EXPECT_TRUE(monitors.empty());
    }
}

// Turns a fixed map into an environment lookup, so detection is tested without touching the
// process environment. Names not in the map read as an empty string. The map is moved into the
// capture, so the returned function owns it.
TXEnvironment Env(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const std::string& name) {
        auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    };
}

// XDG_CURRENT_DESKTOP may be a colon-separated list, and a known name anywhere in it counts
// ("ubuntu:GNOME"). Unity, Cinnamon and MATE fall in the gnome family. An unknown desktop with
// DISPLAY falls back to x11. A Wayland session of an unlisted desktop gives headless even when
// DISPLAY is also set, and the reason names that desktop.
TEST(DetectDesktop, FollowsTheSessionsDesktopAndDisplay) {
    struct TCase {
        std::map<std::string, std::string> Env;
        std::string Expected;
        std::string Why;  // a part of the reason for "headless"
    } cases[] = {
        {{{"XDG_CURRENT_DESKTOP", "GNOME"}, {"DISPLAY", ":0"}}, "gnome", ""},
        {{{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "gnome", ""},
        {{{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}, "gnome", ""},
        {{{"XDG_CURRENT_DESKTOP", "Unity"}}, "gnome", ""},
        {{{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}, {"DISPLAY", ":0"}}, "gnome", ""},
        {{{"XDG_CURRENT_DESKTOP", "MATE"}}, "gnome", ""},
        {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "kde", ""},
        {{{"XDG_CURRENT_DESKTOP", "kde"}}, "kde", ""},
        {{{"XDG_CURRENT_DESKTOP", "XFCE"}, {"DISPLAY", ":0"}}, "xfce", ""},
        {{{"XDG_CURRENT_DESKTOP", "LXQt:unknown"}, {"DISPLAY", ":1"}}, "x11", ""},
        {{{"DISPLAY", ":1"}}, "x11", ""},
        {{{"XDG_CURRENT_DESKTOP", "sway"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}},
         "headless",
         "the Wayland session of \"sway\""},
        {{{"WAYLAND_DISPLAY", "wayland-1"}}, "headless", "Wayland session of an unnamed desktop"},
        {{}, "headless", "there is no display"},
    };
    for (const TCase& c : cases) {
        std::string trace;
        for (const auto& [k, v] : c.Env) trace += k + "=" + v + " ";
        SCOPED_TRACE(trace);
        // Seeded so that recognised desktops are shown to clear the reason rather than leave it as
        // it was.
        std::string why = "stale";
        EXPECT_EQ(DetectDesktop(Env(c.Env), &why), c.Expected);
        if (c.Why.empty())
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.Why), std::string::npos) << why;
    }
}

// Cinnamon is matched in either case ("X-Cinnamon", "cinnamon"), MATE gives Mate, and every other
// value, including an empty one, gives Gnome.
TEST(DetectDesktop, GnomeFlavourPicksTheSchemaFamily) {
    const std::pair<std::string, TXGnomeFlavour> cases[] = {
        {"GNOME", TXGnomeFlavour::Gnome},         {"Budgie:GNOME", TXGnomeFlavour::Gnome},
        {"Unity", TXGnomeFlavour::Gnome},         {"", TXGnomeFlavour::Gnome},
        {"X-Cinnamon", TXGnomeFlavour::Cinnamon}, {"cinnamon", TXGnomeFlavour::Cinnamon},
        {"MATE", TXGnomeFlavour::Mate},
    };
    for (const auto& [current, flavour] : cases)
        EXPECT_EQ(GnomeFlavour(Env({{"XDG_CURRENT_DESKTOP", current}})), flavour) << current;
}

// A forced name is trimmed and lower-cased (" xfce ", "GNOME"). headless, x11 and gnome span one
// image over the virtual screen, while kde and xfce map it per monitor. Only gnome, kde and xfce
// cache by file name.
TEST(CreateDesktop, ForcedNamesGiveTheirDesktop) {
    struct TCase {
        std::string Forced, Name;
        TXWallpaperMapping Mapping;
        bool CachesByFileName;
    } cases[] = {
        {"headless", "headless", TXWallpaperMapping::SpannedFromVirtual, false},
        {"x11", "x11", TXWallpaperMapping::SpannedFromVirtual, false},
        {"GNOME", "gnome", TXWallpaperMapping::SpannedFromVirtual, true},
        {"kde", "kde", TXWallpaperMapping::PerMonitor, true},
        {" xfce ", "xfce", TXWallpaperMapping::PerMonitor, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Forced);
        std::string note = "stale";
        // The first field is the forced desktop name; the second is the monitor spec, which the
        // headless desktop reads and which is left empty here.
        auto desktop = CreateDesktop({c.Forced, ""}, note);
        ASSERT_TRUE(desktop) << note;
        EXPECT_EQ(note, "");
        EXPECT_EQ(desktop->Name(), c.Name);
        EXPECT_EQ(desktop->Mapping(), c.Mapping);
        EXPECT_EQ(desktop->CachesByFileName(), c.CachesByFileName);
    }
}

// An unknown name gets a note listing all valid names. "windows" is a known name but is refused on
// this build with a note of its own.
TEST(CreateDesktop, UnknownOrUnservedNamesGiveNothingAndSayWhy) {
    const std::pair<std::string, std::string> cases[] = {
        {"plasma",
         "there is no desktop \"plasma\"; the desktops are gnome, kde, xfce, x11, windows, headless"},
        {"windows", "the windows desktop is part of the Windows build only"},
    };
    for (const auto& [forced, message] : cases) {
        std::string note;
        EXPECT_EQ(CreateDesktop({forced, ""}, note), nullptr) << forced;
        EXPECT_EQ(note, message);
    }
}

// The headless desktop builds its monitors from the spec, and SetWallpaper succeeds even for a
// missing file because it applies nothing.
TEST(CreateDesktop, HeadlessTakesTheMonitorSpecAndSetsNothing) {
    std::string note;
    auto desktop = CreateDesktop({"headless", "1024x768;800x600+1024+0"}, note);
    ASSERT_TRUE(desktop) << note;
    ExpectMonitors(desktop->Monitors(), {Monitor("1", {0, 0, 1024, 768}, {0, 0, 1024, 768}, true),
                                         Monitor("2", {1024, 0, 1824, 600}, {1024, 0, 1824, 600}, false)});
    std::string error = "stale";
    EXPECT_TRUE(desktop->SetWallpaper({"/nonexistent/wallpaper.bmp", {}}, error));
    EXPECT_EQ(error, "");

    // A bad spec yields no desktop, and the parser's message is wrapped with a prefix saying that
    // the headless monitors are wrong.
    EXPECT_EQ(CreateDesktop({"headless", "1024x768;oops"}, note), nullptr);
    EXPECT_EQ(note, "the headless monitors are wrong: monitor 2 \"oops\": the size must be WIDTHxHEIGHT");
}

// With no forced name, detection reads the real process environment, so each case sets it through
// a scoped guard; an empty DISPLAY counts as no display. The result is still a usable headless
// desktop with one monitor, plus a note saying why wallpapers only go to files.
TEST(CreateDesktop, ASessionWithoutADesktopWritesFilesOnlyAndSaysWhy) {
    const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
        {{{"XDG_CURRENT_DESKTOP", "sway"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ""}},
         "the wallpaper is written to files only: the Wayland session of \"sway\" offers none of the "
         "wallpaper "
         "interfaces known here (gsettings, Plasma's shell, xfconf)"},
        {{{"XDG_CURRENT_DESKTOP", ""}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}},
         "the wallpaper is written to files only: there is no display (neither DISPLAY nor WAYLAND_DISPLAY "
         "is "
         "set)"},
    };
    for (const auto& [values, message] : cases) {
        // Declared inside the loop so each case's variables are restored before the next case sets
        // its own.
        test::TXScopedEnv env;
        for (const auto& [name, value] : values) env.Set(name, value);
        std::string note;
        auto desktop = CreateDesktop({}, note);
        ASSERT_TRUE(desktop);
        EXPECT_EQ(desktop->Name(), "headless");
        EXPECT_EQ(desktop->Monitors().size(), 1u);
        EXPECT_EQ(note, message);
    }
}

}  // namespace
}  // namespace vx
