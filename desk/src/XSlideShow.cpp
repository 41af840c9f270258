/*
 * Steps a per-monitor slide through photos and draws each one as a desktop page. Start takes each
 * monitor's current photo from the engine. Advance moves one monitor to the next acceptable photo
 * in the headers' order. Render loads that photo through its own pack engine and composes it with
 * the loaded layout. Start must run before Advance or Render, because both index the list it
 * fills.
 */
#include "vexa/desk/XSlideShow.h"

#include <algorithm>

#include "vexa/design/XRenderers.h"
#include "vexa/desk/XFotoDeskEngine.h"
#include "vexa/desk/XWallpaper.h"
#include "vexa/packs/XFotoPackEngine.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {

// Zero or a negative value becomes 1, and 12000 becomes 9999.
int32_t ClampSlideInterval(int32_t seconds) {
    return std::clamp<int32_t>(seconds, 1, 9999);
}

TXSlideShow::TXSlideShow(TXCustomFotoDeskEngine& engine, TXFotoPackHeaders& headers, TXFotoDeskIni& settings)
    : m_engine(engine), m_headers(headers), m_settings(settings), m_layout(MakeOwned<TXPageObject>()) {
    m_packs = MakeComponent<TXCustomFotoPackEngine>();
    m_packs->SetHeaders(&m_headers);
}

TXSlideShow::~TXSlideShow() = default;

bool TXSlideShow::LoadLayout(const std::string& text) {
    auto page = MakeOwned<TXPageObject>();
    int line = 0;
    // The parse goes into a fresh page and replaces the layout only on success, so a failed load
    // keeps the previous one.
    if (!LoadDesignText(text, *page, nullptr, &line)) return false;
    m_layout = std::move(page);
    return true;
}

void TXSlideShow::Start() {
    m_photos.clear();
    for (int i = 0; i < m_engine.MonitorCount(); ++i) m_photos.push_back(m_engine.CurrentPhoto(i));
    m_running = true;
}

void TXSlideShow::Stop() {
    m_running = false;
}

void TXSlideShow::Advance(int monitor) {
    // at() throws when Start has not filled an entry for this monitor.
    std::string& photo = m_photos.at(static_cast<size_t>(monitor));
    if (photo.empty()) {
        photo = m_engine.WalkToAcceptable(monitor, m_engine.CurrentPhoto(monitor), true);
        return;
    }
    const std::string next = m_engine.WalkToAcceptable(monitor, m_headers.NextFotoName(photo), true);
    // With no acceptable next photo, the slide stays where it is.
    if (!next.empty()) photo = next;
}

bool TXSlideShow::Render(int monitor, TXBitmap& out, TXAreaCollection& hits) {
    if (!m_engine.ValidMonitor(monitor) || monitor >= MonitorCount()) return false;
    std::string& slide = m_photos[static_cast<size_t>(monitor)];
    const std::string photo = m_engine.WalkToAcceptable(monitor, slide, true);
    if (photo.empty() || !m_packs->LoadFotoByName(photo, 0)) return false;
    // The photo actually shown is stored back, so the next Advance starts from it.
    slide = photo;
    const TXFotoDeskMonitor& m = m_engine.Monitor(monitor);
    TXWallpaperInput in;
    in.Width = m.Bounds.Width();
    in.Height = m.Bounds.Height();
    in.WorkArea = m.WorkAreaRel;
    in.Format = m_format;
    in.Pack = m_packs->Pack();
    in.Design = m_settings.Desktop->Monitor(monitor)->Design.get();
    in.LgID = m_headers.LgID;
    in.Ads = m_engine.OnAdDefaults;  // the slide page keeps the ad places
    auto page = MakeOwned<TXPageObject>();
    TXDDefaultList photoDefaults;
    ComposeWallpaperPage(*page, *m_layout, in, photoDefaults);
    if (!out.SetSize(in.Width, in.Height, 24) || !RenderPreview(*page, out)) return false;
    hits.Clear();
    page->CollectHits(hits);
    return true;
}

}  // namespace vx
