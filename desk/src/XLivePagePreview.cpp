/*
 * Mirrors one monitor's page of clickable areas. AttachPage copies the hit areas and routes their
 * hit handling into HandleHit, and AreaAt and WindowRect map window points to areas through the
 * stored origin. Click and ClickPicture run an item's own action, or else queue a TXCommandTimer
 * whose Raise reports the command through OnCommand. Program, web and mail hits must pass
 * TrustPrograms, SafeWebAddress or MailtoAddress before OpenProgram or OpenUrl is called, and
 * Detach and Reparent change whether the kept areas are counted without dropping them.
 */
#include "vexa/desk/XLivePagePreview.h"

#include <algorithm>
#include <cctype>

#include "vexa/core/XGears.h"
#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"

namespace vx {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool HasControlOrSpace(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

}  // namespace

bool SafeWebAddress(const std::string& address) {
    if (HasControlOrSpace(address)) return false;
    const std::string lower = Lower(address);
    for (const char* scheme : {"http://", "https://"}) {
        const std::string s = scheme;
        if (lower.rfind(s, 0) == 0) {
            const std::string rest = address.substr(s.size());
            const size_t end = rest.find_first_of("/?#");
            const std::string host = rest.substr(0, end);
            return !host.empty() && host[0] != '@' && host[0] != ':';
        }
    }
    return false;
}

std::string MailtoAddress(const std::string& target) {
    if (target.empty() || HasControlOrSpace(target)) return {};
    const std::string lower = Lower(target);
    // A target that already has the scheme is passed on unchanged, but "mailto:" alone (seven
    // characters) gives an empty result.
    if (lower.rfind("mailto:", 0) == 0) return target.size() > 7 ? target : std::string();
    // A bare address: something before and after one "@", and no scheme.
    const size_t at = target.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= target.size() ||
        target.find(':') != std::string::npos)
        return {};
    return "mailto:" + target;
}

bool ValidCalendarDay(const std::string& text) {
    // Only eight digits reach std::stoi, so it cannot throw. "20231301" fails on month 13, and any
    // year below 1601 is refused.
    if (text.size() != 8 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)),
              day = std::stoi(text.substr(6, 2));
    return year >= 1601 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

const std::vector<std::string>& DeskCommandNames() {
    static const std::vector<std::string> names = {
        "menu", "photo", "toggle_calendar", "toggle_notes", "toggle_icons", "dpr",
        "next", "prev",  "active_print",    "active_home",  "copyright"};
    return names;
}

TXLivePagePreview::TXLivePagePreview(int monitor, TXComponent* owner)
    : TXComponent(owner), m_monitor(monitor) {
    SetName("Skin");
}

TXLivePagePreview::~TXLivePagePreview() = default;

// The items are copied, so the preview keeps them after the caller's collection changes. The
// copies' OnHandleHit, and that of the picture collections inside image-area items, call this
// preview's HandleHit.
void TXLivePagePreview::AttachPage(const TXAreaCollection& hits, TXPoint windowOrigin) {
    auto areas = std::make_unique<TXAreaCollection>(hits.ItemClass());
    for (int i = 0; i < hits.Count(); ++i) areas->AddCopy(*hits.Item(i));
    areas->OnHandleHit = [this](TXHitItem* item) { return HandleHit(item); };
    // The pictures behind one area follow the same rules as the areas.
    for (int i = 0; i < areas->Count(); ++i)
        if (auto* several = dynamic_cast<TXHitImageAreasItem*>(areas->Item(i)))
            several->Areas.OnHandleHit = [this](TXHitItem* item) { return HandleHit(item); };
    m_areas = std::move(areas);
    m_origin = windowOrigin;
    m_attached = true;
}

void TXLivePagePreview::Reparent(TXPoint windowOrigin) {
    m_origin = windowOrigin;
    // Attached again only when a page was attached before, since Detach keeps m_areas.
    m_attached = m_areas != nullptr;
}

void TXLivePagePreview::Detach() {
    m_attached = false;
}

int TXLivePagePreview::AreaCount() const {
    return m_attached && m_areas ? m_areas->Count() : 0;
}

// No range check: callers keep index inside AreaCount().
const TXHitAreaItem& TXLivePagePreview::Area(int index) const {
    return *m_areas->Item(index);
}

TXRect TXLivePagePreview::WindowRect(int index) const {
    // Page coordinates minus the origin: with origin (100, 50), an area at (120, 60) appears at
    // (20, 10).
    return Area(index).Area.Offset(-m_origin.X, -m_origin.Y);
}

int TXLivePagePreview::AreaAt(TXPoint p) const {
    // Walks from the last area down, so where areas overlap the later one wins; right and bottom
    // edges are exclusive.
    for (int i = AreaCount() - 1; i >= 0; --i) {
        const TXRect r = WindowRect(i);
        if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return i;
    }
    return -1;
}

bool TXLivePagePreview::HandleHit(TXHitItem* item) {
    switch (item->Hit()) {
        case xhtExe:
            // Claimed either way: a page that is not the program's own never starts a program.
            if (TrustPrograms && OpenProgram)
                OpenProgram(ExpandMacros(item->Command), ExpandMacros(item->Args));
            return true;
        // A web hit is claimed even when its address is refused, so a refused address opens
        // nothing.
        case xhtWeb:
            if (SafeWebAddress(item->Args) && OpenUrl) OpenUrl(item->Args);
            return true;
        case xhtMail: {
            const std::string address = MailtoAddress(item->Args);
            if (!address.empty() && OpenUrl) OpenUrl(address);
            return true;
        }
        default:
            return false;
    }
}

const TXImageAreaCollection* TXLivePagePreview::Pictures(int index) const {
    // Null for an index out of range, for an item that is not a TXHitImageAreasItem, and for one
    // whose picture collection is empty.
    if (index < 0 || index >= AreaCount()) return nullptr;
    const auto* several = dynamic_cast<const TXHitImageAreasItem*>(m_areas->Item(index));
    return several && several->Areas.Count() > 0 ? &several->Areas : nullptr;
}

void TXLivePagePreview::Click(int index) {
    // An area with pictures does nothing on a plain click; its pictures are clicked one by one
    // through ClickPicture.
    if (index < 0 || index >= AreaCount() || Pictures(index)) return;
    ClickItem(*m_areas->Item(index));
}

void TXLivePagePreview::ClickPicture(int index, int picture) {
    const TXImageAreaCollection* pictures = Pictures(index);
    if (!pictures || picture < 0 || picture >= pictures->Count()) return;
    ClickItem(*pictures->Item(picture));
}

void TXLivePagePreview::ClickItem(TXHitItem& item) {
    // An item whose Execute reports it handled ends here. Otherwise only an item with a command,
    // or a custom hit with none, goes on.
    if (item.Execute()) return;
    if (item.Command.empty() && item.Hit() != xhtCustom) return;
    // The command runs after the click's own handling has returned.
    New<TXCommandTimer>(this, ClickDelayMs, TXCommandEvent::Of<&TXLivePagePreview::Raise>(this), m_monitor,
                        item.Hit(), item.GetDisplayName(), item.Command, item.Args)
        ->SetEnabled(true);
}

void TXLivePagePreview::Raise(TXObject*, int32_t monitor, TXHitType hit, const std::string& hitName,
                              const std::string& command, const std::string& args) {
    if (OnCommand) OnCommand(monitor, hit, args, command, hitName);
}

}  // namespace vx
