/*
 * Puts ads on screen with Qt. The panel widget decodes the current ad's picture with the program's
 * own converter, keeps the web address a click may open, and sizes itself to the picture, capped
 * at a maximum width. The float window wraps a TXAdvFloat core whose callbacks (OnShowAd,
 * OnShowWindow, OnHideWindow) reload the widget and show or hide the window. ShowAt tries the
 * choice's primary data, then its fallback. A single-shot timer calls Rotate, which moves the core
 * to the next ad and either resizes the float or hides it. ShowAbove watches a target window
 * through an event filter so the float follows it, and Detach drops that link before any new show.
 */
#include "vexa/ui/XAdvWindows.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <algorithm>

#include "vexa/core/XApplication.h"
#include "vexa/core/XTime.h"
#include "vexa/media/XBitmap.h"
#include "vexa/net/XUrl.h"

namespace vx {

namespace {

// The picture of a content object: a simple map's own, or the first picture of a map.
const TXImageObject* ContentPicture(const TXCustomSizeStreamObject* content) {
    // TXSimpleMapObject converts straight to an image pointer, so it is its own picture. It is
    // tested before the map case.
    if (auto* simple = dynamic_cast<const TXSimpleMapObject*>(content)) return simple;
    // A map without images gives null, as does any other content type or a null content.
    if (auto* map = dynamic_cast<const TXMapObject*>(content); map && map->Images.Count() > 0)
        return &map->Images.Image(0)->Data();
    return nullptr;
}

// Decoded by the program's own decoders (the bytes come from outside), then handed to the toolkit.
QImage DecodePicture(const TXImageObject& image) {
    TXBitmap bitmap;
    if (image.Bytes().empty() || !TXImageObjectToPictureConverter::Convert(image, bitmap) ||
        bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return {};
    QImage out(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    // Alpha is kept only for 32-bit bitmaps whose image reports transparency. Otherwise the top
    // byte is forced to 0xFF, so a pixel 0x00336699 becomes opaque 0xFF336699 instead of fully
    // transparent.
    const bool alpha = bitmap.BitsPerPixel() == 32 && image.HasTransparency();
    for (int y = 0; y < bitmap.Height(); ++y) {
        // Each row of a Format_ARGB32 image holds one QRgb per pixel, so pixels are written into
        // it directly.
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint32_t argb = bitmap.Pixel(x, y);
            row[x] = alpha ? argb : (argb | 0xFF000000u);
        }
    }
    return out;
}

}  // namespace

// ---- panel ----

TXAdvPanelWidget::TXAdvPanelWidget(TXAdvPanel& panel, QWidget* parent) : QWidget(parent), m_panel(panel) {
    setObjectName("AdvPanel");
    setFocusPolicy(Qt::StrongFocus);
    OpenUrl = [](const std::string& url) {
        // StrictMode parsing leaves a malformed address invalid instead of repairing it.
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    };
    // Loaded at construction so the widget has a size before it is first shown.
    Reload();
}

void TXAdvPanelWidget::Reload() {
    const TXCustomSizeStreamObject* content = m_panel.Content();
    const TXImageObject* image = ContentPicture(content);
    // Null when there is no picture or decoding fails; sizeHint then falls back to the panel's
    // declared size.
    m_picture = image ? DecodePicture(*image) : QImage();
    // Cleared on every reload so map content, or a hit that is not a web page, leaves no stale
    // address behind.
    m_address.clear();
    std::string hint;
    if (auto* simple = dynamic_cast<const TXSimpleMapObject*>(content)) {
        // A web page, nothing else: a hit that would start a program or open a file opens nothing.
        if (simple->Hit->Hit() == xhtWeb && IsWebUrl(simple->Hit->Command)) m_address = simple->Hit->Command;
        hint = simple->Hit->Hint;
    }
    // The hint is preferred over the address. Both are empty for map content, which leaves no
    // tooltip.
    const QString caption = QString::fromStdString(hint.empty() ? m_address : hint);
    setToolTip(caption);
    setAccessibleName(caption);
    setCursor(m_address.empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Recomputed on each reload because the next ad may have another size.
    setFixedSize(sizeHint());
    update();
}

void TXAdvPanelWidget::SetMaxWidth(int width) {
    // Negative widths count as 0, meaning no limit.
    m_maxWidth = std::max(0, width);
    setFixedSize(sizeHint());
}

QSize TXAdvPanelWidget::sizeHint() const {
    // No picture: the size the panel declares in AdvWidth and AdvHeight.
    if (m_picture.isNull()) return {m_panel.AdvWidth, m_panel.AdvHeight};
    QSize size = m_picture.size();
    // The aspect ratio is kept. 600×150 with a limit of 300 gives 300×75; a 1000×2 picture gives
    // 300×0, raised to a height of 1.
    if (m_maxWidth > 0 && size.width() > m_maxWidth)
        size = QSize(m_maxWidth, std::max(1, size.height() * m_maxWidth / size.width()));
    return size;
}

void TXAdvPanelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // rect() matches sizeHint because the size is fixed, so the picture is stretched to the scaled
    // size.
    if (!m_picture.isNull()) painter.drawImage(rect(), m_picture);
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 2, Qt::DotLine);
        painter.setPen(pen);
        // Inset by one pixel so the 2-pixel pen stays inside the widget.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void TXAdvPanelWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Opens only if the release falls inside the widget, so pressing and dragging out cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Open();
    QWidget::mouseReleaseEvent(event);
}

void TXAdvPanelWidget::keyPressEvent(QKeyEvent* event) {
    // Return, Enter and Space act as a click for keyboard users and are not passed on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Open();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TXAdvPanelWidget::Open() {
    // The click is reported to the core even when there is no address to open.
    m_panel.Click();
    // The address is checked again before it is opened, and nothing opens if OpenUrl has been
    // cleared.
    if (!m_address.empty() && IsWebUrl(m_address) && OpenUrl) OpenUrl(m_address);
}

// ---- float ----

TXAdvFloatWindow::TXAdvFloatWindow(const std::string& billboard, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QString::fromStdString(billboard));
    setWindowTitle(QString::fromStdString(TXApplication::Instance().Title()));
    setAccessibleName(windowTitle());
    m_float.Panel.SetBillboard(billboard);
    // The widget holds m_float.Panel by reference.
    m_widget = new TXAdvPanelWidget(m_float.Panel, this);
    m_widget->move(0, 0);
    // When the core switches ads, the widget takes the new picture, size and address.
    m_float.Panel.OnShowAd = [this](TXAdvPanel&) { m_widget->Reload(); };
    // Reloads first so the window copies the widget's new size before moving and showing. The
    // third argument is ignored.
    m_float.OnShowWindow = [this](int x, int y, bool) {
        m_widget->Reload();
        setFixedSize(m_widget->size());
        move(x, y);
        show();
        raise();
    };
    m_float.OnHideWindow = [this] { hide(); };
    // Single-shot: Shown restarts it for each ad with that ad's own interval.
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Rotate(); });
    // Only Now is filled, from the local system clock; all other fields keep their defaults.
    Environment = [] {
        TXAdEnvironment env;
        env.Now = TXSystemTimeSource::Instance().LocalNow();
        return env;
    };
}

void TXAdvFloatWindow::SetChoice(TXPackAdvChoice choice) {
    // The whole choice is kept so its Fallback can be tried later in ShowAt.
    m_choice = std::move(choice);
    m_float.Panel.SetData(m_choice.Primary);
    m_float.Panel.SetClient(m_choice.Client);
}

void TXAdvFloatWindow::SetData(TXAdvData* data, const std::string& client) {
    // A plain data pointer becomes a choice with no fallback.
    TXPackAdvChoice choice;
    choice.Primary = data;
    choice.Client = client;
    SetChoice(std::move(choice));
}

bool TXAdvFloatWindow::ShowAt(const QPoint& at, const TXAdEnvironment& env) {
    // Any earlier ShowAbove window is let go and rotation stops before the core decides, so a
    // failed show leaves nothing attached.
    Detach();
    m_timer.stop();
    // Primary is set again each time because an earlier show may have left Fallback in the panel.
    m_float.Panel.SetData(m_choice.Primary);
    bool shown = m_float.ShowAt(at.x(), at.y(), env);
    // A client's pack falls back to its own ads where the program has none for the client.
    if (!shown && m_choice.Fallback) {
        m_float.Panel.SetData(m_choice.Fallback);
        shown = m_float.ShowAt(at.x(), at.y(), env);
    }
    if (shown) Shown();
    return shown;
}

bool TXAdvFloatWindow::ShowBeside(const QRect& window, const QRect& workArea, const TXAdEnvironment& env) {
    // First shown at the window's top-right corner, then moved once the float's size is known.
    if (!ShowAt(window.topRight() + QPoint(1, 0), env)) return false;
    constexpr int kGap = 8;
    const QSize size = this->size();
    int x = window.right() + 1 + kGap;
    // Example: window right edge 799 gives x = 808. A 200-wide float in a work area ending at 1023
    // fits. With a right edge of 899, x would be 908 and 1108 > 1024, so the float goes to the
    // window's left minus 208.
    if (x + size.width() > workArea.right() + 1) x = window.left() - kGap - size.width();
    // The upper bound never drops below left (std::clamp needs lo ≤ hi), so a float wider than the
    // work area sits at its left edge.
    x = std::clamp(x, workArea.left(), std::max(workArea.left(), workArea.right() + 1 - size.width()));
    const int y = std::clamp(window.top(), workArea.top(),
                             std::max(workArea.top(), workArea.bottom() + 1 - size.height()));
    move(x, y);
    return true;
}

bool TXAdvFloatWindow::ShowAbove(QWidget& window, const QRect& workArea, const TXAdEnvironment& env) {
    // ShowAt detaches, so attaching must come after it. The first position is then replaced by
    // PlaceAbove.
    if (!ShowAt(window.frameGeometry().topLeft(), env)) return false;
    m_above = &window;
    m_aboveWork = workArea;
    // The filter is removed by Detach, from ShowAt or HideFloat.
    window.installEventFilter(this);
    PlaceAbove();
    return true;
}

void TXAdvFloatWindow::PlaceAbove() {
    if (!m_above) return;
    // The frame is known once the window manager has framed the window; the work area is that of the screen
    // the shown window lies on (it may have been moved to another).
    const QRect frame = m_above->frameGeometry();
    // A hidden window, or a frame centre on no screen, uses the work area stored by ShowAbove.
    QScreen* screen = m_above->isVisible() ? QGuiApplication::screenAt(frame.center()) : nullptr;
    const QRect work = screen ? screen->availableGeometry() : m_aboveWork;
    // QRect right and bottom are inclusive, so +1 turns them into exclusive edges.
    const TXPoint at =
        FloatAboveWindow({frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
                         {width(), height()}, {work.left(), work.top(), work.right() + 1, work.bottom() + 1});
    move(at.X, at.Y);
}

bool TXAdvFloatWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches and never consumes events, so the window still gets all of them.
    if (watched == m_above) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
                // Placement only happens while the float is visible, so a window shown again does
                // not bring the float back.
                if (isVisible()) PlaceAbove();
                break;
            case QEvent::Hide:
                HideFloat();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TXAdvFloatWindow::Detach() {
    // m_above is a QPointer, so a destroyed window leaves it null and the removal is skipped.
    if (m_above) m_above->removeEventFilter(this);
    m_above = nullptr;
}

void TXAdvFloatWindow::HideFloat() {
    Detach();
    m_timer.stop();
    m_float.Hide();
    hide();
}

void TXAdvFloatWindow::Shown() {
    // The core's ScaledWidth caps the widget, and the window then takes the widget's size.
    m_widget->SetMaxWidth(m_float.ScaledWidth);
    setFixedSize(m_widget->size());
    // Without an enabled timer the ad stays until the float is hidden. QTimer takes milliseconds.
    if (m_float.Panel.TimerEnabled()) m_timer.start(static_cast<int>(m_float.Panel.TimerInterval()));
    PlaceAbove();  // the next ad may have another size
}

void TXAdvFloatWindow::Rotate() {
    // With no Environment set, a default-constructed environment is used.
    const TXAdEnvironment env = Environment ? Environment() : TXAdEnvironment{};
    m_float.Panel.Tick(env);
    // An empty current name after Tick means no ad is left, so the float hides and detaches.
    if (m_float.Panel.Current().Name().empty()) {
        HideFloat();
        return;
    }
    Shown();
}

void TXAdvFloatWindow::keyPressEvent(QKeyEvent* event) {
    // Escape hides the float and stops rotation.
    if (event->key() == Qt::Key_Escape) {
        HideFloat();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vx
