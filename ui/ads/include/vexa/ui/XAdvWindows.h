// The advertising panel and its floating window on screen: the panel draws the picture of the ad its core
// shows (at the picture's size, no wider than the float allows) and opens the ad's web page on a click or on
// Enter; the float is a small borderless window, in no task bar, that carries one panel and is shown only
// while its billboard has an ad to show. It rotates to the next ad after the ad's display time.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "vexa/net/XAdv.h"
#include "vexa/net/XAdvPanel.h"

namespace vx {

class TXAdvPanelWidget : public QWidget {
public:
    explicit TXAdvPanelWidget(TXAdvPanel& panel, QWidget* parent = nullptr);
    // Takes the picture, size, hint and address of the ad the core shows now.
    void Reload();
    // At most this wide in logical pixels, the height following (0: no limit).
    void SetMaxWidth(int width);
    // The address a click opens: the ad's web page (http or https only); empty when a click opens nothing.
    const std::string& ClickAddress() const { return m_address; }
    const QImage& Picture() const { return m_picture; }
    QSize sizeHint() const override;
    // Opens an address; the toolkit's opener (the desktop's) unless replaced.
    std::function<bool(const std::string& url)> OpenUrl;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open();
    TXAdvPanel& m_panel;
    QImage m_picture;
    std::string m_address;
    int m_maxWidth = 0;
};

class TXAdvFloatWindow : public QWidget {
public:
    // A float of a billboard ("InfoFloat", "UpdatedFloat"); a parent keeps it above that window (and lets it
    // take clicks while that window is modal).
    explicit TXAdvFloatWindow(const std::string& billboard, QWidget* parent = nullptr);
    // The data the panel reads and the client it shows ads of; the choice's own data (a pack's) is kept here.
    void SetChoice(TXPackAdvChoice choice);
    void SetData(TXAdvData* data, const std::string& client = {});
    // Shows the next ad at a point (global, logical pixels); stays hidden and answers false without one.
    bool ShowAt(const QPoint& at, const TXAdEnvironment& env);
    // Shows the next ad beside a window: to its right, top edges level, or to its left where the right has no
    // room, inside the work area. False (hidden) without an ad.
    bool ShowBeside(const QRect& window, const QRect& workArea, const TXAdEnvironment& env);
    // Shows the next ad just above a window (its frame), right edges level, inside the work area (below the
    // window where there is no room above it); it stays above the window while that moves or changes size and
    // goes when the window is hidden. False (hidden) without an ad.
    bool ShowAbove(QWidget& window, const QRect& workArea, const TXAdEnvironment& env);
    void HideFloat();
    TXAdvFloat& Float() { return m_float; }
    TXAdvPanelWidget& PanelWidget() { return *m_widget; }
    // The time and locale of each rotation (the process's clock unless replaced).
    std::function<TXAdEnvironment()> Environment;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Shown();
    void PlaceAbove();
    void Detach();
    void Rotate();
    TXAdvFloat m_float;
    TXAdvPanelWidget* m_widget = nullptr;
    TXPackAdvChoice m_choice;
    QTimer m_timer;
    QPointer<QWidget> m_above;  // the window it is shown above
    QRect m_aboveWork;
};

}  // namespace vx
