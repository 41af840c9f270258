#include "XDeskAds.h"

#include <QApplication>
#include <QScreen>

#include "vexa/core/XTime.h"
#include "vexa/desk/XFotoDeskEngine.h"
#include "vexa/net/XAdvRefresh.h"
#include "vexa/net/XNetFlows.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/packs/XFotoPackEngine.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/ui/XAdvWindows.h"

namespace vx {

void TXDeskAds::SetAdv(TXAdv* adv) {
    // The float rotates through the data it was given: it goes with that data.
    if (adv != m_adv) HideUpdatedFloat();
    m_adv = adv;
    InstallHook();
}

void TXDeskAds::InstallHook() {
    TXFotoDeskEngine* engine = m_host.Engine();
    if (!engine) return;
    engine->OnAdDefaults = m_adv ? AdDefaults(kDesktopAdSubCategories) : nullptr;
}

TXDeskAds::TXAdDefaultsHook TXDeskAds::AdDefaults(TXAdSubCategories subCategories) {
    if (!m_adv) return nullptr;
    return [this, subCategories](const TXFotoPack& pack, TXDDefaultList& defaults) {
        if (!m_adv) return;
        // The catalogue requests name the advertising clients too ("ids").
        if (TXNetContentFlows* flows = m_host.Flows ? m_host.Flows() : nullptr)
            flows->Ids = m_adv->ClientListText();
        TXAdEnvironment env;
        env.Now = TXSystemTimeSource::Instance().LocalNow();
        env.Locale = m_host.Settings.lgID ? m_host.Settings.lgID : 9;
        TXPackAdvChoice choice = ChoosePackAdvData(&pack, &m_adv->Data(), TXAdVariant::Display, env);
        FillAdDefaults(choice, subCategories, env, defaults);
    };
}

void TXDeskAds::ShowInfoFloat(const std::string& photo) {
    // The box is modal: the float is a window of the box, so that it takes clicks and goes with it.
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !m_adv) return;
    auto packs = MakeComponent<TXCustomFotoPackEngine>();
    packs->SetHeaders(&m_host.Packs);
    if (!packs->LoadFotoByName(photo, 0) || !packs->Pack()) return;
    TXAdEnvironment env;
    env.Now = TXSystemTimeSource::Instance().LocalNow();
    env.Locale = m_host.Settings.lgID ? m_host.Settings.lgID : 9;
    auto* window = new TXAdvFloatWindow("InfoFloat", box);
    window->Environment = [env] {
        TXAdEnvironment now = env;
        now.Now = TXSystemTimeSource::Instance().LocalNow();
        return now;
    };
    // The float keeps the pack's own ads; the pack engine goes now.
    window->SetChoice(ChoosePackAdvData(packs->Pack(), &m_adv->Data(), TXAdVariant::Info, env));
    const QRect work = box->screen() ? box->screen()->availableGeometry() : box->frameGeometry();
    if (!window->ShowBeside(box->frameGeometry(), work, env)) window->deleteLater();
}

TXAdEnvironment TXDeskAds::Environment() const {
    TXAdEnvironment env;
    env.Now = TXSystemTimeSource::Instance().LocalNow();
    env.Locale = m_host.Settings.lgID ? m_host.Settings.lgID : 9;
    return env;
}

void TXDeskAds::ShowUpdatedFloat(QWidget& window, int monitor) {
    TXFotoDeskEngine* engine = m_host.Engine();
    if (!m_adv || !engine || !engine->ValidMonitor(monitor)) return;
    if (!m_updatedFloat) {
        m_updatedFloat = std::make_unique<TXAdvFloatWindow>("UpdatedFloat");
        // The thumbnail window keeps the keyboard.
        m_updatedFloat->setAttribute(Qt::WA_ShowWithoutActivating);
        m_updatedFloat->Environment = [this] { return Environment(); };
    }
    m_updatedFloat->SetData(&m_adv->Data());
    // The monitor's work area in the toolkit's pixels, as the thumbnail window was placed.
    const TXRect& area = engine->Monitor(monitor).WorkArea;
    const qreal ratio = qApp->devicePixelRatio();
    const QRect work(
        QPoint(static_cast<int>(area.Left / ratio), static_cast<int>(area.Top / ratio)),
        QPoint(static_cast<int>(area.Right / ratio) - 1, static_cast<int>(area.Bottom / ratio) - 1));
    m_updatedFloat->ShowAbove(window, work, Environment());
}

void TXDeskAds::HideUpdatedFloat() {
    if (m_updatedFloat) m_updatedFloat->HideFloat();
}

void TXDeskAds::Changed() {
    TXFotoDeskEngine* engine = m_host.Engine();
    if (!engine) return;
    InstallHook();
    engine->AdsChanged();
    engine->RefreshWallpaper();
    // The clickable places follow the picture: a new ad is clicked, a removed one no longer is.
    m_host.Refreshed();
}

}  // namespace vx
