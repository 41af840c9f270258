// The download engine's rate: one file fetched through a plain job (HEAD for its size, GET into a unique
// temporary file, the pack check, the rename), as the program downloads a pack.
//   net_bench --make-pack FILE MB     writes a photo pack of about MB megabytes (incompressible photos)
//   net_bench URL DEST [RUNS]         downloads URL into DEST RUNS times; prints the best rate
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "vexa/core/XErrors.h"
#include "vexa/core/XMessageLoop.h"
#include "vexa/net/XNetEngine.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/storage/XFiler.h"

namespace {

using namespace vx;

int MakePack(const std::string& file, int megabytes) {
    RegisterFotoPackClasses();
    TXFotoPack pack;
    pack.Clear();
    pack.Header.ID = "bench";
    pack.Header.Title.SetText(9, "Benchmark");
    constexpr size_t kPhoto = 4u << 20;
    const int photos = std::max(1, megabytes / 4);
    std::string noise(kPhoto, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int n = 0; n < photos; ++n) {
        for (size_t i = 0; i + 8 <= noise.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&noise[i], &x, 8);
        }
        TXFotoItem* f = pack.Fotos.AddFoto();
        f->SetName("photo" + std::to_string(n));
        f->Data().SetBytes(noise);
        f->Thn().SetBytes("thumbnail");
        pack.Header.FotoNames.push_back(f->GetName());
    }
    pack.Header.FotoCount = photos;
    if (!SaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, file)) {
        std::fprintf(stderr, "net_bench: cannot write %s (code %d)\n", file.c_str(), GetErrorCode());
        return 1;
    }
    return 0;
}

int Download(const std::string& url, const std::string& dest, int runs) {
    RegisterFotoPackClasses();
    // Makes this thread the main loop's owner before any download starts; the wait loop below then
    // runs ProcessMessages on this same thread.
    TXMessageLoop::Main().SetOwnerThread(std::this_thread::get_id());
    auto engine = MakeComponent<TXNetEngine>();
    double best = 0;
    int64_t bytes = 0;
    for (int run = 0; run < runs; ++run) {
        std::filesystem::remove(dest);
        // -999 means no result yet: the event replaces it with the wrapper's result code, which
        // ends the wait loop, so a real result code of -999 would never end it.
        int32_t code = -999;
        const auto start = std::chrono::steady_clock::now();
        engine->DownloadFile(
            "bench", "", 0, false, "", dest, url,
            TXNetWrapperEvent::Bind(&code, [&](TXNetWrapper* w) { code = w->ResultCode(); }));
        // Polls every half millisecond, so each measured time can include up to about that much
        // delay after the result arrives.
        while (code == -999) {
            TXMessageLoop::Main().ProcessMessages();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != 0) {
            std::fprintf(stderr, "net_bench: the download failed (code %d)\n", code);
            return 1;
        }
        // The rate is the file's bytes over seconds over 1e6, e.g. 50 000 000 bytes in 2 s gives
        // 25.0 MB/s; only the best run's rate is kept, and it is printed beside the last run's
        // size.
        bytes = static_cast<int64_t>(std::filesystem::file_size(dest));
        const double rate = static_cast<double>(bytes) / seconds / 1e6;
        std::fprintf(stderr, "run %d: %.3f s, %.1f MB/s\n", run + 1, seconds, rate);
        if (rate > best) best = rate;
    }
    std::printf("%lld %.1f\n", static_cast<long long>(bytes), best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--make-pack") return MakePack(argv[2], std::atoi(argv[3]));
    // RUNS defaults to 3; a RUNS that atoi reads as 0 or less skips the loop and prints "0 0.0".
    if (argc == 3 || argc == 4) return Download(argv[1], argv[2], argc == 4 ? std::atoi(argv[3]) : 3);
    std::fprintf(stderr, "usage: net_bench --make-pack FILE MB | net_bench URL DEST [RUNS]\n");
    return 2;
}
