// The advertising panel and the floating window that carries it, without their windows: the panel shows one
// ad of a billboard at a time from its own copy (a refresh that replaces the data cannot pull it away) and
// rotates through the billboard on its timer; the float is shown only while its panel has an ad. The window
// layer draws the panel's content and moves the float's window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vexa/core/XGeometry.h"
#include "vexa/net/XAdv.h"

namespace vx {

class TXAdvPanel {
public:
    TXAdvPanel();
    bool AutoRotate = false;
    int32_t AdvWidth = 100, AdvHeight = 50;
    std::function<void(TXAdvPanel&panel, const TXAdItem&ad)> OnAdClicked, OnNextAd;
    std::function<void(TXAdvPanel& panel)> OnShowAd;

    // The data it reads (not owned), its billboard ("ads" by default) and its client (empty by default).
    void SetData(TXAdvData* data) { m_data = data; }
    TXAdvData* Data() const { return m_data; }
    void SetBillboard(const std::string& name) { m_billboard = name; }
    const std::string& Billboard() const { return m_billboard; }
    void SetClient(const std::string& client) { m_client = client; }

    // Stops the timer, hands the current ad back to the billboard, selects the next one and shows it; the
    // timer then runs for the ad's display time when AutoRotate is set. False when no ad was found.
    bool NextAd(const TXAdEnvironment& env);
    // Shows a copy of the ad (or nothing).
    void ShowAd(const TXAdItem* ad);
    void Clear();
    // The ad shown, the panel's own copy (cleared: no name).
    const TXAdItem& Current() const { return *m_current; }
    // The content the window draws: the active main part's object, or none.
    const TXCustomSizeStreamObject* Content() const;
    bool Visible() const { return m_visible; }
    bool TimerEnabled() const { return m_timerEnabled; }
    uint32_t TimerInterval() const { return m_interval; }
    // The timer's tick: the next ad.
    void Tick(const TXAdEnvironment& env) { NextAd(env); }
    // A click on the shown ad.
    void Click();

private:
    TXAdvData* m_data = nullptr;
    std::string m_billboard = "ads";
    std::string m_client;
    std::unique_ptr<TXAdItem> m_current;
    bool m_visible = false;
    bool m_timerEnabled = false;
    uint32_t m_interval = 60000;
};

class TXAdvFloat {
public:
    TXAdvPanel Panel;
    bool Desktop = false;
    int32_t ScaledWidth = 0;  // the panel's maximum width
    // The window layer: move the window to a point and show it, hide it.
    std::function<void(int x, int y, bool desktopChild)> OnShowWindow;
    std::function<void()> OnHideWindow;
    std::function<void(TXAdvPanel& panel)> OnShowAd;

    // Moves to the point and shows the panel's next ad; stays hidden (false) when there is none.
    bool ShowAt(int x, int y, const TXAdEnvironment& env);
    void Hide();
    bool Visible() const { return m_visible; }

private:
    bool m_visible = false;
};

// Where a float of a size goes just above a window (the window's frame, kFloatGap between them), its right
// edge level with the window's, inside the work area: below the window where the work area has no room above
// it, at the work area's top where it has room on neither side.
constexpr int32_t kFloatGap = 4;
TXPoint FloatAboveWindow(const TXRect& window, const TXSize& size, const TXRect& workArea);

}  // namespace vx
