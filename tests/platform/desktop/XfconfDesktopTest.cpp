// The XFCE desktop against a private xfconfd on a private D-Bus session, with its settings in a private
// folder. The monitors are DesktopMain's two offscreen screens, "DP-1" and "HDMI-2".
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DesktopTestUtil.h"
#include "vexa/platform/XDesktops.h"

namespace vx {
namespace {

// A fixed install path. SetUp skips the test when nothing is there.
constexpr const char* kXfconfd = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd";

class XfconfDesktopTest : public ::testing::Test {
protected:
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so xfconfd stores its settings
    // there. The bus gets the same environment. The readiness loop waits at most 100 × 50 ms = 5 s
    // for "xfconf-query -l" to succeed, and if it never does the test goes on and its queries
    // fail.
    void SetUp() override {
        for (const char* program : {"dbus-daemon", "xfconf-query", kXfconfd})
            if (!test::HasProgram(program)) GTEST_SKIP() << program << " is not installed";
        const auto& root = m_dir.Path();
        m_env.Set("HOME", root.string());
        m_env.Set("XDG_CONFIG_HOME", (root / "config").string());
        std::string error;
        ASSERT_TRUE(m_bus.Start(m_env, error)) << error;
        ASSERT_TRUE(m_xfconfd.Start(kXfconfd, {}, error)) << error;
        // Ready once it answers.
        for (int i = 0; i < 100 && test::Run("xfconf-query", {"-c", "xfce4-desktop", "-l"}).Code != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Strips the trailing newlines of xfconf-query's answer. A non-zero exit, such as for an
    // absent property, gives "<missing>", so absent properties can be compared like values.
    std::string Query(const std::string& property) {
        const test::TXRun run = test::Run("xfconf-query", {"-c", "xfce4-desktop", "-p", property});
        std::string value = run.Output;
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return run.Code == 0 ? value : "<missing>";
    }
    // "-n" creates the property, "-t" gives its type. A failure ends the calling test.
    void Create(const std::string& property, const std::string& type, const std::string& value) {
        const test::TXRun run =
            test::Run("xfconf-query", {"-c", "xfce4-desktop", "-p", property, "-n", "-t", type, "-s", value});
        ASSERT_EQ(run.Code, 0) << run.Errors;
    }

    test::TXTempDir m_dir;
    test::TXScopedEnv m_env;
    test::TXSessionBus m_bus;
    // Members are destroyed in reverse order, so xfconfd ends before the bus, the environment and
    // the folder.
    test::TXDaemon m_xfconfd;  // ended first
};

TEST_F(XfconfDesktopTest, EveryMonitorShowsItsOwnPictureCentredOnEveryWorkspace) {
    // DP-1 had a picture on two workspaces (one with a scaled style); HDMI-2 has none yet.
    Create("/backdrop/screen0/monitorDP-1/workspace0/last-image", "string", "/usr/share/old.png");
    // A style other than 1 before the call shows that SetWallpaper rewrites it, not just leaves
    // it.
    Create("/backdrop/screen0/monitorDP-1/workspace0/image-style", "int", "5");
    Create("/backdrop/screen0/monitorDP-1/workspace1/last-image", "string", "/usr/share/old.png");

    const std::string dp1 = (m_dir.Path() / "0.bmp").string(), hdmi2 = (m_dir.Path() / "1.bmp").string();
    auto desktop = CreateXfceDesktop();
    std::string error;
    ASSERT_TRUE(desktop->SetWallpaper({(m_dir.Path() / "wallpaper.bmp").string(), {dp1, hdmi2}}, error))
        << error;

    for (const auto& [monitor, picture] : {std::pair{"DP-1", dp1}, std::pair{"HDMI-2", hdmi2}}) {
        for (const char* workspace : {"workspace0", "workspace1"}) {
            const std::string base = std::string("/backdrop/screen0/monitor") + monitor + "/" + workspace;
            EXPECT_EQ(Query(base + "/last-image"), picture) << base;
            EXPECT_EQ(Query(base + "/image-style"), "1") << base;
        }
    }
    // Only workspaces 0 and 1 existed, on DP-1. HDMI-2 gets the same two, and no third workspace
    // is created.
    EXPECT_EQ(Query("/backdrop/screen0/monitorDP-1/workspace2/last-image"), "<missing>");

    // Fewer pictures than monitors: the monitors without one keep theirs.
    const std::string again = (m_dir.Path() / "0b.bmp").string();
    // An empty whole-desktop path and one picture: only the first monitor, DP-1, changes.
    ASSERT_TRUE(desktop->SetWallpaper({"", {again}}, error)) << error;
    EXPECT_EQ(Query("/backdrop/screen0/monitorDP-1/workspace0/last-image"), again);
    EXPECT_EQ(Query("/backdrop/screen0/monitorHDMI-2/workspace0/last-image"), hdmi2);
}

}  // namespace
}  // namespace vx
