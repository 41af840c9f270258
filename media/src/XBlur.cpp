#include "vexa/media/XBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx {

namespace {

constexpr int kMaxBlurRadius = 100;

// The weights for the last sigma asked for, per thread.
const std::vector<float>& CachedKernel(float sigma) {
    thread_local float cachedSigma = 0;
    thread_local std::vector<float> weights;
    if (sigma != cachedSigma) {
        weights = GaussianKernel(sigma);
        cachedSigma = sigma;
    }
    return weights;
}

// Convolves the N pixels of a line of three floats a pixel, widened by R edge pixels on each side (Line[0]
// is the first of them), into Out (pixels Stride bytes apart).
void Convolve(const float* line, int n, int r, const float* w, uint8_t* out, int stride) {
    const int taps = 2 * r + 1;
    for (int i = 0; i < n; ++i) {
        const float* p = line + static_cast<ptrdiff_t>(i) * 3;
        float s0 = 0, s1 = 0, s2 = 0;
        for (int k = 0; k < taps; ++k) {
            s0 += w[k] * p[k * 3];
            s1 += w[k] * p[k * 3 + 1];
            s2 += w[k] * p[k * 3 + 2];
        }
        uint8_t* o = out + static_cast<ptrdiff_t>(i) * stride;
        o[0] = static_cast<uint8_t>(std::clamp(std::lround(s0), 0L, 255L));
        o[1] = static_cast<uint8_t>(std::clamp(std::lround(s1), 0L, 255L));
        o[2] = static_cast<uint8_t>(std::clamp(std::lround(s2), 0L, 255L));
    }
}

}  // namespace

std::vector<float> GaussianKernel(float sigma) {
    if (!(sigma > 0)) return {};
    double w[2 * kMaxBlurRadius + 1];
    double sum = 0;
    for (int k = -kMaxBlurRadius; k <= kMaxBlurRadius; ++k) {
        const double t = k / static_cast<double>(sigma);
        w[k + kMaxBlurRadius] = std::exp(-t * t / 2);
        sum += w[k + kMaxBlurRadius];
    }
    for (double& v : w) v /= sum;
    int r = kMaxBlurRadius;
    double removed = 0;
    while (removed < 1.0 / 510 && r >= 2) {
        removed += 2 * w[r + kMaxBlurRadius];
        --r;
    }
    sum = 0;
    for (int k = -r; k <= r; ++k) sum += w[k + kMaxBlurRadius];
    std::vector<float> out(static_cast<size_t>(2 * r + 1));
    for (int k = -r; k <= r; ++k)
        out[static_cast<size_t>(k + r)] = static_cast<float>(w[k + kMaxBlurRadius] / sum);
    return out;
}

void Blur(TXBitmap& bitmap, float sigma) {
    if (bitmap.Empty()) return;
    const std::vector<float>& weights = CachedKernel(sigma);
    if (weights.empty()) return;
    const int r = static_cast<int>(weights.size() / 2);
    const int bpp = bitmap.BytesPerPixel();
    const int width = bitmap.Width(), height = bitmap.Height();
    // One line (a row or a column) widened by R edge pixels on each side, three channels as floats.
    std::vector<float> line(static_cast<size_t>(std::max(width, height) + 2 * r) * 3);
    std::vector<uint8_t> scratch(static_cast<size_t>(std::max(width, height)) * 3);
    auto run = [&](int n, auto pixel) {
        for (int i = -r; i < n + r; ++i) {
            const uint8_t* p = pixel(std::clamp(i, 0, n - 1));
            float* f = &line[static_cast<size_t>(i + r) * 3];
            f[0] = p[0];
            f[1] = p[1];
            f[2] = p[2];
        }
        Convolve(line.data(), n, r, weights.data(), scratch.data(), 3);
        for (int i = 0; i < n; ++i) std::memcpy(pixel(i), &scratch[static_cast<size_t>(i) * 3], 3);
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        run(width, [&](int x) { return row + static_cast<ptrdiff_t>(x) * bpp; });
    }
    for (int x = 0; x < width; ++x)
        run(height, [&](int y) { return bitmap.ScanLine(y) + static_cast<ptrdiff_t>(x) * bpp; });
}

namespace {

// One box blur of radius R over N values Step apart, in place, with zeros beyond both ends.
void BoxLine(uint8_t* p, int n, ptrdiff_t step, int r, std::vector<uint16_t>& copy) {
    copy.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) copy[static_cast<size_t>(i)] = p[i * step];
    const int width = 2 * r + 1;
    int sum = 0;
    for (int i = 0; i <= std::min(r, n - 1); ++i) sum += copy[static_cast<size_t>(i)];
    for (int i = 0; i < n; ++i) {
        p[i * step] = static_cast<uint8_t>((sum + width / 2) / width);
        if (i + r + 1 < n) sum += copy[static_cast<size_t>(i + r + 1)];
        if (i - r >= 0) sum -= copy[static_cast<size_t>(i - r)];
    }
}

}  // namespace

void BlurCoverage(std::vector<uint8_t>& values, int width, int height, float sigma) {
    if (!(sigma >= 0.5f) || width <= 0 || height <= 0 ||
        values.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    // Three boxes of width w have the variance of a Gaussian of sigma when 3 (w² − 1) / 12 = sigma².
    const int r =
        std::clamp(static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)), 1, 200);
    const int box = 2 * r + 1;
    std::vector<uint16_t> copy;
    for (int pass = 0; pass < 3; ++pass)
        for (int y = 0; y < height; ++y) BoxLine(&values[static_cast<size_t>(y) * width], width, 1, r, copy);
    // The columns all at once, a row at a time (the memory is read in its order): a running sum per column.
    std::vector<uint8_t> source(values.size());
    std::vector<int> sums(static_cast<size_t>(width));
    for (int pass = 0; pass < 3; ++pass) {
        source.swap(values);
        std::fill(sums.begin(), sums.end(), 0);
        auto row = [&](int y) { return &source[static_cast<size_t>(y) * width]; };
        for (int y = 0; y <= std::min(r, height - 1); ++y) {
            const uint8_t* s = row(y);
            for (int x = 0; x < width; ++x) sums[static_cast<size_t>(x)] += s[x];
        }
        for (int y = 0; y < height; ++y) {
            uint8_t* out = &values[static_cast<size_t>(y) * width];
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>((sums[static_cast<size_t>(x)] + box / 2) / box);
            if (y + r + 1 < height) {
                const uint8_t* add = row(y + r + 1);
                for (int x = 0; x < width; ++x) sums[static_cast<size_t>(x)] += add[x];
            }
            if (y - r >= 0) {
                const uint8_t* sub = row(y - r);
                for (int x = 0; x < width; ++x) sums[static_cast<size_t>(x)] -= sub[x];
            }
        }
    }
}

}  // namespace vx
