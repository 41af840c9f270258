#include "XDeskInteraction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "vexa/core/XApplication.h"
#include "vexa/core/XSystem.h"
#include "vexa/desk/XDeskControls.h"
#include "vexa/packs/XFotoPackEngine.h"
#include "vexa/platform/XDesktops.h"
#include "vexa/platform/XPlatformServices.h"
#include "vexa/resources/XBuiltInLayouts.h"
#include "vexa/storage/XStreams.h"
#include "vexa/ui/XFotoThnDialog.h"
#include "vexa/ui/XSlideShowOptions.h"

namespace vx {

void TXDeskInteraction::Start() {
    std::unique_ptr<IXDeskSurfaces> surfaces;
    if (m_host.Desktop.Name() != "headless" && m_host.Desktop.Name() != "windows") {
        std::string why;
        surfaces = CreateDeskSurfaces("", why);
        if (!surfaces && !why.empty()) std::fprintf(stderr, "vexa: %s\n", why.c_str());
    }
    m_windows = std::make_unique<TXDeskWindows>(std::move(surfaces));
    m_windows->OnCommand = [this](int monitor, TXHitType hit, const std::string& args,
                                  const std::string& command, const std::string& name) {
        m_host.Command(monitor, hit, args, command, name);
    };
    m_windows->OpenUrl = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    };
    m_windows->OnSlideStop = [this] { StopSlideShow(); };
    m_windows->LoadPicture = [this](int monitor, TXBitmap& picture) {
        if (const TXBitmap* shown = Engine().ShownPicture(monitor)) {
            picture = *shown;
            return true;
        }
        const auto& files = Engine().Pictures().Monitors;
        std::string bytes;
        return static_cast<size_t>(monitor) < files.size() &&
               ReadFileBytes(files[static_cast<size_t>(monitor)], bytes) &&
               DecodeImage(kBitmapClass, bytes, picture);
    };
    if (m_host.Settings.Desktop->HideIcons) m_windows->SetSkin(true);
    m_windowsRefresh = -1;
    Update();

    m_slides = std::make_unique<TXSlideShow>(Engine(), m_host.Packs, m_host.Settings);
    m_slides->SetFormat(m_host.Settings.CalendarFormat.get());
    m_slides->LoadLayout(BuiltInSlideLayout());
    m_slideTimer.setSingleShot(true);
    QObject::connect(&m_slideTimer, &QTimer::timeout, [this] { NextSlide(); });

    m_hotKeys = CreateHotKeys();
    m_hotKeys->SetHandler([this](int id) { HotKeyPressed(id); });
    m_hotKeys->SetReport([this](int id, TXHotKeyResult result, const std::string& detail) {
        HotKeyResult(id, result, detail);
    });
    RegisterHotKeys();
    // The pictures of the first refresh go back to the system, as after every refresh.
    Engine().ReleasePictures();
    ReleaseFreeMemory();
}

// After a refresh: every monitor's new picture and areas on its windows (the engine's pictures of the
// refresh; read back from the files it wrote only when the engine no longer has them).
void TXDeskInteraction::Update() {
    if (!m_windows || !m_host.Engine() || Engine().RefreshCount() == m_windowsRefresh) return;
    m_windowsRefresh = Engine().RefreshCount();
    RegisterHotKeys();
    const TXWallpaperPictures& files = Engine().Pictures();
    std::vector<TXBitmap> pictures(static_cast<size_t>(Engine().MonitorCount()));
    std::vector<TXDeskMonitorPage> pages;
    for (int i = 0; i < Engine().MonitorCount(); ++i) {
        const TXFotoDeskMonitor& m = Engine().Monitor(i);
        const TXBitmap* picture = Engine().ShownPicture(i);
        std::string bytes;
        if (!picture && static_cast<size_t>(i) < files.Monitors.size() &&
            ReadFileBytes(files.Monitors[static_cast<size_t>(i)], bytes))
            DecodeImage(kBitmapClass, bytes, pictures[static_cast<size_t>(i)]);
        pages.push_back(
            {m.Bounds, m.WorkArea, picture ? picture : &pictures[static_cast<size_t>(i)], &m.Hits});
    }
    m_windows->Update(pages);
    if (std::getenv("VEXA_LIST_AREAS")) {
        // For the session tests: where each monitor's areas are, in root-window pixels.
        TXPoint origin{0, 0};
        for (const TXDeskMonitorPage& p : pages)
            origin = {std::min(origin.X, p.Bounds.Left), std::min(origin.Y, p.Bounds.Top)};
        for (int i = 0; i < m_windows->MonitorCount(); ++i) {
            TXLivePagePreview& manager = m_windows->Manager(i);
            for (int a = 0; a < manager.AreaCount(); ++a) {
                const TXRect r =
                    manager.Area(a).Area.Offset(pages[static_cast<size_t>(i)].Bounds.Left - origin.X,
                                                pages[static_cast<size_t>(i)].Bounds.Top - origin.Y);
                std::printf("vexa: area %d %s %s %d,%d,%d,%d \"%s\"\n", i, manager.Area(a).Command.c_str(),
                            manager.Area(a).Args.c_str(), r.Left, r.Top, r.Right, r.Bottom,
                            manager.Area(a).Caption.c_str());
            }
        }
        std::fflush(stdout);
    }
}

bool TXDeskInteraction::Command(int monitor, TXHitType hit, const std::string& args,
                                const std::string& command) {
    if (hit != xhtCustom) return false;
    if (command == "calendar_day") {
        // Only a real day opens the journal (the argument comes from a page, or from another program).
        if (ValidCalendarDay(args)) m_host.OpenJournal(args);
        return true;
    }
    if (command == "quick_note") {
        m_host.OpenQuickNote();
        return true;
    }
    if (command == "photo") {
        ShowThumbnails(monitor);
        return true;
    }
    return false;
}

// The thumbnails of the photos the monitor may show, in a window at the bottom-right corner of its work area
// (where its controls are); a thumbnail clicked becomes the monitor's photo.
void TXDeskInteraction::ShowThumbnails(int monitor) {
    if (!Engine().ValidMonitor(monitor)) return;
    if (m_thumbnails) m_thumbnails->close();
    auto packs = MakeComponent<TXCustomFotoPacksEngine>();
    packs->SetHeaders(&m_host.Packs);
    packs->FillThumbnails();
    std::vector<TXThumbnail> thumbs;
    for (int i = 0; i < packs->Thumbnails.Count(); ++i) {
        const TXThnImageItem& item = *packs->Thumbnails.Image(i);
        const std::string photo = item.GetName();
        if (!Engine().Acceptable(monitor, photo)) continue;
        QImage picture;
        picture.loadFromData(reinterpret_cast<const uchar*>(item.Thn().Bytes().data()),
                             static_cast<int>(item.Thn().Bytes().size()));
        thumbs.push_back({photo, picture});
    }
    auto* window =
        new TXFotoThnDialog(monitor, thumbs, QString::fromStdString(TXApplication::Instance().Title()));
    window->setWindowFlag(Qt::Tool);
    window->OnImage = [this](int mon, const std::string& photo) {
        m_host.Command(mon, xhtCustom, photo, "image", "image");
    };
    window->OnClosed = [this](int mon) {
        if (m_host.Engine())
            Engine().IntCommand(mon, xhtCustom, "", TXFotoDeskEngine::kCmdThumbnailsClosed, "photo");
    };
    m_thumbnails = window;
    window->adjustSize();
    // Above the row of controls (the photo icon's top), at the work area's right edge; device pixels to Qt's.
    const TXFotoDeskMonitor& m = Engine().Monitor(monitor);
    int bottom = m.WorkArea.Bottom - 80;
    for (int i = 0; i < m.Hits.Count(); ++i)
        if (m.Hits.Item(i)->Command == "photo") bottom = m.Bounds.Top + m.Hits.Item(i)->Area.Top - 12;
    const qreal ratio = qApp->devicePixelRatio();
    const QSize size = window->frameSize().isValid() ? window->sizeHint() : window->size();
    window->move(static_cast<int>((m.WorkArea.Right - 16) / ratio) - size.width(),
                 std::max(static_cast<int>(m.WorkArea.Top / ratio),
                          static_cast<int>(bottom / ratio) - size.height() - 24));
    window->show();
    window->raise();
    window->activateWindow();
    if (m_host.ShowAdsAbove) m_host.ShowAdsAbove(*window, monitor);
}

void TXDeskInteraction::CoverDesktopIcons(bool cover) {
    if (m_windows) m_windows->SetSkin(cover);
}

// ---- hot keys ----

// Every monitor's desk controls hold one item per command of the desk (new commands are added, visible and
// without a hot key); every control with a hot key is registered: its identifier is monitor × 1000 + its
// index.
void TXDeskInteraction::RegisterHotKeys() {
    if (!m_hotKeys) return;
    bool added = false;
    for (int i = 0; i < Engine().MonitorCount(); ++i) {
        auto& controls = m_host.Settings.Desktop->Monitor(i)->DeskIcons->Controls;
        for (const std::string& name : DeskCommandNames()) {
            bool found = false;
            for (int c = 0; c < controls.Count() && !found; ++c) found = controls.Item(c)->Name() == name;
            if (found) continue;
            controls.Add()->SetName(name);
            added = true;
        }
    }
    if (added) m_host.SaveSettings();
    // Registered again only when a key changed (the options page, another settings file).
    std::string keys;
    for (int i = 0; i < Engine().MonitorCount(); ++i) {
        auto& controls = m_host.Settings.Desktop->Monitor(i)->DeskIcons->Controls;
        for (int c = 0; c < controls.Count(); ++c)
            if (controls.Item(c)->HotKey)
                keys += std::to_string(i * 1000 + c) + ":" + std::to_string(controls.Item(c)->HotKey) + " ";
    }
    if (keys == m_hotKeySet) return;
    m_hotKeySet = keys;
    m_hotKeys->UnregisterAll();
    // The desktop portal shows the user what each key does: the control's caption (and its monitor).
    const std::vector<TXDeskControl> captions = DeskControls();
    for (int i = 0; i < Engine().MonitorCount(); ++i) {
        auto& controls = m_host.Settings.Desktop->Monitor(i)->DeskIcons->Controls;
        for (int c = 0; c < controls.Count(); ++c) {
            const TXFotoDeskIconItem& item = *controls.Item(c);
            if (!item.HotKey) continue;
            std::string description = item.Name();
            for (const TXDeskControl& control : captions)
                if (control.Name == item.Name() && !control.Caption.empty()) description = control.Caption;
            if (Engine().MonitorCount() > 1) description += " (monitor " + std::to_string(i + 1) + ")";
            const int id = i * 1000 + c;
            HotKeyResult(id, m_hotKeys->Register(id, item.HotKey, description), "");
        }
    }
}

void TXDeskInteraction::HotKeyResult(int id, TXHotKeyResult result, const std::string& detail) {
    if (result == TXHotKeyResult::Registered || result == TXHotKeyResult::Pending) return;
    if (result == TXHotKeyResult::Unsupported) {
        std::string reason = m_hotKeys->Mechanism();  // "none: " and the reason
        if (reason.rfind("none: ", 0) == 0) reason.erase(0, 6);
        if (!m_hotKeysNoneSaid)
            std::fprintf(stderr, "vexa: the hot keys of the desk controls do not work here: %s\n",
                         reason.c_str());
        m_hotKeysNoneSaid = true;
        return;
    }
    const int monitor = id / 1000, index = id % 1000;
    if (!m_host.Engine() || !Engine().ValidMonitor(monitor)) return;
    auto& controls = m_host.Settings.Desktop->Monitor(monitor)->DeskIcons->Controls;
    if (index >= controls.Count()) return;
    std::string why =
        "the hot key of \"" + controls.Item(index)->Name() + "\" on monitor " + std::to_string(monitor + 1);
    if (result == TXHotKeyResult::Conflict)
        why += " is held by another program";
    else if (result == TXHotKeyResult::Refused)
        why += " was not bound by the desktop: " + detail;
    else
        why += " is not a hot key this system can use";
    std::fprintf(stderr, "vexa: %s\n", why.c_str());
}

void TXDeskInteraction::HotKeyPressed(int id) {
    const int monitor = id / 1000, index = id % 1000;
    if (!m_host.Engine() || !Engine().ValidMonitor(monitor)) return;
    auto& controls = m_host.Settings.Desktop->Monitor(monitor)->DeskIcons->Controls;
    if (index >= controls.Count()) return;
    const std::string name = controls.Item(index)->Name();
    const auto& names = DeskCommandNames();
    // A control without a command of the desk is ignored.
    if (std::find(names.begin(), names.end(), name) == names.end()) return;
    // The two controls of the photo act on what the monitor's photo offers now, as its icon would: its
    // pack's home page, its information; without that the key does nothing.
    const TXDeskControlOffer& offer = Engine().Monitor(monitor).Offer;
    if (name == "active_home") {
        if (!offer.HomeAddress.empty() && m_windows && m_windows->OpenUrl)
            m_windows->OpenUrl(offer.HomeAddress);
        return;
    }
    if (name == "copyright") {
        if (!offer.CopyrightPhoto.empty())
            m_host.Command(monitor, xhtCustom, offer.CopyrightPhoto, name, name);
        return;
    }
    m_host.Command(monitor, xhtCustom, "", name, name);
}

// ---- slide show ----

int TXDeskInteraction::SlideShowOptions(int32_t& interval) {
    return TXSlideShowOptionsDlg::Execute(interval);
}

void TXDeskInteraction::StartSlideShow() {
    if (!m_slides || !m_windows || m_slides->Running()) return;
    m_slides->Start();
    ShowSlides();
    m_slideTimer.start(ClampSlideInterval(m_host.Settings.Desktop->SlideInterval) * 1000);
}

void TXDeskInteraction::ShowSlides() {
    TXBitmap picture;
    TXAreaCollection hits;
    for (int i = 0; i < m_slides->MonitorCount() && i < m_windows->MonitorCount(); ++i)
        if (m_slides->Render(i, picture, hits)) m_windows->ShowSlide(i, picture, hits);
}

// One tick: every monitor its next photo. No events are processed in between (a display change could take a
// monitor away in the middle); the timer runs again once all are shown, so slow slides do not pile up.
void TXDeskInteraction::NextSlide() {
    if (!m_slides || !m_slides->Running()) return;
    for (int i = 0; i < m_slides->MonitorCount() && i < Engine().MonitorCount(); ++i) m_slides->Advance(i);
    ShowSlides();
    ReleaseFreeMemory();
    if (m_slides->Running())
        m_slideTimer.start(ClampSlideInterval(m_host.Settings.Desktop->SlideInterval) * 1000);
}

void TXDeskInteraction::StopSlideShow() {
    m_slideTimer.stop();
    if (m_slides) m_slides->Stop();
    if (m_windows) m_windows->EndSlides();
}

void TXDeskInteraction::Discard() {
    StopSlideShow();
    m_slides.reset();
    m_hotKeys.reset();
    m_windows.reset();
}

}  // namespace vx
