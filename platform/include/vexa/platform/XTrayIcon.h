// The program's icon in the desktop's notification area (the X11 system tray or the status-notifier protocol
// on D-Bus, the notification area on Windows), with its pop-up menu and the three frames that move while a
// download runs. A desktop without any tray gets a small window instead, with the same menu, so the program
// can still be reached and ended.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace vx {

class TXTrayIcon {
public:
    // The menu belongs to the caller and outlives the icon.
    explicit TXTrayIcon(QMenu* menu);
    ~TXTrayIcon();
    TXTrayIcon(const TXTrayIcon&) = delete;
    TXTrayIcon& operator=(const TXTrayIcon&) = delete;

    // A click or a double click on the icon (or on the small window's icon).
    std::function<void()> OnClick;
    // Milliseconds between the frames of the animation.
    int AnimationInterval = 500;

    // Shows the icon in the tray, or, when the desktop has none, the small window with Note as its text (and
    // Note once on the standard error stream). Returns true when the icon is in a tray.
    bool Show(const QString& toolTip, const QString& windowTitle, const QString& note);
    void SetToolTip(const QString& text);
    // Opens the menu at the mouse pointer (beside the small window's icon when there is no tray).
    void PopupMenu();
    bool InTray() const { return m_tray != nullptr; }
    // The small window shown instead of the icon; null while the icon is in a tray or not shown yet.
    QWidget* Window() const { return m_window.get(); }

    // The frames move while on; off shows the first frame again.
    void SetAnimated(bool on);
    bool Animated() const;
    int Frame() const { return m_frame; }
    QIcon Current() const { return m_frames[m_frame]; }

private:
    void Step();
    void SetIcon();

    QMenu* m_menu;
    QIcon m_frames[3];
    int m_frame = 0;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QWidget> m_window;
};

// Frame I (0…2) of the tray icon: a calendar page over a photograph, painted at 16 × 16 and 32 × 32 pixels;
// frames 1 and 2 carry the marks of a running download.
QIcon TrayIconFrame(int i);

}  // namespace vx
