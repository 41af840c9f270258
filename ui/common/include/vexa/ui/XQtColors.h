// Colour references (red in the low byte) as Qt colours and back, for the windows that let the user choose
// colours (the calendar editors, the layout page, the print dialog).
#pragma once

#include <QColor>

#include "vexa/core/XProperties.h"
#include "vexa/media/XColorRef.h"

namespace vx {

// A plain RGB reference as its colour; clNone, clDefault and system colours, which nothing draws, give an
// invalid colour.
inline QColor ToQColor(TXColor c) {
    return IsRgbColor(c) ? QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) : QColor();
}

// A colour as its RGB reference (its alpha is not kept); an invalid colour is clNone.
inline TXColor FromQColor(const QColor& c) {
    return c.isValid() ? static_cast<TXColor>(c.red() | c.green() << 8 | c.blue() << 16) : clNone;
}

}  // namespace vx
