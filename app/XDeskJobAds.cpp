// The wallpaper's ad places: the tray controller's advertising data, chosen for the shown photo's pack.
#include "XDeskJob.h"
#include "vexa/core/XTime.h"
#include "vexa/net/XAdvRefresh.h"
#include "vexa/net/XNetFlows.h"
#include "vexa/packs/XFotoPack.h"

namespace vx {

void TXDeskJob::SetAdv(TXAdv* adv) {
    m_adv = adv;
    InstallAdHook();
}

void TXDeskJob::InstallAdHook() {
    if (!m_engine) return;
    if (!m_adv) {
        m_engine->OnAdDefaults = nullptr;
        return;
    }
    m_engine->OnAdDefaults = [this](const TXFotoPack& pack, TXDDefaultList& defaults) {
        // The catalogue requests name the advertising clients too ("ids").
        if (m_flows) m_flows->Ids = m_adv->ClientListText();
        TXAdEnvironment env;
        env.Now = TXSystemTimeSource::Instance().LocalNow();
        env.Locale = m_settings.lgID ? m_settings.lgID : 9;
        TXPackAdvChoice choice = ChoosePackAdvData(&pack, &m_adv->Data(), TXAdVariant::Display, env);
        FillAdDefaults(choice, kDesktopAdSubCategories, env, defaults);
    };
}

void TXDeskJob::AdvChanged() {
    if (!m_engine) return;
    InstallAdHook();
    m_engine->AdsChanged();
    m_engine->RefreshWallpaper();
    // The clickable places follow the picture: a new ad is clicked, a removed one no longer is.
    Refreshed();
}

}  // namespace vx
