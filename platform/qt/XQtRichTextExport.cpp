// The Qt text document back to the rich-text document model, and HTML through Qt's text document. Needs
// only Qt's GUI library and vexa_rtf (the HTML fuzz target builds it on its own).
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "vexa/media/XBitmap.h"
#include "vexa/platform/XQtRichText.h"

namespace vx {

namespace {

// Pictures of a page: data: addresses and local files, never the network.
class HtmlDocument : public QTextDocument {
protected:
    // Only image resources are served. A data: address is split at its first comma. If the header
    // ends in ";base64", the payload is percent-decoded and then base64-decoded; otherwise it is
    // only percent-decoded. Other names are resolved against the base URL, and only regular local
    // files are read. Anything over 32 MiB (32<<20 bytes), or that fails to decode, returns an
    // empty variant, which means no picture.
    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource) return {};
        if (name.scheme() == QLatin1String("data")) {
            const QString text = name.toString(QUrl::FullyEncoded);
            const qsizetype comma = text.indexOf(QLatin1Char(','));
            if (comma < 0) return {};
            const QString header = text.left(comma);
            // The fully encoded form is percent-escaped ASCII, so the Latin-1 conversion loses
            // nothing before the bytes are decoded.
            const QByteArray payload = text.mid(comma + 1).toLatin1();
            const QByteArray bytes = header.endsWith(QLatin1String(";base64"))
                                         ? QByteArray::fromBase64(QByteArray::fromPercentEncoding(payload))
                                         : QByteArray::fromPercentEncoding(payload);
            QImage image;
            if (bytes.size() > (32 << 20) || !image.loadFromData(bytes)) return {};
            return image;
        }
        const QUrl resolved = baseUrl().resolved(name);
        if (!resolved.isLocalFile()) return {};
        const QFileInfo file(resolved.toLocalFile());
        if (!file.isFile() || file.size() > (32 << 20)) return {};
        QImage image;
        if (!image.load(file.filePath())) return {};
        return image;
    }
};

// Converts pixels at the given dpi to twips at 1440 per inch, rounded and clamped to the int32
// range. For example, 48 px at 96 dpi gives 48·1440/96 = 720 twips.
int32_t Twips(qreal pixels, int dpi) {
    return static_cast<int32_t>(std::clamp<double>(std::lround(pixels * 1440.0 / dpi), INT32_MIN, INT32_MAX));
}

// Packs the colour as 0x00BBGGRR with red in the low byte: pure red (255,0,0) becomes 0x0000FF.
TXColor FromQColor(const QColor& c) {
    return static_cast<TXColor>(c.red() | c.green() << 8 | c.blue() << 16);
}

// Accepts a QImage, then a QPixmap, then raw bytes to decode. A null QImage falls through to the
// pixmap test, and anything else yields a null image.
QImage ResourceImage(const QTextDocument& doc, const QString& name) {
    const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(name));
    if (v.canConvert<QImage>()) {
        QImage image = v.value<QImage>();
        if (!image.isNull()) return image;
    }
    if (v.canConvert<QPixmap>()) return v.value<QPixmap>().toImage();
    if (v.typeId() == QMetaType::QByteArray) {
        QImage image;
        image.loadFromData(v.toByteArray());
        return image;
    }
    return {};
}

// Turns each block of a QTextDocument into one TXRichParagraph, in document order. The dpi
// converts pixel measures into twips and font sizes, and a dpi of 0 or less becomes 96. The
// document is held by reference and must outlive the Reader.
class Reader {
public:
    Reader(const QTextDocument& doc, int dpi) : m_doc(doc), m_dpi(dpi > 0 ? dpi : 96) {}

    TXRichDocument Read() {
        TXRichDocument rich;
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next())
            rich.Paragraphs.push_back(Paragraph(block));
        return rich;
    }

private:
    TXRichParagraph Paragraph(const QTextBlock& block) {
        TXRichParagraph para;
        const QTextBlockFormat f = block.blockFormat();
        // Centre is tested first, so it wins if several bits are set. Left alignment, or none,
        // leaves the paragraph's default alignment.
        const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            para.Align = raCenter;
        else if (align & Qt::AlignJustify)
            para.Align = raJustify;
        else if (align & Qt::AlignRight)
            para.Align = raRight;
        para.Bullet = block.textList() != nullptr;
        // The stored twip indents are trusted only while MarginsProperty still matches the current
        // margins text, for example "24 -12". If the margins were edited since, they are
        // recomputed from pixels.
        const QString margins = QStringLiteral("%1 %2").arg(f.leftMargin()).arg(f.textIndent());
        if (f.hasProperty(MarginsProperty) && f.stringProperty(MarginsProperty) == margins) {
            para.LeftIndent = f.intProperty(LeftIndentProperty);
            para.FirstIndent = f.intProperty(FirstIndentProperty);
        } else {
            qreal left = f.leftMargin();
            // A list adds its indent level times the document's indentWidth: level 1 with an
            // indentWidth of 40 px adds 600 twips at 96 dpi. Bulleted paragraphs get no first-line
            // indent.
            if (const QTextList* list = block.textList())
                left += list->format().indent() * m_doc.indentWidth();
            para.LeftIndent = Twips(left, m_dpi);
            para.FirstIndent = para.Bullet ? 0 : Twips(f.textIndent(), m_dpi);
        }
        para.RightIndent = Twips(f.rightMargin(), m_dpi);
        para.SpaceBefore = Twips(f.topMargin(), m_dpi);
        para.SpaceAfter = Twips(f.bottomMargin(), m_dpi);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                // An image fragment of length n stands for n copies of the same picture, so each
                // one is added separately.
                for (int i = 0; i < fragment.length(); ++i) Picture(para, format.toImageFormat());
                continue;
            }
            TXRichRun run;
            run.Text = Text(fragment.text());
            // A fragment left empty after Text strips it is dropped.
            if (run.Text.empty()) continue;
            run.Format = CharFormat(format);
            if (format.isAnchor()) run.Link = format.anchorHref().toStdString();
            // Qt can split equal text into several fragments. A run is merged into the previous
            // one when that one is text with the same format and link, so the output does not
            // depend on how the text was split.
            if (!para.Runs.empty()) {
                TXRichRun& last = para.Runs.back();
                if (!last.IsPicture() && last.Format == run.Format && last.Link == run.Link) {
                    last.Text += run.Text;
                    continue;
                }
            }
            para.Runs.push_back(std::move(run));
        }
        return para;
    }

    // Line separators become '\n', while object replacement and paragraph separator characters are
    // removed. The result is UTF-8.
    static std::string Text(QString text) {
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        text.remove(QChar::ObjectReplacementCharacter);
        text.remove(QChar::ParagraphSeparator);
        return text.toStdString();
    }

    // Uses the first of fontFamilies. If FontFamilyProperty still equals that family, the name
    // stored in FontNameProperty is exported instead of the family.
    TXRichCharFormat CharFormat(const QTextCharFormat& f) const {
        TXRichCharFormat r;
        QString family;
        const QVariant families = f.fontFamilies();
        if (families.canConvert<QStringList>() && !families.toStringList().isEmpty())
            family = families.toStringList().first();
        // (fontFamily() fails on an empty list of families: it is not asked.)
        if (!family.isEmpty()) {
            if (f.hasProperty(FontFamilyProperty) && f.stringProperty(FontFamilyProperty) == family)
                r.FontName = f.stringProperty(FontNameProperty).toStdString();
            else
                r.FontName = family.toStdString();
        }
        // A stored charset is clamped to −1..255.
        if (f.hasProperty(CharsetProperty)) r.Charset = std::clamp(f.intProperty(CharsetProperty), -1, 255);
        // Sizes are in half-points. A stored SizeProperty is reused while PixelSizeProperty still
        // equals the key. Otherwise pixels convert as key·144/dpi (16 px at 96 dpi gives 24), and
        // points double (10.5 pt gives 21). A key of 0 leaves the size unset.
        const int key = RichTextSizeKey(f);
        if (f.hasProperty(PixelSizeProperty) && f.intProperty(PixelSizeProperty) == key) {
            r.Size = std::clamp(f.intProperty(SizeProperty), 0, 32767);
        } else if (key > 0) {  // pixels
            r.Size = static_cast<int32_t>(std::clamp<double>(std::lround(key * 144.0 / m_dpi), 1, 32767));
        } else if (key < 0) {  // points
            r.Size = static_cast<int32_t>(std::clamp<double>(std::lround(f.fontPointSize() * 2), 1, 32767));
        }
        r.Bold = f.fontWeight() >= QFont::DemiBold;
        r.Italic = f.fontItalic();
        // Underline and colour are dropped when the link properties mark them as coming from a
        // link.
        r.Underline = (f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline) &&
                      !f.boolProperty(LinkUnderlineProperty);
        r.Strike = f.fontStrikeOut();
        if (f.foreground().style() != Qt::NoBrush && !f.boolProperty(LinkColorProperty))
            r.Color = FromQColor(f.foreground().color());
        if (f.background().style() != Qt::NoBrush) r.Highlight = FromQColor(f.background().color());
        return r;
    }

    // Every picture is re-encoded as PNG. If the resource is missing or the encoding fails, the
    // picture is silently left out.
    void Picture(TXRichParagraph& para, const QTextImageFormat& f) {
        const QImage image = ResourceImage(m_doc, f.name());
        if (image.isNull()) return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return;
        TXRichRun run;
        run.Picture.DataClass = kPngClass;
        run.Picture.Bytes.assign(png.constData(), static_cast<size_t>(png.size()));
        run.Picture.PixelWidth = image.width();
        run.Picture.PixelHeight = image.height();
        qreal width = f.width(), height = f.height();
        // An unsized picture is one whose format size still equals its pixel size, and it keeps no
        // twip size.
        const bool unsized =
            f.boolProperty(UnsizedPictureProperty) && width == image.width() && height == image.height();
        if (!unsized) {
            if (width <= 0 && height <= 0) {
                width = image.width();
                height = image.height();
            } else if (width <= 0) {
                width = height * image.width() / std::max(1, image.height());
            } else if (height <= 0) {
                height = width * image.height() / std::max(1, image.width());
            }
            run.Picture.WidthTwips = Twips(width, m_dpi);
            run.Picture.HeightTwips = Twips(height, m_dpi);
        }
        if (f.isAnchor()) run.Link = f.anchorHref().toStdString();
        para.Runs.push_back(std::move(run));
    }

    const QTextDocument& m_doc;
    int m_dpi;
};

}  // namespace

void ChangeCharFormat(QTextCursor& cursor, const std::function<void(QTextCharFormat&)>& change) {
    if (!cursor.hasSelection()) {
        QTextCharFormat format = cursor.charFormat();
        change(format);
        cursor.setCharFormat(format);
        return;
    }
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    struct Piece {
        int From, To;
        QTextCharFormat Format;
    };
    std::vector<Piece> pieces;
    const QTextDocument& doc = *cursor.document();
    for (QTextBlock block = doc.findBlock(start); block.isValid() && block.position() < end;
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to) pieces.push_back({from, to, fragment.charFormat()});
        }
    // One edit block makes the whole change a single undo step.
    cursor.beginEditBlock();
    for (Piece& piece : pieces) {
        change(piece.Format);
        QTextCursor part(cursor.document());
        part.setPosition(piece.From);
        part.setPosition(piece.To, QTextCursor::KeepAnchor);
        part.setCharFormat(piece.Format);
    }
    cursor.endEditBlock();
}

// Returns pixels as a positive key, or hundredths of a point as a negative key (10.5 pt gives
// −1050), or 0 when neither is set. Opposite signs keep the two units from ever comparing equal.
int RichTextSizeKey(const QTextCharFormat& format) {
    // A pixel size wins over a point size, as in Qt's own font of the format.
    const int pixels = format.intProperty(QTextFormat::FontPixelSize);
    if (pixels > 0) return pixels;
    const double points = format.doubleProperty(QTextFormat::FontPointSize);
    return points > 0 ? -static_cast<int>(std::min<double>(std::lround(points * 100), INT32_MAX)) : 0;
}

TXRichDocument ReadTextDocument(const QTextDocument& doc, int dpi) {
    return Reader(doc, dpi).Read();
}

// The base URL is set before the HTML so that relative picture names resolve against it in
// loadResource.
TXRichDocument HtmlToRichDocument(const QString& html, const QUrl& base) {
    HtmlDocument doc;
    doc.setBaseUrl(base);
    doc.setHtml(html);
    return ReadTextDocument(doc);
}

}  // namespace vx
