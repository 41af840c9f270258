// The desk engine's whole refresh for a 3840 × 2160 monitor beside a 1920 × 1080 one over the 24-megapixel
// photo: composing both pages, rendering, assembling the desktop picture and writing the three bitmaps. Then
// the same refresh on the next day, with nothing else changed (the pages only take the new date).
#include <benchmark/benchmark.h>

#include "BenchPhoto.h"
#include "DeskSetup.h"

namespace vx {
namespace {

bench::TXDeskSetup& Shared() {
    static bench::TXDeskSetup setup("vexa-desk-bench", {bench::Jpeg()},
                                    {{"big", {0, 0, 3840, 2160}, {0, 0, 3840, 2100}, true},
                                     {"small", {3840, 540, 5760, 1620}, {3840, 540, 5760, 1620}, false}});
    return setup;
}

void BM_RefreshFull(benchmark::State& state) {
    bench::TXDeskSetup& s = Shared();
    if (!s.ok) state.SkipWithError("no pack");
    for (auto _ : state) {
        s.engine->SettingsChanged();  // every page composed afresh: the photo decoded and scaled again
        if (!s.engine->RefreshWallpaper()) state.SkipWithError(s.engine->LastError().c_str());
    }
}
BENCHMARK(BM_RefreshFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshNextDay(benchmark::State& state) {
    bench::TXDeskSetup& s = Shared();
    if (!s.ok) state.SkipWithError("no pack");
    s.engine->RefreshWallpaper();
    for (auto _ : state) {
        s.now += 1;
        if (!s.engine->RefreshWallpaper()) state.SkipWithError(s.engine->LastError().c_str());
    }
}
BENCHMARK(BM_RefreshNextDay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx
