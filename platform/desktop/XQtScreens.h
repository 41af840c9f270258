// The monitors of the real desktops, from Qt's screens, and the display-change calls the owner hears.
#pragma once

#include <memory>
#include <vector>

#include "vexa/desk/XDesktop.h"

class QObject;
class QScreen;

namespace vx {

// A desktop whose monitors are Qt's screens: it calls OnDisplayChange when a screen comes or goes, the
// primary screen changes, or a screen's geometry or work area changes (as often as Qt reports it).
class TXQtScreenDesktop : public IXDesktop {
public:
    TXQtScreenDesktop();
    ~TXQtScreenDesktop() override;
    std::vector<TXMonitorInfo> Monitors() override;

private:
    void Watch(QScreen* screen);
    void Changed();
    std::unique_ptr<QObject> m_connections;  // their context: deleting it disconnects them
};

}  // namespace vx
