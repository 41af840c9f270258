// The canvas on Qt's painter: a QImage over the bitmap's own rows (24-bit as BGR888, 32-bit as RGB32), so
// that painting changes the bitmap without a copy.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include "vexa/design/XCanvas.h"

namespace vx {

class TXQtCanvas : public TXCanvas {
public:
    explicit TXQtCanvas(TXBitmap& bitmap);
    ~TXQtCanvas() override;

    TXSize TextExtent(const std::string& text) override;
    TXFontMetrics FontMetrics() override;

    // The Qt font of a canvas font (family resolved, size in pixels, smoothing by its quality).
    static QFont MakeFont(const TXCanvasFont& font);

protected:
    void DoFillRect(const TXRect& rect, TXColor color) override;
    int32_t DoDrawText(const std::string& text, TXRect& rect, uint32_t flags) override;
    void DoLine(TXPoint from, TXPoint to) override;
    void DoFigure(Figure figure, const TXRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) override;
    void DoPolygon(const std::vector<TXPoint>& points) override;
    void DoStretchBitmap(const TXRect& dest, const TXBitmap& source, bool useAlpha) override;
    int32_t DoFormatRichText(const std::string& text, int32_t width, int32_t maxHeight, TXBitmap& out,
                             TXColor background, bool& cut) override;

private:
    // The painter on the bitmap's rows, clipped to ClipRect(), without antialiasing; null when there is
    // nothing to paint on. The image is made again when the bitmap's size or memory has changed.
    QPainter* Painter();
    const QFont& CurrentFont();
    void SetFigurePen(QPainter& painter);

    QImage m_image;  // never copied: a shared copy would make the painter detach from the bitmap's rows
    QPainter m_painter;
    const uint8_t* m_rows = nullptr;
    int m_width = 0, m_height = 0, m_bpp = 0;
    TXCanvasFont m_fontKey;
    QFont m_font;
    bool m_fontMade = false;
};

}  // namespace vx
