// Scaling a photo to a monitor: a 24-megapixel (6000 × 4000) JPEG decoded and resampled with a Lanczos
// kernel of radius 3 to 3840 × 2160 and to 1920 × 1080, the resampling alone, and a plain full-size decode
// for reference. The JPEG is a demo photo enlarged to 6000 × 4000 with noise added, so that it decodes like
// a real photo (a generated picture stands in without the demo photos). With VEXA_RESAMPLE_JPEG set, the
// picture is read from that file, or written there when the file is missing (scripts/bench-resample.sh
// hands the same file to other programs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchPhoto.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XResample.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

using bench::Jpeg;

void BM_DecodeFull(benchmark::State& state) {
    const std::string& bytes = Jpeg();
    for (auto _ : state) {
        TXBitmap b;
        if (!DecodeImage(kJpegClass, bytes, b)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
}
BENCHMARK(BM_DecodeFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeForSize(benchmark::State& state) {
    const std::string& bytes = Jpeg();
    auto kernel = MakeOwned<TXLanczosKernel>();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    for (auto _ : state) {
        TXBitmap b;
        if (!DecodeForSize(kJpegClass, bytes, w, h, kernel.get(), b)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
}
BENCHMARK(BM_DecodeForSize)
    ->Args({3840, 2160})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The resampling alone, from the decoded picture.
void BM_Resample(benchmark::State& state) {
    static const TXBitmap decoded = [] {
        TXBitmap b;
        DecodeImage(kJpegClass, Jpeg(), b);
        return b;
    }();
    auto kernel = MakeOwned<TXLanczosKernel>();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    for (auto _ : state) {
        TXBitmap b;
        if (!ResampleBitmap(decoded, b, w, h, kernel.get())) state.SkipWithError("resample failed");
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
}
BENCHMARK(BM_Resample)->Args({3840, 2160})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx
