// The two ways a page becomes a picture: the preview renderer (on-screen previews, the wallpaper of every
// monitor, the slide show) and the print renderer (printed pages and the bitmap the print dialog sends).
#pragma once

#include "vexa/design/XPage.h"

namespace vx {

class IXProgress;

// The page's size at a DPI (design units to pixels; DPI 0: the design units).
TXSize PagePixelSize(const TXPageObject& page, int dpi);

// Preview renderer: Bitmap becomes 32-bit, the page's size at the page's DPI, filled with its colour; with
// Relayout the page is marked for a new layout, with Relayout or Layout it is laid out at its DPI; then every
// item is painted in list order with the preview flag, and the items keep their buffers. False (Bitmap
// empty) when the page's size gives no picture.
bool RenderPreview(TXPageObject& page, TXBitmap& bitmap, bool relayout = true, bool layout = true);

// Print renderer: Bitmap becomes 24-bit at Dpi; the items free their buffers and pictures after painting; the
// background item is painted first, then every item in list order with the opaque-target flag (and the draft
// flag: pictures as placeholders). Progress (when given) steps once after the sizing, once after the layout,
// once after the background and once per item. False (Bitmap empty) when the size gives no picture.
bool RenderPrint(TXPageObject& page, TXBitmap& bitmap, int dpi, int sourceDpi, IXProgress* progress = nullptr,
                 bool draft = false);

}  // namespace vx
