// The desktops the wallpaper is set on (IXDesktop of vexa/desk/XDesktop.h) on Linux and without a display:
// GNOME and its relatives through gsettings, KDE Plasma through its shell's script interface, XFCE through
// xfconf, any other X11 desktop through the root window's pixmap, and "headless", where only the files the
// engine writes are the wallpaper. Which one is used follows the session (DetectDesktop) unless the user
// names one. The real desktops take their monitors from Qt's screens and need a QGuiApplication.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/desk/XDesktop.h"

namespace vx {

struct TXDesktopOptions {
    std::string Forced;  // "", "gnome", "kde", "xfce", "x11", "windows" or "headless"; "" follows the session
    std::string
        MonitorSpec;  // the headless desktop's monitors (ParseMonitorSpec); "" is one 1920 × 1080 monitor
};

// Monitors as "WxH+X+Y[,work=L,T,R,B];...": each monitor's size and its origin in virtual-desktop coordinates
// (each offset is "+" or "-" and a number; both may be left out: "+0+0"), and optionally its work area as
// left, top, right and bottom edges relative to the monitor's own top-left corner (right and bottom outside,
// so "1920x1080,work=0,0,1920,1040" leaves 40 pixels for a taskbar at the bottom). The first monitor is the
// primary one and stands at +0+0. In Out the work areas are in virtual-desktop coordinates. An empty spec is
// one 1920 × 1080 monitor at 0, 0 whose work area is the whole monitor. False with one line in Error that
// names the part that is wrong; Out is then empty.
bool ParseMonitorSpec(const std::string& spec, std::vector<TXMonitorInfo>& out, std::string& error);

// Reads one environment variable: its value, or "" when it is not set.
using TXEnvironment = std::function<std::string(const std::string& name)>;
// The process environment.
std::string ProcessEnvironment(const std::string& name);

// Why the display named in the environment cannot be used, in words; "" when it can, or when none is named.
// Asked before the toolkit starts, which would otherwise abort the program.
std::string DisplayProblem(const TXEnvironment& env);

// The kind of desktop the session runs, by XDG_CURRENT_DESKTOP (a colon-separated list, any case; the first
// known entry counts): GNOME, Unity, Budgie, Cinnamon and MATE give "gnome", KDE gives "kde", XFCE gives
// "xfce". Otherwise "x11" when DISPLAY is set in a session that is not Wayland's, else "headless". When the
// answer is "headless", Why (when given) says in words why no desktop could be used.
std::string DetectDesktop(const TXEnvironment& env, std::string* why = nullptr);
std::string DetectDesktop();

// The desktops that keep their wallpaper in gsettings, each under its own schema.
enum class TXGnomeFlavour {
    Gnome,     // org.gnome.desktop.background (GNOME, Unity, Budgie)
    Cinnamon,  // org.cinnamon.desktop.background
    Mate,      // org.mate.background
};
// The flavour by XDG_CURRENT_DESKTOP: Cinnamon or MATE when named there, else GNOME.
TXGnomeFlavour GnomeFlavour(const TXEnvironment& env);

// The desktop to set the wallpaper on: the forced one, else the session's. Null for an unknown name, a
// monitor spec that does not parse, or a desktop this build or process cannot serve (the real desktops need
// a QGuiApplication); Note then says why and which names exist. Otherwise Note is empty, or one line the
// user should read (for example "the wallpaper is written to files only: ..." when the session has no
// desktop the pictures can be given to).
std::unique_ptr<IXDesktop> CreateDesktop(const TXDesktopOptions& options, std::string& note);

// The single desktops. Headless: the given monitors, spanned mapping, and SetWallpaper does nothing.
std::unique_ptr<IXDesktop> CreateHeadlessDesktop(std::vector<TXMonitorInfo> monitors);
#ifndef _WIN32
// Plain X11 on the named display ("" is $DISPLAY): the root window's background pixmap.
std::unique_ptr<IXDesktop> CreateX11Desktop(const std::string& display = {});
// gsettings: the virtual-desktop picture spanned over all monitors, a new file name for every picture.
std::unique_ptr<IXDesktop> CreateGnomeDesktop(TXGnomeFlavour flavour);
// xfconf's xfce4-desktop channel: each monitor's own picture, centred, on every workspace.
std::unique_ptr<IXDesktop> CreateXfceDesktop();
// KDE Plasma's shell over D-Bus: each monitor's own picture, centred.
std::unique_ptr<IXDesktop> CreateKdeDesktop();

// The monitors of Qt's screens in device pixels, the primary one first and at 0, 0 (empty without a
// QGuiApplication).
std::vector<TXMonitorInfo> QtScreenMonitors();

// The script Plasma's shell evaluates to show Pictures[i] (local paths) on the desktop of screen i, each
// centred at its own size; screens without a picture are left alone.
std::string PlasmaWallpaperScript(const std::vector<std::string>& pictures);
#endif

}  // namespace vx
