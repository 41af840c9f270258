// The built-in designs as the program lists them: template boxes whose items carry a design's text and its
// thumbnail (124 × 93 JPEG pictures of the wallpaper layouts, bitmaps of the print templates), rendered at
// build time.
#pragma once

#include <vector>

#include "vexa/resources/XEmbeddedFile.h"

namespace vx {

class TXTemplatesBox;

// In the order of the designs; a file's name is the design's name with ".jpg" or ".bmp".
const std::vector<TXEmbeddedFile>& BuiltInLayoutThumbnails();
const std::vector<TXEmbeddedFile>& BuiltInPrintThumbnails();

// Fills the boxes (emptied first) with one template item per built-in wallpaper layout and print template:
// Name, TemplateData (the stored page's text, data class ".txt") and Data (the thumbnail with its size).
void LoadBuiltInTemplates(TXTemplatesBox& layouts, TXTemplatesBox& printTemplates);

}  // namespace vx
