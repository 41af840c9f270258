// The page preview: one control shows a design page scaled to its box (in one of five zoom modes, with a thin
// frame, centred in its parent and scrolled by dragging), renders it into a bitmap as the desk engine and the
// slide show need, and prints it. The design windows that cover the monitors in design mode hold one each.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "vexa/design/XPage.h"
#include "vexa/media/XBitmap.h"
#include "vexa/platform/XQtPrint.h"

class QAbstractScrollArea;
class QMenu;
class QPrinter;

namespace vx {

class IXProgress;

enum TXZoomType { zoPixels, zoCustom, zoWidth, zoHeight, zoFit };

class TXCustomPreview : public QWidget {
public:
    explicit TXCustomPreview(QWidget* parent = nullptr);

    bool AutoCenter() const { return m_autoCenter; }
    // Stored, then the control is centred (also when the value is unchanged).
    void SetAutoCenter(bool on);
    bool DragScroll() const { return m_dragScroll; }
    // Stored; the cursor becomes the hand when dragging may scroll (also when the value is unchanged).
    void SetDragScroll(bool on);
    TXZoomType Zoom() const { return m_zoom; }
    void SetZoom(TXZoomType zoom);
    int MinZoom() const { return m_minZoom; }
    int MaxZoom() const { return m_maxZoom; }
    int ZoomSize() const { return m_zoomSize; }
    int BorderWidth() const { return m_borderWidth; }
    // 0 MinZoom, 1 MaxZoom, 2 ZoomSize (kept within the two), 3 BorderWidth; an unchanged value does nothing.
    void SetIntValue(int index, int value);

    // Centres the control in its parent's client area on each axis where it is smaller (with AutoCenter).
    virtual void CenterInParent();
    virtual void SizeToZoom() {}
    virtual void FitPage() {}
    virtual void RefreshImage() {}
    // Resizes the control to W × H, keeping the fractions the scrolling parent was scrolled to.
    void ResizeKeepingScroll(int w, int h);

    // The picture shown (device pixels), at (BorderWidth, BorderWidth) in the control.
    const TXBitmap& Image() const { return m_image; }
    bool Dragging() const { return m_dragging; }
    // The scroll area whose viewport holds the control, if any.
    QAbstractScrollArea* ScrollingParent() const;
    // The width of a vertical scroll bar and the height of a horizontal one, read once.
    static int ScrollBarExtent();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void UpdateCursor();
    void DragTo(const QPoint& point);

    TXBitmap m_image;
    bool m_loading = false;

private:
    bool m_autoCenter = true, m_dragScroll = false, m_dragging = false;
    TXZoomType m_zoom = zoFit;
    int m_minZoom = 10, m_maxZoom = 500, m_zoomSize = 100, m_borderWidth = 1;
    QPoint m_pressed;
};

class TXCustomPagePreview : public TXCustomPreview {
public:
    explicit TXCustomPagePreview(QWidget* parent = nullptr);

    TXPageObject* Page() const { return m_page; }
    // The page shown; its changed event becomes OnChanged and its size-changed event FitPage.
    void SetPage(TXPageObject* page);
    std::function<void(TXPageObject*)> OnChanged, OnPageSizeChanged;

    void SizeToZoom() override;
    // SizeToZoom, then the page gets the resolution and zoom that make it fill the control's inner width.
    void FitPage() override;
    // The page printed (the print renderer and the transfer of the print plan).
    TXPrintOutcome PrintPage(QPrinter& printer, const std::string& title, int dpi, IXProgress* progress,
                             bool draft);
    // The page rendered into a 24-bit bitmap at Dpi in the print order.
    bool RenderToBitmap(TXBitmap& bitmap, int dpi, IXProgress* progress, int sourceDpi);
    // The screen's pixels per inch for zoCustom (tests set them).
    double ScreenDpiX = 96, ScreenDpiY = 96;

protected:
    // Device pixels per control pixel.
    double PixelRatio() const;

private:
    TXPageObject* m_page = nullptr;
};

class TXPagePreview : public TXCustomPagePreview {
public:
    explicit TXPagePreview(QWidget* parent = nullptr);
    // Renders the image anew with the preview renderer (the page laid out again) and repaints.
    void RefreshImage() override;

private:
    std::unique_ptr<TXPageObject> m_ownPage;
};

// The window behind a monitor in design mode: no frame, no task-bar button, does not take the activation,
// and a page preview over its whole area (or the whole screen) at one design unit per pixel.
class TXDesignBgFrm : public QWidget {
public:
    TXDesignBgFrm();
    TXPagePreview* Preview() const { return m_preview; }
    // Sizes the preview and its page to the window (or the screen) and renders the page.
    void FitPreview(bool fullScreen);
    std::function<void()> EscAction;
    // Controls kept in front of the preview whenever the window rearranges its children.
    std::vector<QPointer<QWidget>> FrontControls;

protected:
    void keyReleaseEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void childEvent(QChildEvent*) override;
    void KeepInFront();

private:
    TXPagePreview* m_preview;
};

// The component that shows a design window over a rectangle of the desktop.
class TXDesignBgForm {
public:
    TXDesignBgForm();
    ~TXDesignBgForm();
    QMenu* PopupMenu = nullptr;
    std::function<void()> EscAction;
    bool FullScreenPreview = false;
    bool DynamicDlg = false;
    std::vector<QPointer<QWidget>> FrontControls;
    // The rectangle the window covers (a monitor's); a change refits a shown window.
    void SetRect(const QRect& rect);
    QRect Rect() const { return m_rect; }
    void Show();
    void Hide();
    TXDesignBgFrm* Form() const { return m_form.get(); }

private:
    QRect m_rect;
    std::unique_ptr<TXDesignBgFrm> m_form;
};

}  // namespace vx
