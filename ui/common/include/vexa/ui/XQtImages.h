// Our bitmaps as Qt images, for the windows that show pictures.
#pragma once

#include <QImage>

#include "vexa/media/XBitmap.h"

namespace vx {

// A view of the bitmap's rows, no copy: valid while the bitmap lives and keeps its size (copy() it to keep
// it longer). 32-bit pixels are opaque unless WithAlpha, where their top byte is the alpha.
QImage ImageView(const TXBitmap& bitmap, bool withAlpha = false);

}  // namespace vx
