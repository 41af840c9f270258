/*
 * Shows ads from a named billboard in a panel and in a floating window that wraps one. The panel
 * keeps its own copy of the current ad. NextAd writes the copy's display counts back to the
 * billboard's ad, picks and shows the next ad, and sets the rotation interval, calling OnNextAd
 * and OnShowAd along the way. TXAdvFloat hands its OnShowAd to the panel and shows or hides its
 * window around it, and FloatAboveWindow places that window within the work area.
 */
#include "vexa/net/XAdvPanel.h"

#include <algorithm>

namespace vx {

// m_current is created here and used without null checks elsewhere; an empty name means that no ad
// is shown.
TXAdvPanel::TXAdvPanel() : m_current(MakeOwned<TXAdItem>()) {
    m_current->Clear();
}

bool TXAdvPanel::NextAd(const TXAdEnvironment& env) {
    m_timerEnabled = false;
    // The callback sees the ad being left, before anything changes.
    if (!m_current->Name().empty() && OnNextAd) OnNextAd(*this, *m_current);
    TXBillboardItem* billboard = m_data ? m_data->Billboards.FindByName(m_billboard) : nullptr;
    if (!billboard) return false;
    // The display state the copy gathered goes back to the billboard's ad of that name.
    if (!m_current->Name().empty())
        if (TXAdItem* back = billboard->Ads.Find(m_current->Name(), m_current->LgID())) {
            back->FirstShow = m_current->FirstShow;
            back->ShowCount = m_current->ShowCount;
        }
    // Selection reads the billboard's ads, so the counts written back just above take part in it.
    TXAdItem* ad = SelectNextAd(billboard->Ads, m_client, kShownAdCategories, kDesktopAdSubCategories, env);
    ShowAd(ad);
    // Without an ad the interval is 60000 ms and the timer stays off.
    m_interval = ad ? ad->DisplayMs() : 60000;
    m_timerEnabled = AutoRotate && ad;
    return ad != nullptr;
}

void TXAdvPanel::ShowAd(const TXAdItem* ad) {
    m_visible = true;
    if (ad)
        m_current->Assign(ad);
    else
        m_current->Clear();
    // OnShowAd fires only when the current ad has an active part with content.
    if (Content() && OnShowAd) OnShowAd(*this);
}

void TXAdvPanel::Clear() {
    m_current->Clear();
    m_visible = false;
    m_timerEnabled = false;
}

const TXCustomSizeStreamObject* TXAdvPanel::Content() const {
    const TXAdPart* part = m_current->ActivePart();
    return part ? part->Content() : nullptr;
}

void TXAdvPanel::Click() {
    if (!m_current->Name().empty() && OnAdClicked) OnAdClicked(*this, *m_current);
}

bool TXAdvFloat::ShowAt(int x, int y, const TXAdEnvironment& env) {
    if (OnShowAd) Panel.OnShowAd = OnShowAd;
    // When the panel finds no ad, or its copy has no name, the window is hidden and false is
    // returned.
    if (!Panel.NextAd(env) || Panel.Current().Name().empty()) {
        Hide();
        return false;
    }
    m_visible = true;
    if (OnShowWindow) OnShowWindow(x, y, Desktop);
    return true;
}

void TXAdvFloat::Hide() {
    // OnHideWindow fires only when the window was visible, so repeated Hide calls notify once.
    const bool was = m_visible;
    m_visible = false;
    Panel.Clear();
    if (was && OnHideWindow) OnHideWindow();
}

// Example: window Right 900, width 300 and work area 0..1000 give X 600. The max keeps clamp's
// upper bound at or above Left when the float is wider than the area. If there is no room above,
// the float goes below the window, and if that overflows, it goes to the area's top.
TXPoint FloatAboveWindow(const TXRect& window, const TXSize& size, const TXRect& workArea) {
    TXPoint at;
    at.X = std::clamp(window.Right - size.Width, workArea.Left,
                      std::max(workArea.Left, workArea.Right - size.Width));
    at.Y = window.Top - kFloatGap - size.Height;
    if (at.Y < workArea.Top) {
        at.Y = window.Bottom + kFloatGap;
        if (at.Y + size.Height > workArea.Bottom) at.Y = workArea.Top;
    }
    return at;
}

}  // namespace vx
