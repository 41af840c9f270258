/*
 * Draws the three tray icon frames and shows them either as a system tray icon or, when the
 * desktop has no tray, in a small window with the same menu. TXTrayIcon renders the frames once
 * and keeps the current frame index. A timer steps that index 0→1→2→0 while animation is on.
 * SetIcon pushes the current frame to whichever of the tray icon or the window exists. Show
 * creates one of the two only on its first call. The window holds a reference to OnClick, so
 * assigning OnClick later still reaches its button.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "vexa/platform/XTrayIcon.h"

namespace vx {

namespace {

// Drawn on a 16-unit grid: a page with a coloured band and two rings at the top, a photograph of a hill
// under the sun below it. Frames 1 and 2 add a download mark at the bottom right, its arrow one unit lower
// in frame 2.
QPixmap PaintFrame(int frame, int size) {
    // The transparent pixmap is scaled so that the 16-unit grid fills it: at size 32 each unit is
    // 2 pixels.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    const QRectF page(1, 2, 14, 13);
    p.setPen(QPen(QColor(40, 52, 64), 1));
    p.setBrush(QColor(250, 250, 247));
    // The half-unit inset keeps the 1-unit pen stroke inside the page rectangle instead of
    // straddling its edge.
    p.drawRoundedRect(page.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 60, 50));
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.setBrush(QColor(40, 52, 64));
    p.drawRect(QRectF(4, 1, 1.5, 3));
    p.drawRect(QRectF(10.5, 1, 1.5, 3));
    // The photograph.
    const QRectF photo(3, 7, 10, 6.5);
    p.setBrush(QColor(120, 180, 230));
    p.drawRect(photo);
    p.setBrush(QColor(255, 205, 60));
    p.drawEllipse(QPointF(10.5, 8.8), 1.3, 1.3);
    QPainterPath hill;
    hill.moveTo(3, 13.5);
    hill.lineTo(3, 11);
    hill.quadTo(6, 8, 9, 11.5);
    hill.quadTo(11, 10.5, 13, 11.5);
    hill.lineTo(13, 13.5);
    hill.closeSubpath();
    p.setBrush(QColor(60, 140, 70));
    p.drawPath(hill);
    // Frames 1 and 2 draw a white-ringed blue badge over the photograph's lower right corner. The
    // arrow's dy of 0 or 1 is the only difference between them.
    if (frame > 0) {
        const double dy = frame == 2 ? 1 : 0;
        p.setBrush(QColor(30, 110, 200));
        p.setPen(QPen(Qt::white, 0.8));
        p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        QPolygonF arrow;
        arrow << QPointF(11.3, 9.6 + dy) << QPointF(12.7, 9.6 + dy) << QPointF(12.7, 11.4 + dy)
              << QPointF(14, 11.4 + dy) << QPointF(12, 13.6 + dy) << QPointF(10, 11.4 + dy)
              << QPointF(11.3, 11.4 + dy);
        p.drawPolygon(arrow);
    }
    return pixmap;
}

// The window shown when the desktop has no tray: the icon, the note and a button with the menu. Closing it
// only minimises it, so the program stays within reach; "Exit" in the menu ends it.
class TXTrayWindow : public QWidget {
public:
    // The menu is not owned. onClick is held by reference, so it must outlive the window, and
    // later assignments to it take effect on the next click.
    TXTrayWindow(QMenu* menu, const QString& title, const QString& note, const QIcon& icon,
                 std::function<void()>& onClick)
        : m_menu(menu), m_onClick(onClick) {
        setWindowTitle(title);
        setWindowIcon(icon);
        setObjectName("TrayWindow");
        auto* layout = new QHBoxLayout(this);
        m_icon = new QPushButton(this);
        m_icon->setFlat(true);
        m_icon->setIcon(icon);
        m_icon->setIconSize(QSize(32, 32));
        // The icon has no caption: screen readers name it as the window.
        const QString name = title.isEmpty() ? QStringLiteral("Vexa") : title;
        m_icon->setAccessibleName(name);
        m_icon->setToolTip(name);
        QObject::connect(m_icon, &QPushButton::clicked, [this] {
            if (m_onClick) m_onClick();
        });
        layout->addWidget(m_icon);
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(note, this);
        label->setWordWrap(true);
        label->setMinimumWidth(320);
        column->addWidget(label);
        auto* button =
            new QPushButton(menu->title().isEmpty() ? QStringLiteral("Menu") : menu->title(), this);
        button->setObjectName("TrayWindowMenu");
        button->setMenu(menu);
        column->addWidget(button, 0, Qt::AlignRight);
        layout->addLayout(column);
        // The wrapped note decides the height: the window never clips it.
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        // The label's minimum height is its wrapped height at the 320-pixel minimum width. With
        // SetMinimumSize on the layout, the window cannot shrink below it.
        label->setMinimumHeight(label->heightForWidth(label->minimumWidth()));
        // A right-click anywhere in the window pops up the same menu at the click point, mapped to
        // screen coordinates.
        setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(this, &QWidget::customContextMenuRequested,
                         [this](const QPoint& at) { m_menu->popup(mapToGlobal(at)); });
    }
    // The frame goes to both the button and the window's own icon, so the taskbar entry animates
    // too.
    void SetIcon(const QIcon& icon) {
        m_icon->setIcon(icon);
        setWindowIcon(icon);
    }

protected:
    // During application shutdown, or when the window is already hidden, the close goes ahead.
    // Otherwise it is ignored and the window is minimised instead.
    void closeEvent(QCloseEvent* e) override {
        if (QCoreApplication::closingDown() || !isVisible()) return QWidget::closeEvent(e);
        e->ignore();
        showMinimized();
    }

private:
    // The menu is shared with TXTrayIcon and is not deleted here.
    QMenu* m_menu;
    std::function<void()>& m_onClick;
    QPushButton* m_icon;
};

}  // namespace

// Each frame is rendered at 16 and 32 pixels so that QIcon can pick the closer size for the tray
// or the window. i is expected to be 0, 1 or 2.
QIcon TrayIconFrame(int i) {
    QIcon icon;
    for (int size : {16, 32}) icon.addPixmap(PaintFrame(i, size));
    return icon;
}

// All three frames are rendered up front. The timer is created stopped, and its timeout lambda
// captures this; the timer is owned by this object and dies with it.
TXTrayIcon::TXTrayIcon(QMenu* menu) : m_menu(menu), m_timer(std::make_unique<QTimer>()) {
    for (int i = 0; i < 3; ++i) m_frames[i] = TrayIconFrame(i);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Step(); });
}

// The timer stops first so that Step cannot run during destruction. The tray icon is hidden and
// its context menu detached before the tray is destroyed.
TXTrayIcon::~TXTrayIcon() {
    m_timer->stop();
    if (m_tray) {
        m_tray->hide();
        m_tray->setContextMenu(nullptr);
    }
}

// A second call creates nothing and only reports InTray(). With a system tray, a click or
// double-click calls OnClick and the call returns true. Without one, the note goes to stderr, the
// window opens and the call returns false.
bool TXTrayIcon::Show(const QString& toolTip, const QString& windowTitle, const QString& note) {
    if (m_tray || m_window) return InTray();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = std::make_unique<QSystemTrayIcon>(m_frames[m_frame]);
        m_tray->setContextMenu(m_menu);
        m_tray->setToolTip(toolTip);
        QObject::connect(
            m_tray.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
                if ((r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) && OnClick)
                    OnClick();
            });
        m_tray->show();
        return true;
    }
    std::fprintf(stderr, "vexa: %s\n", note.toUtf8().constData());
    // The window starts on the current frame, so a call made while animating shows the right
    // picture.
    auto window = std::make_unique<TXTrayWindow>(m_menu, windowTitle, note, m_frames[m_frame], OnClick);
    window->setToolTip(toolTip);
    window->show();
    m_window = std::move(window);
    return false;
}

// When the window is visible, the menu opens under its bottom-left corner; otherwise it opens at
// the mouse cursor.
void TXTrayIcon::PopupMenu() {
    if (m_window && m_window->isVisible())
        m_menu->popup(m_window->mapToGlobal(QPoint(0, m_window->height())));
    else
        m_menu->popup(QCursor::pos());
    // The tray's own menu takes the keyboard once it is open.
    m_menu->activateWindow();
}

void TXTrayIcon::SetToolTip(const QString& text) {
    if (m_tray) m_tray->setToolTip(text);
    if (m_window) m_window->setToolTip(text);
}

// Repeating the current state does nothing. Stopping resets to frame 0 and repaints, so the still
// icon never keeps the download badge.
void TXTrayIcon::SetAnimated(bool on) {
    if (on == Animated()) return;
    if (on) {
        m_timer->start(AnimationInterval);
    } else {
        m_timer->stop();
        m_frame = 0;
        SetIcon();
    }
}

bool TXTrayIcon::Animated() const {
    return m_timer->isActive();
}

// The index wraps modulo 3: frame 2 is followed by frame 0.
void TXTrayIcon::Step() {
    m_frame = (m_frame + 1) % 3;
    SetIcon();
}

// m_window is only ever assigned a TXTrayWindow in Show, which makes this static_cast valid.
void TXTrayIcon::SetIcon() {
    if (m_tray) m_tray->setIcon(m_frames[m_frame]);
    if (m_window) static_cast<TXTrayWindow*>(m_window.get())->SetIcon(m_frames[m_frame]);
}

}  // namespace vx
