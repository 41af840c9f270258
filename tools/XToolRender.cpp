// vexa-tool render: one monitor's wallpaper as the desk engine composes it, written as BMP or PNG, with its
// clickable areas as JSON.
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>

#include "XJson.h"
#include "XToolCommon.h"
#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/core/XAPApp.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/design/XCanvas.h"
#include "vexa/design/XDesign.h"
#include "vexa/design/XPrintJob.h"
#include "vexa/design/XPrintPage.h"
#include "vexa/design/XRenderers.h"
#include "vexa/desk/XWallpaper.h"
#include "vexa/media/XBlend.h"
#include "vexa/media/XGradient.h"
#include "vexa/media/XResample.h"
#include "vexa/packs/XFotoPackEngine.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/platform/XLocaleFormats.h"
#include "vexa/platform/XQtGui.h"
#include "vexa/platform/XQtPrint.h"
#include "vexa/resources/XBuiltInLayouts.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XFiler.h"

namespace vx::tool {

// Text needs the Qt canvas, which needs a GUI application; without a display it draws off screen.
std::unique_ptr<QGuiApplication> StartGui() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes on the environment (a missing runtime folder, font fallbacks) are not the command's output.
    if (qEnvironmentVariableIsEmpty("VEXA_QT_MESSAGES"))
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "vexa-tool: %s\n", text.toUtf8().constData());
        });
    static int qtArgc = 1;
    static char qtName[] = "vexa-tool";
    static char* qtArgv[] = {qtName, nullptr};
    auto gui = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    InstallQtCanvas();
    RegisterDesignClasses();
    RegisterSettingsClasses();
    return gui;
}

namespace {

constexpr int kMinSide = 16, kMaxSide = 16384;

struct RenderOptions {
    int width = 0, height = 0;
    TXRect workArea;
    std::string layout, date, data, photo, image, out = "wallpaper.png", sheet, printSheet, thumbnails;
};

bool ParseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long a = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x) return false;
    long b = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || x + 1 == text.size()) return false;
    if (a < kMinSide || a > kMaxSide || b < kMinSide || b > kMaxSide) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

bool ParseArea(const std::string& text, TXRect& r) {
    int32_t v[4];
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        long n = std::strtol(p, &end, 10);
        if (end == p || n < -kMaxSide || n > 2 * kMaxSide) return false;
        v[i] = static_cast<int32_t>(n);
        if (i < 3 && *end != ',') return false;
        if (i == 3 && *end != '\0') return false;
        p = end + 1;
    }
    r = {v[0], v[1], v[2], v[3]};
    return true;
}

// The layout's text: a file when one has that name, else a built-in layout; the first built-in one without a
// name (or with a name no layout carries, when the name came from the settings).
bool LayoutText(const std::string& name, bool fromSettings, std::string& text, std::string& shown) {
    std::error_code ec;
    if (!name.empty() && std::filesystem::is_regular_file(PathFromUtf8(name), ec)) {
        shown = name;
        return ReadFileBytes(name, text);
    }
    text = BuiltInLayout(name);
    shown = name;
    if (!text.empty()) return true;
    if (!name.empty() && !fromSettings) return false;
    const auto& all = BuiltInLayouts();
    if (all.empty()) return false;
    text.assign(reinterpret_cast<const char*>(all[0].Data), all[0].Size);
    return true;
}

// A 32-bit page picture as a 24-bit PNG or BMP, by the file's extension, encoded straight into the file (the
// encoders leave the fourth byte out as they go: neither a 24-bit copy of the page nor the file in memory).
// The picture is made again by the same command whenever it is wanted: it replaces the old file in one step
// but is not forced onto the disk first (which took longer than writing it).
bool WritePicture(const std::string& file, const TXBitmap& bitmap) {
    const bool png = std::filesystem::path(file).extension() == ".png";
    return WriteDerivedFileWith(file, [&](const TXByteSink& sink) {
        return png ? WritePng(bitmap, sink, 24) : WriteBmp(bitmap, sink, 24);
    });
}

// A design rendered for a sheet or a thumbnail, with its name.
struct Picture {
    std::string Name;
    TXBitmap Bitmap;
};

// Every built-in wallpaper layout composed for the monitor, each shrunk to Width (the height in the monitor's
// proportions).
bool RenderLayouts(const TXWallpaperInput& in, int width, int height, std::vector<Picture>& out) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    for (const TXEmbeddedFile& f : BuiltInLayouts()) {
        Picture p{DesignName(f), {}};
        auto layout = MakeOwned<TXPageObject>(), page = MakeOwned<TXPageObject>();
        if (!LoadDesignText(BuiltInLayout(p.Name), *layout))
            return Fail(p.Name, "not a stored page", errRead), false;
        TXDDefaultList photoDefaults;
        ComposeWallpaperPage(*page, *layout, in, photoDefaults);
        TXBitmap full;
        if (!RenderPreview(*page, full) || !ResampleBitmap(full, p.Bitmap, width, height, kernel.get()))
            return Fail(p.Name, "the page gives no picture", errRead), false;
        out.push_back(std::move(p));
    }
    return true;
}

// Every built-in print template printed for the month, each shrunk to fit Box × Box pixels.
bool RenderPrintTemplates(const TXPrintInput& in, int box, std::vector<Picture>& out) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    for (const TXEmbeddedFile& f : BuiltInPrintTemplates()) {
        Picture p{DesignName(f), {}};
        auto templ = MakeOwned<TXPageObject>(), page = MakeOwned<TXPageObject>();
        if (!LoadDesignText(BuiltInPrintTemplate(p.Name), *templ) || templ->DPI <= 0 || templ->Width <= 0 ||
            templ->Height <= 0)
            return Fail(p.Name, "not a stored page with a resolution", errRead), false;
        TXDDefaultList photoDefaults;
        ComposePrintPage(*page, *templ, in, photoDefaults);
        // Printed at twice the resolution the box needs, then shrunk: text stays crisp.
        const int longer = std::max(templ->Width, templ->Height);
        const int dpi = std::max(8, static_cast<int>(int64_t{2 * box} * 2540 / longer));
        TXBitmap full;
        if (!RenderPrint(*page, full, dpi, templ->DPI))
            return Fail(p.Name, "the page gives no picture", errRead), false;
        const int w = std::max(
            1, static_cast<int>(int64_t{box} * full.Width() / std::max(full.Width(), full.Height())));
        const int h = std::max(
            1, static_cast<int>(int64_t{box} * full.Height() / std::max(full.Width(), full.Height())));
        if (!ResampleBitmap(full, p.Bitmap, w, h, kernel.get()))
            return Fail(p.Name, "the page gives no picture", errRead), false;
        out.push_back(std::move(p));
    }
    return true;
}

// The pictures in rows of up to six cells of CellW × CellH, each centred in its cell with its name under it.
int WriteSheet(const std::string& file, const std::vector<Picture>& pictures, int cellW, int cellH) {
    const int n = static_cast<int>(pictures.size());
    constexpr int kGap = 12, kLabel = 28;
    const int columns = std::min(n, 6), rows = (n + columns - 1) / std::max(columns, 1);
    TXBitmap sheet;
    if (n == 0 || !sheet.SetSize(columns * (cellW + kGap) + kGap, rows * (cellH + kLabel + kGap) + kGap, 32))
        return Fail(file, "no designs to show", errRead);
    FillRect(sheet, {0, 0, sheet.Width(), sheet.Height()}, 0x303030);
    TXJson names = TXJson::array();
    for (int i = 0; i < n; ++i) {
        const TXBitmap& small = pictures[i].Bitmap;
        const int x = kGap + (i % columns) * (cellW + kGap),
                  y = kGap + (i / columns) * (cellH + kLabel + kGap);
        Blend(sheet, small, x + (cellW - small.Width()) / 2, y + (cellH - small.Height()) / 2, 255);
        if (std::unique_ptr<TXCanvas> canvas = CreateCanvas(sheet)) {
            TXCanvasFont font;
            font.Name = "DejaVu Sans";
            font.Height = -16;
            font.Color = 0xFFFFFF;
            canvas->SetFont(font);
            canvas->SetBrush({0, bsClear});
            TXRect label{x, y + cellH + 4, x + cellW, y + cellH + kLabel};
            canvas->DrawText(pictures[i].Name, label, dtCenter | dtSingleLine);
        }
        names.push_back(pictures[i].Name);
    }
    if (!WritePicture(file, sheet)) return Fail(file, "cannot be written", errWrite);
    TXJson j;
    j["out"] = file;
    j["designs"] = names;
    std::printf("%s\n", JsonText(j).c_str());
    return kExitOk;
}

// The thumbnails the program shows in its layout and template lists: 124 × 93 JPEG pictures of the wallpaper
// layouts on a 1024 × 768 monitor, and bitmaps of the print templates within 124 × 124 pixels.
int WriteThumbnails(const std::string& folder, const TXWallpaperInput& wallpaper, const TXPrintInput& print) {
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(folder), ec);
    std::vector<Picture> layouts, templates;
    TXWallpaperInput in = wallpaper;
    in.Width = 1024;
    in.Height = 768;
    in.WorkArea = {};
    if (!RenderLayouts(in, 124, 93, layouts) || !RenderPrintTemplates(print, 124, templates))
        return kExitFailure;
    auto write = [&](const Picture& p, const char* cls, const char* ext) {
        TXBitmap rgb(p.Bitmap.Width(), p.Bitmap.Height(), 24);
        Blend(rgb, p.Bitmap, 0, 0, 255);
        std::string bytes;
        const std::string file = WithDelimiter(folder) + p.Name + ext;
        return EncodeImage(cls, rgb, bytes) && SafeWriteFile(file, bytes);
    };
    for (const Picture& p : layouts)
        if (!write(p, kJpegClass, ".jpg")) return Fail(folder, p.Name + ": cannot be written", errWrite);
    for (const Picture& p : templates)
        if (!write(p, kBitmapClass, ".bmp")) return Fail(folder, p.Name + ": cannot be written", errWrite);
    std::printf("{\"out\": \"%s\", \"layouts\": %d, \"print\": %d}\n", folder.c_str(),
                static_cast<int>(layouts.size()), static_cast<int>(templates.size()));
    return kExitOk;
}

// What the command line asked for, and whether it asked for it in a way the command can do.
struct RenderRequest {
    RenderOptions o;
    bool sized = false;
    bool sheets = false;  // a contact sheet or the thumbnails instead of one wallpaper
    TXDateTime today = 0;
};

// Reads the options into Request; an exit status when they are wrong, else -1.
int ParseRenderOptions(const Args& args, RenderRequest& request) {
    RenderOptions& o = request.o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return Usage("render: " + a + " needs a value");
        const std::string& v = args[++i];
        const std::pair<const char*, std::string*> text[] = {{"--layout", &o.layout},
                                                             {"--date", &o.date},
                                                             {"--data", &o.data},
                                                             {"--photo", &o.photo},
                                                             {"--image", &o.image},
                                                             {"--out", &o.out},
                                                             {"--sheet", &o.sheet},
                                                             {"--print-sheet", &o.printSheet},
                                                             {"--thumbnails", &o.thumbnails}};
        const auto named =
            std::find_if(std::begin(text), std::end(text), [&](const auto& t) { return a == t.first; });
        if (named != std::end(text)) {
            *named->second = v;
        } else if (a == "--size") {
            if (!ParseSize(v, o.width, o.height))
                return Fail(v, "the size must be WxH with sides from 16 to 16384", errRead);
            request.sized = true;
        } else if (a == "--work-area") {
            if (!ParseArea(v, o.workArea)) return Fail(v, "the work area must be L,T,R,B in pixels", errRead);
        } else {
            return Usage("render: unknown option " + a);
        }
    }
    return -1;
}

// Checks that the options go together and fills in what follows from them; an exit status when they do not,
// else -1.
int CheckRenderOptions(RenderRequest& request) {
    RenderOptions& o = request.o;
    request.sheets = !o.sheet.empty() || !o.printSheet.empty() || !o.thumbnails.empty();
    if (!request.sized && o.printSheet.empty() && o.thumbnails.empty())
        return Usage("render needs --size WxH");
    if (!o.sheet.empty() && !request.sized) return Usage("render --sheet needs --size WxH");
    if (!o.photo.empty() && !o.image.empty()) return Usage("render takes --photo or --image, not both");
    if (request.sheets && !o.layout.empty()) return Usage("render takes --layout or a sheet, not both");
    if (!o.sheet.empty() + !o.printSheet.empty() + !o.thumbnails.empty() > 1)
        return Usage("render makes one of --sheet, --print-sheet and --thumbnails at a time");
    if (!o.sheet.empty()) o.out = o.sheet;
    if (!o.printSheet.empty()) o.out = o.printSheet;
    if (!o.thumbnails.empty()) o.out = "thumbnails.png";  // a folder: no picture of its own
    const std::string ext = std::filesystem::path(o.out).extension().string();
    if (ext != ".png" && ext != ".bmp")
        return Fail(o.out, "the picture must be a .png or .bmp file", errRead);
    if (!o.workArea.IsEmpty() && (o.workArea.Left < 0 || o.workArea.Top < 0 || o.workArea.Right > o.width ||
                                  o.workArea.Bottom > o.height))
        return Fail(o.out, "the work area lies outside the monitor", errRead);
    request.today = std::floor(TXSystemTimeSource::Instance().LocalNow());
    if (!o.date.empty() && !ParseDateTime(o.date, request.today))
        return Fail(o.date, "not a date (YYYY-MM-DD)", errRead);
    return -1;
}

// The settings and the calendar of a data folder (the defaults and no calendar without one).
struct RenderData {
    std::unique_ptr<TXFotoDeskIni> settings{MakeComponent<TXFotoDeskIni>().release()};
    std::unique_ptr<TXVCalendars> calendars;
    XComponentPtr<TXVActiveCalendarEngine> engine;
};

int OpenDataFolder(const std::string& folder, RenderData& data) {
    TXAPApp& app = TXAPApp::Instance();
    app.ExeFolder = ProgramFolder();
    if (folder.empty()) return -1;
    std::error_code ec;
    if (!std::filesystem::is_directory(PathFromUtf8(folder), ec))
        return Fail(folder, "no such folder", errFileOpen);
    app.DataFolder = WithDelimiter(folder);
    const std::string ini = app.DataFolder + "vexa.ini";
    if (std::filesystem::exists(PathFromUtf8(ini), ec) && !data.settings->LoadFromFile(ini))
        return Fail(ini, "the settings cannot be read", errRead);
    data.calendars.reset(New<TXVCalendars>());
    data.calendars->OpenStore(app.DataFolder + "Calendars");
    data.engine = MakeComponent<TXVActiveCalendarEngine>();
    data.engine->SetCalendars(data.calendars.get());
    return -1;
}

// The layout named on the command line, or the one the settings name.
int LoadLayout(const RenderOptions& o, const TXFotoDesignIniObject& design, TXPageObject& layout) {
    std::string text, shown;
    const bool fromSettings = o.layout.empty();
    if (!LayoutText(fromSettings ? design.LayoutID : o.layout, fromSettings, text, shown))
        return Fail(o.layout, "no layout of that name and no such file", errFileOpen);
    int line = 0;
    std::string problem;
    if (!LoadDesignText(text, layout, nullptr, &line, &problem))
        return Fail(shown, "not a stored page: " + problem + " at line " + std::to_string(line), errRead);
    return -1;
}

// A picture file read and checked for the photo of a pack of its own (ReadImageFile).
struct TXImageFile {
    std::string bytes, cls;
    int w = 0, h = 0;
    bool truncated = false;
    bool checked = false;  // decoded once to find damage (else the wallpaper's decode is the check)
    // When it cannot be used: why, and the error code.
    std::string problem;
    int code = 0;
};

// Decodes a picture to find whether it is sound (a JPEG's every scan read at an eighth of its size: its
// damage shows without the full decode); truncated JPEGs are kept.
bool CheckPicture(const std::string& cls, const std::string& bytes, TXDecodeNotes& notes) {
    notes.KeepTruncated = true;
    TXBitmap probe;
    return DecodeImage(cls, bytes, probe, notes, cls == kJpegClass ? 8 : 1);
}

// Reads a picture file, and with Check decodes it once, so that what the wallpaper cannot show is said
// instead of leaving the background empty: a damaged picture is refused; of a truncated JPEG the part that
// was decoded is kept (as a bitmap) and Truncated is set. Without Check the wallpaper's own decode of the
// picture does that (RenderWallpaper). Qt-free and silent: it runs while the GUI starts.
TXImageFile ReadImageFile(const std::string& file, bool check) {
    TXImageFile f;
    auto refuse = [&f](const std::string& why, int code) {
        f.problem = why;
        f.code = code;
        return std::move(f);
    };
    if (!ReadFileBytes(file, f.bytes)) return refuse("cannot be read", errFileOpen);
    f.cls = DetectGraphicClass(f.bytes);
    if (f.cls.empty() || f.cls == kIconClass || !ImageSize(f.cls, f.bytes, f.w, f.h) ||
        !BitmapSizeAllowed(f.w, f.h))
        return refuse("not a JPEG, PNG or BMP picture", errRead);
    if (!check) return f;
    TXDecodeNotes notes;
    if (!CheckPicture(f.cls, f.bytes, notes)) return refuse(notes.Problem, errRead);
    f.checked = true;
    f.truncated = notes.Truncated;
    if (f.truncated) {
        // What was decoded, kept as a bitmap: the wallpaper draws it like any photo.
        TXBitmap partial;
        if (!DecodeImage(f.cls, f.bytes, partial, notes) || !EncodeImage(kBitmapClass, partial, f.bytes))
            return refuse(notes.Problem, errRead);
        f.cls = kBitmapClass;
        f.w = partial.Width();
        f.h = partial.Height();
    }
    return f;
}

// The picture file as the photo of a pack of its own.
int LoadImageFile(const std::string& file, TXImageFile image, TXFotoPack& single, bool& truncated,
                  bool& unchecked) {
    if (!image.problem.empty() || image.code) return Fail(file, image.problem, image.code);
    truncated = image.truncated;
    unchecked = !image.checked;
    TXImageObject& picture = single.Foto().Data();
    picture.SetBytes(std::move(image.bytes));
    picture.DataClass = image.cls;
    picture.Width = image.w;
    picture.Height = image.h;
    return -1;
}

// A picture file being read (and with Check checked) on a thread of its own while the GUI starts (none: no
// file was given).
std::future<TXImageFile> StartReadingImage(const std::string& file, bool check) {
    if (file.empty()) return {};
    return std::async(std::launch::async | std::launch::deferred, ReadImageFile, file, check);
}

// The photo: a picture file, a pack's photo, or the first photo of the first installed pack (none: the
// calendar on a plain background). Unchecked: the picture file is still to be checked.
int ChoosePhoto(const RenderOptions& o, std::future<TXImageFile>& image, TXFotoPackHeaders& headers,
                TXCustomFotoPackEngine& packs, TXFotoPack& single, const TXFotoPack*& pack, bool& truncated,
                bool* unchecked = nullptr) {
    pack = nullptr;
    bool deferred = false;
    if (unchecked) *unchecked = false;
    if (!o.image.empty()) {
        if (int status = LoadImageFile(o.image, image.valid() ? image.get() : ReadImageFile(o.image, true),
                                       single, truncated, unchecked ? *unchecked : deferred);
            status >= 0)
            return status;
        pack = &single;
        return -1;
    }
    if (o.data.empty()) headers.SearchFolders.resize(1);  // "<exe>Pictures/" only
    headers.Refresh();
    packs.SetHeaders(&headers);
    bool loaded = false;
    if (!o.photo.empty()) {
        std::string problem;
        const std::string photo = FindInstalledPhoto(headers, o.photo, problem);
        if (photo.empty()) return Fail(o.photo, problem, errFileOpen);
        loaded = packs.LoadFotoByName(photo, 0);
    } else if (headers.Count() > 0)
        loaded = packs.LoadPack(headers.Header(0).RelativeName, 0) && packs.LoadFoto(0, 0);
    if (!o.photo.empty() && !loaded)
        return Fail(o.photo, "no such photo in the installed packs", errFileOpen);
    pack = loaded ? packs.Pack() : nullptr;
    return -1;
}

// The contact sheet of the layouts or of the print templates, or the thumbnails.
int RenderSheets(const RenderOptions& o, const TXWallpaperInput& in, const TXFotoDeskIni& settings) {
    const TXDateParts day = DecodeDateTime(in.Today);
    TXPrintInput print;
    print.Month = day.month;
    print.Year = day.year;
    print.Format = in.Format;
    print.Calendar = in.Calendar;
    print.Pack = in.Pack;
    print.Print = settings.PrintDesign.get();
    if (!o.thumbnails.empty()) return WriteThumbnails(o.thumbnails, in, print);
    std::vector<Picture> pictures;
    if (!o.printSheet.empty()) {
        constexpr int kBox = 420;
        return RenderPrintTemplates(print, kBox, pictures) ? WriteSheet(o.printSheet, pictures, kBox, kBox)
                                                           : kExitFailure;
    }
    // A quarter of the monitor's width, at most 480 pixels.
    const int cellW = std::min(480, std::max(16, in.Width / 4));
    const int cellH = std::max(1, static_cast<int>(int64_t{in.Height} * cellW / in.Width));
    return RenderLayouts(in, cellW, cellH, pictures) ? WriteSheet(o.sheet, pictures, cellW, cellH)
                                                     : kExitFailure;
}

// The picture file of the photo, still to be checked when the wallpaper is painted.
struct TXUncheckedImage {
    std::string file, cls;
    const std::string* bytes = nullptr;
    bool truncated = false;  // found out by the check
};

// One monitor's wallpaper from the layout, written to Out, with its clickable areas as JSON on stdout. An
// unchecked photo is checked by the decode that paints it (or on its own when the page does not show it):
// a damaged one is refused before anything is written.
int RenderWallpaper(const std::string& out, const TXPageObject& layout, const TXWallpaperInput& in,
                    TXUncheckedImage* image) {
    auto page = MakeOwned<TXPageObject>();
    TXDDefaultList photoDefaults;
    ComposeWallpaperPage(*page, layout, in, photoDefaults);
    // Painted once: the items keep no buffers, and the photo goes from the decoder straight into the page.
    page->SetKeepBuffers(false);
    TXPictureWatch watch;
    watch.Bytes = image ? image->bytes : nullptr;
    watch.KeepTruncated = true;
    page->WatchPicture(image ? &watch : nullptr);
    TXBitmap bitmap;
    const bool painted = RenderPreview(*page, bitmap);
    page->WatchPicture(nullptr);
    if (image) {
        if (!watch.Decoded) {
            TXDecodeNotes notes;
            CheckPicture(image->cls, *image->bytes, notes);
            watch.Truncated = notes.Truncated;
            watch.Problem = notes.Problem;
        }
        if (!watch.Problem.empty()) return Fail(image->file, watch.Problem, errRead);
        image->truncated = watch.Truncated;
    }
    if (!painted) return Fail(out, "the page gives no picture", errRead);
    if (!WritePicture(out, bitmap)) return Fail(out, "cannot be written", errWrite);
    TXAreaCollection hits;
    page->CollectHits(hits);
    TXJson j;
    j["out"] = out;
    j["hits"] = TXJson::array();
    for (int i = 0; i < hits.Count(); ++i) {
        const TXHitAreaItem& h = *hits.Item(i);
        j["hits"].push_back({{"command", h.Command},
                             {"args", h.Args},
                             {"caption", h.Caption},
                             {"rect", {h.Area.Left, h.Area.Top, h.Area.Right, h.Area.Bottom}}});
    }
    std::printf("%s\n", JsonText(j).c_str());
    return kExitOk;
}

}  // namespace

int RenderCommand(const Args& args) {
    RenderRequest request;
    if (int status = ParseRenderOptions(args, request); status >= 0) return status;
    if (int status = CheckRenderOptions(request); status >= 0) return status;
    const RenderOptions& o = request.o;
    // A wallpaper's photo is checked by the decode that paints it; sheets check it first.
    std::future<TXImageFile> image = StartReadingImage(o.image, request.sheets);
    const std::unique_ptr<QGuiApplication> gui = StartGui();
    RenderData data;
    if (int status = OpenDataFolder(o.data, data); status >= 0) return status;
    const TXFotoDesignIniObject& design = *data.settings->Desktop->Monitor(0)->Design;
    auto layout = MakeOwned<TXPageObject>();
    if (!request.sheets)
        if (int status = LoadLayout(o, design, *layout); status >= 0) return status;
    TXFotoPackHeaders headers;
    auto packs = MakeComponent<TXCustomFotoPackEngine>();
    TXFotoPack single;
    const TXFotoPack* pack = nullptr;
    bool truncated = false, unchecked = false;
    if (int status = ChoosePhoto(o, image, headers, *packs, single, pack, truncated, &unchecked); status >= 0)
        return status;
    TXUncheckedImage toCheck;
    if (unchecked) {
        toCheck.file = o.image;
        toCheck.cls = single.Foto().Data().DataClass;
        toCheck.bytes = &single.Foto().Data().Bytes();
    }

    TXFormatSettingsObject format;
    FillFormatsFromLocale(format);
    TXWallpaperInput in;
    in.Width = o.width;
    in.Height = o.height;
    in.WorkArea = o.workArea;
    in.Today = request.today;
    in.Format = &format;
    in.Calendar = data.engine.get();
    in.Pack = pack;
    in.Design = &design;
    const int status = request.sheets ? RenderSheets(o, in, *data.settings)
                                      : RenderWallpaper(o.out, *layout, in, unchecked ? &toCheck : nullptr);
    if (status == kExitOk && (truncated || toCheck.truncated))
        return Fail(
            o.image,
            "the picture is truncated: its data end before its last row; the part that was decoded is shown",
            errRead);
    return status;
}

// ---- print ----

namespace {

struct PrintOptions {
    std::string templ, date, data, photo, image, pdf, printer;
    int dpi = kPrintDpi;
    bool draft = false;
};

int ParsePrintOptions(const Args& args, PrintOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--draft") {
            o.draft = true;
            continue;
        }
        if (i + 1 >= args.size()) return Usage("print: " + a + " needs a value");
        const std::string& v = args[++i];
        const std::pair<const char*, std::string*> text[] = {
            {"--template", &o.templ}, {"--date", &o.date}, {"--data", &o.data},      {"--photo", &o.photo},
            {"--image", &o.image},    {"--pdf", &o.pdf},   {"--printer", &o.printer}};
        const auto named =
            std::find_if(std::begin(text), std::end(text), [&](const auto& t) { return a == t.first; });
        if (named != std::end(text)) {
            *named->second = v;
        } else if (a == "--dpi") {
            char* end = nullptr;
            const long dpi = std::strtol(v.c_str(), &end, 10);
            if (end == v.c_str() || *end != '\0' || dpi < 72 || dpi > 1200)
                return Fail(v, "the resolution must be a number of dots per inch from 72 to 1200", errRead);
            o.dpi = static_cast<int>(dpi);
        } else {
            return Usage("print: unknown option " + a);
        }
    }
    if (o.templ.empty()) return Usage("print needs --template NAME (vexa-tool layouts lists them)");
    if (o.pdf.empty() == o.printer.empty())
        return Usage("print needs one of --pdf OUT.pdf and --printer NAME");
    if (!o.photo.empty() && !o.image.empty()) return Usage("print takes --photo or --image, not both");
    if (!o.pdf.empty() && std::filesystem::path(o.pdf).extension() != ".pdf")
        return Fail(o.pdf, "the file must end in .pdf", errRead);
    return -1;
}

// The template: a built-in print template of that name, or a stored page in a file.
int LoadPrintTemplate(const std::string& name, TXPageObject& templ) {
    std::string text = BuiltInPrintTemplate(name);
    std::error_code ec;
    if (text.empty() && std::filesystem::is_regular_file(PathFromUtf8(name), ec) &&
        !ReadFileBytes(name, text))
        return Fail(name, "cannot be read", errFileOpen);
    if (text.empty()) {
        std::string names;
        for (const TXEmbeddedFile& f : BuiltInPrintTemplates())
            names += (names.empty() ? "" : ", ") + DesignName(f);
        return Fail(name, "no print template of that name and no such file; the templates are " + names,
                    errFileOpen);
    }
    int line = 0;
    std::string problem;
    if (!LoadDesignText(text, templ, nullptr, &line, &problem))
        return Fail(name, "not a stored page: " + problem + " at line " + std::to_string(line), errRead);
    if (templ.Width <= 0 || templ.Height <= 0 || templ.DPI <= 0)
        return Fail(name, "the design has no paper size in real units; it cannot be printed", errRead);
    return -1;
}

// The printer: a PDF file (written beside the target first, then renamed over it) or a printer of the
// system's printing service on the paper of the design when it has that paper, else its default one.
int OpenPrinter(const PrintOptions& o, const TXPageObject& page, QPrinter& printer, std::string& temporary) {
    if (!o.pdf.empty()) {
        RemoveStaleTempFiles(o.pdf);
        temporary = FreeTempName(o.pdf);
        if (temporary.empty()) return Fail(o.pdf, "no temporary file can be made beside it", errWrite);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(temporary));
        SetupPrinterForPage(printer, page, o.dpi);
        return -1;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(o.printer));
    if (info.isNull()) {
        std::string names;
        for (const QString& n : QPrinterInfo::availablePrinterNames())
            names += (names.empty() ? "" : ", ") + n.toStdString();
        return Fail(o.printer,
                    names.empty() ? "no such printer, and the printing service offers none"
                                  : "no such printer; the printers are " + names,
                    errFileOpen);
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(info.printerName());
    SetupPrinterForPage(printer, page, o.dpi);
    bool offered = false;
    for (const QPageSize& size : info.supportedPageSizes())
        offered |= size.isEquivalentTo(printer.pageLayout().pageSize());
    if (!offered && info.defaultPageSize().isValid()) printer.setPageSize(info.defaultPageSize());
    return -1;
}

}  // namespace

int PrintCommand(const Args& args) {
    PrintOptions o;
    if (int status = ParsePrintOptions(args, o); status >= 0) return status;
    double today = std::floor(TXSystemTimeSource::Instance().LocalNow());
    if (!o.date.empty() && !ParseDateTime(o.date, today))
        return Fail(o.date, "not a date (YYYY-MM-DD)", errRead);
    std::future<TXImageFile> image = StartReadingImage(o.image, true);
    const std::unique_ptr<QGuiApplication> gui = StartGui();
    RenderData data;
    if (int status = OpenDataFolder(o.data, data); status >= 0) return status;
    auto templ = MakeOwned<TXPageObject>(), page = MakeOwned<TXPageObject>();
    if (int status = LoadPrintTemplate(o.templ, *templ); status >= 0) return status;
    RenderOptions photo;
    photo.data = o.data;
    photo.photo = o.photo;
    photo.image = o.image;
    TXFotoPackHeaders headers;
    auto packs = MakeComponent<TXCustomFotoPackEngine>();
    TXFotoPack single;
    const TXFotoPack* pack = nullptr;
    bool truncated = false;
    if (int status = ChoosePhoto(photo, image, headers, *packs, single, pack, truncated); status >= 0)
        return status;

    TXFormatSettingsObject format;
    FillFormatsFromLocale(format);
    const TXDateParts day = DecodeDateTime(today);
    TXPrintInput in;
    in.Month = day.month;
    in.Year = day.year;
    in.Format = &format;
    in.Calendar = data.engine.get();
    in.Pack = pack;
    in.Print = data.settings->PrintDesign.get();
    TXDDefaultList photoDefaults;
    ComposePrintPage(*page, *templ, in, photoDefaults);

    QPrinter printer(QPrinter::HighResolution);
    std::string temporary;
    if (int status = OpenPrinter(o, *page, printer, temporary); status >= 0) return status;
    const TXPrintOutcome outcome = PrintPageOn(printer, *page, "Vexa - " + o.templ, o.dpi, nullptr, o.draft);
    std::error_code ec;
    if (!outcome.Ok) {
        if (!temporary.empty()) std::filesystem::remove(PathFromUtf8(temporary), ec);
        return Fail(o.pdf.empty() ? o.printer : o.pdf, outcome.Error, errWrite);
    }
    if (!temporary.empty()) {
        std::filesystem::rename(PathFromUtf8(temporary), PathFromUtf8(o.pdf), ec);
        if (ec) {
            std::filesystem::remove(PathFromUtf8(temporary), ec);
            return Fail(o.pdf, "cannot be written; choose a folder you may write to", errWrite);
        }
    }
    const QSizeF points = printer.pageLayout().fullRect(QPageLayout::Point).size();
    TXJson j;
    j[o.pdf.empty() ? "printer" : "out"] = o.pdf.empty() ? o.printer : o.pdf;
    j["template"] = o.templ;
    j["page"] = {std::lround(points.width()), std::lround(points.height())};
    j["dpi"] = outcome.Plan.DpiX;
    if (outcome.JobId > 0) j["job"] = o.printer + "-" + std::to_string(outcome.JobId);
    j["transfer"] = outcome.Plan.WholeBitmap ? "page" : "items";
    j["images"] = outcome.Plan.WholeBitmap ? 1 : static_cast<int>(outcome.Plan.Copies.size());
    if (!outcome.Note.empty()) j["note"] = outcome.Note;
    std::printf("%s\n", JsonText(j).c_str());
    if (truncated)
        return Fail(o.image, "the picture is truncated: the part that was decoded was printed", errRead);
    return kExitOk;
}

}  // namespace vx::tool

namespace vx::tool {

int LayoutsCommand(const Args& args) {
    if (!args.empty()) return Usage("layouts takes no arguments");
    RegisterDesignClasses();
    TXJson j = TXJson::array();
    for (const auto& [kind, files] :
         {std::pair{"wallpaper", &BuiltInLayouts()}, std::pair{"print", &BuiltInPrintTemplates()}})
        for (const TXEmbeddedFile& f : *files) {
            const std::string name = DesignName(f);
            auto page = MakeOwned<TXPageObject>();
            const std::string text(reinterpret_cast<const char*>(f.Data), f.Size);
            if (!LoadDesignText(text, *page)) return Fail(name, "not a stored page", errRead);
            j.push_back({{"name", name},
                         {"kind", kind},
                         {"width", page->Width},
                         {"height", page->Height},
                         {"dpi", page->DPI},
                         {"units", DocumentUnitsInfo().Identifier(static_cast<int>(page->Units))}});
        }
    std::printf("%s\n", JsonText(j).c_str());
    return kExitOk;
}

}  // namespace vx::tool
