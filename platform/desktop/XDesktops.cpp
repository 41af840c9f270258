/*
 * Chooses and builds the desktop backend that shows the wallpaper, from a forced name or from the
 * session's environment. CreateDesktop takes the forced name or asks DetectDesktop, builds a
 * headless desktop from the monitor list that ParseMonitorSpec reads out of a text spec, and hands
 * every other known name to its platform's factory. Each refusal returns null with a sentence in
 * the note. DetectDesktop and GnomeFlavour read the environment through a lookup function, with
 * ProcessEnvironment as the real one.
 */
#include "vexa/platform/XDesktops.h"

#include "vexa/core/XStrings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include "vexa/platform/XWindowsDesktop.h"
#else
#include <QCoreApplication>
#include <QGuiApplication>
#endif

namespace vx {

namespace {

// Parsed sizes, offsets and work-area edges stay within this bound.
constexpr int32_t kMaxCoordinate = 32767;  // what X11 and Windows coordinates hold

// There is always at least one part: "" gives one empty part, "a;;b" gives "a", "" and "b", and a
// trailing delimiter gives a trailing empty part.
std::vector<std::string_view> Split(std::string_view s, char delimiter) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = s.find(delimiter);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// Digits only, at most kMaxCoordinate.
bool ParseNumber(std::string_view s, int32_t& value) {
    // Six digits keep v * 10 from overflowing before the range check; leading zeros are accepted.
    if (s.empty() || s.size() > 6) return false;
    int32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > kMaxCoordinate) return false;
    value = v;
    return true;
}

// One "WxH[+X+Y][,work=L,T,R,B]"; the message names the part that is wrong.
bool ParseMonitor(std::string_view item, TXMonitorInfo& monitor, std::string& what) {
    // Only the first comma ends the geometry, because the work list has commas of its own.
    const size_t comma = item.find(',');
    const std::string_view geometry = TrimView(item.substr(0, comma));
    const size_t x = geometry.find('x');
    if (x == std::string_view::npos) {
        what = "the size must be WIDTHxHEIGHT";
        return false;
    }
    // Searching from the 'x' finds the origin's first sign: in "1920x1080+1920-0" x is 4 and sign
    // is 9, so the height is "1080".
    const size_t sign = geometry.find_first_of("+-", x);
    int32_t width = 0, height = 0;
    if (!ParseNumber(geometry.substr(0, x), width) || width == 0) {
        what = "the width must be a number from 1 to 32767";
        return false;
    }
    if (!ParseNumber(geometry.substr(x + 1, sign == std::string_view::npos ? sign : sign - x - 1), height) ||
        height == 0) {
        what = "the height must be a number from 1 to 32767";
        return false;
    }
    int32_t left = 0, top = 0;
    if (sign != std::string_view::npos) {
        const std::string_view offsets = geometry.substr(sign);
        // The search starts past the first sign; in "+1920-0" second is 5, giving X "1920" and Y
        // "0".
        const size_t second = offsets.find_first_of("+-", 1);
        if (second == std::string_view::npos) {
            what = "the origin must be +X+Y (each sign + or -)";
            return false;
        }
        if (!ParseNumber(offsets.substr(1, second - 1), left)) {
            what = "the X offset must be a number up to 32767 after + or -";
            return false;
        }
        if (!ParseNumber(offsets.substr(second + 1), top)) {
            what = "the Y offset must be a number up to 32767 after + or -";
            return false;
        }
        // Signs are applied after parsing, so offsets range from -32767 to 32767.
        if (offsets[0] == '-') left = -left;
        if (offsets[second] == '-') top = -top;
    }
    monitor.Bounds = TXRect::FromSize(left, top, width, height);
    // Without a work list the work area is the whole monitor.
    monitor.WorkArea = monitor.Bounds;
    if (comma == std::string_view::npos) return true;

    std::string_view work = TrimView(item.substr(comma + 1));
    if (work.substr(0, 5) != "work=") {
        what = "after the geometry only work=L,T,R,B may follow";
        return false;
    }
    // Exactly three commas are needed; "1,2,3" and "1,2,3,4,5" both fail here.
    const std::vector<std::string_view> edges = Split(work.substr(5), ',');
    int32_t e[4] = {};
    if (edges.size() != 4) {
        what = "the work area needs four numbers: left, top, right, bottom";
        return false;
    }
    static const char* const kEdgeNames[4] = {"left", "top", "right", "bottom"};
    for (size_t i = 0; i < 4; ++i) {
        if (!ParseNumber(TrimView(edges[i]), e[i])) {
            what = std::string("the work area's ") + kEdgeNames[i] + " edge must be a number";
            return false;
        }
    }
    // Edges are relative to the monitor's own corner, and right and bottom may equal the size.
    if (e[0] >= e[2] || e[1] >= e[3] || e[2] > width || e[3] > height) {
        what =
            "the work area must lie inside the monitor (0 <= left < right <= width, 0 <= top < bottom <= "
            "height)";
        return false;
    }
    // For example "1920x1080+1920+0,work=0,0,1920,1040" gives the work area 1920, 0, 3840, 1040.
    monitor.WorkArea = {left + e[0], top + e[1], left + e[2], top + e[3]};
    return true;
}

// Only the files: the engine writes them, and nothing else is to be done.
class TXHeadlessDesktop : public IXDesktop {
public:
    explicit TXHeadlessDesktop(std::vector<TXMonitorInfo> monitors) : m_monitors(std::move(monitors)) {}
    std::string Name() const override { return "headless"; }
    // The list is fixed at construction and never reports a display change.
    std::vector<TXMonitorInfo> Monitors() override { return m_monitors; }
    TXWallpaperMapping Mapping() const override { return TXWallpaperMapping::SpannedFromVirtual; }
    // Reports success without doing anything, so a headless session counts as a working desktop.
    bool SetWallpaper(const TXWallpaperPictures&, std::string& error) override {
        error.clear();
        return true;
    }

private:
    std::vector<TXMonitorInfo> m_monitors;
};

// Shown in the note for an unknown name; it lists the names CreateDesktop accepts.
constexpr const char* kDesktopNames = "gnome, kde, xfce, x11, windows, headless";

}  // namespace

// A blank spec gives one primary 1920x1080 monitor named "1". Otherwise monitors are separated by
// ';', named by their 1-based position, and only the first is primary and must stand at +0+0. Any
// error names the monitor's position and text, and the output stays empty because it was cleared
// first.
bool ParseMonitorSpec(const std::string& spec, std::vector<TXMonitorInfo>& out, std::string& error) {
    out.clear();
    error.clear();
    if (TrimView(spec).empty()) {
        const TXRect full = TXRect::FromSize(0, 0, 1920, 1080);
        out.push_back({"1", full, full, true});
        return true;
    }
    std::vector<TXMonitorInfo> monitors;
    // A trailing ';' yields an empty last item, which is reported as an error.
    const std::vector<std::string_view> items = Split(spec, ';');
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string_view item = TrimView(items[i]);
        const std::string where = "monitor " + std::to_string(i + 1) + " \"" + std::string(item) + "\": ";
        if (item.empty()) {
            error = "monitor " + std::to_string(i + 1) + " is empty (monitors are separated by ';')";
            return false;
        }
        TXMonitorInfo monitor;
        std::string what;
        if (!ParseMonitor(item, monitor, what)) {
            error = where + what;
            return false;
        }
        if (i == 0 && (monitor.Bounds.Left != 0 || monitor.Bounds.Top != 0)) {
            error = where + "the first monitor is the primary one and must stand at +0+0";
            return false;
        }
        monitor.Name = std::to_string(i + 1);
        monitor.Primary = i == 0;
        monitors.push_back(std::move(monitor));
    }
    // The output is filled only once every monitor has parsed.
    out = std::move(monitors);
    return true;
}

std::string ProcessEnvironment(const std::string& name) {
    // An unset variable and an empty one both give "".
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

// Returns one of "gnome", "kde", "xfce", "x11", "headless" or, on Windows, always "windows".
// Entries of the colon-separated XDG_CURRENT_DESKTOP are compared case-insensitively and the first
// recognised one decides, so "ubuntu:GNOME" gives "gnome" and desktops derived from GNOME share
// its backend. The reason is filled only when the answer is headless.
std::string DetectDesktop(const TXEnvironment& env, std::string* why) {
    if (why) why->clear();
#ifdef _WIN32
    (void)env;
    return "windows";
#else
    const std::string current = env("XDG_CURRENT_DESKTOP");
    for (std::string_view entry : Split(current, ':')) {
        const std::string name = LowerAscii(TrimView(entry));
        if (name == "gnome" || name == "gnome-classic" || name == "gnome-flashback" || name == "unity" ||
            name == "budgie" || name == "budgie-desktop" || name == "cinnamon" || name == "x-cinnamon" ||
            name == "mate")
            return "gnome";
        if (name == "kde") return "kde";
        if (name == "xfce") return "xfce";
    }
    // Wayland is checked before DISPLAY, so a session with both variables set and no recognised
    // desktop is headless.
    if (!env("WAYLAND_DISPLAY").empty()) {
        if (why) {
            *why = "the Wayland session of " +
                   (current.empty() ? std::string("an unnamed desktop") : "\"" + current + "\"") +
                   " offers none of the wallpaper interfaces known here (gsettings, Plasma's shell, xfconf)";
        }
        return "headless";
    }
    // An X display with an unrecognised desktop falls back to plain X11.
    if (!env("DISPLAY").empty()) return "x11";
    if (why) *why = "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return "headless";
#endif
}

#ifdef _WIN32
std::string DisplayProblem(const TXEnvironment&) {
    return {};
}
#endif

std::string DetectDesktop() {
    return DetectDesktop(ProcessEnvironment);
}

// Any Cinnamon or MATE entry decides, wherever it stands in the list; otherwise, and when the
// variable is unset, the flavour is plain GNOME.
TXGnomeFlavour GnomeFlavour(const TXEnvironment& env) {
    const std::string current = env("XDG_CURRENT_DESKTOP");  // the views below point into it
    for (std::string_view entry : Split(current, ':')) {
        const std::string name = LowerAscii(TrimView(entry));
        if (name == "cinnamon" || name == "x-cinnamon") return TXGnomeFlavour::Cinnamon;
        if (name == "mate") return TXGnomeFlavour::Mate;
    }
    return TXGnomeFlavour::Gnome;
}

std::unique_ptr<IXDesktop> CreateHeadlessDesktop(std::vector<TXMonitorInfo> monitors) {
    return std::make_unique<TXHeadlessDesktop>(std::move(monitors));
}

// The forced name is trimmed and lowercased; an empty one means detection.
std::unique_ptr<IXDesktop> CreateDesktop(const TXDesktopOptions& options, std::string& note) {
    note.clear();
    std::string name = LowerAscii(TrimView(options.Forced));
    if (name.empty()) {
        std::string why;
        name = DetectDesktop(ProcessEnvironment, &why);
        // The reason explains the headless fallback, so the note is filled even though a desktop
        // is returned.
        if (!why.empty()) note = "the wallpaper is written to files only: " + why;
    }
    if (name == "headless") {
        std::vector<TXMonitorInfo> monitors;
        std::string error;
        // Only the headless desktop reads the monitor spec; the others take their monitors from
        // the platform.
        if (!ParseMonitorSpec(options.MonitorSpec, monitors, error)) {
            note = "the headless monitors are wrong: " + error;
            return nullptr;
        }
        return CreateHeadlessDesktop(std::move(monitors));
    }
    // Names are checked before the platform, so an unknown name gets the same list on every build.
    const bool known =
        name == "gnome" || name == "kde" || name == "xfce" || name == "x11" || name == "windows";
    if (!known) {
        note = "there is no desktop \"" + name + "\"; the desktops are " + kDesktopNames;
        return nullptr;
    }
#ifdef _WIN32
    if (name == "windows") return CreateWindowsDesktop();
    note = "the " + name + " desktop is not part of the Windows build";
    return nullptr;
#else
    if (name == "windows") {
        note = "the windows desktop is part of the Windows build only";
        return nullptr;
    }
    // Checked here so the Qt-based constructors never run without a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        note = "the " + name + " desktop takes its monitors from Qt's screens and needs a QGuiApplication";
        return nullptr;
    }
    if (name == "gnome") return CreateGnomeDesktop(GnomeFlavour(ProcessEnvironment));
    if (name == "kde") return CreateKdeDesktop();
    if (name == "xfce") return CreateXfceDesktop();
    // Only "x11" is left at this point.
    return CreateX11Desktop();
#endif
}

}  // namespace vx
