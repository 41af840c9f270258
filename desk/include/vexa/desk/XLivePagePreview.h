// The clickable areas of a monitor's rendered page on the desktop: which rectangle of which window is which
// area, what a click on it does (the area's own action, then its command raised a moment later), and the
// rules that keep an area from doing harm (no programs, web addresses only over http and https, mail only
// to mailto addresses, a day only when it is one).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XComponent.h"
#include "vexa/core/XGeometry.h"
#include "vexa/design/XHitItems.h"

namespace vx {

// True for an http or https address with a host.
bool SafeWebAddress(const std::string& address);
// The mailto address for an area's mail target ("mailto:…" or a bare address with "@"); empty when it is
// neither (another scheme, or no address).
std::string MailtoAddress(const std::string& target);
// True when Text is "yyyymmdd" of a real day (years 1601..9999).
bool ValidCalendarDay(const std::string& text);

// The commands of the desk controls, in the order of their icons: "menu", "photo", "toggle_calendar",
// "toggle_notes", "toggle_icons", "dpr", "next", "prev", "active_print", "active_home", "copyright".
const std::vector<std::string>& DeskCommandNames();

class TXLivePagePreview : public TXComponent {
public:
    // Monitor is the index commands are raised for.
    explicit TXLivePagePreview(int monitor, TXComponent* owner = nullptr);
    ~TXLivePagePreview() override;

    int Monitor() const { return m_monitor; }
    void SetMonitor(int monitor) { m_monitor = monitor; }

    // Takes copies of the page's areas (monitor coordinates) for a window whose top-left corner is at
    // WindowOrigin in monitor coordinates: the monitor's desktop window (0, 0), its skin window (the work
    // area's top-left corner). The previous areas go.
    void AttachPage(const TXAreaCollection& hits, TXPoint windowOrigin = {0, 0});
    // The same areas for another window.
    void Reparent(TXPoint windowOrigin);
    void Detach();
    bool Attached() const { return m_attached; }
    TXPoint WindowOrigin() const { return m_origin; }

    int AreaCount() const;
    const TXHitAreaItem& Area(int index) const;
    // The area's rectangle in the window's coordinates.
    TXRect WindowRect(int index) const;
    // The topmost area at a point of the window (the last in page order); -1 at none.
    int AreaAt(TXPoint windowPoint) const;

    // A click on an area: its own action first (web and mail addresses opened through OpenUrl when they
    // pass the rules; programs never, unless TrustPrograms), otherwise its command is raised for the monitor
    // after ClickDelayMs through a command timer. Nothing happens for -1, nor for an area of several pictures
    // (its pop-up answers instead).
    void Click(int index);
    // The pictures behind an area that holds several (a day with more pictures than its cell shows), in
    // order; null for any other area.
    const TXImageAreaCollection* Pictures(int index) const;
    // One of those pictures chosen: as a click on an area of its own.
    void ClickPicture(int index, int picture);

    static constexpr uint32_t ClickDelayMs = 50;
    // Areas of the program's own built-in pages may start programs; pages from packs, layouts and servers
    // never.
    bool TrustPrograms = false;
    std::function<bool(const std::string& url)> OpenUrl;
    std::function<bool(const std::string& file, const std::string& args)> OpenProgram;
    std::function<void(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                       const std::string& name)>
        OnCommand;

private:
    void Raise(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
               const std::string& command, const std::string& args);
    bool HandleHit(TXHitItem* item);
    void ClickItem(TXHitItem& item);

    int m_monitor;
    std::unique_ptr<TXAreaCollection> m_areas;
    TXPoint m_origin{0, 0};
    bool m_attached = false;
};

}  // namespace vx
