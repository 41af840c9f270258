// The real desktops' monitors come from Qt's screens (here the two offscreen screens DesktopMain sets up)
// and their changes reach OnDisplayChange.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "vexa/platform/XDesktops.h"

namespace vx {
namespace {

// DP-1: 1920 × 1080 at 0, 0, ratio 1. HDMI-2: 1280 × 720 logical pixels at -1280, 180, ratio 2, so in device
// pixels 2560 × 1440 at -2560, 360: still touching the primary monitor's left edge.
void ExpectTheTwoScreens(const std::vector<TXMonitorInfo>& monitors) {
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].Name, "DP-1");
    EXPECT_TRUE(monitors[0].Primary);
    EXPECT_EQ(monitors[0].Bounds, TXRect::FromSize(0, 0, 1920, 1080));
    EXPECT_EQ(monitors[0].WorkArea, monitors[0].Bounds);
    EXPECT_EQ(monitors[1].Name, "HDMI-2");
    EXPECT_FALSE(monitors[1].Primary);
    EXPECT_EQ(monitors[1].Bounds, TXRect::FromSize(-2560, 360, 2560, 1440));
    EXPECT_EQ(monitors[1].WorkArea, monitors[1].Bounds);
}

TEST(QtScreens, MonitorsAreInDevicePixelsWithThePrimaryFirst) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the offscreen configuration of DesktopMain";
    ExpectTheTwoScreens(QtScreenMonitors());
}

TEST(QtScreens, EveryRealDesktopTakesItsMonitorsFromQt) {
    for (const char* name : {"x11", "gnome", "kde", "xfce"}) {
        SCOPED_TRACE(name);
        std::string note;
        auto desktop = CreateDesktop({name, ""}, note);
        ASSERT_TRUE(desktop) << note;
        ExpectTheTwoScreens(desktop->Monitors());
    }
}

TEST(QtScreens, ScreenChangesReachOnDisplayChangeWhileTheDesktopLives) {
    std::string note;
    auto desktop = CreateDesktop({"x11", ""}, note);
    ASSERT_TRUE(desktop) << note;
    int calls = 0;
    desktop->OnDisplayChange = [&calls] { ++calls; };
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QScreen* primary = QGuiApplication::primaryScreen();
    QScreen* second = QGuiApplication::screens().at(1);

    // Qt's signals, as the platform raises them.
    emit second->geometryChanged(second->geometry());
    EXPECT_EQ(calls, 1);
    emit primary->availableGeometryChanged(primary->availableGeometry());
    EXPECT_EQ(calls, 2);
    emit app->primaryScreenChanged(second);
    EXPECT_EQ(calls, 3);
    emit app->screenRemoved(second);
    EXPECT_EQ(calls, 4);
    emit app->screenAdded(second);
    EXPECT_EQ(calls, 5);
    // No OnDisplayChange set: nothing is called.
    desktop->OnDisplayChange = nullptr;
    emit primary->geometryChanged(primary->geometry());

    // Once the desktop is gone its connections are too.
    desktop->OnDisplayChange = [&calls] { ++calls; };
    desktop.reset();
    emit primary->geometryChanged(primary->geometry());
    emit app->screenAdded(second);
    EXPECT_EQ(calls, 5);
}

}  // namespace
}  // namespace vx
