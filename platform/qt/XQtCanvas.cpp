/*
 * Draws the canvas with Qt. A TXQtCanvas paints straight into a TXBitmap's rows through a QPainter
 * on a QImage that wraps them; the wrapper is rebuilt whenever the bitmap's memory, size or depth
 * changes. Text goes through TextLayout, which splits, wraps and ellipsizes lines as the draw-text
 * flags ask and then places each line by the alignment flags. Font names are resolved once per
 * name, and the QFont is rebuilt only when the canvas font changes. Rich text is laid out in a
 * document that loads no files and rendered into a new 32-bit bitmap.
 */
#include "XQtCanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <memory>

#include "vexa/media/XBitmap.h"
#include "vexa/platform/XQtGui.h"
#include "vexa/platform/XQtRichText.h"

namespace vx {

namespace {

// Larger fonts are drawn at this height: glyphs of many thousand pixels serve no picture.
constexpr int kMaxFontPixels = 4096;
// Qt's text layout counts in 26.6 fixed point: wider lines are broken at this width.
constexpr int kMaxLineWidth = 1 << 24;

QColor ToQColor(TXColor color) {
    const auto c = static_cast<uint32_t>(color);
    // The low byte is red, then green, then blue; the top byte is ignored. Example: 0x00FF8000
    // gives red 0x00, green 0x80, blue 0xFF.
    return QColor(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
}

QString ToQString(const std::string& s) {
    // The explicit length means no strlen and keeps embedded NUL bytes.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QRect ToQRect(const TXRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

bool HaveGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A QImage over a bitmap's rows, without a copy. Reading only for a const bitmap.
QImage WrapRows(TXBitmap& b) {
    // 32-bit bitmaps wrap as RGB32, with the fourth byte ignored; others wrap as 24-bit BGR888.
    // The QImage does not own the rows, so the bitmap must outlive it and keep its rows in place.
    return QImage(b.ScanLine(0), b.Width(), b.Height(), b.Stride(),
                  b.BitsPerPixel() == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
}

QImage WrapRows(const TXBitmap& b, bool withAlpha) {
    // With withAlpha, a 32-bit source is read as ARGB32 so its fourth byte blends when drawn;
    // otherwise it is read as opaque RGB32.
    const QImage::Format format = b.BitsPerPixel() != 32 ? QImage::Format_BGR888
                                  : withAlpha            ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32;
    return QImage(b.ScanLine(0), b.Width(), b.Height(), b.Stride(), format);
}

QString ResolvedFamily(const QString& name) {
    // Keys are lower-cased, so "Arial" and "arial" share one entry.
    static QHash<QString, QString> cache;  // the main thread's
    const QString key = name.toLower();
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    // The installed list is taken once, so fonts installed later are not seen.
    static const QStringList installed = QFontDatabase::families();
    auto has = [](const QString& family) { return installed.contains(family, Qt::CaseInsensitive); };
    struct Alias {
        const char* name;
        const char* family;
    };
    static const Alias aliases[] = {
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"arial narrow", "Liberation Sans Narrow"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"tahoma", "DejaVu Sans"},
        {"verdana", "DejaVu Sans"},
        {"segoe ui", "DejaVu Sans"},
        {"ms sans serif", "DejaVu Sans"},
        {"microsoft sans serif", "DejaVu Sans"},
    };
    QString family = name;
    // An installed name is used as given. Otherwise a matching alias is tried, with DejaVu Sans as
    // the default. If the chosen family is not installed either, the original name is passed on
    // for fontconfig to substitute.
    if (name.isEmpty() || !has(name)) {
        family = QStringLiteral("DejaVu Sans");
        // Each alias name appears once in the table, so at most one entry matches the key.
        for (const Alias& a : aliases)
            if (key == QLatin1String(a.name) && has(QLatin1String(a.family)))
                family = QLatin1String(a.family);
        if (!has(family)) family = name;  // fontconfig's choice
    }
    // QFontInfo reports the family the font engine actually picked, so the cache holds real face
    // names.
    family = QFontInfo(QFont(family)).family();  // the face actually used
    cache.insert(key, family);
    return family;
}

// Lines of a text as DrawText lays them out.
struct TextLine {
    QString text;
    int width = 0;
};

class TextLayout {
public:
    TextLayout(const QFont& font, uint32_t flags) : m_font(font), m_flags(flags), m_metrics(font) {
        // NoWrap keeps an unwrapped line whole, and IncludeTrailingSpaces makes trailing blanks
        // count in its width.
        m_option.setWrapMode(QTextOption::NoWrap);
        m_option.setFlags(QTextOption::IncludeTrailingSpaces);
        // Tab stops every 8 average character widths; the max keeps the distance positive for a
        // font reporting width 0.
        m_option.setTabStopDistance(8.0 * std::max(1, m_metrics.averageCharWidth()));
    }

    int Pitch() const {
        // Ascent plus descent, plus the leading only with dtExternalLeading; a negative leading
        // counts as 0.
        return m_metrics.ascent() + m_metrics.descent() +
               ((m_flags & dtExternalLeading) ? std::max(0, m_metrics.leading()) : 0);
    }

    // One unwrapped line, laid out (its QTextLine at 0, 0).
    std::unique_ptr<QTextLayout> Lay(const QString& text) const {
        auto layout = std::make_unique<QTextLayout>(text, m_font);
        layout->setTextOption(m_option);
        layout->beginLayout();
        // A single createLine with no line width set puts the whole text on one line.
        layout->createLine();
        layout->endLayout();
        return layout;
    }
    int Width(const QString& text) const {
        // Rounded up so a box measured with this width does not cut the last pixel column.
        return static_cast<int>(std::ceil(Lay(text).get()->lineAt(0).naturalTextWidth()));
    }
    TextLine Make(const QString& text) const { return {text, Width(text)}; }
    void Ellipsize(TextLine& line, const QString& more, int maxWidth) const {
        // When more is given, the next line's text is appended after a space, so the elided result
        // always ends in an ellipsis marking the cut text. The line is then measured again.
        const QFontMetricsF metrics(m_font);
        line = Make(metrics.elidedText(more.isEmpty() ? line.text : line.text + QLatin1Char(' ') + more,
                                       Qt::ElideRight, std::max(0, maxWidth)));
    }

    std::vector<TextLine> Run(QString text, int maxWidth, int maxHeight) const {
        // Without dtExpandTabs, each tab becomes one space.
        if (!(m_flags & dtExpandTabs)) text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        QStringList paragraphs;
        if (m_flags & dtSingleLine) {
            // Single-line mode turns every line break into a space, leaving one paragraph.
            text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            paragraphs << text;
        } else {
            // CRLF is folded first, then lone CR, so "a\r\nb" gives two paragraphs, not three.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
                .replace(QLatin1Char('\r'), QLatin1Char('\n'));
            paragraphs = text.split(QLatin1Char('\n'));
            // A final newline adds no empty line: "a\n" is one line, and "\n" alone is one empty
            // line.
            if (paragraphs.size() > 1 && paragraphs.back().isEmpty()) paragraphs.removeLast();
        }
        // An empty text gives no lines, so DoDrawText reports height 0.
        if (text.isEmpty()) return {};
        std::vector<TextLine> lines;
        for (const QString& para : paragraphs) {
            // Without word breaking, or in single-line mode, each paragraph is one line of any
            // width. An empty paragraph still takes a line's pitch.
            if (!(m_flags & dtWordBreak) || (m_flags & dtSingleLine) || para.isEmpty()) {
                lines.push_back(Make(para));
                continue;
            }
            QTextLayout layout(para, m_font);
            QTextOption option = m_option;
            option.setWrapMode(QTextOption::WordWrap);
            // Wrapped lines drop IncludeTrailingSpaces, and the loop below strips trailing blanks,
            // so right alignment is not pushed left by spaces.
            option.setFlags({});
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                // The width is at least 1, so a zero or negative rect still lays out, and at most
                // kMaxLineWidth.
                l.setLineWidth(std::clamp(maxWidth, 1, kMaxLineWidth));
                QString part = para.mid(l.textStart(), l.textLength());
                while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
                lines.push_back({part, static_cast<int>(std::ceil(l.naturalTextWidth()))});
            }
            layout.endLayout();
        }
        if (m_flags & dtEndEllipsis) {
            const int pitch = Pitch();
            if ((m_flags & dtWordBreak) && pitch > 0) {
                // At least one line is kept. Example: maxHeight 50 and pitch 16 keep 3 lines, and
                // the 4th line's text forces an ellipsis on the 3rd.
                const size_t fit = static_cast<size_t>(std::max(1, maxHeight / pitch));
                if (lines.size() > fit) {
                    const QString more = lines[fit].text;
                    lines.resize(fit);
                    Ellipsize(lines.back(), more, maxWidth);
                }
            }
            // Any line still wider than maxWidth is elided too, wrapped or not.
            for (TextLine& l : lines)
                if (l.width > maxWidth) Ellipsize(l, QString(), maxWidth);
        }
        return lines;
    }

    // Draws the lines into Rect by the alignment flags.
    void Draw(QPainter& painter, const std::vector<TextLine>& lines, const TXRect& rect, TXColor color,
              bool background, TXColor backColor) const {
        const int pitch = Pitch();
        // The block height counts all lines. When it exceeds the rect, bottom or centre alignment
        // starts above Top.
        const int blockHeight = pitch * static_cast<int>(lines.size());
        // Example with dtVCenter: rect height 100 and 3 lines of pitch 20 give y = Top + 20.
        int y = rect.Top;
        if (m_flags & dtBottom)
            y = rect.Bottom - blockHeight;
        else if (m_flags & dtVCenter)
            y = rect.Top + (rect.Height() - blockHeight) / 2;
        painter.setFont(m_font);
        painter.setPen(ToQColor(color));
        for (const TextLine& line : lines) {
            int x = rect.Left;
            if (m_flags & dtRight)
                x = rect.Right - line.width;
            else if (m_flags & dtCenter)
                x = rect.Left + (rect.Width() - line.width) / 2;
            // The background covers only each line's own width and pitch, not the whole rect.
            if (background) painter.fillRect(QRect(x, y, line.width, pitch), ToQColor(backColor));
            // A colour that is not drawable still gets its background, but no text.
            if (TXCanvas::IsDrawableColor(color) && !line.text.isEmpty()) {
                std::unique_ptr<QTextLayout> layout = Lay(line.text);
                const QTextLine l = layout->lineAt(0);
                // The baseline at the font's ascent, whatever fallback faces did to the line.
                layout->draw(&painter, QPointF(x, y + m_metrics.ascent() - l.ascent()));
            }
            y += pitch;
        }
    }

private:
    QFont m_font;
    uint32_t m_flags;
    QFontMetrics m_metrics;
    QTextOption m_option;
};

// A document that reads no files: a rich text may name any, and Qt would load a picture it names from
// the file system. Pictures become blank (a transparent pixel stretched to their size), style sheets empty.
class TXRichTextDocument : public QTextDocument {
protected:
    QVariant loadResource(int type, const QUrl&) override {
        // Non-image resources, style sheets among them, come back as an empty string.
        if (type != QTextDocument::ImageResource) return QString();
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
};

}  // namespace

TXQtCanvas::TXQtCanvas(TXBitmap& bitmap) : TXCanvas(bitmap) {}

TXQtCanvas::~TXQtCanvas() {
    // The painter must end before the QImage it paints on is destroyed.
    if (m_painter.isActive()) m_painter.end();
}

QFont TXQtCanvas::MakeFont(const TXCanvasFont& font) {
    QFont f(ResolvedFamily(ToQString(font.Name)));
    // Smooth text uses grayscale antialiasing, never subpixel.
    f.setStyleStrategy(font.Quality == fqNonAntialiased
                           ? QFont::NoAntialias
                           : QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    f.setBold(font.Has(fsBold));
    f.setItalic(font.Has(fsItalic));
    f.setUnderline(font.Has(fsUnderline));
    f.setStrikeOut(font.Has(fsStrikeOut));
    // Height 0 means an 11-pixel character height, and other heights are clamped to
    // ±kMaxFontPixels. A negative height is a character height in pixels; a positive one is a cell
    // height.
    const int height = font.Height == 0 ? -11 : std::clamp(font.Height, -kMaxFontPixels, kMaxFontPixels);
    if (height < 0) {
        f.setPixelSize(-height);
    } else {
        // A cell height: the character height that gives a line of that height.
        f.setPixelSize(height);
        const QFontMetricsF m(f);
        const qreal cell = m.ascent() + m.descent();
        // Example: height 20, with a 20-pixel font whose ascent plus descent is 24, gives 400 / 24
        // = 16.67, rounded to 17 pixels. The product of the heights stays within int because of
        // the clamp.
        if (cell > 0)
            f.setPixelSize(std::clamp(static_cast<int>(std::lround(height * height / cell)), 1, height));
    }
    return f;
}

const QFont& TXQtCanvas::CurrentFont() {
    // The QFont is rebuilt only when the canvas font differs from the one it was last built from.
    if (!m_fontMade || !(m_fontKey == Font())) {
        m_fontKey = Font();
        m_font = MakeFont(m_fontKey);
        m_fontMade = true;
    }
    return m_font;
}

QPainter* TXQtCanvas::Painter() {
    TXBitmap& b = Bitmap();
    if (b.Empty()) {
        if (m_painter.isActive()) m_painter.end();
        return nullptr;
    }
    // The wrapper points at the old rows, so it is rebuilt when the bitmap's row address, size or
    // depth has changed.
    if (!m_painter.isActive() || m_rows != b.ScanLine(0) || m_width != b.Width() || m_height != b.Height() ||
        m_bpp != b.BitsPerPixel()) {
        if (m_painter.isActive()) m_painter.end();
        m_image = WrapRows(b);
        m_rows = b.ScanLine(0);
        m_width = b.Width();
        m_height = b.Height();
        m_bpp = b.BitsPerPixel();
        // A failed begin returns null, and every drawing call then does nothing.
        if (!m_painter.begin(&m_image)) return nullptr;
    }
    const TXRect clip = ClipRect();
    if (clip.IsEmpty()) return nullptr;
    // Clip and hints are set again on each call because DoDrawText may have narrowed the clip and
    // turned text antialiasing on.
    m_painter.setClipRect(ToQRect(clip));
    // Antialiasing and smooth scaling are off, so lines, figures and stretched bitmaps get hard
    // pixel edges.
    m_painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform, false);
    return &m_painter;
}

TXSize TXQtCanvas::TextExtent(const std::string& text) {
    const TextLayout layout(CurrentFont(), dtSingleLine);
    // Tabs become spaces as in single-line drawing; the height is one line pitch.
    return {layout.Width(ToQString(text).replace(QLatin1Char('\t'), QLatin1Char(' '))), layout.Pitch()};
}

TXFontMetrics TXQtCanvas::FontMetrics() {
    const QFontMetrics m(CurrentFont());
    TXFontMetrics r;
    r.Ascent = m.ascent();
    r.Descent = m.descent();
    r.Height = r.Ascent + r.Descent;
    r.ExternalLeading = std::max(0, m.leading());
    r.AverageCharWidth = m.averageCharWidth();
    return r;
}

void TXQtCanvas::DoFillRect(const TXRect& rect, TXColor color) {
    if (QPainter* p = Painter()) p->fillRect(ToQRect(rect), ToQColor(color));
}

int32_t TXQtCanvas::DoDrawText(const std::string& text, TXRect& rect, uint32_t flags) {
    const TextLayout layout(CurrentFont(), flags);
    const std::vector<TextLine> lines = layout.Run(ToQString(text), rect.Width(), rect.Height());
    const int32_t height = layout.Pitch() * static_cast<int32_t>(lines.size());
    // With dtCalcRect, the lines are laid out against the rect's width, the rect is set to the
    // widest line and the total height, and nothing is drawn.
    if (flags & dtCalcRect) {
        int32_t width = 0;
        for (const TextLine& l : lines) width = std::max(width, l.width);
        rect.Right = rect.Left + width;
        rect.Bottom = rect.Top + height;
        return height;
    }
    QPainter* p = Painter();
    if (!p) return height;
    // Unless dtNoClip is set, text is clipped to the rect as well as to the canvas clip.
    if (!(flags & dtNoClip)) {
        const TXRect clip = ClipRect().Intersect(rect);
        if (clip.IsEmpty()) return height;
        p->setClipRect(ToQRect(clip));
    }
    p->setRenderHint(QPainter::TextAntialiasing, Font().Quality != fqNonAntialiased);
    layout.Draw(*p, lines, rect, Font().Color, BrushDrawn(), Brush().Color);
    return height;
}

void TXQtCanvas::SetFigurePen(QPainter& painter) {
    if (!PenDrawn()) {
        painter.setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(Pen().Color));
    pen.setWidth(PenWidth() == 1 ? 0 : PenWidth());  // 0: the one-pixel cosmetic pen
    pen.setCapStyle(Qt::FlatCap);                    // the last point of a line is not drawn
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
}

void TXQtCanvas::DoLine(TXPoint from, TXPoint to) {
    QPainter* p = Painter();
    if (!p) return;
    SetFigurePen(*p);
    p->drawLine(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
}

void TXQtCanvas::DoFigure(Figure figure, const TXRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
    QPainter* p = Painter();
    if (!p) return;
    SetFigurePen(*p);
    p->setBrush(BrushDrawn() ? QBrush(ToQColor(Brush().Color)) : QBrush(Qt::NoBrush));
    // Through the centres of the edge pixels Left .. Right − 1 and Top .. Bottom − 1.
    const QRectF r(rect.Left + 0.5, rect.Top + 0.5, rect.Width() - 1, rect.Height() - 1);
    QPainterPath path;
    // Rounding radii are half the given ellipse width and height. Example: rect 10..20 gives a
    // path from 10.5 to 19.5, so the outline covers pixels 10 to 19.
    if (figure == Figure::Ellipse)
        path.addEllipse(r);
    else
        path.addRoundedRect(r, ellipseWidth / 2.0, ellipseHeight / 2.0);
    p->drawPath(path);
}

void TXQtCanvas::DoPolygon(const std::vector<TXPoint>& points) {
    QPainter* p = Painter();
    if (!p) return;
    SetFigurePen(*p);
    p->setBrush(BrushDrawn() ? QBrush(ToQColor(Brush().Color)) : QBrush(Qt::NoBrush));
    QPolygonF polygon;
    // Points move to pixel centres, as in DoFigure, so a one-pixel outline lands on the pixels
    // named.
    for (const TXPoint& pt : points) polygon << QPointF(pt.X + 0.5, pt.Y + 0.5);
    // With odd-even fill, regions where a self-intersecting polygon overlaps itself stay unfilled.
    p->drawPolygon(polygon, Qt::OddEvenFill);
}

void TXQtCanvas::DoStretchBitmap(const TXRect& dest, const TXBitmap& source, bool useAlpha) {
    QPainter* p = Painter();
    if (!p) return;
    const QImage image = WrapRows(source, useAlpha);
    // The whole source is scaled into dest; with smooth transforms off, this is nearest-neighbour
    // scaling.
    p->drawImage(ToQRect(dest), image, image.rect());
}

int32_t TXQtCanvas::DoFormatRichText(const std::string& text, int32_t width, int32_t maxHeight, TXBitmap& out,
                                     TXColor background, bool& cut) {
    TXRichTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(CurrentFont());
    // HTML when the text starts with a tag, else rich text of the rich-edit control or plain Windows-1252.
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && text[start] == '<')
        doc.setHtml(ToQString(text));
    else if (const TXRichDocument rich = ReadRichText(text); !rich.Empty())
        BuildTextDocument(rich, doc, CurrentFont());
    else
        return 0;  // nothing to show, as for an empty text
    doc.setTextWidth(width);
    const qreal full = doc.size().height();
    // cut is set whenever the full layout is taller than maxHeight.
    cut = full > maxHeight;
    qreal used = full;
    if (cut) {
        // The whole lines that fit.
        used = 0;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            if (!layout) continue;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const qreal bottom = layout->position().y() + line.y() + line.height();
                // Only lines whose bottom lies within maxHeight count, and the lowest such bottom
                // becomes the used height, so a partly visible line is dropped.
                if (bottom <= maxHeight) used = std::max(used, bottom);
            }
        }
    }
    // Example: lines of 30 pixels and maxHeight 100 give bottoms 30, 60, 90 and 120; used is 90,
    // so the height is 90.
    const int height = std::min(maxHeight, static_cast<int>(std::ceil(used)));
    // A non-positive height or a failed allocation returns 0 without drawing.
    if (height <= 0 || !out.SetSize(width, height, 32)) return 0;
    QImage image = WrapRows(out);
    // A background that is not drawable is filled white.
    image.fill(IsDrawableColor(background) ? ToQColor(background) : QColor(Qt::white));
    QPainter painter(&image);
    const bool smooth = Font().Quality != fqNonAntialiased;
    painter.setRenderHint(QPainter::TextAntialiasing, smooth);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(0, 0, width, height);
    QAbstractTextDocumentLayout::PaintContext context;
    // The text colour comes from the canvas font, or black when that colour is not drawable.
    context.palette.setColor(QPalette::Text,
                             IsDrawableColor(Font().Color) ? ToQColor(Font().Color) : Qt::black);
    context.clip = QRectF(0, 0, width, height);
    doc.documentLayout()->draw(&painter, context);
    return height;
}

void InstallQtCanvas() {
    SetCanvasFactory([](TXBitmap& bitmap) -> std::unique_ptr<TXCanvas> {
        if (!HaveGuiApplication()) return nullptr;  // Qt's fonts and painting need one
        return std::make_unique<TXQtCanvas>(bitmap);
    });
}

std::string ResolveFontFamily(const std::string& name) {
    // Without a QGuiApplication, the name comes back unchanged.
    if (!HaveGuiApplication()) return name;
    return ResolvedFamily(ToQString(name)).toStdString();
}

}  // namespace vx
