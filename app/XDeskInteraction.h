// What the user does on the desktop itself: the clickable windows over every monitor's wallpaper (areas,
// the skin windows while the desktop icons are hidden, the slides), the hot keys of the desk controls, the
// slide show and the photo thumbnail window.
#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "vexa/desk/XFotoDeskEngine.h"
#include "vexa/desk/XSlideShow.h"
#include "vexa/platform/XHotKeys.h"
#include "vexa/ui/XDeskWindows.h"

class QWidget;

namespace vx {

class IXDesktop;
class TXFotoDeskIni;
class TXFotoPackHeaders;

class TXDeskInteraction {
public:
    // What it takes from the job that wires it.
    struct TXHost {
        TXFotoDeskIni& Settings;
        TXFotoPackHeaders& Packs;
        IXDesktop& Desktop;
        std::function<TXFotoDeskEngine*()> Engine;
        // A command of the wallpaper (an area clicked, a hot key pressed, a thumbnail chosen), as the job
        // runs every command.
        std::function<void(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                           const std::string& name)>
            Command;
        // The settings gained the controls of new commands: they are saved.
        std::function<void()> SaveSettings;
        std::function<void(const std::string& day)> OpenJournal;
        std::function<void()> OpenQuickNote;
        // The thumbnail window is open: the program's own ads go just above it.
        std::function<void(QWidget& window, int monitor)> ShowAdsAbove;
    };
    explicit TXDeskInteraction(TXHost host) : m_host(std::move(host)) {}
    ~TXDeskInteraction() { Discard(); }
    // The slide show stops and the hot keys and windows go (the program ends).
    void Discard();

    // Makes the windows, the slide show and the hot keys (after the first picture).
    void Start();
    // After a refresh: every monitor's new picture and areas on its windows.
    void Update();
    // The hot keys of the desk controls as the settings have them (registered again only when one changed).
    void RegisterHotKeys();
    // The commands that open windows of the desktop ("calendar_day", "quick_note", "photo"); true when
    // handled.
    bool Command(int monitor, TXHitType hit, const std::string& args, const std::string& command);
    // Skin windows over the desktop icons on every monitor.
    void CoverDesktopIcons(bool cover);
    TXDeskWindows* Windows() const { return m_windows.get(); }

    // The slide show: every monitor one photo after another, SlideInterval seconds apart.
    int SlideShowOptions(int32_t& interval);
    bool SlideShowRunning() const { return m_slides && m_slides->Running(); }
    void StartSlideShow();
    void StopSlideShow();

private:
    TXFotoDeskEngine& Engine() const { return *m_host.Engine(); }
    void HotKeyPressed(int id);
    // Says on standard error what became of a control's hot key when it does not work.
    void HotKeyResult(int id, TXHotKeyResult result, const std::string& detail);
    void NextSlide();
    void ShowSlides();
    void ShowThumbnails(int monitor);

    TXHost m_host;
    std::unique_ptr<TXDeskWindows> m_windows;
    std::unique_ptr<IXHotKeys> m_hotKeys;
    std::unique_ptr<TXSlideShow> m_slides;
    QTimer m_slideTimer;
    int m_windowsRefresh = -1;
    std::string m_hotKeySet;         // the keys registered: "id:key …"
    bool m_hotKeysNoneSaid = false;  // that this session has no global keys was said
    QPointer<QWidget> m_thumbnails;
};

}  // namespace vx
