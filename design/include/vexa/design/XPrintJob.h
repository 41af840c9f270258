// How a rendered page goes onto a printer's paper: where the page lies in printer pixels, whether the whole
// picture is sent or only what carries ink, and the notes the user should read (a design scaled to fit other
// paper, a printer that reports no resolution). No printing service here: the printing code of the platform
// carries the plan out.
#pragma once

#include <string>
#include <vector>

#include "vexa/core/XGeometry.h"
#include "vexa/design/XPage.h"

namespace vx {

class TXBitmap;

// The resolution a page is printed at, and the one taken for a printer that reports none.
inline constexpr int kPrintDpi = 600;

// What the printing service says of the printer and its paper. A capability it cannot report is 0.
struct TXPrinterMetrics {
    int DpiX = 0, DpiY = 0;               // printer pixels per inch
    int PaperWidth = 0, PaperHeight = 0;  // the whole sheet, printer pixels
    int OffsetX = 0, OffsetY = 0;         // the printable area's corner on the sheet, printer pixels
    // Drawing starts at the sheet's corner (full-page printing), so the offsets are not taken off again.
    bool FullPage = true;
};

// One piece of the rendered picture and where it goes on the printer.
struct TXPrintCopy {
    TXRect Source;  // bitmap pixels
    TXRect Target;  // printer pixels
};

struct TXPrintPlan {
    TXRect Page;              // the design's page on the printer (printer pixels, drawing coordinates)
    bool WholeBitmap = true;  // the whole picture onto Page; otherwise Fill, then the Copies
    bool Fill = false;
    TXColor FillColor = 0xFFFFFF;
    TXRect FillArea;
    std::vector<TXPrintCopy> Copies;
    int DpiX = 0, DpiY = 0;  // the resolution used (the default one when the printer reported none)
    bool DefaultResolution = false;
    bool ScaledToFit = false;  // the design is larger than the paper and was shrunk onto it
    double Scale = 1.0;
    // What the user should be told, in words; empty when nothing is special.
    std::string Note() const;
};

// The page's size in printer pixels: Width and Height from hundredths of a millimetre to inches, times the
// printer's pixels per inch.
TXSize PrintPixelSize(const TXPageObject& page, int dpiX, int dpiY);

// Plans the transfer of Bitmap (the page rendered by the print renderer, after its layout) to the printer.
// The page's corner is the paper's corner; a page larger than the paper (an A4 design on Letter) is scaled
// to fit and centred. When the background item is not a plain colour (a picture, a border or a shadow), the
// whole bitmap is sent. Otherwise only what carries ink: the background colour, when it is neither white nor
// none, over the background's area (faded toward white by its Alpha), then the laid-out rectangle of every
// visible item other than the background that holds a pixel other than that colour.
TXPrintPlan PlanPrintTransfer(TXPageObject& page, const TXBitmap& bitmap, const TXPrinterMetrics& printer);

}  // namespace vx
