// The ads of the running program: the wallpaper's ad places filled from the tray's advertising data, chosen
// for the shown photo's pack (printing's places too); the information float beside a photo's information
// box; the float of the program's own ads just above the photo thumbnail window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vexa/net/XAdv.h"
#include "vexa/net/XAdvRefresh.h"
#include "vexa/ui/XAdvWindows.h"

class QWidget;

namespace vx {

class TXDDefaultList;
class TXFotoDeskEngine;
class TXFotoDeskIni;
class TXFotoPack;
class TXFotoPackHeaders;
class TXNetContentFlows;

class TXDeskAds {
public:
    // The ads of a page's places for a pack (the wallpaper's sub-categories, or printing's).
    using TXAdDefaultsHook = std::function<void(const TXFotoPack& pack, TXDDefaultList& defaults)>;
    // What the ads take from the job that wires them.
    struct TXHost {
        TXFotoDeskIni& Settings;
        TXFotoPackHeaders& Packs;
        std::function<TXFotoDeskEngine*()> Engine;  // null before the job started
        std::function<TXNetContentFlows*()> Flows;  // the catalogue's, which name the ad clients too
        // The wallpaper changed: its windows follow.
        std::function<void()> Refreshed;
    };
    explicit TXDeskAds(TXHost host) : m_host(std::move(host)) {}

    // The tray's advertising data (none: no ads); the engine's places follow.
    void SetAdv(TXAdv* adv);
    // The data changed: the wallpaper is composed again with the new ads.
    void Changed();
    // Puts the wallpaper's ad hook into the engine (after the engine came, and whenever the data change).
    void InstallHook();
    TXAdDefaultsHook AdDefaults(TXAdSubCategories subCategories);
    // The "InfoFloat" ads of a photo's pack beside the photo's information box while that box is open.
    void ShowInfoFloat(const std::string& photo);
    // The one "UpdatedFloat": the ads of the program's own data just above the photo thumbnail window while
    // that is open (hidden by the window's closing command too).
    void ShowUpdatedFloat(QWidget& window, int monitor);
    void HideUpdatedFloat();

private:
    TXAdEnvironment Environment() const;

    TXHost m_host;
    TXAdv* m_adv = nullptr;
    std::unique_ptr<TXAdvFloatWindow> m_updatedFloat;
};

}  // namespace vx
