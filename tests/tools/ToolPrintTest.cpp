// vexa-tool print: every print template as an A4 PDF (its page size, the pictures it holds, and the page as
// the preview shows it), paper smaller than the design, and the failures a user meets.
#include <gtest/gtest.h>

#include "ToolRun.h"
#include "mock/QtCanvasApp.h"

#include <QPageSize>
#include <QPrinter>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "vexa/core/XTime.h"
#include "vexa/design/XDesign.h"
#include "vexa/design/XPrintJob.h"
#include "vexa/design/XPrintPage.h"
#include "vexa/design/XRenderers.h"
#include "vexa/media/XBitmap.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/platform/XLocaleFormats.h"
#include "vexa/platform/XQtPrint.h"
#include "vexa/resources/XBuiltInLayouts.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XFiler.h"

// Fontconfig keeps a few allocations made through Qt's font database until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace vx {
namespace {

const std::string kPhoto = std::string(VEXA_MEDIA_FIXTURES) + "/bands.jpg";

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) pclose(p);
    return out;
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

struct PdfImage {
    int width, height, ppi;
};

// The pictures of a PDF's first page as pdfimages lists them.
std::vector<PdfImage> Images(const std::string& pdf) {
    std::vector<PdfImage> images;
    std::istringstream lines(Shell("pdfimages -list " + Quoted(pdf)));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        int page = 0, num = 0, w = 0, h = 0, comp = 0, bpc = 0, object = 0, generation = 0, ppi = 0;
        std::string type, color, enc, interp;
        if (f >> page >> num >> type >> w >> h >> color >> comp >> bpc >> enc >> interp >> object >>
            generation >> ppi)
            images.push_back({w, h, ppi});
    }
    return images;
}

// A PPM (P6) as a 24-bit bitmap.
bool ReadPpm(const std::string& file, TXBitmap& out) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255) return false;
    in.get();
    if (!out.SetSize(w, h, 24)) return false;
    std::vector<char> row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        if (!in.read(row.data(), static_cast<std::streamsize>(row.size()))) return false;
        uint8_t* p = out.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            p[3 * x] = static_cast<uint8_t>(row[3 * x + 2]);
            p[3 * x + 1] = static_cast<uint8_t>(row[3 * x + 1]);
            p[3 * x + 2] = static_cast<uint8_t>(row[3 * x]);
        }
    }
    return true;
}

// The mean difference per colour channel (0 to 255) of the overlap of two pictures, compared in blocks of
// 4 × 4 pixels: the layout and the colours must agree; how text edges are smoothed at 50 dpi may not.
double MeanDifference(const TXBitmap& a, const TXBitmap& b) {
    constexpr int kBlock = 4;
    const int w = std::min(a.Width(), b.Width()) / kBlock, h = std::min(a.Height(), b.Height()) / kBlock;
    double sum = 0;
    for (int by = 0; by < h; ++by)
        for (int bx = 0; bx < w; ++bx)
            for (int s = 0; s < 24; s += 8) {
                int pa = 0, pb = 0;
                for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                    for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                        pa += (a.Pixel(x, y) >> s) & 0xFF;
                        pb += (b.Pixel(x, y) >> s) & 0xFF;
                    }
                sum += std::abs(pa - pb) / double(kBlock * kBlock);
            }
    return sum / (3.0 * w * h);
}

class ToolPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::UseQtCanvas();
        RegisterDesignClasses();
        RegisterSettingsClasses();
    }
    // The photo file as the photo of a pack of its own, as the tool's --image makes it.
    static void LoadPhoto(TXFotoPack& pack) {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(kPhoto, bytes));
        int w = 0, h = 0;
        const std::string cls = DetectGraphicClass(bytes);
        ASSERT_TRUE(ImageSize(cls, bytes, w, h));
        TXImageObject& picture = pack.Foto().Data();
        picture.SetBytes(bytes);
        picture.DataClass = cls;
        picture.Width = w;
        picture.Height = h;
    }
    // The template composed for February 2026 with the photo, as the tool composes it.
    static std::unique_ptr<TXPageObject> Compose(const std::string& name, TXFotoPack& pack,
                                                 TXFormatSettingsObject& format, TXFotoDeskIni& settings) {
        auto templ = MakeOwned<TXPageObject>(), page = MakeOwned<TXPageObject>();
        EXPECT_TRUE(LoadDesignText(BuiltInPrintTemplate(name), *templ)) << name;
        TXPrintInput in;
        in.Month = 2;
        in.Year = 2026;
        in.Format = &format;
        in.Pack = &pack;
        in.Print = settings.PrintDesign.get();
        TXDDefaultList photoDefaults;
        ComposePrintPage(*page, *templ, in, photoDefaults);
        return page;
    }
};

// Every template prints as one A4 page in its orientation. A template on a white background holds one picture
// per item that carries ink, one on a picture the whole page; and the page as pdftoppm draws it at 50 dpi is
// the page the preview shows at 50 dpi.
TEST_F(ToolPrint, EveryTemplateIsAnA4PageLikeItsPreview) {
    const std::filesystem::path dir = TestDir();
    std::filesystem::create_directories(dir);
    TXFotoPack pack;
    LoadPhoto(pack);
    auto settings = MakeComponent<TXFotoDeskIni>();
    auto format = MakeOwned<TXFormatSettingsObject>();
    FillFormatsFromLocale(*format);  // as the tool does
    constexpr int kDpi = 150;
    for (const TXEmbeddedFile& f : BuiltInPrintTemplates()) {
        const std::string name = DesignName(f);
        SCOPED_TRACE(name);
        const std::string pdf = (dir / (name + ".pdf")).string();
        const ToolRun run = Tool("print --template " + Quoted(name) + " --date 2026-02-01 --image " +
                                 Quoted(kPhoto) + " --pdf " + Quoted(pdf) + " --dpi " + std::to_string(kDpi));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\"out\": \"" + pdf + "\""), std::string::npos) << run.out;

        auto page = Compose(name, pack, *format, *settings);
        const bool landscape = page->Width > page->Height;
        const std::string info = Shell("pdfinfo " + Quoted(pdf));
        EXPECT_NE(info.find(landscape ? "842 x 595 pts" : "595 x 842 pts"), std::string::npos) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;

        // What the PDF should hold: the plan of the same page on A4 at the same resolution.
        TXBitmap printed;
        ASSERT_TRUE(RenderPrint(*page, printed, kDpi, page->DPI));
        const TXSize a4 = PrintPixelSize(*page, kDpi, kDpi);
        const TXPrintPlan plan =
            PlanPrintTransfer(*page, printed, {kDpi, kDpi, a4.Width, a4.Height, 0, 0, true});
        const std::vector<PdfImage> images = Images(pdf);
        if (plan.WholeBitmap) {
            ASSERT_EQ(images.size(), 1u);
            EXPECT_NEAR(images[0].width, a4.Width, 1);
            EXPECT_NEAR(images[0].height, a4.Height, 1);
        } else {
            EXPECT_EQ(images.size(), plan.Copies.size());
            EXPECT_GE(images.size(), 1u);
            EXPECT_NE(run.out.find("\"images\": " + std::to_string(images.size())), std::string::npos)
                << run.out;
        }
        for (const PdfImage& image : images) EXPECT_EQ(image.ppi, kDpi);

        const std::string ppm = (dir / name).string();
        Shell("pdftoppm -r 50 -singlefile " + Quoted(pdf) + " " + Quoted(ppm));
        TXBitmap paper;
        ASSERT_TRUE(ReadPpm(ppm + ".ppm", paper));
        page = Compose(name, pack, *format, *settings);
        page->DPI = 50;
        TXBitmap preview;
        ASSERT_TRUE(RenderPreview(*page, preview));
        EXPECT_NEAR(paper.Width(), preview.Width(), 1);
        EXPECT_NEAR(paper.Height(), preview.Height(), 1);
        const double difference = MeanDifference(paper, preview);
        // A preview laid out at 50 dpi rounds its text to other pixels than a page printed at 150: up to 4 %
        // of the range on average.
        EXPECT_LT(difference, 10.0);
        if (difference >= 10.0) {  // kept beside the printed page for a look
            std::string bytes;
            if (EncodeImage(kPngClass, preview, bytes)) SafeWriteFile(ppm + "-preview.png", bytes);
        }
        RecordProperty(name, std::to_string(difference));
    }
}

// A resolution of 600 dpi gives pictures of 600 pixels to the inch.
TEST_F(ToolPrint, PrintsAt600Dpi) {
    const std::string pdf = (TestDir() / "page.pdf").string();
    const ToolRun run = Tool("print --template 'Image top - 1 month portrait - white' --image " +
                             Quoted(kPhoto) + " --pdf " + Quoted(pdf));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"dpi\": 600"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("note"), std::string::npos) << run.out;  // A4 on A4 needs no word
    for (const PdfImage& image : Images(pdf)) EXPECT_EQ(image.ppi, 600);
}

// An A4 design on Letter paper is shrunk to fit, centred, and the outcome says so.
TEST_F(ToolPrint, A4OnLetterIsScaledToFitWithANote) {
    std::filesystem::create_directories(TestDir());
    TXFotoPack pack;
    LoadPhoto(pack);
    auto settings = MakeComponent<TXFotoDeskIni>();
    auto format = MakeOwned<TXFormatSettingsObject>();
    auto page = Compose("Image top - 1 month - portrait", pack, *format, *settings);
    const std::string pdf = (TestDir() / "letter.pdf").string();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    SetupPrinterForPage(printer, *page, 150);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const TXPrintOutcome outcome = PrintPageOn(printer, *page, "Letter", 150);
    ASSERT_TRUE(outcome.Ok) << outcome.Error;
    EXPECT_TRUE(outcome.Plan.ScaledToFit);
    EXPECT_NE(outcome.Note.find("printed at 94 % to fit"), std::string::npos) << outcome.Note;
    EXPECT_NE(Shell("pdfinfo " + Quoted(pdf)).find("612 x 792 pts"), std::string::npos);
    EXPECT_GT(outcome.Plan.Page.Left, 0);  // centred across the wider sheet
    EXPECT_EQ(outcome.Plan.Page.Top, 0);
}

// What goes wrong is said with the file or name and exit status 1 (2 for a command line that is wrong); no
// half-written PDF is left behind.
TEST_F(ToolPrint, FailuresSayWhatIsWrong) {
    const std::string missing = (TestDir() / "no-such-folder" / "page.pdf").string();
    struct Case {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"--template Image --pdf " + missing, 1, "cannot be written"},
        {"--template 'No such design' --pdf x.pdf", 1, "the templates are Image"},
        {"--template Image --pdf x.png", 1, "must end in .pdf"},
        {"--template Image --pdf x.pdf --dpi 5000", 1, "from 72 to 1200"},
        {"--template Image --pdf x.pdf --date 2026-02-30", 1, "not a date"},
        {"--template Image", 2, "one of --pdf OUT.pdf and --printer NAME"},
        {"--pdf x.pdf", 2, "needs --template"},
        {"--template Image --pdf x.pdf --photo a --image b", 2, "--photo or --image"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool("print " + c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(missing).parent_path()));
}

}  // namespace
}  // namespace vx
