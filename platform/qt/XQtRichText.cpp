/*
 * Builds a QTextDocument from a TXRichDocument. Each paragraph becomes a block whose margins are
 * converted from twips to pixels. Each run becomes formatted text or an image held as a document
 * resource. Consecutive bullet paragraphs share one disc list. Custom format properties keep the
 * source values (font name, half-point size, indents, link styling) beside Qt's resolved ones.
 * RichDocumentToHtml builds the same document, puts the source fonts and point sizes back, and
 * inlines pictures as PNG data addresses before exporting HTML.
 */
#include "vexa/platform/XQtRichText.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <vector>

#include "vexa/media/XBitmap.h"
#include "vexa/platform/XQtGui.h"

namespace vx {

namespace {

QColor ToQColor(TXColor color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

bool HasColor(TXColor color) {
    // A colour counts as set only when its top byte is zero; any other value leaves Qt's default
    // in place.
    return (static_cast<uint32_t>(color) & 0xFF000000u) == 0;
}

// A picture's pixels as a QImage of its own (empty when the bytes do not decode).
QImage DecodePicture(const TXRichPicture& picture) {
    TXBitmap bitmap;
    if (!DecodeImage(picture.DataClass, picture.Bytes, bitmap) || bitmap.Empty()) return {};
    const QImage::Format format = bitmap.BitsPerPixel() == 32 ? QImage::Format_ARGB32 : QImage::Format_BGR888;
    // copy() gives the image its own pixels, because the bitmap holding the rows is destroyed when
    // this function returns.
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.Stride(), format).copy();
}

class Builder {
public:
    Builder(QTextDocument& doc, const QFont& font, const QColor& linkColor, int dpi)
        : m_doc(doc), m_font(font), m_linkColor(linkColor), m_dpi(dpi > 0 ? dpi : 96) {}

    void Build(const TXRichDocument& rich) {
        m_doc.clear();
        m_doc.setDefaultFont(m_font);
        QTextOption option = m_doc.defaultTextOption();
        option.setTabStopDistance(Pixels(720));  // the rich-edit control's default tab stops, half an inch
        m_doc.setDefaultTextOption(option);
        QTextCursor cursor(&m_doc);
        QTextList* list = nullptr;
        bool first = true;
        for (const TXRichParagraph& para : rich.Paragraphs) {
            const QTextBlockFormat block = BlockFormat(para);
            // A new document already has one empty block, so the first paragraph formats that
            // block instead of inserting another.
            if (first)
                cursor.setBlockFormat(block);
            else
                cursor.insertBlock(block, QTextCharFormat());
            first = false;
            if (para.Bullet) {
                // Consecutive bullet paragraphs join one list; any non-bullet paragraph ends it,
                // so the next bullet starts a new list.
                if (list) {
                    list->add(cursor.block());
                } else {
                    QTextListFormat format;
                    format.setStyle(QTextListFormat::ListDisc);
                    format.setIndent(0);  // the block's own margin leaves room for the bullet
                    list = cursor.createList(format);
                }
            } else {
                list = nullptr;
            }
            for (const TXRichRun& run : para.Runs) {
                if (run.IsPicture())
                    InsertPicture(cursor, run);
                else
                    cursor.insertText(Text(run.Text), CharFormat(run));
            }
        }
    }

private:
    // 1440 twips per inch: at 96 dpi, 720 twips is 48 pixels.
    qreal Pixels(int64_t twips) const { return static_cast<qreal>(twips) * m_dpi / 1440.0; }

    QTextBlockFormat BlockFormat(const TXRichParagraph& para) const {
        QTextBlockFormat format;
        static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                               Qt::AlignJustify};
        // An alignment past raJustify falls back to left; AlignAbsolute keeps left and right from
        // swapping in right-to-left text.
        format.setAlignment(aligns[para.Align <= raJustify ? para.Align : raLeft] | Qt::AlignAbsolute);
        qreal left = std::max<qreal>(0, Pixels(para.LeftIndent));
        qreal first = Pixels(para.FirstIndent);
        if (para.Bullet) {
            // The bullet hangs in the left indent (at least the control's usual quarter inch); the first line
            // starts with the others.
            left = std::max(left, Pixels(360));
            first = 0;
        }
        format.setLeftMargin(left);
        // A negative first indent cannot pull the first line past the page edge: with a left
        // margin of 48 and a first indent of -96, the indent becomes -48.
        format.setTextIndent(std::max(first, -left));
        format.setProperty(LeftIndentProperty, para.LeftIndent);
        format.setProperty(FirstIndentProperty, para.FirstIndent);
        // Records the resolved margin and indent as text, for example "48 -48".
        format.setProperty(MarginsProperty, QStringLiteral("%1 %2").arg(left).arg(format.textIndent()));
        format.setRightMargin(std::max<qreal>(0, Pixels(para.RightIndent)));
        format.setTopMargin(std::max<qreal>(0, Pixels(para.SpaceBefore)));
        format.setBottomMargin(std::max<qreal>(0, Pixels(para.SpaceAfter)));
        return format;
    }

    QTextCharFormat CharFormat(const TXRichRun& run) const {
        const TXRichCharFormat& f = run.Format;
        QFont font = m_font;
        if (!f.FontName.empty()) font.setFamilies({QString::fromStdString(ResolveFontFamily(f.FontName))});
        // The size is in half-points: Size 24 at 96 dpi gives 16 pixels (12 points), and never
        // less than 1.
        if (f.Size > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.Size * m_dpi / 144.0))));
        font.setBold(f.Bold);
        font.setItalic(f.Italic);
        font.setUnderline(f.Underline || !run.Link.empty());
        font.setStrikeOut(f.Strike);
        QTextCharFormat format;
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        // A run without a font or size of its own shows the default's, and keeps having none.
        format.setProperty(FontNameProperty, QString::fromStdString(f.FontName));
        format.setProperty(FontFamilyProperty, font.families().value(0, font.family()));
        if (f.Charset >= 0) format.setProperty(CharsetProperty, f.Charset);
        format.setProperty(SizeProperty, f.Size);
        format.setProperty(PixelSizeProperty, RichTextSizeKey(format));
        // An underline that comes only from the link is marked, so it can be told apart from one
        // the run asked for.
        if (!run.Link.empty() && !f.Underline) format.setProperty(LinkUnderlineProperty, true);
        if (HasColor(f.Color)) {
            format.setForeground(ToQColor(f.Color));
        } else if (!run.Link.empty()) {
            format.setForeground(m_linkColor);
            format.setProperty(LinkColorProperty, true);
        }
        if (HasColor(f.Highlight)) format.setBackground(ToQColor(f.Highlight));
        if (!run.Link.empty()) {
            format.setAnchor(true);
            format.setAnchorHref(QString::fromStdString(run.Link));
        }
        return format;
    }

    // Line breaks within a paragraph as Qt writes them.
    static QString Text(const std::string& utf8) {
        QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        return text;
    }

    void InsertPicture(QTextCursor& cursor, const TXRichRun& run) {
        const QImage image = DecodePicture(run.Picture);
        if (image.isNull()) return;
        qreal width = Pixels(run.Picture.WidthTwips), height = Pixels(run.Picture.HeightTwips);
        bool unsized = false;
        // With both sizes unset, the image's pixels are used; with one unset, the aspect ratio is
        // kept. For example, width 200 on a 400x100 image gives height 50. The decoded image is
        // non-null here, so neither division is by zero.
        if (width <= 0 && height <= 0) {
            width = image.width();
            height = image.height();
            unsized = true;
        } else if (width <= 0) {
            width = height * image.width() / image.height();
        } else if (height <= 0) {
            height = width * image.height() / image.width();
        }
        // Names are unique within one build, numbered from 1.
        const QString name = QStringLiteral("vexa-picture:%1").arg(++m_pictures);
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        format.setName(name);
        format.setWidth(width);
        format.setHeight(height);
        if (unsized) format.setProperty(UnsizedPictureProperty, true);
        if (!run.Link.empty()) {
            format.setAnchor(true);
            format.setAnchorHref(QString::fromStdString(run.Link));
        }
        cursor.insertImage(format);
    }

    QTextDocument& m_doc;
    QFont m_font;
    QColor m_linkColor;
    int m_dpi;
    int m_pictures = 0;
};

}  // namespace

void BuildTextDocument(const TXRichDocument& rich, QTextDocument& doc, const QFont& font,
                       const QColor& linkColor, int dpi) {
    Builder(doc, font, linkColor, dpi).Build(rich);
}

std::string RichDocumentToHtml(const TXRichDocument& rich, const QFont& font) {
    QTextDocument doc;
    BuildTextDocument(rich, doc, font);
    // The page names the text's own fonts and sizes in points, not the faces and pixels shown here.
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    // The stored font name replaces the resolved family, and a half-point size replaces the pixel
    // size as points: 24 becomes 12.
    ChangeCharFormat(all, [](QTextCharFormat& f) {
        if (!f.stringProperty(FontNameProperty).isEmpty())
            f.setFontFamilies(QStringList{f.stringProperty(FontNameProperty)});
        if (f.intProperty(SizeProperty) > 0) {
            f.clearProperty(QTextFormat::FontPixelSize);
            f.setFontPointSize(f.intProperty(SizeProperty) / 2.0);
        }
    });
    // The pictures go into the page as data: addresses (collected first: changing a format merges fragments).
    struct Picture {
        int Position, Length;
        QTextImageFormat Format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && it.fragment().charFormat().isImageFormat())
                pictures.push_back({it.fragment().position(), it.fragment().length(),
                                    it.fragment().charFormat().toImageFormat()});
    for (Picture& picture : pictures) {
        const QImage image =
            doc.resource(QTextDocument::ImageResource, QUrl(picture.Format.name())).value<QImage>();
        // A picture whose resource cannot be found keeps its old name.
        if (image.isNull()) continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The PNG bytes are inlined as base64, and the image is also registered under that name so
        // the document still resolves it.
        const QString name = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        picture.Format.setName(name);
        QTextCursor cursor(&doc);
        // Selects exactly the picture's fragment and gives it the renamed format.
        cursor.setPosition(picture.Position);
        cursor.setPosition(picture.Position + picture.Length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.Format);
    }
    return doc.toHtml().toStdString();
}

}  // namespace vx
