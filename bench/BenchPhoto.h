// The photo of the scaling benchmarks: a demo photo enlarged to 6000 × 4000 (24 megapixels) with noise added,
// so that it decodes like a real photo (a generated picture stands in without the demo photos). With
// VEXA_RESAMPLE_JPEG set, the picture is read from that file, or written there when the file is missing, so
// that scripts can hand the same file to other programs.
#pragma once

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

namespace vx::bench {

inline constexpr int kWidth = 6000;
inline constexpr int kHeight = 4000;

inline bool ReadFile(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

inline TXBitmap SourcePicture() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/backgrounds/mate/nature", ec))
        if (e.path().extension() == ".jpg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& f : files) {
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

// The photo at Width × Height: the source picture enlarged, with the noise.
inline std::string MakeJpeg(int width = kWidth, int height = kHeight) {
    auto kernel = MakeOwned<TXLanczosKernel>();
    TXBitmap big;
    ResampleBitmap(SourcePicture(), big, width, height, kernel.get());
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

inline const std::string& Jpeg() {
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

}  // namespace vx::bench
