// Rich text documents (vexa/rtf) as Qt text documents, for laying out and painting notes and the other rich
// texts with Qt's text engine.
#pragma once

#include <QColor>
#include <QFont>

#include "vexa/rtf/XRichText.h"

class QTextDocument;

namespace vx {

// Fills Doc (emptied first) with Rich: paragraphs as blocks with their alignment, indents and spacing,
// bullet paragraphs as items of a disc list, runs with their font, size, styles and colours over Font as
// the default (the default text colour is the painter's), links as anchors in LinkColor (unless the run has
// a colour of its own) and underlined, pictures as image resources of the document decoded from their bytes
// (a picture that does not decode is left out). Twips and half-points become pixels at Dpi.
void BuildTextDocument(const TXRichDocument& rich, QTextDocument& doc, const QFont& font,
                       const QColor& linkColor = QColor(0, 0, 255), int dpi = 96);

}  // namespace vx
