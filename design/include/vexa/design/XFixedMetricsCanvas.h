// A canvas without fonts, for tests of layout and painting that run without the platform: every character is
// a fixed-size cell drawn as a filled box. Rectangles, lines, figures and bitmaps are drawn for real.
#pragma once

#include "vexa/design/XCanvas.h"

namespace vx {

class TXFixedMetricsCanvas : public TXCanvas {
public:
    // Every character CharWidth × CharHeight pixels. A CharHeight of 0 makes the cell follow the font: as
    // high as the absolute value of the font's Height (11 for 0) and half as wide (at least 1 pixel).
    explicit TXFixedMetricsCanvas(TXBitmap& bitmap, int32_t charWidth = 8, int32_t charHeight = 16);

    // The cell of one character in the current font.
    int32_t CharWidth() const;
    int32_t CharHeight() const;

    // Ascent three quarters of the cell (rounded up), descent the rest, no leading.
    TXFontMetrics FontMetrics() override;
    // Characters (UTF-8 code points) × the cell width; tabs count as one character.
    TXSize TextExtent(const std::string& text) override;

    // How a text is drawn: a character other than a space or a tab fills its cell less the cell's last
    // column (so neighbours stay apart) in the font colour. Word breaks fall at spaces; "…" is one character.
    // Rich text: HTML tags are dropped (<br>, and the ends of paragraphs, list items, headings and divisions
    // break lines), the entities &amp; &lt; &gt; &quot; &nbsp; and &#n; are decoded, and the rest is laid
    // out like DrawText with dtWordBreak.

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
    int32_t m_charWidth, m_charHeight;
};

}  // namespace vx
