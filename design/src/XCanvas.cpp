// The canvas state, the figures made of filled rectangles, and the canvas factory.
#include "vexa/design/XCanvas.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "vexa/media/XBitmap.h"

namespace vx {

// Rounds points × dpi / 72 half away from zero, and the result's sign is the opposite of the
// product's sign. For example, 10 points at 96 dpi gives 960, and (960 + 36) / 72 is 13, so the
// function returns −13. A negative size gives a positive height.
int32_t FontHeightFromPoints(int32_t points, int32_t dpi) {
    // Rounded half away from zero, as the GDI's MulDiv rounds.
    const int64_t n = int64_t{points} * dpi;
    const int64_t px = (std::llabs(n) + 36) / 72;
    return static_cast<int32_t>(n < 0 ? px : -px);
}

// Copies the name, style and colour unchanged. Only the height is converted, from the point size
// at the given dpi; the quality is the one passed in.
TXCanvasFont TXCanvasFont::FromObject(const TXFontObject& font, int32_t dpi, TXFontQuality quality) {
    TXCanvasFont f;
    f.Name = font.Name;
    f.Height = FontHeightFromPoints(font.Size, dpi);
    f.Style = font.Style;
    f.Color = font.Color;
    f.Quality = quality;
    return f;
}

void TXCanvas::SetClipRect(const TXRect& rect) {
    // The clip is stored as given. ClipRect intersects it with the bitmap each time it is read, so
    // a clip larger than the bitmap does no harm.
    m_clipped = true;
    m_clip = rect;
}

void TXCanvas::ResetClip() {
    // Only the flag is cleared. The stored rectangle stays until the next SetClipRect, but
    // ClipRect ignores it.
    m_clipped = false;
}

TXRect TXCanvas::ClipRect() const {
    // Starts from the whole bitmap and narrows it to the clip only while one is set.
    TXRect r{0, 0, m_bitmap.Width(), m_bitmap.Height()};
    if (m_clipped) r = r.Intersect(m_clip);
    // Any empty result becomes the all-zero rectangle, so callers only need IsEmpty to know that
    // nothing can be drawn.
    if (r.IsEmpty()) r = {};
    return r;
}

void TXCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
    // Far enough to the right and down for any line, short of overflowing the coordinates.
    TXRect r{x, y, x > 0 ? INT32_MAX / 2 : x + INT32_MAX / 2, y > 0 ? INT32_MAX / 2 : y + INT32_MAX / 2};
    // Single line, no clipping to the rectangle, tabs expanded. The rectangle is a local, so any
    // bounds DoDrawText measures into it are dropped.
    DrawText(text, r, dtSingleLine | dtNoClip | dtExpandTabs);
}

int32_t TXCanvas::DrawText(const std::string& text, TXRect& rect, uint32_t flags) {
    // Nothing would show when the clip is empty, when the rectangle is empty and clipping to it is
    // on, or when neither the font colour nor the brush can be drawn.
    const bool nothingToDraw = ClipRect().IsEmpty() || (rect.IsEmpty() && !(flags & dtNoClip)) ||
                               (!IsDrawableColor(m_font.Color) && !BrushDrawn());
    // Even when nothing would show, the text is still measured on a copy. The caller gets the same
    // return value while its rectangle stays unchanged.
    if (!(flags & dtCalcRect) && nothingToDraw) {
        TXRect measured = rect;
        return DoDrawText(text, measured, flags | dtCalcRect);
    }
    return DoDrawText(text, rect, flags);
}

TXRect TXCanvas::CalcTextRect(const std::string& text, const TXRect& rect, uint32_t flags) {
    TXRect r = rect;
    // dtCalcRect is always added, so this only measures: the copy of the rectangle receives the
    // text's bounds and nothing is painted.
    DoDrawText(text, r, flags | dtCalcRect);
    return r;
}

void TXCanvas::FillRect(const TXRect& rect, TXColor color) {
    // Undrawable colours are dropped before clipping. Every other filler in this class passes
    // through here, so each one inherits both checks.
    if (!IsDrawableColor(color)) return;
    const TXRect r = rect.Intersect(ClipRect());
    if (!r.IsEmpty()) DoFillRect(r, color);
}

void TXCanvas::FillRect(const TXRect& rect) {
    if (BrushDrawn()) FillRect(rect, m_brush.Color);
}

void TXCanvas::FrameRect(const TXRect& rect, TXColor color, int32_t width) {
    if (rect.IsEmpty() || width <= 0) return;
    // Each band is at most half the side, rounded up, so an over-wide frame fills the rectangle.
    // For a side of 5 and a width of 10 the band is 3, and the two opposite bands share one line.
    const int32_t wx = std::min(width, (rect.Width() + 1) / 2), wy = std::min(width, (rect.Height() + 1) / 2);
    // The top and bottom bands span the full width; the side bands fill only the height left
    // between them.
    FillRect({rect.Left, rect.Top, rect.Right, rect.Top + wy}, color);
    FillRect({rect.Left, rect.Bottom - wy, rect.Right, rect.Bottom}, color);
    FillRect({rect.Left, rect.Top + wy, rect.Left + wx, rect.Bottom - wy}, color);
    FillRect({rect.Right - wx, rect.Top + wy, rect.Right, rect.Bottom - wy}, color);
}

void TXCanvas::Rectangle(const TXRect& rect) {
    // The outline runs through the pixels Left .. Right − 1 and Top .. Bottom − 1.
    const TXRect path{rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1};
    // A rectangle less than one pixel wide or high draws nothing, neither fill nor outline.
    if (path.Right < path.Left || path.Bottom < path.Top) return;
    // The brush fills Left .. Right − 1 by Top .. Bottom − 1, the area inside and on the outline
    // path.
    FillRect({path.Left, path.Top, path.Right, path.Bottom});
    if (!PenDrawn()) return;
    const int32_t w = PenWidth(), h = w / 2;
    // The pen of width w is centred on the path: h pixels go outward and w − h inward on the top
    // and left. For the rectangle 0,0,10,10 with w = 3 (h = 1), outer is −1,−1,11,11 and inner is
    // 2,2,8,8.
    const TXRect outer{path.Left - h, path.Top - h, path.Right - h + w, path.Bottom - h + w};
    const TXRect inner{path.Left - h + w, path.Top - h + w, path.Right - h, path.Bottom - h};
    // When the strokes meet in the middle there is no hole, and the whole outer rectangle is
    // filled with the pen colour.
    if (inner.IsEmpty()) {
        FillRect(outer, m_pen.Color);
        return;
    }
    // The four bands are top, bottom, left and right. The side bands run only between inner.Top
    // and inner.Bottom, so the corners are not painted twice.
    FillRect({outer.Left, outer.Top, outer.Right, inner.Top}, m_pen.Color);
    FillRect({outer.Left, inner.Bottom, outer.Right, outer.Bottom}, m_pen.Color);
    FillRect({outer.Left, inner.Top, inner.Left, inner.Bottom}, m_pen.Color);
    FillRect({inner.Right, inner.Top, outer.Right, inner.Bottom}, m_pen.Color);
}

void TXCanvas::RoundRect(const TXRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
    if (rect.IsEmpty() || ClipRect().IsEmpty() || (!PenDrawn() && !BrushDrawn())) return;
    // A zero or negative corner size falls back to the plain rectangle. Otherwise the corner
    // ellipse is capped at the rectangle's own size.
    if (ellipseWidth <= 0 || ellipseHeight <= 0) return Rectangle(rect);
    DoFigure(Figure::RoundRect, rect, std::min(ellipseWidth, rect.Width()),
             std::min(ellipseHeight, rect.Height()));
}

void TXCanvas::Ellipse(const TXRect& rect) {
    if (rect.IsEmpty() || ClipRect().IsEmpty() || (!PenDrawn() && !BrushDrawn())) return;
    DoFigure(Figure::Ellipse, rect, 0, 0);
}

void TXCanvas::Polygon(const std::vector<TXPoint>& points) {
    // Fewer than two points draws nothing.
    if (points.size() < 2 || ClipRect().IsEmpty() || (!PenDrawn() && !BrushDrawn())) return;
    DoPolygon(points);
}

void TXCanvas::LineTo(int32_t x, int32_t y) {
    // The pen position moves to the end point even when Line draws nothing.
    Line(m_penPos.X, m_penPos.Y, x, y);
    m_penPos = {x, y};
}

void TXCanvas::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // A zero-length line, an invisible pen or an empty clip draws nothing.
    if (!PenDrawn() || (x1 == x2 && y1 == y2) || ClipRect().IsEmpty()) return;
    const int32_t w = PenWidth(), h = w / 2;
    if (y1 == y2) {
        // The start pixel is drawn and the end pixel is not, in either direction. From x = 5 to x
        // = 2, from is 3 and to is 6, so pixels 3, 4 and 5 are drawn.
        const int32_t from = x1 < x2 ? x1 : x2 + 1, to = x1 < x2 ? x2 : x1 + 1;
        // The band is the pen width thick, placed as in Rectangle: h above the line and w − h
        // below, counting the line's own row.
        FillRect({from, y1 - h, to, y1 - h + w}, m_pen.Color);
    } else if (x1 == x2) {
        const int32_t from = y1 < y2 ? y1 : y2 + 1, to = y1 < y2 ? y2 : y1 + 1;
        FillRect({x1 - h, from, x1 - h + w, to}, m_pen.Color);
    } else {
        // Only slanted lines reach the implementation's line drawing; straight ones are plain
        // fills.
        DoLine({x1, y1}, {x2, y2});
    }
}

void TXCanvas::DrawBitmap(int32_t x, int32_t y, const TXBitmap& source, bool useAlpha) {
    // Draws at the bitmap's own size by stretching to a rectangle of exactly that size.
    StretchBitmap(TXRect::FromSize(x, y, source.Width(), source.Height()), source, useAlpha);
}

void TXCanvas::StretchBitmap(const TXRect& dest, const TXBitmap& source, bool useAlpha) {
    // A bitmap is never drawn onto itself. Alpha is used only when asked for and only when the
    // source has 32 bits per pixel.
    if (source.Empty() || dest.IsEmpty() || &source == &m_bitmap || ClipRect().IsEmpty()) return;
    DoStretchBitmap(dest, source, useAlpha && source.BitsPerPixel() == 32);
}

int32_t TXCanvas::FormatRichText(const std::string& text, int32_t width, int32_t maxHeight, TXBitmap& out,
                                 TXColor background, bool* cut) {
    bool wasCut = false;
    int32_t height = 0;
    // With no room or no text, the output is an empty 32-bit bitmap and the height is 0. Any
    // non-empty text counts as cut in that case.
    if (width <= 0 || maxHeight <= 0 || text.empty()) {
        out.SetSize(0, 0, 32);
        wasCut = !text.empty();
    } else {
        height = DoFormatRichText(text, width, maxHeight, out, background, wasCut);
        // A failed or empty layout is also reported as height 0 with an empty bitmap, but the cut
        // flag set by the layout is kept.
        if (height <= 0 || out.Empty()) {
            out.SetSize(0, 0, 32);
            height = 0;
        }
    }
    // The cut result is optional; a null pointer skips it.
    if (cut) *cut = wasCut;
    return height;
}

namespace {
TXCanvasFactory& Factory() {
    // A function-local static: one factory for the whole program, created on first use.
    static TXCanvasFactory factory;
    return factory;
}
}  // namespace

void SetCanvasFactory(TXCanvasFactory factory) {
    // Replaces any earlier factory.
    Factory() = std::move(factory);
}

bool HasCanvasFactory() {
    // True once a non-empty callable has been set.
    return static_cast<bool>(Factory());
}

std::unique_ptr<TXCanvas> CreateCanvas(TXBitmap& bitmap) {
    // Without a factory no canvas can be made, and the caller gets null.
    return Factory() ? Factory()(bitmap) : nullptr;
}

}  // namespace vx
