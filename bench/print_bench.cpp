// Printing one calendar page at 600 dpi: a print template with a 24-megapixel photo composed, rendered at
// 600 dpi (an A4 page is about 4960 × 7016 pixels) and written as a PDF through Qt's print support, once with
// the photo as the whole page's picture and once on a white template, where only the inked items are sent.
// Each run reports the peak resident memory of the printing (PeakRSS_MB, the process's whole memory at its
// highest while a page is printed) beside its time.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QPrinter>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchPhoto.h"
#include "vexa/design/XDesign.h"
#include "vexa/design/XPrintPage.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/platform/XQtPrint.h"
#include "vexa/resources/XBuiltInLayouts.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {
namespace {

// The peak resident memory since the last ResetPeak (VmHWM), in megabytes.
double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Starts a new peak: the photo made for the benchmark does not count.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void PrintTemplate(benchmark::State& state, const char* name) {
    RegisterDesignClasses();
    RegisterSettingsClasses();
    TXFotoPack pack;
    TXImageObject& picture = pack.Foto().Data();
    picture.SetBytes(bench::Jpeg());
    picture.DataClass = kJpegClass;
    picture.Width = bench::kWidth;
    picture.Height = bench::kHeight;
    auto settings = MakeComponent<TXFotoDeskIni>();
    auto templ = MakeOwned<TXPageObject>();
    if (!LoadDesignText(BuiltInPrintTemplate(name), *templ)) return state.SkipWithError("no template");
    TXPrintInput in;
    in.Month = 2;
    in.Year = 2026;
    in.Pack = &pack;
    in.Print = settings->PrintDesign.get();
    const std::string pdf = (std::filesystem::temp_directory_path() / "vexa-print-bench.pdf").string();
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        auto page = MakeOwned<TXPageObject>();
        TXDDefaultList photoDefaults;
        ComposePrintPage(*page, *templ, in, photoDefaults);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        SetupPrinterForPage(printer, *page, kPrintDpi);
        const TXPrintOutcome outcome = PrintPageOn(printer, *page, "bench", kPrintDpi);
        if (!outcome.Ok) return state.SkipWithError(outcome.Error.c_str());
        state.counters["Pictures"] = outcome.Plan.WholeBitmap ? 1 : double(outcome.Plan.Copies.size());
        peak = std::max(peak, PeakRssMb());
    }
    state.counters["PeakRSS_MB"] = peak;
    std::filesystem::remove(pdf);
}

void BM_PrintA4At600Dpi_Photo(benchmark::State& state) {
    PrintTemplate(state, "Image");
}
void BM_PrintA4At600Dpi_White(benchmark::State& state) {
    PrintTemplate(state, "Image top - 12 months - portrait - white");
}
BENCHMARK(BM_PrintA4At600Dpi_Photo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintA4At600Dpi_White)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vx
