// The fixed-metrics canvas: text as boxes, everything else drawn pixel by pixel.
#include "vexa/design/XFixedMetricsCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vexa/core/XStrings.h"
#include "vexa/media/XBitmap.h"

namespace vx {

namespace {

constexpr char32_t kEllipsis = 0x2026;

// Clips the rectangle to the bitmap and does nothing when the result is empty. The colour's low
// byte is red, the next green, the third blue, and they are stored in blue, green, red order. A
// 4-byte pixel also gets an opaque alpha of 255, so 0x0000FF writes 0, 0, 255 (and 255).
void Fill(TXBitmap& bitmap, const TXRect& rect, TXColor color) {
    const TXRect r = rect.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
    if (r.IsEmpty()) return;
    const uint32_t c = static_cast<uint32_t>(color);
    const uint8_t red = c & 0xFF, green = c >> 8 & 0xFF, blue = c >> 16 & 0xFF;
    const int bpp = bitmap.BytesPerPixel();
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        uint8_t* p = bitmap.ScanLine(y) + static_cast<size_t>(r.Left) * bpp;
        for (int32_t x = r.Left; x < r.Right; ++x, p += bpp) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            if (bpp == 4) p[3] = 255;
        }
    }
}

// One laid-out line: its characters and their widths (tabs expanded).
struct TextLine {
    std::u32string chars;
    // Pixel width of chars as measured by Layout::Width. Make sets it, and Ellipsize rebuilds the
    // line through Make so that it stays in step with chars.
    int32_t width = 0;
};

// Lays text out on a fixed grid of m_cw-wide cells under the dt* flags: it splits paragraphs,
// wraps words and cuts lines with an ellipsis.
class Layout {
public:
    Layout(int32_t cw, uint32_t flags) : m_cw(cw), m_flags(flags) {}

    // Every character takes one cell. With dtExpandTabs a tab instead runs to the next multiple of
    // 8 cells, counted from x. With cw 6 the stop is 48: at x 10 a tab advances 38, and at x 48 it
    // advances a full 48.
    int32_t Advance(char32_t c, int32_t x) const {
        if (c == '\t' && (m_flags & dtExpandTabs)) {
            const int32_t stop = 8 * m_cw;
            return stop - x % stop;
        }
        return m_cw;
    }
    // Measures from x 0, so a tab's width depends on everything before it in the same string.
    int32_t Width(const std::u32string& s) const {
        int32_t x = 0;
        for (char32_t c : s) x += Advance(c, x);
        return x;
    }
    // The width is taken before s is moved into the line.
    TextLine Make(std::u32string s) const {
        TextLine l;
        l.width = Width(s);
        l.chars = std::move(s);
        return l;
    }
    // Cuts a line to fit MaxWidth with an ellipsis at its end.
    void Ellipsize(TextLine& line, int32_t maxWidth) const {
        while (!line.chars.empty() && Width(line.chars) + m_cw > maxWidth) line.chars.pop_back();
        // Drops characters until the rest plus one cell fits, then appends kEllipsis as one more
        // cell. With cw 6 and maxWidth 40, "abcdefgh" (48) keeps 5 characters (30) and becomes 36
        // wide. If not even the ellipsis fits, the line is just the ellipsis, wider than maxWidth.
        line = Make(line.chars + kEllipsis);
    }

    // Splits text into paragraphs at CR, LF or CRLF, or joins them with spaces under dtSingleLine.
    // It then wraps each paragraph under dtWordBreak and finally applies dtEndEllipsis, using
    // pitch as the line height for the line limit.
    std::vector<TextLine> Run(const std::u32string& text, int32_t maxWidth, int32_t maxHeight,
                              int32_t pitch) const {
        // Starts with one empty paragraph, so text without line breaks still yields exactly one.
        std::vector<std::u32string> paragraphs(1);
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            if (c == '\r' || c == '\n') {
                if (m_flags & dtSingleLine) {
                    paragraphs.back() += ' ';
                    continue;
                }
                // A CR directly followed by LF counts as a single break.
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                paragraphs.emplace_back();
            } else {
                paragraphs.back() += c;
            }
        }
        // "a\n" gives {"a", ""} and keeps one line, and "\n" keeps one empty line. Empty text
        // gives no lines at all.
        if (text.empty() || (!(m_flags & dtSingleLine) && paragraphs.size() > 1 && paragraphs.back().empty()))
            paragraphs.pop_back();  // no lines for an empty text, none after a closing line break
        std::vector<TextLine> lines;
        for (const std::u32string& para : paragraphs) {
            // Unwrapped lines keep their full width here, even past maxWidth; only dtEndEllipsis
            // shortens them later.
            if (!(m_flags & dtWordBreak) || (m_flags & dtSingleLine)) {
                lines.push_back(Make(para));
                continue;
            }
            std::u32string current;
            size_t start = 0;
            // Words are split at every single space, so runs of spaces give empty words that keep
            // those spaces. An empty paragraph still yields one empty line.
            while (start <= para.size()) {
                size_t end = para.find(' ', start);
                if (end == std::u32string::npos) end = para.size();
                const std::u32string word = para.substr(start, end - start);
                // A word too wide for any line is taken whole when current is empty. With cw 6 and
                // maxWidth 30, "ab cd ef" gives "ab cd" (30) and then "ef".
                const std::u32string candidate = current.empty() ? word : current + U' ' + word;
                if (current.empty() || Width(candidate) <= maxWidth) {
                    current = candidate;
                } else {
                    lines.push_back(Make(current));
                    current = word;
                }
                // After the last word end equals the size, so start passes it and the loop ends.
                start = end + 1;
            }
            lines.push_back(Make(current));
        }
        if (m_flags & dtEndEllipsis) {
            // Keeps maxHeight / pitch lines, at least one, and puts the ellipsis on the last line
            // kept even if that line fits. With maxHeight 25 and pitch 11, 2 lines remain.
            if ((m_flags & dtWordBreak) && pitch > 0) {
                const size_t fit = static_cast<size_t>(std::max(1, maxHeight / pitch));
                if (lines.size() > fit) {
                    lines.resize(fit);
                    Ellipsize(lines.back(), maxWidth);
                }
            }
            // Catches lines that are still too wide: unwrapped ones and over-long single words.
            for (TextLine& l : lines)
                if (l.width > maxWidth) Ellipsize(l, maxWidth);
        }
        return lines;
    }

private:
    int32_t m_cw;
    uint32_t m_flags;
};

// Draws laid-out lines as boxes into Bitmap within Clip.
void DrawLines(TXBitmap& bitmap, const TXRect& clip, const std::vector<TextLine>& lines, const Layout& layout,
               const TXRect& rect, uint32_t flags, int32_t cw, int32_t ch, TXColor color, bool background,
               TXColor backColor) {
    // Lines are stacked at the character height with no extra leading.
    const int32_t pitch = ch;
    const int32_t blockHeight = pitch * static_cast<int32_t>(lines.size());
    int32_t y = rect.Top;
    // dtBottom wins over dtVCenter. A block taller than rect starts above it and is cut by clip.
    if (flags & dtBottom)
        y = rect.Bottom - blockHeight;
    else if (flags & dtVCenter)
        y = rect.Top + (rect.Height() - blockHeight) / 2;
    for (const TextLine& l : lines) {
        int32_t x = rect.Left;
        if (flags & dtRight)
            x = rect.Right - l.width;
        else if (flags & dtCenter)
            x = rect.Left + (rect.Width() - l.width) / 2;
        // The background covers only the line's own width, not the whole rect.
        if (background) Fill(bitmap, TXRect::FromSize(x, y, l.width, pitch).Intersect(clip), backColor);
        int32_t at = 0;
        for (char32_t c : l.chars) {
            const int32_t advance = layout.Advance(c, at);
            // Each visible character is a solid box one pixel narrower than its cell and at least
            // 1 wide. With cw 6, boxes are 5 pixels with a 1-pixel gap. Spaces and tabs leave only
            // the background.
            if (c != ' ' && c != '\t' && TXCanvas::IsDrawableColor(color))
                Fill(bitmap, TXRect::FromSize(x + at, y, std::max(1, cw - 1), ch).Intersect(clip), color);
            at += advance;
        }
        y += pitch;
    }
}

std::u32string ToUtf32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) out += DecodeUtf8(s, i);
    return out;
}

// Drops HTML tags (keeping the line breaks they stand for) and decodes the common entities.
std::string HtmlToText(const std::string& html) {
    // An unmatched '<' ends the conversion, and everything after it is dropped.
    std::string out;
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const size_t end = html.find('>', i);
            if (end == std::string::npos) break;
            std::string tag = LowerAscii(html.substr(i + 1, end - i - 1));
            while (!tag.empty() && (tag.back() == '/' || tag.back() == ' ')) tag.pop_back();
            const std::string name = tag.substr(0, tag.find(' '));
            // The name is lowercased and trailing '/' and spaces are removed first, so "<BR />"
            // matches "br". Other tags vanish without a trace.
            if (name == "br" || name == "/p" || name == "/div" || name == "/li" ||
                (name.size() == 3 && name[0] == '/' && name[1] == 'h' && name[2] >= '1' && name[2] <= '6'))
                out += '\n';
            i = end + 1;
        } else if (html[i] == '&') {
            // Only decimal numeric entities are read. An unknown name, a missing ';' or a form
            // such as "&#x41;" gives 0, so the '&' is copied as is and scanning resumes after it.
            const size_t end = html.find(';', i);
            const std::string entity =
                end == std::string::npos ? std::string() : html.substr(i + 1, end - i - 1);
            char32_t c = 0;
            if (entity == "amp")
                c = '&';
            else if (entity == "lt")
                c = '<';
            else if (entity == "gt")
                c = '>';
            else if (entity == "quot")
                c = '"';
            else if (entity == "nbsp")
                c = 0xA0;
            else if (entity.size() > 1 && entity[0] == '#')
                c = static_cast<char32_t>(std::atol(entity.c_str() + 1));
            if (c != 0) {
                AppendUtf8(out, c);
                i = end + 1;
            } else {
                out += html[i++];
            }
        } else if (html[i] == '\r' || html[i] == '\n') {
            out += ' ';  // line breaks of the source are white space in HTML
            ++i;
        } else {
            out += html[i++];
        }
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// True only when the first non-white-space character is '<'; empty or blank text is false.
bool LooksLikeHtml(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '<';
}

}  // namespace

// A width below 1 becomes 1. A height of 0 or less becomes 0, which means "derive both from the
// font".
TXFixedMetricsCanvas::TXFixedMetricsCanvas(TXBitmap& bitmap, int32_t charWidth, int32_t charHeight)
    : TXCanvas(bitmap), m_charWidth(std::max(1, charWidth)), m_charHeight(std::max(0, charHeight)) {}

int32_t TXFixedMetricsCanvas::CharHeight() const {
    if (m_charHeight > 0) return m_charHeight;
    // Font heights may be negative, so the magnitude is used; a zero height falls back to 11.
    const int32_t h = std::abs(Font().Height);
    return h == 0 ? 11 : h;
}

int32_t TXFixedMetricsCanvas::CharWidth() const {
    // The stored width applies only together with a fixed height. Otherwise the width is half the
    // height, at least 1, so a font height of -14 gives cells of 7 by 14.
    return m_charHeight > 0 ? m_charWidth : std::max(1, CharHeight() / 2);
}

TXFontMetrics TXFixedMetricsCanvas::FontMetrics() {
    TXFontMetrics m;
    m.Height = CharHeight();
    // Ascent is (3h + 3) / 4 in integer division: h 11 gives 9 and 2, h 12 gives 9 and 3.
    m.Ascent = (3 * m.Height + 3) / 4;
    m.Descent = m.Height - m.Ascent;
    m.AverageCharWidth = CharWidth();
    return m;
}

TXSize TXFixedMetricsCanvas::TextExtent(const std::string& text) {
    // Counts code points, each one cell wide. Tabs and line breaks also count as one cell here,
    // unlike in DoDrawText.
    return {static_cast<int32_t>(ToUtf32(text).size()) * CharWidth(), CharHeight()};
}

void TXFixedMetricsCanvas::DoFillRect(const TXRect& rect, TXColor color) {
    Fill(Bitmap(), rect, color);
}

// Lays the text out against rect. dtCalcRect only resizes rect to the widest line and total
// height; both paths return that height, 0 for empty text.
int32_t TXFixedMetricsCanvas::DoDrawText(const std::string& text, TXRect& rect, uint32_t flags) {
    const int32_t cw = CharWidth(), ch = CharHeight();
    const Layout layout(cw, flags);
    const std::vector<TextLine> lines = layout.Run(ToUtf32(text), rect.Width(), rect.Height(), ch);
    const int32_t height = ch * static_cast<int32_t>(lines.size());
    if (flags & dtCalcRect) {
        int32_t width = 0;
        for (const TextLine& l : lines) width = std::max(width, l.width);
        rect.Right = rect.Left + width;
        rect.Bottom = rect.Top + height;
        return height;
    }
    // With dtNoClip only the canvas clip limits drawing, otherwise the clip is also cut to rect.
    const TXRect clip = (flags & dtNoClip) ? ClipRect() : ClipRect().Intersect(rect);
    DrawLines(Bitmap(), clip, lines, layout, rect, flags, cw, ch, Font().Color, BrushDrawn(), Brush().Color);
    return height;
}

void TXFixedMetricsCanvas::DoLine(TXPoint from, TXPoint to) {
    // Bresenham's line, the last point left out, each point a square as wide as the pen.
    const int32_t w = PenWidth(), h = w / 2;
    // from == to draws nothing. Each step may move x, y or both, so diagonals step once per pixel.
    const TXRect clip = ClipRect();
    int32_t x = from.X, y = from.Y;
    const int32_t dx = std::abs(to.X - x), dy = -std::abs(to.Y - y);
    const int32_t sx = x < to.X ? 1 : -1, sy = y < to.Y ? 1 : -1;
    int32_t err = dx + dy;
    while (x != to.X || y != to.Y) {
        Fill(Bitmap(), TXRect::FromSize(x - h, y - h, w, w).Intersect(clip), Pen().Color);
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void TXFixedMetricsCanvas::DoFigure(Figure figure, const TXRect& rect, int32_t ew, int32_t eh) {
    // The outline runs through the centres of the pixels Left .. Right − 1 and Top .. Bottom − 1; a pixel
    // belongs to the figure grown by D when its centre lies inside.
    const double l = rect.Left + 0.5, t = rect.Top + 0.5, r = rect.Right - 0.5, b = rect.Bottom - 0.5;
    // d grows the figure (negative shrinks it). For an ellipse the radii are half the
    // centre-to-centre span plus d. A rounded rectangle rejects points outside the grown box, and
    // with no positive corner radius it has square corners.
    auto inside = [&](int32_t px, int32_t py, double d) {
        const double x = px + 0.5, y = py + 0.5;
        if (figure == Figure::Ellipse) {
            const double rx = (r - l) / 2 + d, ry = (b - t) / 2 + d;
            if (rx <= 0 || ry <= 0) return false;
            const double u = (x - (l + r) / 2) / rx, v = (y - (t + b) / 2) / ry;
            return u * u + v * v <= 1.0;
        }
        if (x < l - d || x > r + d || y < t - d || y > b + d) return false;
        const double rx = ew / 2.0 + d, ry = eh / 2.0 + d;
        if (rx <= 0 || ry <= 0) return true;
        // The corner ellipses of the grown rectangle.
        const double cx = x < l + ew / 2.0 ? l + ew / 2.0 : x > r - ew / 2.0 ? r - ew / 2.0 : x;
        // Clamps the point to the inner rectangle of corner-ellipse centres. In the straight bands
        // one offset is 0, so the test passes there.
        const double cy = y < t + eh / 2.0 ? t + eh / 2.0 : y > b - eh / 2.0 ? b - eh / 2.0 : y;
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    };
    const int32_t w = PenWidth();
    // The pen band straddles the outline from -w/2 to +w/2; with w 2 that is -1 to 1. The brush
    // fills inside the band, or up to the outline when no pen is drawn.
    const double outer = PenDrawn() ? w / 2.0 : 0.0, inner = PenDrawn() ? -(w / 2.0) : 0.0;
    // Grows the scan by w on each side, more than the w/2 the outline can reach.
    const TXRect box =
        TXRect{rect.Left - w, rect.Top - w, rect.Right + w, rect.Bottom + w}.Intersect(ClipRect());
    for (int32_t y = box.Top; y < box.Bottom; ++y)
        for (int32_t x = box.Left; x < box.Right; ++x) {
            // Where the pen band and the fill overlap, the pen colour wins.
            if (PenDrawn() && inside(x, y, outer) && !inside(x, y, inner))
                Fill(Bitmap(), {x, y, x + 1, y + 1}, Pen().Color);
            else if (BrushDrawn() && inside(x, y, PenDrawn() ? inner : 0.0))
                Fill(Bitmap(), {x, y, x + 1, y + 1}, Brush().Color);
        }
}

void TXFixedMetricsCanvas::DoPolygon(const std::vector<TXPoint>& points) {
    const TXRect clip = ClipRect();
    if (BrushDrawn()) {
        // Even-odd rule at pixel centres.
        for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
            // Only rows inside the clip are scanned.
            const double cy = y + 0.5;
            std::vector<double> xs;
            for (size_t i = 0; i < points.size(); ++i) {
                const TXPoint a = points[i], b = points[(i + 1) % points.size()];
                // An edge counts only when exactly one end lies at or above the row centre.
                // Horizontal edges are skipped, and a vertex shared by two edges is counted once.
                if ((a.Y <= cy) == (b.Y <= cy)) continue;
                xs.push_back(a.X + (cy - a.Y) * (b.X - a.X) / double(b.Y - a.Y));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                // ceil(x - 0.5) is the first pixel whose centre is at or after x. Crossings 2.3
                // and 7.8 fill pixels 2 to 7.
                const auto from = static_cast<int32_t>(std::ceil(xs[i] - 0.5));
                const auto to = static_cast<int32_t>(std::ceil(xs[i + 1] - 0.5));
                Fill(Bitmap(), TXRect{from, y, to, y + 1}.Intersect(clip), Brush().Color);
            }
        }
    }
    // DoLine leaves out each edge's last point, but the next edge starts there, and the closing
    // edge ends on the first point. A zero-length edge is set as one pixel, since DoLine would
    // draw nothing.
    if (PenDrawn())
        for (size_t i = 0; i < points.size(); ++i) {
            const TXPoint a = points[i], b = points[(i + 1) % points.size()];
            if (a == b)
                Fill(Bitmap(), TXRect{a.X, a.Y, a.X + 1, a.Y + 1}.Intersect(clip), Pen().Color);
            else
                DoLine(a, b);
        }
}

// Nearest-neighbour scaling: each target pixel in the clipped dest reads the source pixel at the
// same fraction, computed in 64 bits. With dest height 200 and source 100, row 3 of dest reads
// source row 1.
void TXFixedMetricsCanvas::DoStretchBitmap(const TXRect& dest, const TXBitmap& source, bool useAlpha) {
    const TXRect r = dest.Intersect(ClipRect());
    TXBitmap& target = Bitmap();
    const int tb = target.BytesPerPixel(), sb = source.BytesPerPixel();
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        const auto sy = static_cast<int32_t>(int64_t{y - dest.Top} * source.Height() / dest.Height());
        const uint8_t* srow = source.ScanLine(sy);
        uint8_t* d = target.ScanLine(y) + static_cast<size_t>(r.Left) * tb;
        for (int32_t x = r.Left; x < r.Right; ++x, d += tb) {
            const auto sx = static_cast<int32_t>(int64_t{x - dest.Left} * source.Width() / dest.Width());
            const uint8_t* s = srow + static_cast<size_t>(sx) * sb;
            // Without useAlpha, a is 255, so the blend copies the source. With it, the fourth
            // source byte is the weight, rounded by +127 before the division by 255.
            const int a = useAlpha ? s[3] : 255;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
            if (tb == 4) d[3] = 255;
        }
    }
}

// Word-wraps text, converted first when it looks like HTML, into whole lines of at most maxHeight.
// No ellipsis is added; cut reports dropped lines. maxHeight 30 with ch 11 keeps 2 lines.
int32_t TXFixedMetricsCanvas::DoFormatRichText(const std::string& text, int32_t width, int32_t maxHeight,
                                               TXBitmap& out, TXColor background, bool& cut) {
    const int32_t cw = CharWidth(), ch = CharHeight();
    const uint32_t flags = dtWordBreak | dtExpandTabs;
    const Layout layout(cw, flags);
    std::vector<TextLine> lines =
        layout.Run(ToUtf32(LooksLikeHtml(text) ? HtmlToText(text) : text), width, maxHeight, ch);
    const size_t fit = std::min(lines.size(), static_cast<size_t>(maxHeight / ch));
    cut = fit < lines.size();
    lines.resize(fit);
    const int32_t height = ch * static_cast<int32_t>(fit);
    // Returns 0 without drawing when no line fits or the 32-bit bitmap cannot be sized.
    if (height == 0 || !out.SetSize(width, height, 32)) return 0;
    Fill(out, {0, 0, width, height}, background);
    DrawLines(out, {0, 0, width, height}, lines, layout, {0, 0, width, height}, flags, cw, ch, Font().Color,
              false, 0);
    return height;
}

}  // namespace vx
