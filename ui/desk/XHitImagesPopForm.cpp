/*
 * Builds the pop-up that lists an area's pictures, each as a clickable button with its caption.
 * PopPictures converts every image item of an area into a QImage and a caption, in item order, so
 * a button's index is its item's index. SetPictures replaces the buttons. Popup shows the frame
 * either as a passive tooltip that hides when the pointer leaves, or as a focused pop-up driven by
 * Up, Down, Enter and Escape. Choosing a button hides the frame and then reports the button's
 * index through OnPick.
 */
#include "vexa/ui/XHitImagesPopForm.h"

#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "vexa/design/XHitItems.h"
#include "vexa/desk/XHitImagesPop.h"
#include "vexa/media/XBitmap.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {
namespace {

// Returns an empty image when conversion fails or the bitmap has no area, which leaves that button
// without an icon.
QImage ImageOf(const TXImageObject& image) {
    TXBitmap picture;
    if (!TXImageObjectToPictureConverter::Convert(image, picture) || picture.Width() <= 0 ||
        picture.Height() <= 0)
        return {};
    // 32-bit pictures carry their alpha; one whose alpha is nowhere set is opaque.
    bool alpha = false;
    // The scan stops at the first pixel whose top byte is nonzero; only then is the picture
    // treated as carrying alpha.
    if (picture.BitsPerPixel() == 32)
        for (int y = 0; y < picture.Height() && !alpha; ++y)
            for (int x = 0; x < picture.Width() && !alpha; ++x) alpha = (picture.Pixel(x, y) >> 24) != 0;
    QImage out(picture.Width(), picture.Height(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t p = picture.Pixel(x, y);
            // Without alpha the top byte is forced to full opacity, so 0x00112233 becomes
            // 0xFF112233 rather than a transparent pixel.
            row[x] = alpha ? p : (p | 0xFF000000u);
        }
    }
    return out;
}

}  // namespace

std::vector<TXPopPicture> PopPictures(const TXImageAreaCollection& areas) {
    std::vector<TXPopPicture> out;
    for (int i = 0; i < areas.Count(); ++i) {
        const TXHitImageAreaItem& item = *areas.Item(i);
        out.push_back({ImageOf(*item.Image), QString::fromStdString(item.Caption)});
    }
    return out;
}

TXHitImagesPopForm::TXHitImagesPopForm(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName("Skin");
    // Showing the tooltip-style frame must not take activation from the window under the pointer.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The frame follows the size its buttons need each time they change.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TXHitImagesPopForm::SetPictures(const std::vector<TXPopPicture>& pictures) {
    // Deleting the old buttons also removes them from the layout before the new ones are added.
    for (QToolButton* b : m_buttons) delete b;
    m_buttons.clear();
    const QScreen* screen = this->screen();
    // The icon side is computed from the screen's logical DPI rounded to the nearest whole number,
    // using 96 while the frame has no screen.
    m_size = HitImagesPopPictureSize(screen ? static_cast<int>(screen->logicalDotsPerInch() + 0.5) : 96);
    const qreal ratio = devicePixelRatioF();
    for (size_t i = 0; i < pictures.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setIconSize(QSize(m_size, m_size));
        b->setCursor(Qt::PointingHandCursor);
        if (!pictures[i].Picture.isNull()) {
            // Stretched to the square with resampling, at the screen's own pixels.
            QImage scaled = pictures[i].Picture.scaled(QSize(m_size, m_size) * ratio, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation);
            // With a ratio of 2 and a size of 24, the image is 48 × 48 device pixels but still
            // lays out as 24.
            scaled.setDevicePixelRatio(ratio);
            b->setIcon(QIcon(QPixmap::fromImage(scaled)));
        }
        QString caption = pictures[i].Caption;
        // replace works on the copy: ampersands are doubled so they display instead of becoming
        // shortcut markers, while the accessible name keeps the caption as given.
        b->setText(caption.replace('&', QLatin1String("&&")));
        b->setAccessibleName(pictures[i].Caption);
        const int index = static_cast<int>(i);
        connect(b, &QToolButton::clicked, this, [this, index] {
            // Hiding first means the pop-up is already closed when OnPick runs.
            hide();
            if (OnPick) OnPick(index);
        });
        layout()->addWidget(b);
        m_buttons.push_back(b);
    }
    // Tab moves through the buttons from top to bottom.
    for (int i = 1; i < m_buttons.size(); ++i) setTabOrder(m_buttons[i - 1], m_buttons[i]);
    adjustSize();
}

void TXHitImagesPopForm::Popup(const QPoint& at, bool keyboard) {
    // A tooltip window never takes the focus; a pop-up window takes the keyboard and the pointer while it
    // shows. The kind is set while hidden (it makes the window anew).
    const Qt::WindowFlags flags = (keyboard ? Qt::Popup : Qt::ToolTip) | Qt::FramelessWindowHint;
    if (windowFlags() != flags) {
        hide();
        setWindowFlags(flags);
        setAttribute(Qt::WA_ShowWithoutActivating, !keyboard);
    }
    adjustSize();
    move(at);
    show();
    raise();
    // Only the keyboard kind is activated, and focus starts on the first picture.
    if (keyboard && !m_buttons.isEmpty()) {
        activateWindow();
        m_buttons.front()->setFocus(Qt::PopupFocusReason);
    }
}

void TXHitImagesPopForm::leaveEvent(QEvent* event) {
    QFrame::leaveEvent(event);
    // A pop-up that has the keyboard stays until a choice, Escape or a click elsewhere.
    if (windowType() != Qt::Popup) hide();
}

void TXHitImagesPopForm::keyPressEvent(QKeyEvent* event) {
    // The index is -1 when focus is not on one of the buttons.
    const int focused = static_cast<int>(m_buttons.indexOf(qobject_cast<QToolButton*>(focusWidget())));
    switch (event->key()) {
        case Qt::Key_Escape:
            hide();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!m_buttons.isEmpty()) {
                // From the last to the first and back, as in a menu.
                const int n = static_cast<int>(m_buttons.size());
                // Wraps both ways: with three buttons, Up from 0 gives (0 + 2) % 3 = 2, and Down
                // from 2 gives 0. With no button focused, either key starts at 0.
                const int next = focused < 0 ? 0 : (focused + (event->key() == Qt::Key_Down ? 1 : n - 1)) % n;
                m_buttons[next]->setFocus(Qt::TabFocusReason);
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // click() runs the clicked handler, which hides the pop-up and calls OnPick.
            if (focused >= 0) m_buttons[focused]->click();
            return;
        default:
            // Any other key gets the frame's default handling.
            QFrame::keyPressEvent(event);
    }
}

}  // namespace vx
