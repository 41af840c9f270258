// There is no Plasma shell here: the script the KDE desktop sends is checked as text, and run by node
// against a stand-in for the shell's desktops() to see what each desktop ends up with.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DesktopTestUtil.h"
#include "vexa/platform/XDesktops.h"

namespace vx {
namespace {

TEST(PlasmaScript, ListsEachScreensPictureAsAFileUriAndShowsItCentred) {
    struct TCase {
        std::vector<std::string> Pictures;
        std::string List;  // the script's first line
    } cases[] = {
        {{"/data/vexa/0.bmp"}, "var pictures = [\"file:///data/vexa/0.bmp\"];"},
        {{"/data/vexa/0.bmp", "", "/data/my pictures/\"2\".bmp"},
         "var pictures = [\"file:///data/vexa/0.bmp\", \"\", \"file:///data/my%20pictures/%222%22.bmp\"];"},
        {{"/data/\xc3\xa9t\xc3\xa9\\1.bmp"}, "var pictures = [\"file:///data/%C3%A9t%C3%A9%5C1.bmp\"];"},
    };
    for (const TCase& c : cases) {
        const std::string script = PlasmaWallpaperScript(c.Pictures);
        // Only the first line is compared exactly; the rest of the script is checked below for
        // substrings, so their order and spacing may change freely.
        EXPECT_EQ(script.substr(0, script.find('\n')), c.List);
        EXPECT_NE(script.find("d.wallpaperPlugin = \"org.kde.image\";"), std::string::npos);
        EXPECT_NE(script.find("d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"),
                  std::string::npos);
        // Each desktop reads its picture by its own screen number, so the list must be in screen
        // order, starting at screen 0.
        EXPECT_NE(script.find("d.writeConfig(\"Image\", pictures[d.screen]);"), std::string::npos);
        EXPECT_NE(script.find("d.writeConfig(\"FillMode\", 6);"), std::string::npos)
            << "6: centred, unscaled";
    }
}

TEST(PlasmaScript, EachDesktopGetsThePictureOfItsScreen) {
    if (!test::HasProgram("node")) GTEST_SKIP() << "node is not installed: the script is not run";
    test::TXTempDir dir;
    // Plasma's desktops: screens 0, 1 and 2, one that is not on a screen (-1), and one beyond the pictures.
    const std::string standIn = R"(
var made = [];
function desktops() {
    if (made.length == 0) {
        [0, 1, 2, -1, 3].forEach(function (screen) {
            made.push({screen: screen, wallpaperPlugin: "org.kde.desktopcontainment", currentConfigGroup: [],
                       written: [],
                       writeConfig: function (key, value) {
                           this.written.push(this.currentConfigGroup.join("/") + ":" + key + "=" + value);
                       }});
        });
    }
    return made;
}
)";
    // Prints one line per desktop: its screen, its plugin, then each write as group/key=value. A
    // desktop with no writes leaves a trailing space after its plugin.
    const std::string report = R"(
made.forEach(function (d) {
    console.log(d.screen + " " + d.wallpaperPlugin + " " + d.written.join(" "));
});
)";
    const auto file = dir.Path() / "script.js";
    std::ofstream(file) << standIn << PlasmaWallpaperScript({"/data/vexa/0.bmp", "", "/data/vexa/2 two.bmp"})
                        << report;
    const test::TXRun run = test::Run("node", {file.string()});
    ASSERT_EQ(run.Code, 0) << run.Errors;
    // Screen 1's picture is the empty string, and pictures[-1] and pictures[3] do not exist, so
    // those three desktops keep their old plugin and get no writes. The space in the second
    // picture's name appears as %20.
    EXPECT_EQ(run.Output,
              "0 org.kde.image Wallpaper/org.kde.image/General:Image=file:///data/vexa/0.bmp "
              "Wallpaper/org.kde.image/General:FillMode=6\n"
              "1 org.kde.desktopcontainment \n"
              "2 org.kde.image Wallpaper/org.kde.image/General:Image=file:///data/vexa/2%20two.bmp "
              "Wallpaper/org.kde.image/General:FillMode=6\n"
              "-1 org.kde.desktopcontainment \n"
              "3 org.kde.desktopcontainment \n");
}

}  // namespace
}  // namespace vx
