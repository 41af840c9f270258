/*
 * Plans how a rendered page bitmap is placed on a printer sheet. PlanPrintTransfer picks the
 * printer's resolution, or kPrintDpi when either axis is reported as zero or less. It sizes the
 * page in printer pixels from its hundredths-of-millimetre dimensions, shrinks it by one factor
 * and centres it when it overruns the paper, and moves the origin by the printable-area offset.
 * When the background is a plain colour, it lists a fill rectangle and one copy rectangle per
 * visible item instead of sending the whole bitmap. Note turns the plan's two flags into text for
 * the user.
 */
#include "vexa/design/XPrintJob.h"

#include <algorithm>
#include <cmath>

#include "vexa/design/XDesignItems.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XColorRef.h"

namespace vx {

namespace {

// 2540 hundredths of a millimetre make an inch; the result is rounded to the nearest pixel, e.g.
// 21000 (210 mm) at 300 dpi gives 2480.3, so 2480.
int32_t ToPrinter(int64_t hundredthsMm, int dpi) {
    return static_cast<int32_t>(std::llround(static_cast<double>(hundredthsMm) * dpi / 2540.0));
}

// Left and top round down and right and bottom round up, so the mapped rectangle always covers the
// whole scaled source; e.g. with sx = 2.5, Left 3 maps to 7 and Right 5 maps to 13 (12.5 rounded
// up).
TXRect MapRect(const TXRect& r, double sx, double sy, const TXRect& page) {
    auto x = [&](int32_t v) { return page.Left + static_cast<int32_t>(std::floor(v * sx)); };
    auto y = [&](int32_t v) { return page.Top + static_cast<int32_t>(std::floor(v * sy)); };
    auto x2 = [&](int32_t v) { return page.Left + static_cast<int32_t>(std::ceil(v * sx)); };
    auto y2 = [&](int32_t v) { return page.Top + static_cast<int32_t>(std::ceil(v * sy)); };
    return {x(r.Left), y(r.Top), x2(r.Right), y2(r.Bottom)};
}

// Whether every pixel of R is Color (24- or 32-bit bitmap).
bool AllOneColor(const TXBitmap& bitmap, const TXRect& r, TXColor color) {
    // Pixels are read as blue, green, red bytes, while the colour reference keeps red in its low
    // byte; an empty rectangle yields true.
    const int bytes = bitmap.BytesPerPixel();
    const uint8_t b = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, red = color & 0xFF;
    for (int y = r.Top; y < r.Bottom; ++y) {
        const uint8_t* p = bitmap.ScanLine(y) + static_cast<size_t>(r.Left) * bytes;
        for (int x = r.Left; x < r.Right; ++x, p += bytes)
            if (p[0] != b || p[1] != g || p[2] != red) return false;
    }
    return true;
}

// Moves each channel toward 255 by alpha/255, rounded; e.g. channel 200 at alpha 128 gives (25600
// + 32385 + 127) / 255 = 227.
TXColor FadeTowardWhite(TXColor color, int alpha) {
    auto channel = [alpha](uint32_t c) { return (alpha * c + (255 - alpha) * 255u + 127) / 255; };
    return channel(color & 0xFF) | channel((color >> 8) & 0xFF) << 8 | channel((color >> 16) & 0xFF) << 16;
}

}  // namespace

// Empty when neither flag is set; when both are set the two sentences are joined by a space.
std::string TXPrintPlan::Note() const {
    std::string note;
    if (DefaultResolution)
        note = "The printer does not report its resolution; the page is printed at " + std::to_string(DpiX) +
               " dpi.";
    if (ScaledToFit) {
        if (!note.empty()) note += ' ';
        // The percentage is rounded down, e.g. a Scale of 0.857 reads "85 %".
        note += "The design is larger than the paper; it is printed at " +
                std::to_string(static_cast<int>(std::floor(Scale * 100))) + " % to fit.";
    }
    return note;
}

TXSize PrintPixelSize(const TXPageObject& page, int dpiX, int dpiY) {
    return {ToPrinter(page.Width, dpiX), ToPrinter(page.Height, dpiY)};
}

TXPrintPlan PlanPrintTransfer(TXPageObject& page, const TXBitmap& bitmap, const TXPrinterMetrics& printer) {
    TXPrintPlan plan;
    plan.DpiX = printer.DpiX;
    plan.DpiY = printer.DpiY;
    // A missing value on either axis replaces both axes, so the page is never printed at two mixed
    // resolutions.
    if (plan.DpiX <= 0 || plan.DpiY <= 0) {
        plan.DpiX = plan.DpiY = kPrintDpi;
        plan.DefaultResolution = true;
    }
    TXSize size = PrintPixelSize(page, plan.DpiX, plan.DpiY);
    // Larger than the paper by more than a rounding (printing services keep paper sizes in whole points):
    // shrink by one factor and centre on the sheet.
    const int slackX = plan.DpiX / 72 + 2, slackY = plan.DpiY / 72 + 2;
    if (printer.PaperWidth > 0 && printer.PaperHeight > 0 && size.Width > 0 && size.Height > 0 &&
        (size.Width > printer.PaperWidth + slackX || size.Height > printer.PaperHeight + slackY)) {
        // The smaller ratio makes both sides fit; the new size is truncated, so it never exceeds
        // the paper.
        plan.Scale =
            std::min(double(printer.PaperWidth) / size.Width, double(printer.PaperHeight) / size.Height);
        plan.ScaledToFit = true;
        size = {static_cast<int32_t>(size.Width * plan.Scale),
                static_cast<int32_t>(size.Height * plan.Scale)};
    }
    int32_t left = 0, top = 0;
    if (plan.ScaledToFit) {
        // The page is centred only when it was scaled; otherwise it starts at the sheet's corner.
        left = (printer.PaperWidth - size.Width) / 2;
        top = (printer.PaperHeight - size.Height) / 2;
    }
    // Drawing coordinates start at the printable area's corner unless the printing is full-page.
    if (!printer.FullPage) {
        left -= printer.OffsetX;
        top -= printer.OffsetY;
    }
    plan.Page = TXRect::FromSize(left, top, size.Width, size.Height);
    // An empty bitmap gets only the placement; no background test, fill or copies are done.
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return plan;

    TXDBgItem* bg = page.BackgroundItem();
    // Any image, border or shadow returns the plan with WholeBitmap as the plan was constructed,
    // so the bitmap is sent as one piece.
    const bool plain =
        bg->ImagePosition == ipColorOnly && bg->BorderWidth == 0 && bg->ShadowDX == 0 && bg->ShadowDY == 0;
    if (!plain) return plan;
    plan.WholeBitmap = false;
    const double sx = double(plan.Page.Width()) / bitmap.Width(),
                 sy = double(plan.Page.Height()) / bitmap.Height();
    const TXRect whole{0, 0, bitmap.Width(), bitmap.Height()};
    // White paper needs no fill; with a fill, the fill colour becomes the colour items are tested
    // against.
    TXColor paper = 0xFFFFFF;
    const TXColor color = bg->BgColor;
    if (color != clNone && (color & 0xFFFFFF) != 0xFFFFFF && IsRgbColor(color)) {
        plan.Fill = true;
        // A background below full opacity is shown as the colour faded toward the white paper.
        plan.FillColor = bg->Alpha < 255 ? FadeTowardWhite(color, bg->Alpha) : color;
        plan.FillArea = MapRect(bg->GetBoundsRect().Intersect(whole), sx, sy, plan.Page);
        paper = plan.FillColor;
    }
    for (int i = 0; i < page.ItemCount(); ++i) {
        TXDesignItem* item = page.Item(i);
        if (item == bg || !item->Visible) continue;
        const TXRect source = item->GetBoundsRect().Intersect(whole);
        // An item whose bounds show only paper colour adds nothing to the sheet, so no copy is
        // listed for it.
        if (source.IsEmpty() || AllOneColor(bitmap, source, paper)) continue;
        plan.Copies.push_back({source, MapRect(source, sx, sy, plan.Page)});
    }
    return plan;
}

}  // namespace vx
