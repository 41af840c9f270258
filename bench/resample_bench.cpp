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

#include "vexa/media/XBitmap.h"
#include "vexa/media/XResample.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

bool ReadFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

TXBitmap SourcePicture() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/share/backgrounds/mate/nature", ec))
        if (e.path().extension() == ".jpg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string bytes;
        TXBitmap b;
        if (ReadFile(f, bytes) && DecodeImage(kJpegClass, bytes, b)) return b;
    }
    TXBitmap b(1500, 1000);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixel(x, y, uint32_t((x * x / 7 + y) % 256) << 16 | uint32_t((x + y * 3) % 256) << 8 | 90u);
    return b;
}

std::string MakeJpeg() {
    auto kernel = MakeOwned<TXLanczosKernel>();
    TXBitmap big;
    ResampleBitmap(SourcePicture(), big, kWidth, kHeight, kernel.get());
    // Noise of ±12 per channel from a fixed generator: fine detail for the entropy coder, as in a photo.
    uint32_t state = 12345;
    for (int y = 0; y < big.Height(); ++y) {
        uint8_t* row = big.ScanLine(y);
        for (int i = 0; i < big.Width() * 3; ++i) {
            state = state * 1664525u + 1013904223u;
            const int v = row[i] + static_cast<int>((state >> 24) % 25) - 12;
            row[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    }
    std::string bytes;
    EncodeJpeg(big, bytes, 90);
    return bytes;
}

const std::string& Jpeg() {
    static const std::string bytes = [] {
        const char* file = std::getenv("VEXA_RESAMPLE_JPEG");
        std::string b;
        if (file && *file && ReadFile(file, b)) return b;
        b = MakeJpeg();
        if (file && *file)
            std::ofstream(file, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
        return b;
    }();
    return bytes;
}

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
