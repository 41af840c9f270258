/*
 * Shows a monitor's photo thumbnails in a fixed-size dialog and reports which one is chosen.
 * TXThumbButton paints one thumbnail and calls its click function on a left release inside it, or
 * on Return, Enter or Space. The TXFotoThnFre panel places one button per thumbnail on a
 * five-column grid and turns a click into OnClick with that photo's identity. The dialog puts the
 * panel in a scroll area sized by ContentSize, forwards OnClick as OnImage with its monitor, and
 * calls OnClosed once however the window ends.
 */
#include "vexa/ui/XFotoThnDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vx {
namespace {

constexpr int kThumbW = 92, kThumbH = 62, kStepX = 98, kStepY = 68, kMargin = 6, kPerRow = 5;

// One thumbnail: the picture stretched into a lowered bevel, the photo's identity as its tooltip.
class TXThumbButton : public QFrame {
public:
    TXThumbButton(const TXThumbnail& t, std::function<void()> click, QWidget* parent)
        : QFrame(parent), m_picture(t.Picture), m_click(std::move(click)) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        setFixedSize(kThumbW, kThumbH);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(QString::fromStdString(t.Photo));
        setAccessibleName(QString::fromStdString(t.Photo));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A null picture leaves only the sunken bevel; otherwise the image is stretched over the
        // area inside the frame line, ignoring its aspect ratio.
        if (!m_picture.isNull()) p.drawImage(contentsRect(), m_picture);
        // The focus ring is drawn after the picture so the image cannot cover it.
        if (hasFocus()) {
            p.setPen(QPen(palette().highlight(), 2));
            p.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release must land inside the button, so pressing and then dragging off it cancels
        // the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_click) m_click();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) &&
            m_click) {
            m_click();
            return;
        }
        // Other keys are passed on, so the parent still receives them.
        QFrame::keyPressEvent(e);
    }

private:
    QImage m_picture;
    std::function<void()> m_click;
};

}  // namespace

QSize TXFotoThnFre::ContentSize(int count) {
    // Worked sizes: 2 thumbnails give 300 × 74, 4 give 398 × 74, 12 give 496 × 210 (three rows),
    // and 30 give 496 × 346; zero is treated like two.
    const int width = count <= 2 ? 300 : count <= 5 ? kStepX * count + kMargin : 496;
    const int rows = (count + kPerRow - 1) / kPerRow;
    const int height = count <= 5 ? 74 : count <= 25 ? kStepY * rows + kMargin : 346;
    return {width, height};
}

TXFotoThnFre::TXFotoThnFre(const std::vector<TXThumbnail>& thumbnails, QWidget* parent) : QWidget(parent) {
    const int count = static_cast<int>(thumbnails.size());
    // Rows round up, so 11 thumbnails need three. For 30 thumbnails the panel is 414 high while
    // the visible content stays 346, and the scroll area shows the rest.
    const int rows = (count + kPerRow - 1) / kPerRow;
    // The whole panel; the window shows a part of it when it scrolls.
    setFixedSize(ContentSize(count).width(), std::max(ContentSize(count).height(), kStepY * rows + kMargin));
    for (int i = 0; i < count; ++i) {
        // The identity is copied into the lambda, so a later click does not depend on the
        // thumbnails vector still existing.
        const std::string photo = thumbnails[static_cast<size_t>(i)].Photo;
        auto* b = new TXThumbButton(
            thumbnails[static_cast<size_t>(i)],
            [this, photo] {
                if (OnClick) OnClick(photo);
            },
            this);
        // Thumbnail 7, for example, lands in column 2 of row 1, at (202, 74).
        b->move(kMargin + kStepX * (i % kPerRow), kMargin + kStepY * (i / kPerRow));
    }
}

TXFotoThnDialog::TXFotoThnDialog(int monitor, const std::vector<TXThumbnail>& thumbnails,
                                 const QString& title, QWidget* parent)
    : QDialog(parent), m_monitor(monitor) {
    setWindowTitle(title);
    // The dialog deletes itself once closed, so holders of its pointer must drop it.
    setAttribute(Qt::WA_DeleteOnClose);
    const int count = static_cast<int>(thumbnails.size());
    m_frame = new TXFotoThnFre(thumbnails, this);
    m_frame->OnClick = [this](const std::string& photo) {
        if (OnImage) OnImage(m_monitor, photo);
    };
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_frame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(TXFotoThnFre::Scrolled(count) ? Qt::ScrollBarAlwaysOn
                                                                       : Qt::ScrollBarAlwaysOff);
    const QSize content = TXFotoThnFre::ContentSize(count);
    // When scrolling, the scroll bar's width is added so the five columns keep their full 496
    // pixels beside the always-shown bar.
    const int bar = TXFotoThnFre::Scrolled(count) ? m_scroll->verticalScrollBar()->sizeHint().width() : 0;
    m_scroll->setFixedSize(content.width() + bar, content.height());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // The fixed-size constraint makes the dialog exactly as large as the scroll area.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TXFotoThnDialog::closeEvent(QCloseEvent* event) {
    // m_closed makes OnClosed fire only once when both this and done run for the same closing.
    if (!m_closed && OnClosed) OnClosed(m_monitor);
    m_closed = true;
    QDialog::closeEvent(event);
}

void TXFotoThnDialog::done(int result) {
    // Escape: the window closes as by its close button.
    if (!m_closed && OnClosed) OnClosed(m_monitor);
    m_closed = true;
    QDialog::done(result);
}

}  // namespace vx
