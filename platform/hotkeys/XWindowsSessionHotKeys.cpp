// The hot keys of a Windows session: RegisterHotKey (platform/windows); no X11 and no desktop portal here.
#include "vexa/platform/XHotKeys.h"
#include "vexa/platform/XWindowsHotKeys.h"

namespace vx {

std::unique_ptr<IXHotKeys> CreateHotKeys() {
    return CreateWindowsHotKeys();
}

std::unique_ptr<IXHotKeys> CreateX11HotKeys(const std::string&) {
    return CreateNoHotKeys("no X11 here");
}

bool PortalHasGlobalShortcuts(const std::string&, int) {
    return false;
}

std::unique_ptr<IXHotKeys> CreatePortalHotKeys(const std::string&) {
    return CreateNoHotKeys("no desktop portal here");
}

}  // namespace vx
