// Photo packs: building a 12-photo pack from the demo photos (seconds per photo: reading the picture, its
// thumbnail, writing the pack file), and reading only the header (load kind 1) of a 100-photo pack.
// Without the demo photos, 1920 × 1200 generated JPEGs stand in for them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "vexa/packs/XFotoPackFiler.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// Built once, on the first call: the .jpg files of that directory, sorted by path so every run
// sees the same order, are read into memory, and unreadable ones are skipped. A missing directory
// only sets ec and yields none, generated pictures fill up to 12, and resize keeps exactly 12 when
// the directory had more.
const std::vector<std::string>& Pictures() {
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> v;
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/share/backgrounds/mate/nature", ec))
            if (e.path().extension() == ".jpg") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::string bytes;
            if (ReadFileBytes(f.string(), bytes)) v.push_back(std::move(bytes));
        }
        while (v.size() < 12) {
            TXBitmap b(1920, 1200);
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x)
                    b.SetPixel(x, y,
                               uint32_t((x + int(v.size()) * 20) % 256) << 16 | uint32_t(y % 256) << 8 | 90u);
            std::string bytes;
            EncodeJpeg(b, bytes, 90);
            v.push_back(std::move(bytes));
        }
        v.resize(12);
        return v;
    }();
    return pictures;
}

fs::path BenchDir() {
    fs::path dir = fs::temp_directory_path() / "vexa-pack-bench";
    fs::create_directories(dir);
    return dir;
}

// Builds and saves a pack of Count photos (the pictures repeated).
bool BuildPack(int count, const std::string& file) {
    TXFotoPack pack;
    pack.Clear();
    for (int i = 0; i < count; ++i) {
        TXFotoItem* foto = pack.Fotos.AddFoto();
        TXBitmap thumbnail;
        std::string why;
        // Photo i uses picture i % 12, so in the 100-photo pack photo 12 repeats picture 0; the
        // first picture that fails to load fails the whole build.
        if (!LoadFotoFromPicture(Pictures()[static_cast<size_t>(i) % Pictures().size()], *foto, thumbnail,
                                 why))
            return false;
        foto->SetName("photo" + std::to_string(i));
        pack.Header.FotoNames.push_back(foto->GetName());
        // Only the first photo's thumbnail becomes the pack header's thumbnail.
        if (i == 0) pack.Header.Thn->LoadFromBitmap(thumbnail, kJpegClass, kFotoThnQuality);
    }
    pack.Header.FotoCount = count;
    return SafeSaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, file);
}

void BM_PackBuild12(benchmark::State& state) {
    RegisterFotoPackClasses();
    // Loads the pictures before timing, so reading the directory and encoding the generated JPEGs
    // are not counted in the first iteration.
    Pictures();
    const std::string file = (BenchDir() / "build12.wfp").string();
    for (auto _ : state)
        if (!BuildPack(12, file)) state.SkipWithError("building the pack failed");
    // kIsRate divides the photo count by the time and kInvert turns it over, giving seconds per
    // photo: 10 iterations of 12 photos in 6 s gives 0.05.
    state.counters["s_per_photo"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 12),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PackBuild12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackHeaderRead100(benchmark::State& state) {
    RegisterFotoPackClasses();
    const std::string file = (BenchDir() / "read100.wfp").string();
    // The pack is built once, before the loop, so only the header reads are timed.
    if (!BuildPack(100, file)) {
        state.SkipWithError("building the pack failed");
        return;
    }
    state.counters["pack_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    for (auto _ : state) {
        TXFotoPack pack;
        // A FotoCount other than 100 also counts as a failed read, so a load that succeeds but
        // fills in the wrong header is caught.
        if (!LoadObjectFromFile(pack, FilerOf<TXFotoPackFiler>(), 1, file) || pack.Header.FotoCount != 100)
            state.SkipWithError("reading the header failed");
    }
}
BENCHMARK(BM_PackHeaderRead100)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace vx
