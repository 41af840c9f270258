// Shared pieces of the design tests: an item that paints a plain colour, and a page renderer.
#pragma once

#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XDesign.h"
#include "vexa/design/XPage.h"
#include "vexa/media/XGradient.h"

namespace vx::test {

// Paints its whole rectangle in Fill (content) and, with UseBgAlpha, its background layer in Back.
class TXFillItem : public TXDesignItem {
    VX_CLASS(TXFillItem, TXDesignItem)
public:
    TXColor Fill = 0x0000FF, Back = clNone;
    bool Transparent = false;
    bool IsTransparent() const override { return Transparent; }
    void PaintBack(TXBitmap& bitmap, const TXRect& rect, int, TXColor) override {
        if (Back != clNone) FillRect(bitmap, rect, Back);
    }
    void PaintFront(TXBitmap& bitmap, const TXRect& rect, int, TXColor) override {
        FillRect(bitmap, {rect.Left + Inset, rect.Top + Inset, rect.Right - Inset, rect.Bottom - Inset},
                 Fill);
    }
    int Inset = 0;
};

// 0xRRGGBB of a pixel.
inline uint32_t Rgb(const TXBitmap& b, int x, int y) {
    return b.Pixel(x, y) & 0xFFFFFF;
}

// Lays the page out and paints it as the preview renderer does: a 32-bit bitmap filled with the page colour,
// then every item in list order.
inline TXBitmap RenderPage(TXPageObject& page, int dpi = 0, int flags = kPaintPreview, int bpp = 32) {
    page.Layout(dpi, 0);
    TXBitmap bitmap(page.PixelWidth(), page.PixelHeight(), bpp);
    FillRect(bitmap, {0, 0, bitmap.Width(), bitmap.Height()}, page.BgColor);
    for (int i = 0; i < page.ItemCount(); ++i)
        page.Item(i)->Paint(bitmap, {0, 0, bitmap.Width(), bitmap.Height()}, flags);
    return bitmap;
}

// A page of W × H pixels (DPI 0) with margins.
inline std::unique_ptr<TXPageObject> MakePage(int w, int h, int left = 0, int top = 0, int right = 0,
                                              int bottom = 0) {
    auto page = MakeOwned<TXPageObject>();
    page->ResizePage(w, h, left, top, right, bottom);
    return page;
}

}  // namespace vx::test
