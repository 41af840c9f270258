/*
 * Prints a design page through Qt. The page is rendered into a 24-bit bitmap at the requested dpi.
 * A transfer plan built from the printer's own metrics then draws either the whole bitmap onto a
 * page rectangle, or a fill plus copies of parts of it. When built with CUPS, PrintPageOn paints
 * native printers' jobs into a temporary PDF and submits it as one CUPS job; every other output is
 * painted directly. Failures come back as an outcome with a readable error.
 */
#include "vexa/platform/XQtPrint.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#if VEXA_HAVE_CUPS
#include <cups/cups.h>
#endif

#include "vexa/core/XProgress.h"
#include "vexa/design/XRenderers.h"
#include "vexa/media/XBitmap.h"

namespace vx {

namespace {

QPageSize PageSizeOf(const TXPageObject& page) {
    const int32_t shorter = std::min(page.Width, page.Height), longer = std::max(page.Width, page.Height);
    // Page sizes are in hundredths of a millimetre, so 21030 x 29680 still counts as A4.
    auto near = [](int32_t a, int32_t b) { return std::abs(a - b) <= 50; };  // half a millimetre
    if (near(shorter, 21000) && near(longer, 29700)) return QPageSize(QPageSize::A4);
    if (near(shorter, 21590) && near(longer, 27940)) return QPageSize(QPageSize::Letter);
    // Any other size becomes an exact custom size with its shorter side first; SetupPrinterForPage
    // sets the orientation separately.
    return QPageSize(QSizeF(shorter / 100.0, longer / 100.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

QRect ToQRect(const TXRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

}  // namespace

void SetupPrinterForPage(QPrinter& printer, const TXPageObject& page, int dpi) {
    printer.setResolution(dpi);
    printer.setFullPage(true);
    printer.setPageSize(PageSizeOf(page));
    // A square page counts as portrait.
    printer.setPageOrientation(page.Width > page.Height ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

std::string PrinterTarget(const QPrinter& printer) {
    // A PDF printer with a file set names that file as the target; otherwise the printer's name is
    // used, also in error messages.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return printer.outputFileName().toStdString();
    return printer.printerName().toStdString();
}

namespace {

TXPrintOutcome PrintPainted(QPrinter& printer, TXPageObject& page, const std::string& title, int dpi,
                            IXProgress* progress, bool draft) {
    TXPrintOutcome out;
    const std::string target = PrinterTarget(printer);
    // Checked before the painter begins, so an empty page never opens a job.
    if (page.Width <= 0 || page.Height <= 0) {
        out.Error = "the design has no page size; nothing was printed";
        return out;
    }
    printer.setDocName(QString::fromStdString(title));
    printer.setFullPage(true);
    QPainter painter;
    // begin opens the job or the file, and its failure is worded by output kind.
    if (!painter.begin(&printer)) {
        out.Error = printer.outputFormat() == QPrinter::PdfFormat
                        ? target + " cannot be written; choose a folder you may write to"
                        : "the printer " + target + " does not accept the job; check that it is on and ready";
        return out;
    }
    // What the printer says of itself; a capability it cannot report is 0.
    TXPrinterMetrics metrics;
    metrics.DpiX = metrics.DpiY = printer.resolution();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect printable = printer.pageRect(QPrinter::DevicePixel).toRect();
    metrics.PaperWidth = paper.width();
    metrics.PaperHeight = paper.height();
    // The printable area's offset within the paper, in device pixels.
    metrics.OffsetX = printable.left() - paper.left();
    metrics.OffsetY = printable.top() - paper.top();
    metrics.FullPage = printer.fullPage();

    TXBitmap bitmap;
    if (!RenderPrint(page, bitmap, dpi, page.DPI, progress, draft)) {
        // The job is aborted before the painter ends, so the printer gets no partial page.
        printer.abort();
        painter.end();
        out.Error =
            "the page is too large to be rendered at " + std::to_string(dpi) + " dpi; try a lower one";
        return out;
    }
    out.Plan = PlanPrintTransfer(page, bitmap, metrics);
    out.Note = out.Plan.Note();
    // The bitmap's rows as Qt sees them, without a copy (24-bit BGR, top row first).
    const QImage image(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.Stride(),
                       QImage::Format_BGR888);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // WholeBitmap scales the entire render into the plan's page rectangle; otherwise the plan
    // gives an optional fill area and a list of source-to-target rectangle copies.
    if (out.Plan.WholeBitmap) {
        painter.drawImage(ToQRect(out.Plan.Page), image);
    } else {
        if (out.Plan.Fill) {
            const TXColor c = out.Plan.FillColor;
            // TXColor holds red in its low byte and blue in its third.
            painter.fillRect(ToQRect(out.Plan.FillArea), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
        for (const TXPrintCopy& copy : out.Plan.Copies)
            painter.drawImage(ToQRect(copy.Target), image, ToQRect(copy.Source));
    }
    const bool ended = painter.end();
    if (progress) progress->Finish();
    if (!ended || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        out.Error = printer.outputFormat() == QPrinter::PdfFormat
                        ? target + " could not be written completely; check the free space"
                        : "the printer " + target + " did not take the whole job; check its queue";
        return out;
    }
    out.Ok = true;
    return out;
}

#if VEXA_HAVE_CUPS
// A printer of the CUPS scheduler: the page is painted into a PDF file on the printer's paper and resolution,
// which is handed to the scheduler as one job, so that a printer that refuses it says why.
TXPrintOutcome PrintThroughCups(QPrinter& printer, TXPageObject& page, const std::string& title, int dpi,
                                IXProgress* progress, bool draft) {
    TXPrintOutcome out;
    const std::string name = printer.printerName().toStdString();
    // The folder and its PDF are removed when this function returns, after cupsPrintFile has
    // submitted the file.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        out.Error = "no temporary folder for the print job: " + folder.errorString().toStdString();
        return out;
    }
    const QString file = folder.filePath("page.pdf");
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    // The printer's resolution when it reports one, else the requested dpi.
    pdf.setResolution(printer.resolution() > 0 ? printer.resolution() : dpi);
    // Copying the layout gives the PDF the printer's paper size and orientation.
    pdf.setPageLayout(printer.pageLayout());
    pdf.setFullPage(true);
    // The PDF is painted like any other printer, and that outcome, with its plan and note, becomes
    // this one.
    out = PrintPainted(pdf, page, title, dpi, progress, draft);
    if (!out.Ok) return out;
    cups_option_t* options = nullptr;
    int count = 0;
    const QByteArray media = printer.pageLayout().pageSize().key().toUtf8();
    // The page size key becomes the CUPS media option; with an empty key the printer's default
    // paper applies.
    if (!media.isEmpty()) count = cupsAddOption("media", media.constData(), count, &options);
    // The copy count is never below 1.
    const QByteArray copies = QByteArray::number(std::max(1, printer.copyCount()));
    count = cupsAddOption("copies", copies.constData(), count, &options);
    const int job =
        cupsPrintFile(name.c_str(), file.toLocal8Bit().constData(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    // The PDF itself succeeded, so Ok is cleared and CUPS's last error is appended.
    if (job <= 0) {
        out.Ok = false;
        out.Error = "the printer " + name + " does not take the job: " + cupsLastErrorString();
        return out;
    }
    out.JobId = job;
    return out;
}
#endif

}  // namespace

TXPrintOutcome PrintPageOn(QPrinter& printer, TXPageObject& page, const std::string& title, int dpi,
                           IXProgress* progress, bool draft) {
#if VEXA_HAVE_CUPS
    // Only native-format printers go through CUPS; PDF output is painted directly.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        return PrintThroughCups(printer, page, title, dpi, progress, draft);
#endif
    return PrintPainted(printer, page, title, dpi, progress, draft);
}

}  // namespace vx
