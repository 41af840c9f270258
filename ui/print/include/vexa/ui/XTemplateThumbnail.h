// A template's stored thumbnail as a Qt image, for the windows that list templates (the layout page, the
// print dialog).
#pragma once

#include <QImage>

#include "vexa/media/XBitmap.h"
#include "vexa/storage/XStreamObjects.h"
#include "vexa/ui/XQtImages.h"

namespace vx {

// Null when the template has no picture or it cannot be decoded.
inline QImage TemplateThumbnail(const TXTemplateItem& item) {
    TXBitmap bitmap;
    TXDecodeNotes notes;
    const TXImageObject& picture = item.Data();
    if (picture.Bytes().empty() || !DecodeImage(picture.DataClass, picture.Bytes(), bitmap, notes)) return {};
    return ImageView(bitmap).copy();
}

}  // namespace vx
