/*
 * Wraps a bitmap's rows in a QImage sharing its memory and stride: non-32-bit bitmaps read as
 * three-byte BGR, 32-bit ones as ARGB or RGB by WithAlpha.
 */
#include "vexa/ui/XQtImages.h"

namespace vx {

QImage ImageView(const TXBitmap& bitmap, bool withAlpha) {
    if (bitmap.Empty()) return {};
    const QImage::Format format = bitmap.BitsPerPixel() != 32 ? QImage::Format_BGR888
                                  : withAlpha                 ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32;
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.Stride(), format);
}

}  // namespace vx
