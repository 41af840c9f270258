// Composing a wallpaper: the built-in layout at 3840 × 2160 over the 24-megapixel photo of the scaling
// benchmarks (BenchPhoto.h), as the desk engine renders a monitor. "Full" composes and renders a fresh page;
// "NextDay" renders the same page again for the following day with the photo unchanged, as at the change of
// day (the items keep their buffers, the photo its scaled picture). "FullHalf" is "Full" with the photo and
// the monitor at half the pixels each (sides divided by √2): Full's time over its time is 2 when every cost
// grows in proportion to the pixels.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchPhoto.h"
#include "vexa/design/XDesign.h"
#include "vexa/design/XPage.h"
#include "vexa/design/XRenderers.h"
#include "vexa/desk/XWallpaper.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/platform/XLocaleFormats.h"
#include "vexa/resources/XBuiltInLayouts.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {
namespace {

struct Setup {
    std::unique_ptr<TXPageObject> layout = MakeOwned<TXPageObject>();
    TXFotoPack pack;
    TXFormatSettingsObject format;
    TXWallpaperInput input;
    bool ok = false;
    Setup(const std::string& photo, int width, int height) {
        RegisterDesignClasses();
        RegisterSettingsClasses();
        TXBitmap thumbnail;
        std::string why;
        ok = LoadDesignText(BuiltInLayout("1_s"), *layout) &&
             LoadFotoFromPicture(photo, pack.Foto(), thumbnail, why);
        FillFormatsFromLocale(format);
        input.Width = width;
        input.Height = height;
        input.WorkArea = {0, 0, width, height * 35 / 36};
        input.Today = EncodeDate(2026, 12, 13);
        input.Format = &format;
        input.Pack = &pack;
    }
};

Setup& Shared() {
    static Setup setup(bench::Jpeg(), 3840, 2160);
    return setup;
}

// 4243 × 2828 over 2715 × 1527: half the photo's and half the monitor's pixels, the photo made the same way
// (the same noise: as much detail per pixel for the decoder).
Setup& SharedHalf() {
    static Setup setup(bench::MakeJpeg(4243, 2828), 2715, 1527);
    return setup;
}

void RenderFull(benchmark::State& state, Setup& s) {
    if (!s.ok) state.SkipWithError("no layout or photo");
    for (auto _ : state) {
        auto page = MakeOwned<TXPageObject>();
        TXDDefaultList photo;
        ComposeWallpaperPage(*page, *s.layout, s.input, photo);
        TXBitmap bitmap;
        if (!RenderPreview(*page, bitmap)) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}

void BM_RenderFull(benchmark::State& state) {
    RenderFull(state, Shared());
}
BENCHMARK(BM_RenderFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderFullHalf(benchmark::State& state) {
    RenderFull(state, SharedHalf());
}
BENCHMARK(BM_RenderFullHalf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderNextDay(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) state.SkipWithError("no layout or photo");
    auto page = MakeOwned<TXPageObject>();
    TXDDefaultList photo;
    ComposeWallpaperPage(*page, *s.layout, s.input, photo);
    TXBitmap bitmap;
    RenderPreview(*page, bitmap);
    int day = 14;
    for (auto _ : state) {
        page->DataDefaults().SetDate(day, 12, 2026);
        day = day == 31 ? 1 : day + 1;
        if (!RenderPreview(*page, bitmap, false, true)) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}
BENCHMARK(BM_RenderNextDay)->Unit(benchmark::kMillisecond)->UseRealTime();

// Layouts a pack or a user could bring, composed at 3840 × 2160 over the photo: every one must render in
// under two seconds (or be refused when it is read).
std::string HostileLayout(int kind) {
    std::string items;
    auto item = [&items](const std::string& cls, const std::string& lines) {
        items += "    item\n      ObjClassName = '" + cls + "'\n" + lines + "    end\n";
    };
    item("TXDBgItem",
         "      Obj.FullPage = True\n      Obj.Width = 1024\n      Obj.Height = 768\n"
         "      Obj.DefaultName = 'DefaultFoto'#13#10\n      Obj.ImagePosition = ipStretch\n");
    switch (kind) {
        case 0:  // a row and a box grid 100 000 pixels high, fonts fitted to their width
            item("TXDMonthItem",
                 "      Obj.MonthType = mtHorzLine\n      Obj.Width = 1000\n      Obj.Height = 100000\n");
            item("TXDMonthItem",
                 "      Obj.MonthType = mtBox\n      Obj.Width = 300\n      Obj.Height = 100000\n");
            break;
        case 1:  // as many month grids as a design may hold, each anchored to the one before it
            for (int i = 1; i < kMaxDesignItems; ++i)
                item("TXDMonthItem", "      Obj.Width = 40\n      Obj.Height = 40\n      Obj.AXIdx = " +
                                         std::to_string(i) + "\n      Obj.AlLTo = " + std::to_string(i - 1) +
                                         "\n      Obj.AYIdx = " + std::to_string(i) +
                                         "\n      Obj.AlTTo = " + std::to_string(i - 1) + "\n");
            break;
        case 3:  // as many page-sized shapes as a design may hold (they cover all the pages it may), half of
                 // them see-through
            for (int i = 1; i < kMaxDesignPages; ++i)
                item("TXDShapeItem",
                     "      Obj.FullPage = True\n      Obj.Width = 1024\n      Obj.Height = 768\n"
                     "      Obj.BgColor = clBlack\n      Obj.Alpha = " +
                         std::to_string(i % 2 ? 255 : 128) + "\n");
            break;
        default:  // offsets and sizes at the ends of 32 bits
            for (const char* value : {"-2147483648", "2147483647"})
                item("TXDShapeItem",
                     std::string("      Obj.Width = ") + value + "\n      Obj.Height = " + value +
                         "\n      Obj.AXIdx = 1\n      Obj.AYIdx = 1\n      Obj.AlL = " + value +
                         "\n      Obj.AlR = " + value + "\n      Obj.AlT = " + value +
                         "\n      Obj.AlB = " + value +
                         "\n      Obj.AlLTo = 0\n      Obj.AlRTo = 0\n      Obj.AlTTo = 0\n"
                         "      Obj.AlBTo = 0\n      Obj.BgColor = clBlack\n");
            break;
    }
    return "object TXStoredPage\n  Page.Width = 1024\n  Page.Height = 768\n  Page.Items = <\n" + items +
           "  >\nend\n";
}

void BM_RenderHostileLayout(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) state.SkipWithError("no layout or photo");
    auto layout = MakeOwned<TXPageObject>();
    if (!LoadDesignText(HostileLayout(static_cast<int>(state.range(0))), *layout))
        state.SkipWithError("the layout was refused");
    for (auto _ : state) {
        auto page = MakeOwned<TXPageObject>();
        TXDDefaultList photo;
        ComposeWallpaperPage(*page, *layout, s.input, photo);
        TXBitmap bitmap;
        if (!RenderPreview(*page, bitmap)) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}
// 0: huge grids, 1: a thousand anchored grids, 2: values at the ends of 32 bits, 3: shapes as large as the
// page, as many as a design may hold.
BENCHMARK(BM_RenderHostileLayout)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx
