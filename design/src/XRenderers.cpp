/*
 * Renders a page into a bitmap, either as a 32-bit preview at the page's own DPI or as a 24-bit
 * print at a given DPI. Both paths size the target, fill it with the page colour, lay the page out
 * and paint every item in order. The print path also lays out afresh with buffer keeping turned
 * off, paints the background item first and advances a progress bar. It turns keeping back on when
 * it returns.
 */
#include "vexa/design/XRenderers.h"

#include "vexa/core/XProgress.h"
#include "vexa/media/XGradient.h"

namespace vx {

TXSize PagePixelSize(const TXPageObject& page, int dpi) {
    return {DesignToPixels(page.Width, dpi), DesignToPixels(page.Height, dpi)};
}

namespace {
// On a zero size or a failed allocation the bitmap is emptied, so no old pixels stay behind the
// false result.
bool SizeTarget(TXBitmap& bitmap, TXSize size, int bpp) {
    if (size.Width <= 0 || size.Height <= 0 || !bitmap.SetSize(size.Width, size.Height, bpp)) {
        bitmap.SetSize(0, 0, bpp);
        return false;
    }
    return true;
}
}  // namespace

bool RenderPreview(TXPageObject& page, TXBitmap& bitmap, bool relayout, bool layout) {
    if (!SizeTarget(bitmap, PagePixelSize(page, page.DPI), 32)) return false;
    FillRect(bitmap, {0, 0, bitmap.Width(), bitmap.Height()}, page.BgColor);
    if (relayout) page.SetNeedsLayout();
    // relayout marks the page as needing layout before laying it out; layout alone calls Layout
    // without marking it.
    if (relayout || layout) page.Layout(page.DPI, page.DPI);
    const TXRect whole{0, 0, bitmap.Width(), bitmap.Height()};
    for (int i = 0; i < page.ItemCount(); ++i) page.Item(i)->Paint(bitmap, whole, kPaintPreview);
    return true;
}

bool RenderPrint(TXPageObject& page, TXBitmap& bitmap, int dpi, int sourceDpi, IXProgress* progress,
                 bool draft) {
    auto step = [progress] {
        if (progress) progress->StepIt();
    };
    // Three steps (fill, layout, background) plus one per item equal the number of step() calls
    // below.
    if (progress) progress->SetMax(static_cast<uint32_t>(page.ItemCount()) + 3);
    if (!SizeTarget(bitmap, PagePixelSize(page, dpi), 24)) return false;
    FillRect(bitmap, {0, 0, bitmap.Width(), bitmap.Height()}, page.BgColor);
    step();
    // The destructor turns buffer keeping back on and asks for a new layout on every exit from
    // here on, exceptions included.
    struct KeepBuffersAgain {
        TXPageObject& page;
        ~KeepBuffersAgain() {
            page.SetKeepBuffers(true);
            page.SetNeedsLayout();
        }
    } restore{page};
    page.SetKeepBuffers(false);
    page.SetNeedsLayout();
    page.MarkAllDirty();
    page.Layout(dpi, sourceDpi);
    step();
    const int flags = kPaintOpaqueTarget | (draft ? kPaintDraft : 0);
    const TXRect whole{0, 0, bitmap.Width(), bitmap.Height()};
    // The background item is painted first, before the item loop.
    page.BackgroundItem()->Paint(bitmap, whole, flags);
    step();
    for (int i = 0; i < page.ItemCount(); ++i) {
        page.Item(i)->Paint(bitmap, whole, flags);
        step();
    }
    return true;
}

}  // namespace vx
