// The wallpaper's ad places: the tray controller's advertising data, chosen for the shown photo's pack; the
// information float beside a photo's information box; the float of the program's own ads above the photo
// thumbnail window.
#include <QApplication>
#include <QScreen>

#include "XDeskJob.h"
#include "vexa/core/XTime.h"
#include "vexa/net/XAdvRefresh.h"
#include "vexa/net/XNetFlows.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/packs/XFotoPackEngine.h"
#include "vexa/ui/XAdvWindows.h"

namespace vx {

void TXDeskJob::SetAdv(TXAdv* adv) {
    // The float rotates through the data it was given: it goes with that data.
    if (adv != m_adv) HideUpdatedFloat();
    m_adv = adv;
    InstallAdHook();
}

void TXDeskJob::InstallAdHook() {
    if (!m_engine) return;
    if (!m_adv) {
        m_engine->OnAdDefaults = nullptr;
        return;
    }
    m_engine->OnAdDefaults = AdDefaults(kDesktopAdSubCategories);
}

TXDeskJob::TXAdDefaultsHook TXDeskJob::AdDefaults(TXAdSubCategories subCategories) {
    if (!m_adv) return nullptr;
    return [this, subCategories](const TXFotoPack& pack, TXDDefaultList& defaults) {
        if (!m_adv) return;
        // The catalogue requests name the advertising clients too ("ids").
        if (m_flows) m_flows->Ids = m_adv->ClientListText();
        TXAdEnvironment env;
        env.Now = TXSystemTimeSource::Instance().LocalNow();
        env.Locale = m_settings.lgID ? m_settings.lgID : 9;
        TXPackAdvChoice choice = ChoosePackAdvData(&pack, &m_adv->Data(), TXAdVariant::Display, env);
        FillAdDefaults(choice, subCategories, env, defaults);
    };
}

void TXDeskJob::ShowInfoFloat(const std::string& photo) {
    // The box is modal: the float is a window of the box, so that it takes clicks and goes with it.
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !m_adv || !m_headers) return;
    auto packs = MakeComponent<TXCustomFotoPackEngine>();
    packs->SetHeaders(m_headers.get());
    if (!packs->LoadFotoByName(photo, 0) || !packs->Pack()) return;
    TXAdEnvironment env;
    env.Now = TXSystemTimeSource::Instance().LocalNow();
    env.Locale = m_settings.lgID ? m_settings.lgID : 9;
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

TXAdEnvironment TXDeskJob::AdEnvironment() const {
    TXAdEnvironment env;
    env.Now = TXSystemTimeSource::Instance().LocalNow();
    env.Locale = m_settings.lgID ? m_settings.lgID : 9;
    return env;
}

void TXDeskJob::ShowUpdatedFloat(QWidget& window, int monitor) {
    if (!m_adv || !m_engine->ValidMonitor(monitor)) return;
    if (!m_updatedFloat) {
        m_updatedFloat = std::make_unique<TXAdvFloatWindow>("UpdatedFloat");
        // The thumbnail window keeps the keyboard.
        m_updatedFloat->setAttribute(Qt::WA_ShowWithoutActivating);
        m_updatedFloat->Environment = [this] { return AdEnvironment(); };
    }
    m_updatedFloat->SetData(&m_adv->Data());
    // The monitor's work area in the toolkit's pixels, as the thumbnail window was placed.
    const TXRect& area = m_engine->Monitor(monitor).WorkArea;
    const qreal ratio = qApp->devicePixelRatio();
    const QRect work(
        QPoint(static_cast<int>(area.Left / ratio), static_cast<int>(area.Top / ratio)),
        QPoint(static_cast<int>(area.Right / ratio) - 1, static_cast<int>(area.Bottom / ratio) - 1));
    m_updatedFloat->ShowAbove(window, work, AdEnvironment());
}

void TXDeskJob::HideUpdatedFloat() {
    if (m_updatedFloat) m_updatedFloat->HideFloat();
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
