// Printing a design page through Qt's print support: the printer set up for the page (its paper size and
// orientation, 600 dpi, full-page drawing so the printable area's offsets are not taken off twice), and the
// page rendered by the print renderer and carried onto the printer as the print plan says.
#pragma once

#include <string>

#include "vexa/design/XPrintJob.h"

class QPrinter;

namespace vx {

class IXProgress;
class TXPageObject;

// The paper of the design (A4, Letter or a size of its own, in the design's orientation), Dpi, full page.
void SetupPrinterForPage(QPrinter& printer, const TXPageObject& page, int dpi = kPrintDpi);

struct TXPrintOutcome {
    bool Ok = false;
    std::string Error;  // what failed, in words, when not Ok
    std::string Note;   // what the user should know of a page that printed (scaled to fit, resolution)
    int JobId = 0;      // the printing service's number of the job, when it gives one
    TXPrintPlan Plan;
};

// Prints Page (composed, not necessarily laid out) as one page of a job named Title: renders it at Dpi
// (the draft switch shows pictures as placeholders), then sends the whole picture or only what carries ink.
// A printer of the CUPS scheduler gets the page as one PDF job, so that a printer that refuses it says why.
// Progress, when given, steps as the print renderer says and finishes when the job ends. A failure ends the
// job.
TXPrintOutcome PrintPageOn(QPrinter& printer, TXPageObject& page, const std::string& title,
                           int dpi = kPrintDpi, IXProgress* progress = nullptr, bool draft = false);

// Where a job went, for messages: the PDF file or the printer's name.
std::string PrinterTarget(const QPrinter& printer);

}  // namespace vx
