// The drawing surface the design items paint through: a canvas bound to one bitmap, with a font, a pen, a
// brush and a clip rectangle, in device pixels. The design layer knows only this interface; the platform
// installs the real implementation as the canvas factory (CreateCanvas returns null until it has).
//
// Pixel rules (those of the Windows GDI the designs were made for):
// - Rectangles are given as TXRect: left and top inside, right and bottom outside.
// - Geometry is never antialiased, so a shape drawn into a buffer filled with the key colour leaves no
//   key-coloured fringe; text is antialiased unless its font asks for fqNonAntialiased.
// - Colours are TXColor (red in the low byte) and are drawn exactly, magenta 0xff00ff included. A colour
//   whose high byte is not 0 (clNone, clDefault, an unresolved system colour) is no colour: a pen, brush or
//   font of such a colour draws nothing.
// - A 32-bit bitmap's fourth byte is not a colour channel for the canvas: every pixel counts as opaque, and
//   what the canvas leaves in the fourth byte of the pixels it paints is not defined (solid fills write 255).
// - Everything is clipped to the bitmap and to the clip rectangle; nothing is reported: painting that cannot
//   be done draws nothing.
// A canvas draws into its bitmap as the bitmap is at each call (it may be resized in between) and must not
// outlive it. Strings are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XGeometry.h"
#include "vexa/core/XProperties.h"
#include "vexa/settings/XDesignDefaults.h"

namespace vx {

class TXBitmap;

enum TXFontQuality : uint8_t {
    fqDefault,         // the platform's smoothing (antialiased, greyscale)
    fqNonAntialiased,  // two colours only: for text drawn over the key colour
    fqAntialiased,
};

// Character height of a font of Points at Dpi as a (negative) TXCanvasFont height: −round(points × dpi / 72).
int32_t FontHeightFromPoints(int32_t points, int32_t dpi);

struct TXCanvasFont {
    std::string Name = "Arial";
    // Pixels. Negative: the character (em) height; positive: the cell height (ascent + descent), as a
    // Windows logical font has it; 0: the default, −11.
    int32_t Height = -11;
    uint8_t Style = 0;  // set of TXFontStyle: bit 1 << fsBold, 1 << fsItalic, …
    TXColor Color = 0;
    TXFontQuality Quality = fqDefault;

    bool Has(TXFontStyle style) const { return (Style & (1u << style)) != 0; }
    // The font of a stored font object at Dpi (its Size in points becomes the character height).
    static TXCanvasFont FromObject(const TXFontObject& font, int32_t dpi, TXFontQuality quality = fqDefault);
    friend bool operator==(const TXCanvasFont&, const TXCanvasFont&) = default;
};

struct TXFontMetrics {
    int32_t Ascent = 0, Descent = 0;
    int32_t Height = 0;  // ascent + descent: the height of one line of text
    int32_t ExternalLeading = 0;
    int32_t AverageCharWidth = 0;
};

enum TXPenStyle : uint8_t { psSolid, psClear };
enum TXBrushStyle : uint8_t { bsSolid, bsClear };

struct TXCanvasPen {
    TXColor Color = 0;
    int32_t Width = 1;  // pixels; 0 draws 1 pixel wide
    TXPenStyle Style = psSolid;
    friend bool operator==(const TXCanvasPen&, const TXCanvasPen&) = default;
};

struct TXCanvasBrush {
    TXColor Color = 0xFFFFFF;
    TXBrushStyle Style = bsSolid;
    friend bool operator==(const TXCanvasBrush&, const TXCanvasBrush&) = default;
};

// Flags of DrawText. Without dtSingleLine, line breaks ("\n", "\r\n", "\r") start new lines; vertical
// alignment places the whole block. Ampersands are always drawn as they are (no prefix characters).
enum TXTextFlag : uint32_t {
    dtLeft = 0,
    dtTop = 0,
    dtCenter = 0x1,
    dtRight = 0x2,
    dtVCenter = 0x4,
    dtBottom = 0x8,
    dtSingleLine = 0x10,  // line breaks do not break the line
    dtWordBreak = 0x20,   // lines break between words to fit the width; a longer word overhangs
    // A line too wide, or the last line that fits the height when more text follows, ends in "…".
    dtEndEllipsis = 0x40,
    dtNoClip = 0x80,       // not clipped to the rectangle
    dtCalcRect = 0x100,    // nothing is drawn: the rectangle becomes the one the text needs (left/top kept)
    dtExpandTabs = 0x200,  // tab stops every 8 average character widths (otherwise a tab is a space)
    dtExternalLeading = 0x400,  // lines are the font's external leading further apart
};

class TXCanvas {
public:
    explicit TXCanvas(TXBitmap& bitmap) : m_bitmap(bitmap) {}
    virtual ~TXCanvas() = default;
    TXCanvas(const TXCanvas&) = delete;
    TXCanvas& operator=(const TXCanvas&) = delete;

    TXBitmap& Bitmap() const { return m_bitmap; }
    // False for clNone, clDefault and the other values with a high byte.
    static bool IsDrawableColor(TXColor color) { return (static_cast<uint32_t>(color) & 0xFF000000u) == 0; }

    // Drawing state.
    void SetFont(const TXCanvasFont& font) { m_font = font; }
    const TXCanvasFont& Font() const { return m_font; }
    void SetPen(const TXCanvasPen& pen) { m_pen = pen; }
    const TXCanvasPen& Pen() const { return m_pen; }
    void SetBrush(const TXCanvasBrush& brush) { m_brush = brush; }
    const TXCanvasBrush& Brush() const { return m_brush; }
    // Limits all drawing to Rect (within the bitmap); ResetClip lifts the limit.
    void SetClipRect(const TXRect& rect);
    void ResetClip();
    // The rectangle drawing is limited to: the bitmap's, within the clip rectangle when one is set.
    TXRect ClipRect() const;

    // Text in the current font. A solid brush fills each drawn line's box first (the text background);
    // a clear brush draws the characters only.
    // Width and height (ascent + descent) of Text as one line.
    virtual TXSize TextExtent(const std::string& text) = 0;
    virtual TXFontMetrics FontMetrics() = 0;
    // Text as one line with its top-left corner at (X, Y).
    void TextOut(int32_t x, int32_t y, const std::string& text);
    // Text into Rect by the TXTextFlag Flags; returns the height of the text block. With dtCalcRect nothing
    // is drawn and Rect becomes the rectangle the text needs (its left and top kept).
    int32_t DrawText(const std::string& text, TXRect& rect, uint32_t flags);
    // The rectangle DrawText with Flags would need for Text at Rect's left and top and (for dtWordBreak)
    // Rect's width.
    TXRect CalcTextRect(const std::string& text, const TXRect& rect, uint32_t flags);

    // Areas and outlines.
    void FillRect(const TXRect& rect, TXColor color);
    void FillRect(const TXRect& rect);  // with the brush (nothing with a clear brush)
    // A frame Width pixels wide inside Rect.
    void FrameRect(const TXRect& rect, TXColor color, int32_t width = 1);
    // Figures: interior filled with the brush, outline drawn with the pen through the pixels Left ..
    // Right − 1 and Top .. Bottom − 1 (a pen W pixels wide covers W pixels across it, W div 2 of them
    // outside). Without a pen the brush fills Rect less its right column and bottom row, as the GDI does.
    void Rectangle(const TXRect& rect);
    void RoundRect(const TXRect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
    void Ellipse(const TXRect& rect);
    // Closed polygon through the points, filled by the even-odd rule.
    void Polygon(const std::vector<TXPoint>& points);
    // Lines with the pen, from the first point up to but not including the last.
    void MoveTo(int32_t x, int32_t y) { m_penPos = {x, y}; }
    void LineTo(int32_t x, int32_t y);
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    TXPoint PenPos() const { return m_penPos; }

    // Bitmaps (24 or 32 bits; never the canvas's own bitmap). UseAlpha draws a 32-bit source through its
    // fourth byte as (straight) opacity; otherwise, and for 24-bit sources, the pixels are copied.
    void DrawBitmap(int32_t x, int32_t y, const TXBitmap& source, bool useAlpha = false);
    // Plain stretch (nearest pixel, no smoothing) of the whole source into Dest.
    void StretchBitmap(const TXRect& dest, const TXBitmap& source, bool useAlpha = false);

    // Formats a rich text at Width pixels, in the current font and its colour as the defaults, over
    // Background: HTML when it starts with "<", else the rich text of the rich-edit control ("{\rtf") or
    // plain Windows-1252 text. Out becomes a 32-bit bitmap Width pixels wide and as high as the whole lines
    // that fit in MaxHeight (empty when not even the first line fits or the text is empty); returns that
    // height. Cut, when given, tells whether text was left out. The text starts at Out's top-left corner:
    // margins (a note's 6, 10, 6, 10) are the caller's, who formats at the width less the side margins and
    // places Out within them. Independent of the bound bitmap.
    int32_t FormatRichText(const std::string& text, int32_t width, int32_t maxHeight, TXBitmap& out,
                           TXColor background = 0xFFFFFF, bool* cut = nullptr);

protected:
    // The implementation's drawing, with the state above, within ClipRect(). DoDrawText measures only when
    // Flags hold dtCalcRect (the base adds it when there is nothing to draw).
    virtual void DoFillRect(const TXRect& rect, TXColor color) = 0;  // Rect already clipped
    virtual int32_t DoDrawText(const std::string& text, TXRect& rect, uint32_t flags) = 0;
    virtual void DoLine(TXPoint from, TXPoint to) = 0;  // a slanted line with a drawable pen
    // A GDI figure with its pen (when drawable) and brush (when drawable).
    enum class Figure { RoundRect, Ellipse };
    virtual void DoFigure(Figure figure, const TXRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) = 0;
    virtual void DoPolygon(const std::vector<TXPoint>& points) = 0;
    virtual void DoStretchBitmap(const TXRect& dest, const TXBitmap& source, bool useAlpha) = 0;
    virtual int32_t DoFormatRichText(const std::string& text, int32_t width, int32_t maxHeight, TXBitmap& out,
                                     TXColor background, bool& cut) = 0;

    // The parts of the state the implementations need.
    bool PenDrawn() const { return m_pen.Style == psSolid && IsDrawableColor(m_pen.Color); }
    bool BrushDrawn() const { return m_brush.Style == bsSolid && IsDrawableColor(m_brush.Color); }
    int32_t PenWidth() const { return m_pen.Width < 1 ? 1 : m_pen.Width; }

private:
    TXBitmap& m_bitmap;
    TXCanvasFont m_font;
    TXCanvasPen m_pen;
    TXCanvasBrush m_brush;
    bool m_clipped = false;
    TXRect m_clip;
    TXPoint m_penPos;
};

// The factory the platform installs; CreateCanvas returns null while none is installed. Canvases are made
// and used on the main thread.
using TXCanvasFactory = std::function<std::unique_ptr<TXCanvas>(TXBitmap&)>;
void SetCanvasFactory(TXCanvasFactory factory);
bool HasCanvasFactory();
// A canvas bound to Bitmap (an empty bitmap gives a canvas that measures text but draws nothing).
std::unique_ptr<TXCanvas> CreateCanvas(TXBitmap& bitmap);

}  // namespace vx
