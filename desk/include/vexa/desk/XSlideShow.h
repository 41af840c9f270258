// The slide show: every monitor shows one photo after another on the slide page ("SlideLayout": the photo
// over the whole page, the advertising places kept), the photos a monitor may show in their order, each
// advancing by one at every tick. The wallpaper itself does not change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XComponent.h"
#include "vexa/design/XHitItems.h"
#include "vexa/design/XPage.h"
#include "vexa/media/XBitmap.h"

namespace vx {

class TXCustomFotoDeskEngine;
class TXFotoPackHeaders;
class TXCustomFotoPackEngine;
class TXFotoDeskIni;
class TXFormatSettingsObject;

// Seconds between two slides: kept within 1..9999.
int32_t ClampSlideInterval(int32_t seconds);

class TXSlideShow {
public:
    TXSlideShow(TXCustomFotoDeskEngine& engine, TXFotoPackHeaders& headers, TXFotoDeskIni& settings);
    ~TXSlideShow();
    // The slide page in the stored text form; false when it cannot be read.
    bool LoadLayout(const std::string& text);
    void SetFormat(const TXFormatSettingsObject* format) { m_format = format; }

    // Every monitor starts at its current photo.
    void Start();
    void Stop();
    bool Running() const { return m_running; }
    int MonitorCount() const { return static_cast<int>(m_photos.size()); }
    const std::string& Photo(int monitor) const { return m_photos.at(static_cast<size_t>(monitor)); }
    // The next photo in the photo order that the monitor accepts (photos hidden there are passed over).
    void Advance(int monitor);
    // The monitor's slide: its photo on the slide page at the monitor's size with its work area as margins,
    // and the page's areas. False when the monitor has no acceptable photo or its pack cannot be read (the
    // previous slide stays).
    bool Render(int monitor, TXBitmap& out, TXAreaCollection& hits);

private:
    TXCustomFotoDeskEngine& m_engine;
    TXFotoPackHeaders& m_headers;
    TXFotoDeskIni& m_settings;
    const TXFormatSettingsObject* m_format = nullptr;
    std::unique_ptr<TXPageObject> m_layout;
    XComponentPtr<TXCustomFotoPackEngine> m_packs;
    std::vector<std::string> m_photos;
    bool m_running = false;
};

}  // namespace vx
