#include "XQtScreens.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <cmath>
#include <string>

#include "vexa/platform/XDesktops.h"

namespace vx {

namespace {

int32_t Device(double logical, double ratio) {
    return static_cast<int32_t>(std::lround(logical * ratio));
}

// One screen in device pixels, in the platform's virtual-desktop coordinates. Where the platform's own
// coordinates are device pixels (X11, Windows) and Qt scales by a factor of its own, Qt keeps the screen's
// origin in device pixels and divides only the size; where the platform itself reports logical coordinates
// with a pixel ratio (Wayland, macOS, the offscreen platform), the origin is logical too.
TXMonitorInfo ScreenMonitor(const QScreen* screen, bool deviceOrigin) {
    const double ratio = screen->devicePixelRatio();
    const QRect g = screen->geometry();
    const QRect a = screen->availableGeometry();
    const int32_t left = deviceOrigin ? g.x() : Device(g.x(), ratio);
    const int32_t top = deviceOrigin ? g.y() : Device(g.y(), ratio);
    TXMonitorInfo m;
    m.Name = screen->name().toStdString();
    m.Bounds = {left, top, left + Device(g.width(), ratio), top + Device(g.height(), ratio)};
    // Qt scales the work area around the screen's origin: its offsets scale like sizes.
    const int32_t workLeft = left + Device(a.x() - g.x(), ratio);
    const int32_t workTop = top + Device(a.y() - g.y(), ratio);
    m.WorkArea = {workLeft, workTop, workLeft + Device(a.width(), ratio),
                  workTop + Device(a.height(), ratio)};
    m.WorkArea = m.WorkArea.Intersect(m.Bounds);
    return m;
}

}  // namespace

std::vector<TXMonitorInfo> QtScreenMonitors() {
    std::vector<TXMonitorInfo> monitors;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return monitors;
    const QString platform = QGuiApplication::platformName();
    const bool deviceOrigin = platform == QLatin1String("xcb") || platform == QLatin1String("windows");
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The primary screen first, the others in Qt's order.
    std::vector<const QScreen*> ordered;
    if (primary) ordered.push_back(primary);
    for (const QScreen* s : screens)
        if (s != primary) ordered.push_back(s);
    for (size_t i = 0; i < ordered.size(); ++i) {
        TXMonitorInfo m = ScreenMonitor(ordered[i], deviceOrigin);
        if (m.Name.empty()) m.Name = std::to_string(i + 1);
        m.Primary = ordered[i] == primary;
        monitors.push_back(std::move(m));
    }
    // The primary monitor's origin is the virtual desktop's 0, 0.
    if (!monitors.empty()) {
        const int32_t dx = -monitors[0].Bounds.Left, dy = -monitors[0].Bounds.Top;
        for (TXMonitorInfo& m : monitors) {
            m.Bounds = m.Bounds.Offset(dx, dy);
            m.WorkArea = m.WorkArea.Offset(dx, dy);
        }
    }
    return monitors;
}

TXQtScreenDesktop::TXQtScreenDesktop() : m_connections(std::make_unique<QObject>()) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    QObject::connect(app, &QGuiApplication::screenAdded, m_connections.get(), [this](QScreen* screen) {
        Watch(screen);
        Changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, m_connections.get(),
                     [this](QScreen*) { Changed(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, m_connections.get(),
                     [this](QScreen*) { Changed(); });
    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
}

TXQtScreenDesktop::~TXQtScreenDesktop() = default;

std::vector<TXMonitorInfo> TXQtScreenDesktop::Monitors() {
    return QtScreenMonitors();
}

void TXQtScreenDesktop::Watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, m_connections.get(),
                     [this](const QRect&) { Changed(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, m_connections.get(),
                     [this](const QRect&) { Changed(); });
}

void TXQtScreenDesktop::Changed() {
    if (OnDisplayChange) OnDisplayChange();
}

}  // namespace vx
