// Rich text documents (vexa/rtf) as Qt text documents, for laying out and painting notes and the other rich
// texts with Qt's text engine.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextFormat>
#include <QUrl>
#include <functional>
#include <string>

#include "vexa/rtf/XRichText.h"

class QTextCursor;
class QTextDocument;

namespace vx {

// Fills Doc (emptied first) with Rich: paragraphs as blocks with their alignment, indents and spacing,
// bullet paragraphs as items of a disc list, runs with their font, size, styles and colours over Font as
// the default (the default text colour is the painter's), links as anchors in LinkColor (unless the run has
// a colour of its own) and underlined, pictures as image resources of the document decoded from their bytes
// (a picture that does not decode is left out). Twips and half-points become pixels at Dpi.
void BuildTextDocument(const TXRichDocument& rich, QTextDocument& doc, const QFont& font,
                       const QColor& linkColor = QColor(0, 0, 255), int dpi = 96);

// What BuildTextDocument keeps of the rich text in the formats' user properties, so that ReadTextDocument
// gives back what the text said where Qt's form of it differs (a font resolved to a metric-compatible face,
// a size rounded to pixels, a link's underline and colour, a bullet's indents) as long as the text keeps
// that form. The editors set CharsetProperty for the character set they choose.
enum TXRichTextProperty : int {
    FontNameProperty = QTextFormat::UserProperty + 1,  // the run's font name (string)
    FontFamilyProperty,                                // the family it became (string)
    CharsetProperty,                                   // the character set (int)
    SizeProperty,                                      // the size in half-points (int, 0 the default)
    PixelSizeProperty,                                 // the size it became (int, RichTextSizeKey)
    LinkUnderlineProperty,                             // underlined only as a link (bool)
    LinkColorProperty,                                 // coloured only as a link (bool)
    LeftIndentProperty,                                // the paragraph's left indent in twips (int)
    FirstIndentProperty,                               // its first line's indent in twips (int)
    MarginsProperty,                                   // the left margin and text indent they became (string)
    UnsizedPictureProperty,                            // a picture shown at its own size (bool)
};

// Changes the character format of every fragment the cursor selects (without a selection, the format the
// next typed characters get), each fragment keeping the rest of its own format.
void ChangeCharFormat(QTextCursor& cursor, const std::function<void(QTextCharFormat&)>& change);

// A format's font size as one number: pixels when positive, minus a hundred times the points when negative,
// 0 when it has none.
int RichTextSizeKey(const QTextCharFormat& format);

// The document model of a Qt text document, as BuildTextDocument's inverse: blocks as paragraphs (a block
// of a list is a bullet paragraph), fragments as runs with their font, size (points or pixels at Dpi),
// styles, colours and anchors, images as PNG pictures with their shown size. Characters of a format without
// a font family get an empty font name. Line separators become "\n".
TXRichDocument ReadTextDocument(const QTextDocument& doc, int dpi = 96);

// HTML read by Qt's text document into the document model; pictures come from data: addresses and files
// beside Base (nothing is fetched from the network).
TXRichDocument HtmlToRichDocument(const QString& html, const QUrl& base = {});
// The document as HTML through Qt's text document, its pictures written into the page as data: addresses.
std::string RichDocumentToHtml(const TXRichDocument& rich, const QFont& font);

}  // namespace vx
