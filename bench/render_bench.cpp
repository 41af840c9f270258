// Composing a wallpaper: the built-in layout at 3840 × 2160 over the 24-megapixel photo of the scaling
// benchmarks (BenchPhoto.h), as the desk engine renders a monitor. "Full" composes and renders a fresh page;
// "NextDay" renders the same page again for the following day with the photo unchanged, as at the change of
// day (the items keep their buffers, the photo its scaled picture).
#include <benchmark/benchmark.h>

#include "BenchPhoto.h"
#include "vexa/design/XDesign.h"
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
    Setup() {
        RegisterDesignClasses();
        RegisterSettingsClasses();
        TXBitmap thumbnail;
        std::string why;
        ok = LoadDesignText(BuiltInLayout("1_s"), *layout) &&
             LoadFotoFromPicture(bench::Jpeg(), pack.Foto(), thumbnail, why);
        FillFormatsFromLocale(format);
        input.Width = 3840;
        input.Height = 2160;
        input.WorkArea = {0, 0, 3840, 2100};
        input.Today = EncodeDate(2026, 12, 13);
        input.Format = &format;
        input.Pack = &pack;
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_RenderFull(benchmark::State& state) {
    Setup& s = Shared();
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
BENCHMARK(BM_RenderFull)->Unit(benchmark::kMillisecond)->UseRealTime();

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

}  // namespace
}  // namespace vx
