/*
 * Fills the two template boxes from embedded design files, and pairs each design with the
 * thumbnail at the same index. Layout thumbnails are read as kJpegClass images and print-template
 * thumbnails as kBitmapClass images.
 */
#include "vexa/resources/XBuiltInTemplates.h"

#include "vexa/media/XBitmap.h"
#include "vexa/resources/XBuiltInLayouts.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

namespace {

std::string Bytes(const TXEmbeddedFile& f) {
    return std::string(reinterpret_cast<const char*>(f.Data), f.Size);
}

void Fill(TXTemplatesBox& box, const std::vector<TXEmbeddedFile>& designs,
          const std::vector<TXEmbeddedFile>& thumbnails, const char* graphicClass) {
    // Cleared first, so loading again replaces the items instead of adding to them.
    box.Items.Clear();
    for (size_t i = 0; i < designs.size(); ++i) {
        // The item that Add returns is used as a TXTemplateItem.
        auto* item = static_cast<TXTemplateItem*>(box.Items.Add());
        item->SetName(DesignName(designs[i]));
        item->TemplateData().DataClass = ".txt";
        item->TemplateData().SetBytes(Bytes(designs[i]));
        // Designs past the end of the thumbnail list get no picture.
        if (i >= thumbnails.size()) continue;
        TXImageObject& picture = item->Data();
        const std::string bytes = Bytes(thumbnails[i]);
        int w = 0, h = 0;
        // If the image size cannot be read, the picture is left as Add made it, with no class or
        // bytes stored.
        if (!ImageSize(graphicClass, bytes, w, h)) continue;
        picture.DataClass = graphicClass;
        picture.SetBytes(bytes);
        picture.Width = w;
        picture.Height = h;
    }
}

}  // namespace

void LoadBuiltInTemplates(TXTemplatesBox& layouts, TXTemplatesBox& printTemplates) {
    Fill(layouts, BuiltInLayouts(), BuiltInLayoutThumbnails(), kJpegClass);
    Fill(printTemplates, BuiltInPrintTemplates(), BuiltInPrintThumbnails(), kBitmapClass);
}

}  // namespace vx
