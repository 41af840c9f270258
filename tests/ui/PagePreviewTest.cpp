// The page preview off screen: its setters, the zoom modes with the page's resolution and zoom they give,
// centring, resizing that keeps the scroll fractions, drag scrolling, and a control narrower than its frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "vexa/design/XDesign.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/platform/XQtGui.h"
#include "vexa/ui/XPagePreview.h"

namespace vx {
namespace {

class PagePreview : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vexa-tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        InstallQtCanvas();
        RegisterDesignClasses();
    }
    // A pixel template of 1024 × 768 with a red box in its middle.
    static void PixelTemplate(TXPageObject& page) {
        page.ResizePage(1024, 768, 0, 0, 0, 0);
        page.DPI = 0;
        page.BackgroundItem()->BgColor = 0xFFFFFF;
        auto* box = page.AddItem<TXDShapeItem>();
        box->Left = 256;
        box->Top = 192;
        box->Width = 512;
        box->Height = 384;
        box->BgColor = 0x0000FF;
    }
    static void Click(QWidget* w, QEvent::Type type, QPoint at) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};

TEST_F(PagePreview, SettersKeepTheZoomWithinItsBounds) {
    QWidget parent;
    parent.resize(400, 300);
    auto* preview = new TXPagePreview(&parent);
    EXPECT_TRUE(preview->AutoCenter());
    EXPECT_FALSE(preview->DragScroll());
    EXPECT_EQ(preview->Zoom(), zoFit);
    EXPECT_EQ(preview->MinZoom(), 10);
    EXPECT_EQ(preview->MaxZoom(), 500);
    EXPECT_EQ(preview->ZoomSize(), 100);
    EXPECT_EQ(preview->BorderWidth(), 1);
    struct Step {
        int index, value, zoomSize;
    } steps[] = {
        {2, 5, 10},     // below MinZoom
        {2, 900, 500},  // above MaxZoom
        {2, 100, 100},  //
        {1, 50, 50},    // MaxZoom lowered under ZoomSize
        {0, 80, 80},    // MinZoom raised over it
        {2, 60, 80},
    };
    for (const Step& s : steps) {
        preview->SetIntValue(s.index, s.value);
        EXPECT_EQ(preview->ZoomSize(), s.zoomSize) << s.index << " " << s.value;
    }
}

TEST_F(PagePreview, TheHandCursorShowsWhenDraggingCanScroll) {
    QWidget parent;
    auto* preview = new TXPagePreview(&parent);
    preview->SetDragScroll(true);
    EXPECT_EQ(preview->cursor().shape(), Qt::ArrowCursor);  // zoFit: the page fits, nothing to scroll
    preview->SetZoom(zoWidth);
    EXPECT_EQ(preview->cursor().shape(), Qt::OpenHandCursor);
    preview->SetDragScroll(false);
    EXPECT_EQ(preview->cursor().shape(), Qt::ArrowCursor);
}

// A preview of 802 pixels with a 1-pixel frame lays a 1024 × 768 pixel template out at
// round((802 × 2540 − 5080) / 1024) dpi, zoomed by 1024 / 800; at one design unit per pixel, DPI 0 and
// zoom 1.
TEST_F(PagePreview, FitPageGivesThePageTheResolutionOfTheControl) {
    QWidget parent;
    parent.resize(802 + TXCustomPreview::ScrollBarExtent(), 2000);
    auto* preview = new TXPagePreview(&parent);
    PixelTemplate(*preview->Page());
    preview->FitPage();
    EXPECT_EQ(preview->width(), 802);
    EXPECT_EQ(preview->height(), 602);  // 768 × 800 / 1024 + the frame
    EXPECT_EQ(preview->Page()->DPI, 1984);
    preview->RefreshImage();
    EXPECT_EQ(preview->Image().Width(), 800);
    EXPECT_EQ(preview->Image().Height(), 600);
    EXPECT_EQ(preview->Image().Pixel(400, 300) & 0xFFFFFF, 0xFF0000u);  // the box, in the middle
    preview->SetZoom(zoPixels);
    preview->FitPage();
    EXPECT_EQ(preview->Page()->DPI, 0);
    EXPECT_EQ(preview->width(), 1026);
    EXPECT_EQ(preview->height(), 770);
}

TEST_F(PagePreview, ZoomModesSizeTheControl) {
    const int s = TXCustomPreview::ScrollBarExtent();
    struct Case {
        const char* name;
        TXZoomType zoom;
        int w, h;
    } cases[] = {
        {"Pixels", zoPixels, 1024 + 2, 768 + 2},
        {"Width", zoWidth, 500 - s, 0},  // height from the width
        {"Height", zoHeight, 0, 300 - s},
        {"Fit", zoFit, 0, 300 - s},               // the parent is wider than the page: the height decides
        {"Custom", zoCustom, 1024 + 2, 768 + 2},  // pixel units: one unit per pixel
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.resize(500, 300);
        auto* preview = new TXPagePreview(&parent);
        PixelTemplate(*preview->Page());
        preview->SetZoom(c.zoom);
        preview->FitPage();
        const int innerW = c.w ? c.w - 2 : 0, innerH = c.h ? c.h - 2 : 0;
        if (c.w) EXPECT_EQ(preview->width(), c.w) << c.name;
        if (c.h) EXPECT_EQ(preview->height(), c.h) << c.name;
        if (!c.h) EXPECT_EQ(preview->height(), std::lround(innerW * 768.0 / 1024) + 2) << c.name;
        if (!c.w) EXPECT_EQ(preview->width(), std::lround(innerH * 1024.0 / 768) + 2) << c.name;
    }
    // zoCustom on a page in hundredths of a millimetre: A4 at the screen's resolution and the zoom.
    QWidget parent;
    auto* preview = new TXPagePreview(&parent);
    preview->ScreenDpiX = preview->ScreenDpiY = 96;
    preview->Page()->Units = TXDocumentUnits::muHiMetric;
    preview->Page()->ResizePage(21000, 29700, 0, 0, 0, 0);
    preview->SetIntValue(2, 50);
    preview->SetZoom(zoCustom);
    EXPECT_EQ(preview->width(), 397 + 2);  // 210 mm at 96 dpi, halved
    EXPECT_EQ(preview->height(), 561 + 2);
}

TEST_F(PagePreview, CentredInASmallerParentAtTheCornerOfALargerOne) {
    QWidget parent;
    parent.resize(600, 400);
    auto* preview = new TXPagePreview(&parent);
    preview->SetAutoCenter(false);
    preview->setGeometry(0, 0, 200, 100);
    preview->SetAutoCenter(true);
    EXPECT_EQ(preview->pos(), QPoint(200, 150));
    preview->setGeometry(0, 0, 800, 100);
    preview->CenterInParent();
    EXPECT_EQ(preview->pos(), QPoint(0, 150));
}

// A larger page in a scroll area: resizing keeps the fractions it was scrolled to, and dragging scrolls by
// the distance the pointer moved.
TEST_F(PagePreview, ResizeKeepsTheScrollFractionsAndDraggingScrolls) {
    QScrollArea area;
    area.resize(300, 200);
    area.setAlignment(Qt::AlignCenter);
    auto* preview = new TXPagePreview;
    PixelTemplate(*preview->Page());
    preview->SetZoom(zoPixels);
    area.setWidget(preview);
    area.show();
    preview->FitPage();
    QScrollBar* h = area.horizontalScrollBar();
    QScrollBar* v = area.verticalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    ASSERT_GT(v->maximum(), 0);
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 4);
    const double fx = double(h->value()) / h->maximum(), fy = double(v->value()) / v->maximum();
    preview->ResizeKeepingScroll(2052, 1540);  // twice as large
    EXPECT_NEAR(double(h->value()) / h->maximum(), fx, 0.002);
    EXPECT_NEAR(double(v->value()) / v->maximum(), fy, 0.002);

    preview->SetDragScroll(true);
    const int x0 = h->value(), y0 = v->value();
    Click(preview, QEvent::MouseButtonPress, QPoint(500, 400));
    EXPECT_TRUE(preview->Dragging());
    Click(preview, QEvent::MouseMove, QPoint(470, 380));
    EXPECT_EQ(h->value(), x0 + 30);
    EXPECT_EQ(v->value(), y0 + 20);
    Click(preview, QEvent::MouseButtonRelease, QPoint(470 + 30, 380 + 20));  // the control moved with it
    EXPECT_FALSE(preview->Dragging());
    EXPECT_EQ(h->value(), x0 + 30);
}

// A control narrower than twice its frame gets no negative size and no negative resolution.
TEST_F(PagePreview, AControlNarrowerThanItsFrame) {
    QWidget parent;
    parent.resize(TXCustomPreview::ScrollBarExtent() + 3, TXCustomPreview::ScrollBarExtent() + 3);
    auto* preview = new TXPagePreview(&parent);
    PixelTemplate(*preview->Page());
    preview->SetIntValue(3, 5);
    preview->FitPage();
    EXPECT_GE(preview->width(), 0);
    EXPECT_GE(preview->height(), 0);
    EXPECT_GE(preview->Page()->DPI, 1);
    preview->RefreshImage();  // no picture, no crash
}

// The design window: the preview covers it at one design unit per screen pixel, the page and its
// background take the window's size in the screen's own pixels (twice the window's at 200 %, where
// print_ui_tests.DesignWindowAt200 runs this with QT_SCALE_FACTOR=2), the picture fills the whole window,
// and Escape runs the window's action.
TEST_F(PagePreview, TheDesignWindowFitsItsPreview) {
    TXDesignBgForm form;
    int escapes = 0;
    form.EscAction = [&] { ++escapes; };
    TXPageObject& page = *form.Form()->Preview()->Page();
    PixelTemplate(page);
    form.SetRect(QRect(0, 0, 640, 480));
    form.Show();
    // A later resize (as window managers send) keeps the page in screen pixels.
    form.Form()->resize(641, 480);
    form.Form()->resize(640, 480);
    TXPagePreview* preview = form.Form()->Preview();
    const qreal ratio = form.Form()->devicePixelRatioF();
    EXPECT_EQ(preview->Zoom(), zoPixels);
    EXPECT_EQ(preview->BorderWidth(), 0);
    EXPECT_EQ(preview->size(), QSize(640, 480));
    EXPECT_EQ(page.Width, qRound(640 * ratio));
    EXPECT_EQ(page.Height, qRound(480 * ratio));
    EXPECT_TRUE(page.BackgroundItem()->FullPage);
    EXPECT_EQ(preview->Image().Width(), qRound(640 * ratio));
    // The page reaches every corner of the window (where it did not, the control's white base would show).
    page.BackgroundItem()->BgColor = 0x00FF00;
    page.MarkAllDirty();
    preview->RefreshImage();
    const QImage shown = form.Form()->grab().toImage();
    ASSERT_EQ(shown.width(), qRound(640 * ratio));
    for (const QPoint& corner : {QPoint(2, 2), QPoint(shown.width() - 3, 2), QPoint(2, shown.height() - 3),
                                 QPoint(shown.width() - 3, shown.height() - 3)})
        EXPECT_NE(QColor(shown.pixel(corner)), preview->palette().color(QPalette::Base))
            << corner.x() << "," << corner.y();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form.Form(), &release);
    EXPECT_EQ(escapes, 1);
}

}  // namespace
}  // namespace vx
