/*
 * Provides widgets that show a rendered page in a scroll area, plus a frameless window that fills
 * itself with such a page. TXCustomPreview paints a bitmap with an optional frame, centres itself
 * in its parent, keeps zoom limits and scrolls by dragging. TXCustomPagePreview binds a
 * TXPageObject, sizes the control for the chosen zoom mode and tells the page the resolution and
 * zoom it is drawn at. TXPagePreview owns its page and renders it into the image. TXDesignBgFrm
 * shows a pixel-zoom preview sized to the monitor's own pixels and keeps chosen controls raised
 * above it, and TXDesignBgForm passes its callbacks, controls and menu to that window each time it
 * is shown.
 */
#include "vexa/ui/XPagePreview.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "vexa/design/XDesignItems.h"
#include "vexa/design/XRenderers.h"
#include "vexa/ui/XQtImages.h"

namespace vx {

namespace {

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// The fraction a scroll bar is scrolled to (0 when it cannot scroll).
double Fraction(const QScrollBar* bar) {
    const int range = bar->maximum() - bar->minimum();
    // For example, a range of 0 to 200 at value 50 gives 0.25.
    return range < 1 ? 0.0 : double(bar->value() - bar->minimum()) / range;
}

}  // namespace

// ---- TXCustomPreview ----

TXCustomPreview::TXCustomPreview(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // the image covers the control: nothing is erased
    setAttribute(Qt::WA_NoSystemBackground);
}

int TXCustomPreview::ScrollBarExtent() {
    // Computed once on the first call; 16 is used when there is no application style.
    static const int extent =
        QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    return extent;
}

QAbstractScrollArea* TXCustomPreview::ScrollingParent() const {
    QWidget* viewport = parentWidget();
    if (!viewport) return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
    // Only when this widget is the one inside a scroll area, that is, its parent is that area's
    // viewport.
    return area && area->viewport() == viewport ? area : nullptr;
}

void TXCustomPreview::SetAutoCenter(bool on) {
    m_autoCenter = on;
    CenterInParent();
}

void TXCustomPreview::SetDragScroll(bool on) {
    m_dragScroll = on;
    UpdateCursor();
}

void TXCustomPreview::UpdateCursor() {
    // The hand cursor appears only while drag scrolling is on and the zoom is not fit, since a
    // fitted page leaves nothing to scroll.
    if (m_dragScroll && m_zoom != zoFit)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void TXCustomPreview::SetZoom(TXZoomType zoom) {
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    UpdateCursor();
    SizeToZoom();
}

// Index 0 sets the minimum zoom, 1 the maximum, 2 the zoom size clamped between them, and 3 the
// border width. For example, with limits 10 and 400, a value of 500 at index 2 becomes 400.
void TXCustomPreview::SetIntValue(int index, int value) {
    switch (index) {
        case 0:
            if (value == m_minZoom) return;
            m_minZoom = value;
            // Raising the minimum pulls the zoom size up with it; lowering the maximum below pulls
            // it down.
            m_zoomSize = std::max(m_zoomSize, m_minZoom);
            SizeToZoom();
            break;
        case 1:
            if (value == m_maxZoom) return;
            m_maxZoom = value;
            m_zoomSize = std::min(m_zoomSize, m_maxZoom);
            SizeToZoom();
            break;
        case 2: {
            const int v = value < m_minZoom ? m_minZoom : value > m_maxZoom ? m_maxZoom : value;
            if (v == m_zoomSize) return;
            m_zoomSize = v;
            SizeToZoom();
            break;
        }
        case 3:
            if (value == m_borderWidth) return;
            // Negative widths become 0.
            m_borderWidth = std::max(0, value);
            SizeToZoom();
            RefreshImage();
            break;
        default:
            break;
    }
}

void TXCustomPreview::CenterInParent() {
    QWidget* parent = parentWidget();
    if (!m_autoCenter || !parent) return;
    const int pw = parent->width(), ph = parent->height();
    // Each axis is offset by half the spare space, for example x = 100 for a 600-pixel widget in
    // an 800-pixel parent; a widget larger than its parent sits at 0.
    move(width() < pw ? (pw - width()) / 2 : 0, height() < ph ? (ph - height()) / 2 : 0);
}

// Keeps the same relative spot in view: the scroll fractions are saved, the area is scrolled to
// its origin, the widget is resized, and the fractions are applied to the new ranges. For example,
// 0.5 on a new range of 0 to 1000 gives 500.
void TXCustomPreview::ResizeKeepingScroll(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    QAbstractScrollArea* area = ScrollingParent();
    double fx = 0, fy = 0;
    if (area) {
        fx = Fraction(area->horizontalScrollBar());
        fy = Fraction(area->verticalScrollBar());
        // Scrolling to the origin first lets setGeometry place the widget at its unscrolled
        // position; the bars are set again below.
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
    }
    int left = 0, top = 0;
    if (m_autoCenter && parentWidget()) {
        const int pw = parentWidget()->width(), ph = parentWidget()->height();
        left = w < pw ? (pw - w) / 2 : 0;
        top = h < ph ? (ph - h) / 2 : 0;
    }
    setGeometry(left, top, w, h);
    if (area) {
        QScrollBar* bars[] = {area->horizontalScrollBar(), area->verticalScrollBar()};
        const double fractions[] = {fx, fy};
        for (int i = 0; i < 2; ++i)
            if (fractions[i] > 0)
                bars[i]->setValue(bars[i]->minimum() +
                                  Round(fractions[i] * (bars[i]->maximum() - bars[i]->minimum())));
    }
}

void TXCustomPreview::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    // The whole control is filled on each paint because WA_OpaquePaintEvent means Qt erases
    // nothing first.
    p.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_image.Empty()) {
        QImage image = ImageView(m_image);
        // The image is in device pixels; the ratio makes it draw at the control's logical size.
        image.setDevicePixelRatio(devicePixelRatioF());
        p.drawImage(QPoint(m_borderWidth, m_borderWidth), image);
    }
    if (m_borderWidth >= 1) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel black frame on the outer edge, shrunk by one because drawRect's outline
        // extends one pixel past the rectangle's size.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TXCustomPreview::resizeEvent(QResizeEvent*) {
    if (m_loading) return;
    m_loading = true;  // a resize from inside FitPage does not start another
    if (m_autoCenter) CenterInParent();
    FitPage();
    RefreshImage();
    m_loading = false;
}

void TXCustomPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragScroll && ScrollingParent()) {
        m_dragging = true;
        // DragTo scrolls by the distance between this press point and the current mouse position.
        m_pressed = event->position().toPoint();
        if (m_zoom != zoFit) setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void TXCustomPreview::DragTo(const QPoint& point) {
    QAbstractScrollArea* area = ScrollingParent();
    if (!area) return;
    // Moving the mouse right scrolls left, so the page follows the hand.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + m_pressed.x() - point.x());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + m_pressed.y() - point.y());
}

void TXCustomPreview::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) DragTo(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TXCustomPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && event->button() == Qt::LeftButton) {
        DragTo(event->position().toPoint());
        m_dragging = false;
        UpdateCursor();
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- TXCustomPagePreview ----

TXCustomPagePreview::TXCustomPagePreview(QWidget* parent) : TXCustomPreview(parent) {
    // These logical DPI values are used by the custom zoom; without a screen the previous values
    // stay.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        ScreenDpiX = screen->logicalDotsPerInchX();
        ScreenDpiY = screen->logicalDotsPerInchY();
    }
}

void TXCustomPagePreview::SetPage(TXPageObject* page) {
    m_page = page;
    if (!m_page) return;
    // Replaces any callbacks already set on the page.
    m_page->OnChanged = [this](TXPageObject* p) {
        if (OnChanged) OnChanged(p);
    };
    m_page->OnSizeChanged = [this](TXPageObject*) { FitPage(); };
}

double TXCustomPagePreview::PixelRatio() const {
    // Ratios below 1 are treated as 1.
    return std::max(1.0, devicePixelRatioF());
}

void TXCustomPagePreview::SizeToZoom() {
    if (!m_page) return;
    // The border is counted on both sides.
    const int a = 2 * BorderWidth();
    int w = m_page->Width, h = m_page->Height;
    // The parent's outer size: the scroll area's, not its viewport's.
    QWidget* outer = ScrollingParent() ? static_cast<QWidget*>(ScrollingParent()) : parentWidget();
    // Room for scroll bars is always reserved, whether or not they are shown.
    const int v = ScrollBarExtent(), t = ScrollBarExtent();
    switch (Zoom()) {
        case zoPixels:
            // The page's pixels are the screen's own: a high-density screen shows them in fewer control
            // pixels.
            w = Round(m_page->Width / PixelRatio());
            h = Round(m_page->Height / PixelRatio());
            break;
        case zoCustom:
            if (m_page->Units == TXDocumentUnits::muHiMetric) {
                // HiMetric is hundredths of a millimetre, 2540 to the inch; a width of 21000 at 96
                // dpi and a zoom size of 100 gives about 794 pixels. Other units keep the page's
                // own size.
                w = Round(m_page->Width / 2540.0 * ScreenDpiX * ZoomSize() * 0.01);
                h = Round(m_page->Height / 2540.0 * ScreenDpiY * ZoomSize() * 0.01);
            }
            break;
        case zoWidth:
            if (outer && m_page->Width != 0) {
                w = std::max(0, outer->width() - v - a);
                h = Round(double(m_page->Height) * w / m_page->Width);
            }
            break;
        case zoHeight:
            if (outer && m_page->Height != 0) {
                h = std::max(0, outer->height() - t - a);
                w = Round(double(m_page->Width) * h / m_page->Height);
            }
            break;
        case zoFit:
            if (outer && m_page->Width > 0 && m_page->Height > 0) {
                const int bw = std::max(0, outer->width() - v - a), bh = std::max(0, outer->height() - t - a);
                // Compares aspect ratios by cross-multiplying in 64 bits to avoid overflow. A 2000
                // × 1000 page in an 800 × 600 box gives 1,200,000 > 800,000, so it fills the
                // width: 800 × 400.
                if (int64_t{m_page->Width} * bh > int64_t{m_page->Height} * bw) {
                    w = bw;
                    h = Round(double(m_page->Height) * bw / m_page->Width);
                } else {
                    h = bh;
                    w = Round(double(m_page->Width) * bh / m_page->Height);
                }
            }
            break;
    }
    w = std::max(0, w);
    h = std::max(0, h);
    // The zoom is page units per control pixel, for example 21000 / 794 ≈ 26.4.
    if (w != 0) m_page->SetZoom(float(double(m_page->Width) / w));
    ResizeKeepingScroll(w + a, h + a);
}

void TXCustomPagePreview::FitPage() {
    if (!m_page) return;
    SizeToZoom();
    if (Zoom() == zoPixels) {
        // In pixel mode, value 0 of the page is set to 0 and the zoom to 1.
        m_page->SetIntValue(0, 0);
        m_page->SetZoom(1);
        return;
    }
    // In device pixels: a page on a high-density screen is laid out for the screen's own pixels.
    const double r = PixelRatio();
    const double inner = (width() - 2 * BorderWidth()) * r;
    const int dpi =
        m_page->Width == 0 ? 128 : Round((width() * r * 2540 - BorderWidth() * r * 5080) / m_page->Width);
    m_page->SetIntValue(0, std::max(1, dpi));
    // Replaces the zoom set in SizeToZoom with one based on device pixels.
    if (width() != 2 * BorderWidth() && inner > 0) m_page->SetZoom(float(m_page->Width / inner));
}

TXPrintOutcome TXCustomPagePreview::PrintPage(QPrinter& printer, const std::string& title, int dpi,
                                              IXProgress* progress, bool draft) {
    if (!m_page) return {false, "there is no page to print", {}, 0, {}};
    return PrintPageOn(printer, *m_page, title, dpi, progress, draft);
}

bool TXCustomPagePreview::RenderToBitmap(TXBitmap& bitmap, int dpi, IXProgress* progress, int sourceDpi) {
    // False when no page is bound.
    return m_page && RenderPrint(*m_page, bitmap, dpi, sourceDpi, progress);
}

// ---- TXPagePreview ----

TXPagePreview::TXPagePreview(QWidget* parent)
    : TXCustomPagePreview(parent), m_ownPage(MakeOwned<TXPageObject>()) {
    // Starts bound to its own page, which it owns.
    SetPage(m_ownPage.get());
}

void TXPagePreview::RefreshImage() {
    if (!Page()) return;
    // A failed render leaves a zero-size image, so only the base colour is painted.
    if (!RenderPreview(*Page(), m_image, true, true)) m_image.SetSize(0, 0, 32);
    update();
}

// ---- design windows ----

TXDesignBgFrm::TXDesignBgFrm()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_preview(new TXPagePreview(this)) {
    // Shown without taking focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_preview->setObjectName("Preview");
    // No border, page pixels at screen size, centred and without drag scrolling.
    m_preview->SetIntValue(3, 0);
    m_preview->SetZoom(zoPixels);
    m_preview->SetAutoCenter(true);
    m_preview->SetDragScroll(false);
}

void TXDesignBgFrm::FitPreview(bool fullScreen) {
    QSize size = this->size();
    // Full screen takes the screen's size instead of the window's.
    if (fullScreen && screen()) size = screen()->geometry().size();
    m_preview->setGeometry(0, 0, size.width(), size.height());
    // The page in the monitor's own pixels, as the desk engine composes it: at 200 % a window of 960 × 540
    // shows a page of 1920 × 1080.
    const qreal ratio = std::max<qreal>(1.0, m_preview->devicePixelRatioF());
    const int width = qRound(size.width() * ratio), height = qRound(size.height() * ratio);
    TXPageObject* page = m_preview->Page();
    // The page and its background both get the size in device pixels.
    page->SetIntValue(2, width);
    page->SetIntValue(3, height);
    TXDBgItem* bg = page->BackgroundItem();
    bg->SetIntValue(0, width);
    bg->SetIntValue(1, height);
    bg->SetBoolValue(3, true);
    // Marked for layout and fully dirty so the render redraws the whole page.
    page->SetNeedsLayout();
    page->MarkAllDirty();
    m_preview->RefreshImage();
    KeepInFront();
}

void TXDesignBgFrm::keyReleaseEvent(QKeyEvent* event) {
    // Runs on key release, and only when a handler is set.
    if (event->key() == Qt::Key_Escape && EscAction) EscAction();
    QWidget::keyReleaseEvent(event);
}

void TXDesignBgFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPreview(false);
}

void TXDesignBgFrm::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A new child may cover the front controls, so they are raised again.
    if (event->added()) KeepInFront();
}

void TXDesignBgFrm::KeepInFront() {
    // Controls that were deleted or are hidden are skipped.
    for (const QPointer<QWidget>& control : FrontControls)
        if (control && control->isVisible()) control->raise();
}

TXDesignBgForm::TXDesignBgForm() : m_form(std::make_unique<TXDesignBgFrm>()) {}
TXDesignBgForm::~TXDesignBgForm() = default;

void TXDesignBgForm::SetRect(const QRect& rect) {
    // An unchanged rectangle does nothing; a hidden window is fitted when Show is next called.
    if (rect == m_rect) return;
    m_rect = rect;
    m_form->setGeometry(rect);
    if (m_form->isVisible()) m_form->FitPreview(FullScreenPreview);
}

void TXDesignBgForm::Show() {
    // Copied on each Show, so later changes reach the window only at the next Show.
    m_form->EscAction = EscAction;
    m_form->FrontControls = FrontControls;
    if (PopupMenu) {
        m_form->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(m_form.get(), &QWidget::customContextMenuRequested, m_form.get(),
                         [menu = QPointer<QMenu>(PopupMenu), form = m_form.get()](const QPoint& at) {
                             // The QPointer skips a menu that has been deleted.
                             if (menu) menu->popup(form->mapToGlobal(at));
                         });
    }
    m_form->setGeometry(m_rect);
    m_form->show();
    // The preview is fitted once the window has its geometry and is visible.
    m_form->FitPreview(FullScreenPreview);
}

void TXDesignBgForm::Hide() {
    m_form->hide();
}

}  // namespace vx
