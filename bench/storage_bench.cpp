// A container with 100 items of 1 MB (half photo-like high-entropy bytes, half compressible text), written
// and read back, against plain zlib compress/uncompress of the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>

#include "vexa/storage/XQStream.h"

namespace vx {
namespace {

// Each item is 1 << 20 = 1,048,576 bytes, so one pass over all the items handles 100 MiB.
constexpr int kItems = 100;
constexpr size_t kItemSize = 1 << 20;

// Built once, on the first call, and shared by both benchmarks; the fixed seed 42 gives the same
// bytes in every run, so the container and plain zlib are timed over identical input.
const std::vector<std::string>& Items() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        std::mt19937 rng(42);
        const std::string words = "Montag Dienstag holiday journal quick note wallpaper calendar photo pack ";
        for (int i = 0; i < kItems; ++i) {
            std::string s(kItemSize, '\0');
            if (i % 2 == 0) {
                for (auto& c : s) c = static_cast<char>(rng());  // like JPEG data: nothing to gain
            } else {
                // Walks the words with an offset that drifts slowly: k = 1 takes character 7, and
                // k = 13 takes character (91 + 1) mod 73 = 19.
                for (size_t k = 0; k < s.size(); ++k) s[k] = words[(k * 7 + k / 13) % words.size()];
            }
            v.push_back(std::move(s));
        }
        return v;
    }();
    return items;
}

void BM_ContainerWriteRead(benchmark::State& state) {
    const auto& items = Items();
    for (auto _ : state) {
        TXMemoryStream stream;
        {
            TXQStream q;
            q.Open(qfCreate | qfWritable, &stream);
            q.BeginHeader("Photos", 3, kItems);
            for (const auto& item : items) q.AddItem(-2, item);
            q.EndHeader();
        }
        TXQStream r;
        r.Open(qfReadable, &stream);
        const TXRHeaderObject& h = *r.FindGroup("Photos")->Header(0);
        std::string out;
        for (int k = 0; k < kItems; ++k) {
            r.ReadItem(h, k, out);
            benchmark::DoNotOptimize(out.data());
        }
        // Set again in each iteration to the container's size in MiB, to compare with the 100 MiB
        // of input.
        state.counters["stored_MB"] = static_cast<double>(stream.GetSize()) / (1 << 20);
    }
    // Counts 100 × 1,048,576 bytes per iteration, once, although each item is both written and
    // read.
    state.SetBytesProcessed(state.iterations() * kItems * static_cast<int64_t>(kItemSize));
}
BENCHMARK(BM_ContainerWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibCompressUncompress(benchmark::State& state) {
    const auto& items = Items();
    // Allocated once, outside the timed loop; compressBound makes packed large enough even for the
    // random items, which do not shrink.
    std::string packed(compressBound(kItemSize), '\0'), out(kItemSize, '\0');
    for (auto _ : state) {
        for (const auto& item : items) {
            // Reset for every item, because compress2 replaces it with the compressed length,
            // which uncompress then takes as its input size.
            uLongf len = static_cast<uLongf>(packed.size());
            compress2(reinterpret_cast<Bytef*>(packed.data()), &len,
                      reinterpret_cast<const Bytef*>(item.data()), kItemSize, Z_DEFAULT_COMPRESSION);
            uLongf outLen = kItemSize;
            uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen,
                       reinterpret_cast<const Bytef*>(packed.data()), len);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * kItems * static_cast<int64_t>(kItemSize));
}
BENCHMARK(BM_ZlibCompressUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx
