#include "vexa/media/XResample.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vx {

// ---- Kernels ----

void TXFilterKernel::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFilterKernel> b(p);
    b.Float("Radius", &TXFilterKernel::m_radius, 1.0).setFloat = [](TXObject& o, double v) {
        static_cast<TXFilterKernel&>(o).StoreRadius(static_cast<float>(v));
    };
}

void TXFilterKernel::StoreRadius(float radius) {
    if (radius > 0) m_radius = radius;
}

void TXSizableFilterKernel::DescribeProperties(TXPropertyList& p) {
    p.OverrideDefault("Radius", 3.0);
}

void TXSizableFilterKernel::StoreRadius(float radius) {
    if (!(radius > 0)) radius = 1.0f;
    m_radius = std::min(radius, kMaxRadius);
}

float TXLanczosKernel::Weight(float x) const {
    const float a = m_radius;
    const float ax = std::fabs(x);
    if (ax == 0.0f) return 1.0f;
    if (ax >= a) return 0.0f;
    const float t = kPi * ax;
    return a * std::sin(t) * std::sin(t / a) / (t * t);
}

// ---- Weight maps ----

void TXPixWeightMap::Clear() {
    TXDataMap<TXContribution>::Clear();
    m_counts.clear();
    m_starts.clear();
    m_packed.clear();
    m_sourceLength = 0;
    m_taps = 0;
}

void BuildContributions(TXPixWeightMap& map, int n, int m, bool exact, const TXFilterKernel& kernel) {
    if (n < 2 || m < 2) {
        map.Clear();
        return;
    }
    const double s = exact ? static_cast<double>(n) / m : static_cast<double>(n - 1) / (m - 1);
    BuildMappedContributions(map, n, m, 1.0 / s, 0.0, kernel);
}

void BuildShrunkContributions(TXPixWeightMap& map, int n, int fullLength, int shrink,
                              const TXFilterKernel& kernel) {
    if (shrink <= 1) return BuildContributions(map, n, fullLength, false, kernel);
    if (n < 2 || fullLength < 2) {
        map.Clear();
        return;
    }
    // Full position H = i·(L − 1)/(n − 1); decoded pixel j is centred on full position Shrink·j + (Shrink −
    // 1)/2.
    const double f = shrink;
    const int m = static_cast<int>((int64_t{fullLength} + shrink - 1) / shrink);
    BuildMappedContributions(map, n, m, (fullLength - 1) / ((n - 1) * f), -(f - 1) / (2 * f), kernel);
}

void BuildMappedContributions(TXPixWeightMap& map, int n, int m, double step, double offset,
                              const TXFilterKernel& kernel) {
    map.Clear();
    if (n < 2 || m < 2 || !(step > 0)) return;
    const double s = 1.0 / step;
    const bool enlarging = s >= 1.0;
    const double r = enlarging ? kernel.Radius() : kernel.Radius() * step;
    // floor(h - r) .. ceil(h + r) holds at most 2r + 3 source pixels.
    const double slots = std::floor(2 * r) + 3;
    if (slots > kMaxPicturePixels || !map.SetSize(static_cast<int>(slots), n)) return;
    map.m_counts.assign(static_cast<size_t>(n), 0);
    map.m_sourceLength = m;
    const int width = map.Width();
    const float scale = static_cast<float>(s);
    for (int i = 0; i < n; ++i) {
        const double h = i * step + offset;
        TXContribution* row = map.Row(i);
        int count = 0;
        float sum = 0;
        const auto lo = static_cast<int64_t>(std::floor(h - r)), hi = static_cast<int64_t>(std::ceil(h + r));
        for (int64_t j = lo; j <= hi && count < width; ++j) {
            const auto x = static_cast<float>(h - static_cast<double>(j));
            const float w = enlarging ? kernel.Weight(x) : scale * kernel.Weight(scale * x);
            if (w == 0) continue;
            row[count++] = {static_cast<int32_t>(std::clamp<int64_t>(j, 0, m - 1)), w};
            sum += w;
        }
        if (sum != 0 && sum != 1) {
            const float f = 1 / sum;
            for (int k = 0; k < count; ++k) row[k].Weight *= f;
        }
        map.m_counts[static_cast<size_t>(i)] = count;
    }
    map.Pack();
}

void TXPixWeightMap::Pack() {
    const int n = Height();
    const int m = m_sourceLength;
    int taps = 1;
    for (int i = 0; i < n; ++i) {
        const TXContribution* row = Row(i);
        const int count = Count(i);
        if (count == 0) continue;
        int lo = row[0].Pixel, hi = row[0].Pixel;
        for (int k = 1; k < count; ++k) {
            lo = std::min(lo, row[k].Pixel);
            hi = std::max(hi, row[k].Pixel);
        }
        taps = std::max(taps, hi - lo + 1);
    }
    // An even number of taps where the line is long enough: the passes take source pixels two at a time.
    taps = std::min(taps + (taps & 1), m);
    m_taps = taps;
    m_starts.assign(static_cast<size_t>(n), 0);
    m_packed.assign(static_cast<size_t>(n) * static_cast<size_t>(taps), 0);
    std::vector<float> w(static_cast<size_t>(taps));
    for (int i = 0; i < n; ++i) {
        const TXContribution* row = Row(i);
        const int count = Count(i);
        if (count == 0) continue;
        int lo = row[0].Pixel;
        float sum = 0;
        for (int k = 0; k < count; ++k) {
            lo = std::min(lo, row[k].Pixel);
            sum += row[k].Weight;
        }
        const int start = std::max(0, std::min(lo, m - taps));
        m_starts[static_cast<size_t>(i)] = start;
        std::fill(w.begin(), w.end(), 0.0f);
        for (int k = 0; k < count; ++k) w[static_cast<size_t>(row[k].Pixel - start)] += row[k].Weight;
        int16_t* q = &m_packed[static_cast<size_t>(i) * static_cast<size_t>(taps)];
        int32_t total = 0;
        int largest = 0;
        for (int k = 0; k < taps; ++k) {
            const long v = std::lround(w[static_cast<size_t>(k)] * kWeightOne);
            q[k] = static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX));
            total += q[k];
            if (std::fabs(w[static_cast<size_t>(k)]) > std::fabs(w[static_cast<size_t>(largest)]))
                largest = k;
        }
        // Normalised weights add up to exactly one in fixed point too, so that a flat colour stays exact.
        if (std::fabs(sum - 1.0f) < 1e-3f)
            q[largest] = static_cast<int16_t>(
                std::clamp<int32_t>(q[largest] + kWeightOne - total, INT16_MIN, INT16_MAX));
    }
}

// ---- The weight-map cache ----

namespace {

// The kernel the cache's factory builds with: set by GetWeightMap, under the cache's lock, right before
// each lookup.
const TXFilterKernel* g_factoryKernel = nullptr;

IXManagedContainer<const TXPixWeightMap> BuildWeightMap(const TXWeightMapKey& key) {
    if (!g_factoryKernel) return nullptr;
    auto map = std::make_shared<TXPixWeightMap>();
    BuildShrunkContributions(*map, key.Lengths.Width, key.Lengths.Height, key.Shrink, *g_factoryKernel);
    if (map->Height() == 0) return nullptr;  // nothing built: not worth keeping
    return map;
}

}  // namespace

TXWeightMapCache& WeightMapCache() {
    static TXWeightMapCache cache(BuildWeightMap);
    return cache;
}

std::mutex& WeightMapCacheLock() {
    static std::mutex lock;
    return lock;
}

IXManagedContainer<const TXPixWeightMap> GetWeightMap(int n, int m, const TXFilterKernel& kernel,
                                                      int shrink) {
    std::lock_guard<std::mutex> lock(WeightMapCacheLock());
    g_factoryKernel = &kernel;
    struct Reset {
        ~Reset() { g_factoryKernel = nullptr; }
    } reset;
    return WeightMapCache().Get({{n, m}, &kernel.ClassType(), kernel.Radius(), std::max(shrink, 1)});
}

// ---- Threads ----

namespace {

std::atomic<int> g_threads{0};

// Below this many multiply-adds a picture is filtered on the calling thread.
constexpr int64_t kParallelWork = int64_t{1} << 22;

int ThreadsFor(int64_t work, int rows) {
    if (work < kParallelWork) return 1;
    int threads = g_threads.load(std::memory_order_relaxed);
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(std::min(threads, rows / 8), 1, 64);
}

// Runs Band(index, first, end) over Count items split into Bands contiguous bands, band 0 on the calling
// thread. Band must not throw. A band whose thread cannot be started runs here.
template <class F>
void RunBands(int count, int bands, F&& band) {
    auto first = [&](int b) { return static_cast<int>(static_cast<int64_t>(count) * b / bands); };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(bands));
    for (int b = 1; b < bands; ++b) {
        try {
            pool.emplace_back(band, b, first(b), first(b + 1));
        } catch (...) {
            band(b, first(b), first(b + 1));
        }
    }
    band(0, 0, first(1));
    for (std::thread& t : pool) t.join();
}

// ---- Filter passes ----
// Fixed point: 8-bit samples times 14-bit weights summed in 32 bits, rounded to nearest and clamped. With
// SSE2 the sums of two source pixels are formed at once (pmaddwd); without it the same integer arithmetic
// runs one sample at a time, with the same results.

constexpr int kWeightBits = TXPixWeightMap::kWeightBits;
constexpr int32_t kRound = 1 << (kWeightBits - 1);

inline uint8_t FixedToByte(int32_t sum) {
    const int32_t v = sum >> kWeightBits;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

#ifdef __SSE2__
// Two weights as the pairs pmaddwd multiplies with: (W[0], W[1]) in every 32-bit lane.
inline __m128i WeightPair(const int16_t* w) {
    int32_t pair;
    std::memcpy(&pair, w, 4);
    return _mm_set1_epi32(pair);
}
inline __m128i WeightSingle(int16_t w) {
    return _mm_set1_epi32(static_cast<uint16_t>(w));
}
inline __m128i Load32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
#endif

// One row through the horizontal weights: C bytes a pixel, all C filtered. With C = 3 the row must be
// readable for 8 bytes past the last pixel a weight reaches (pixels are read 8 bytes at a time).
template <int C>
void FilterRow(const uint8_t* src, uint8_t* dst, int width, int taps, const int32_t* starts,
               const int16_t* weights) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = src + static_cast<ptrdiff_t>(starts[x]) * C;
        const int16_t* w = weights + static_cast<ptrdiff_t>(x) * taps;
        __m128i acc = _mm_set1_epi32(kRound);
        int k = 0;
        for (; k + 1 < taps; k += 2) {
            // Pixels k and k + 1 as 16-bit (k.b, k+1.b, k.g, k+1.g, k.r, k+1.r, k.4th, k+1.4th).
            __m128i px =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k * C)), zero);
            px = _mm_unpacklo_epi16(px, _mm_srli_si128(px, C * 2));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(px, WeightPair(w + k)));
        }
        if (k < taps) {
            const __m128i px = _mm_unpacklo_epi16(_mm_unpacklo_epi8(Load32(p + k * C), zero), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(px, WeightSingle(w[k])));
        }
        acc = _mm_srai_epi32(acc, kWeightBits);
        acc = _mm_packus_epi16(_mm_packs_epi32(acc, acc), zero);
        const int32_t bytes = _mm_cvtsi128_si32(acc);
        uint8_t* out = dst + static_cast<ptrdiff_t>(x) * C;
        if constexpr (C == 4) {
            std::memcpy(out, &bytes, 4);
        } else {
            out[0] = static_cast<uint8_t>(bytes);
            out[1] = static_cast<uint8_t>(bytes >> 8);
            out[2] = static_cast<uint8_t>(bytes >> 16);
        }
    }
#else
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = src + static_cast<ptrdiff_t>(starts[x]) * C;
        const int16_t* w = weights + static_cast<ptrdiff_t>(x) * taps;
        int32_t acc[C];
        for (int c = 0; c < C; ++c) acc[c] = kRound;
        for (int k = 0; k < taps; ++k)
            for (int c = 0; c < C; ++c) acc[c] += w[k] * p[k * C + c];
        uint8_t* out = dst + static_cast<ptrdiff_t>(x) * C;
        for (int c = 0; c < C; ++c) out[c] = FixedToByte(acc[c]);
    }
#endif
}

// One destination row of Bytes bytes from Taps source rows through the vertical weights W.
void FilterColumns(const uint8_t* const* rows, const int16_t* w, int taps, uint8_t* out, int bytes) {
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= bytes; x += 16) {
        __m128i a0 = _mm_set1_epi32(kRound), a1 = a0, a2 = a0, a3 = a0;
        int k = 0;
        for (; k + 1 < taps; k += 2) {
            const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
            const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + x));
            const __m128i wk = WeightPair(w + k);
            // Samples of the two rows side by side: (row k, row k + 1) for every byte.
            const __m128i lo = _mm_unpacklo_epi8(s0, s1), hi = _mm_unpackhi_epi8(s0, s1);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wk));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wk));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wk));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wk));
        }
        if (k < taps) {
            const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
            const __m128i wk = WeightSingle(w[k]);
            const __m128i lo = _mm_unpacklo_epi8(s0, zero), hi = _mm_unpackhi_epi8(s0, zero);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), wk));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(lo, zero), wk));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(hi, zero), wk));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(hi, zero), wk));
        }
        const __m128i lo16 =
            _mm_packs_epi32(_mm_srai_epi32(a0, kWeightBits), _mm_srai_epi32(a1, kWeightBits));
        const __m128i hi16 =
            _mm_packs_epi32(_mm_srai_epi32(a2, kWeightBits), _mm_srai_epi32(a3, kWeightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo16, hi16));
    }
#endif
    for (; x < bytes; ++x) {
        int32_t acc = kRound;
        for (int k = 0; k < taps; ++k) acc += w[k] * rows[k][x];
        out[x] = FixedToByte(acc);
    }
}

static_assert(sizeof(TXBGR) == 3 && sizeof(TXBGRA) == 4);

template <int C>
using MidMap = std::conditional_t<C == 3, TXRGBMap, TXRGBAMap>;

// The part of a resize that is computed: destination columns and rows of Part, and the source rows its
// vertical weights reach (First .. End − 1). The horizontal weights are read from Part.Left on and the
// intermediate map holds only the source rows the part needs.
struct TXResizePart {
    TXRect Part;
    int First = 0, End = 0;

    TXResizePart(const TXRect& part, const TXPixWeightMap& vmap, int sourceHeight) : Part(part) {
        First = sourceHeight;
        for (int y = part.Top; y < part.Bottom; ++y) {
            First = std::min(First, vmap.Start(y));
            End = std::max(End, vmap.Start(y) + vmap.Taps());
        }
        End = std::min(End, sourceHeight);
        First = std::min(First, End);
    }
    int Rows() const { return End - First; }
};

// Rows First .. End − 1 of Src through the horizontal weights (from column Part.Left on) into Mid, whose row
// 0 is source row Part.First. With 3 bytes a pixel a row is read 8 bytes beyond its last pixel, which the
// next row holds; the last row of the bitmap is read from LastRow, a copy with spare bytes after it (the
// pixel memory may end with it).
template <int C>
void HorizontalRows(const TXBitmap& src, const uint8_t* lastRow, MidMap<C>& mid, const TXPixWeightMap& hmap,
                    const TXResizePart& part, int first, int end) {
    const int sh = src.Height();
    const int taps = hmap.Taps();
    for (int y = first; y < end; ++y) {
        const uint8_t* row = C == 3 && y == sh - 1 ? lastRow : src.ScanLine(y);
        FilterRow<C>(row, reinterpret_cast<uint8_t*>(mid.Row(y - part.First)), mid.Width(), taps,
                     hmap.Starts() + part.Part.Left,
                     hmap.PackedWeights() + static_cast<ptrdiff_t>(part.Part.Left) * taps);
    }
}

template <int C>
std::vector<uint8_t> LastRowCopy(const TXBitmap& src) {
    std::vector<uint8_t> row;
    if (C == 3) {
        row.assign(static_cast<size_t>(src.Width()) * C + 16, 0);
        std::memcpy(row.data(), src.ScanLine(src.Height() - 1), static_cast<size_t>(src.Width()) * C);
    }
    return row;
}

// Where the vertical pass puts its rows: row Y of the part at (X, Y + Top) of Bitmap, three colour bytes a
// pixel (a 32-bit bitmap's fourth byte stays unless the rows have four).
struct TXRowSink {
    TXBitmap& Bitmap;
    int X = 0, Top = 0;
};

// Every row of the part from the rows of Mid through the vertical weights, into Sink.
template <int C>
void VerticalPass(const MidMap<C>& mid, const TXRowSink& sink, const TXPixWeightMap& vmap,
                  const TXResizePart& part) {
    const int width = part.Part.Width(), height = part.Part.Height();
    const int vtaps = vmap.Taps();
    const int vThreads = ThreadsFor(static_cast<int64_t>(height) * width * vtaps * C, height);
    const int bytes = width * C;
    const int tb = sink.Bitmap.BytesPerPixel();
    const bool direct = tb == C;
    std::vector<std::vector<const uint8_t*>> rows(static_cast<size_t>(vThreads),
                                                  std::vector<const uint8_t*>(static_cast<size_t>(vtaps)));
    RunBands(height, vThreads, [&](int band, int first, int end) {
        const uint8_t** r = rows[static_cast<size_t>(band)].data();
        std::vector<uint8_t> line(direct ? 0 : static_cast<size_t>(bytes));
        for (int y = first; y < end; ++y) {
            const int row = part.Part.Top + y;
            const int start = vmap.Start(row) - part.First;
            for (int k = 0; k < vtaps; ++k) r[k] = reinterpret_cast<const uint8_t*>(mid.Row(start + k));
            uint8_t* to = sink.Bitmap.ScanLine(sink.Top + y) + static_cast<ptrdiff_t>(sink.X) * tb;
            FilterColumns(r, vmap.PackedWeights() + static_cast<ptrdiff_t>(row) * vtaps, vtaps,
                          direct ? to : line.data(), bytes);
            if (!direct)
                for (int x = 0; x < width; ++x) std::memcpy(to + x * tb, line.data() + x * C, 3);
        }
    });
}

template <int C>
bool ResampleChannels(const TXBitmap& src, TXBitmap& dst, const TXRect& area, const TXPixWeightMap& hmap,
                      const TXPixWeightMap& vmap) {
    const TXResizePart part(area, vmap, src.Height());
    MidMap<C> mid;
    if (!mid.SetSize(area.Width(), part.Rows())) return false;
    TXBitmap out;
    if (!out.SetSize(area.Width(), area.Height(), C * 8)) return false;
    const std::vector<uint8_t> lastRow = LastRowCopy<C>(src);
    const int hThreads =
        ThreadsFor(static_cast<int64_t>(part.Rows()) * area.Width() * hmap.Taps() * C, part.Rows());
    RunBands(part.Rows(), hThreads, [&](int, int first, int end) {
        HorizontalRows<C>(src, lastRow.data(), mid, hmap, part, part.First + first, part.First + end);
    });
    VerticalPass<C>(mid, {out}, vmap, part);
    dst = std::move(out);
    return true;
}

// Source rows handed to the filter at a time while decoding, and the ring of decoded rows (in such bands).
constexpr int kDecodeChunk = 16;
constexpr int kRingBands = 4;

enum class TXPiped { Done, Failed, NotDone };

// Resizes a JPEG band by band as it is decoded, holding a few rows of the picture instead of all of it: the
// decoder writes its rows into a ring; each band of kDecodeChunk rows goes through the horizontal pass into
// a ring of intermediate rows, and every destination row whose vertical weights have all their rows is
// written at once. With a worker the filtering runs on a second thread beside the decoder (which waits when
// the ring is full); without one it runs on the decoder's thread after every batch of rows. Only the part's
// rows and columns are computed; decoding stops once the part is complete.
class TXBandResizer final : public TXJpegRowSink {
public:
    // The part's rows go to Sink, which must hold them.
    TXBandResizer(const TXPixWeightMap& hmap, const TXPixWeightMap& vmap, const TXResizePart& part,
                  const TXRowSink& sink)
        : m_hmap(hmap),
          m_vmap(vmap),
          m_part(part),
          m_sink(sink),
          m_sw(hmap.SourceLength()),
          m_sh(vmap.SourceLength()),
          m_vtaps(vmap.Taps()) {}
    ~TXBandResizer() override { StopWorker(); }

    // Buffers, and the worker when Threaded; false without memory.
    bool Prepare(bool threaded) {
        m_srcStride = static_cast<size_t>(m_sw) * 3 + 16;  // a row is read 8 bytes past its last pixel
        m_srcRows = kRingBands * kDecodeChunk;
        m_midRows = kDecodeChunk + m_vtaps;
        m_midStride = static_cast<size_t>(m_part.Part.Width()) * 3;
        try {
            m_src.assign(m_srcStride * static_cast<size_t>(m_srcRows), 0);
            m_mid.assign(m_midStride * static_cast<size_t>(m_midRows), 0);
            m_vrows.assign(static_cast<size_t>(m_vtaps), nullptr);
            if (m_sink.Bitmap.BytesPerPixel() != 3) m_line.assign(m_midStride, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_nextOut = m_part.Part.Top;
        if (threaded) {
            try {
                m_worker = std::thread([this] { Work(); });
            } catch (...) {
                // No thread: the decoder's thread filters.
            }
        }
        return true;
    }

    bool Begin(int width, int height) override { return width == m_sw && height == m_sh; }

    uint8_t* Row(int y) override {
        if (m_worker.joinable()) {
            // The slot is free once the worker is past the row a ring earlier.
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] { return m_filtered > y - m_srcRows || m_complete; });
        } else if (y - m_filtered >= m_srcRows) {
            return nullptr;  // cannot happen: Done filters every complete band
        }
        if (m_complete) return nullptr;  // the part is done: the rest of the picture is not needed
        return m_src.data() + static_cast<size_t>(y % m_srcRows) * m_srcStride;
    }

    void Done(int rows) override {
        if (!m_worker.joinable()) {
            while (m_filtered < rows && (rows - m_filtered >= kDecodeChunk || rows == m_sh) && !m_complete)
                FilterBand(m_filtered, std::min(m_filtered + kDecodeChunk, rows));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_decoded = rows;
        }
        m_changed.notify_all();
    }

    // After decoding, Decoded telling whether it went to the end: true when every row of the part was made.
    bool Finish() {
        StopWorker();
        return m_nextOut == m_part.Part.Bottom;
    }

private:
    // Source rows First .. End − 1 (complete in the ring) through both passes as far as they reach.
    void FilterBand(int first, int end) {
        const int htaps = m_hmap.Taps();
        const int left = m_part.Part.Left;
        for (int y = std::max(first, m_part.First); y < std::min(end, m_part.End); ++y)
            FilterRow<3>(m_src.data() + static_cast<size_t>(y % m_srcRows) * m_srcStride, MidRow(y),
                         m_part.Part.Width(), htaps, m_hmap.Starts() + left,
                         m_hmap.PackedWeights() + static_cast<ptrdiff_t>(left) * htaps);
        const int width = m_part.Part.Width(), bytes = width * 3;
        const int tb = m_sink.Bitmap.BytesPerPixel();
        for (; m_nextOut < m_part.Part.Bottom && m_vmap.Start(m_nextOut) + m_vtaps <= end; ++m_nextOut) {
            const int start = m_vmap.Start(m_nextOut);
            for (int k = 0; k < m_vtaps; ++k) m_vrows[static_cast<size_t>(k)] = MidRow(start + k);
            uint8_t* to = m_sink.Bitmap.ScanLine(m_sink.Top + m_nextOut - m_part.Part.Top) +
                          static_cast<ptrdiff_t>(m_sink.X) * tb;
            FilterColumns(m_vrows.data(),
                          m_vmap.PackedWeights() + static_cast<ptrdiff_t>(m_nextOut) * m_vtaps, m_vtaps,
                          tb == 3 ? to : m_line.data(), bytes);
            // Into a 32-bit picture: the colours, its fourth bytes stay.
            if (tb != 3)
                for (int x = 0; x < width; ++x) std::memcpy(to + x * tb, m_line.data() + x * 3, 3);
        }
        if (m_nextOut == m_part.Part.Bottom) m_complete = true;
        if (m_worker.joinable()) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_filtered = end;
        } else {
            m_filtered = end;
        }
    }

    uint8_t* MidRow(int y) { return m_mid.data() + static_cast<size_t>(y % m_midRows) * m_midStride; }

    // The worker: every band as soon as it is decoded, until the part is complete or decoding ends.
    void Work() {
        for (int first = 0; first < m_sh && !m_complete;) {
            const int end = std::min(first + kDecodeChunk, m_sh);
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait(lock, [&] { return m_decoded >= end || m_stopped; });
                if (m_decoded < end) return;
            }
            FilterBand(first, end);
            m_changed.notify_all();
            first = end;
        }
        m_changed.notify_all();
    }

    void StopWorker() {
        if (!m_worker.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stopped = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }

    const TXPixWeightMap& m_hmap;
    const TXPixWeightMap& m_vmap;
    const TXResizePart& m_part;
    const TXRowSink m_sink;
    const int m_sw, m_sh, m_vtaps;
    size_t m_srcStride = 0, m_midStride = 0;
    int m_srcRows = 0, m_midRows = 0;
    std::vector<uint8_t> m_src, m_mid, m_line;
    std::vector<const uint8_t*> m_vrows;
    int m_nextOut = 0;  // the next destination row to write (worker's)
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_decoded = 0;                    // rows complete in the ring (under the lock)
    int m_filtered = 0;                   // rows the filter is done with (under the lock with a worker)
    std::atomic<bool> m_complete{false};  // every row of the part is written
    bool m_stopped = false;               // decoding has ended (under the lock)
    std::thread m_worker;
};

// Decodes a JPEG at 1/Scale band by band into the part Area of its resize to Width × Height (TXBandResizer),
// the filtering beside the decoder when Threaded: into Out, or straight into Into when given (Out then stays
// empty; rows made before a failure stay in Into). Failed when the decoder fails before the part is complete;
// NotDone when this way cannot be taken (the caller decodes the plain way).
TXPiped DecodeJpegFiltered(const std::string& bytes, int scale, int fullWidth, int fullHeight, int width,
                           int height, const TXRect& area, const TXFilterKernel& kernel, bool threaded,
                           TXBitmap& out, const TXRowSink* into, TXDecodeNotes* notes) {
    const int sw = static_cast<int>((int64_t{fullWidth} + scale - 1) / scale);
    const int sh = static_cast<int>((int64_t{fullHeight} + scale - 1) / scale);
    auto hmap = GetWeightMap(width, fullWidth, kernel, scale);
    auto vmap = GetWeightMap(height, fullHeight, kernel, scale);
    if (!hmap || !vmap || hmap->SourceLength() != sw || vmap->SourceLength() != sh) return TXPiped::NotDone;
    const TXResizePart part(area, *vmap, sh);
    TXBitmap result;
    if (!into && !result.SetSize(area.Width(), area.Height(), 24)) return TXPiped::NotDone;
    TXBandResizer resizer(*hmap, *vmap, part, into ? *into : TXRowSink{result, 0, 0});
    if (!resizer.Prepare(threaded)) return TXPiped::NotDone;
    DecodeJpegBands(bytes, scale, resizer, kMaxPicturePixels, notes);
    if (!resizer.Finish()) return TXPiped::Failed;
    if (!into) out = std::move(result);
    return TXPiped::Done;
}

bool Filterable(int sw, int sh, int width, int height) {
    return sw > 3 && sh > 3 && width > 3 && height > 3;
}

// A 32-bit copy of a 24-bit bitmap with Fourth in every fourth byte.
TXBitmap To32(const TXBitmap& src, uint8_t fourth) {
    TXBitmap out(src.Width(), src.Height(), 32);
    if (out.Empty()) return out;
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* s = src.ScanLine(y);
        uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < src.Width(); ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = fourth;
        }
    }
    return out;
}

}  // namespace

void SetResampleThreads(int count) {
    g_threads.store(std::max(0, count), std::memory_order_relaxed);
}

int ResampleThreads() {
    return g_threads.load(std::memory_order_relaxed);
}

// ---- Stretching and resampling ----

namespace {

// Whether Area is a non-empty part of a Width × Height picture.
bool PartOf(const TXRect& area, int width, int height) {
    return !area.IsEmpty() && area.Left >= 0 && area.Top >= 0 && area.Right <= width && area.Bottom <= height;
}

// The part Area of Source stretched to Width × Height.
bool StretchPart(const TXBitmap& source, TXBitmap& dest, int width, int height, const TXRect& area) {
    TXBitmap out;
    if (source.Empty() || !BitmapSizeAllowed(width, height, source.BitsPerPixel()) ||
        !PartOf(area, width, height) || !out.SetSize(area.Width(), area.Height(), source.BitsPerPixel())) {
        dest.SetSize(0, 0);
        return false;
    }
    const int bpp = source.BytesPerPixel();
    std::vector<int32_t> xs(static_cast<size_t>(area.Width()));
    for (int x = area.Left; x < area.Right; ++x)
        xs[static_cast<size_t>(x - area.Left)] =
            static_cast<int32_t>(static_cast<int64_t>(x) * source.Width() / width) * bpp;
    for (int y = area.Top; y < area.Bottom; ++y) {
        const uint8_t* s =
            source.ScanLine(static_cast<int>(static_cast<int64_t>(y) * source.Height() / height));
        uint8_t* d = out.ScanLine(y - area.Top);
        for (int32_t x : xs) {
            std::memcpy(d, s + x, bpp);
            d += bpp;
        }
    }
    dest = std::move(out);
    return true;
}

// Resamples through the maps for the source's lengths, shrunk by Shrink (the source was decoded at 1/Shrink
// of FullWidth × FullHeight), the part Area of the Width × Height result; without a kernel, for small
// pictures, or when the filter's buffers cannot be had, stretches.
bool ResampleShrunk(const TXBitmap& source, TXBitmap& dest, int width, int height, const TXRect& area,
                    const TXFilterKernel* kernel, int fullWidth, int fullHeight, int shrink) {
    if (source.Empty() || !BitmapSizeAllowed(width, height, source.BitsPerPixel()) ||
        !PartOf(area, width, height)) {
        dest.SetSize(0, 0);
        return false;
    }
    if (!kernel || !Filterable(source.Width(), source.Height(), width, height))
        return StretchPart(source, dest, width, height, area);
    try {
        auto hmap = GetWeightMap(width, fullWidth, *kernel, shrink);
        auto vmap = GetWeightMap(height, fullHeight, *kernel, shrink);
        if (hmap && vmap && hmap->SourceLength() == source.Width() &&
            vmap->SourceLength() == source.Height() &&
            (source.BitsPerPixel() == 32 ? ResampleChannels<4>(source, dest, area, *hmap, *vmap)
                                         : ResampleChannels<3>(source, dest, area, *hmap, *vmap)))
            return true;
    } catch (const std::bad_alloc&) {
    }
    // No memory for the filter's buffers: the picture is still drawn, stretched.
    return StretchPart(source, dest, width, height, area);
}

TXRect Whole(int width, int height) {
    return {0, 0, width, height};
}

}  // namespace

bool StretchBitmap(const TXBitmap& source, TXBitmap& dest, int width, int height) {
    return StretchPart(source, dest, width, height, Whole(width, height));
}

bool ResampleBitmap(const TXBitmap& source, TXBitmap& dest, int width, int height,
                    const TXFilterKernel* kernel) {
    return ResampleBitmapPart(source, dest, width, height, Whole(width, height), kernel);
}

bool ResampleBitmapPart(const TXBitmap& source, TXBitmap& dest, int width, int height, const TXRect& part,
                        const TXFilterKernel* kernel) {
    return ResampleShrunk(source, dest, width, height, part, kernel, source.Width(), source.Height(), 1);
}

bool ResampleWithAlpha(const TXBitmap& source, TXBitmap& dest, int width, int height,
                       const TXFilterKernel* kernel) {
    if (source.BitsPerPixel() == 32) return ResampleBitmap(source, dest, width, height, kernel);
    if (source.Empty()) {
        dest.SetSize(0, 0);
        return false;
    }
    return ResampleBitmap(To32(source, 255), dest, width, height, kernel);
}

void DrawScaled(TXBitmap& target, const TXRect& rect, const TXBitmap& image, const TXFilterKernel* kernel,
                bool imageAlpha) {
    if (image.Empty() || rect.IsEmpty() || target.Empty()) return;
    const int64_t rw = int64_t{rect.Right} - rect.Left, rh = int64_t{rect.Bottom} - rect.Top;
    const int64_t x0 = std::max<int64_t>(rect.Left, 0), x1 = std::min<int64_t>(rect.Right, target.Width());
    const int64_t y0 = std::max<int64_t>(rect.Top, 0), y1 = std::min<int64_t>(rect.Bottom, target.Height());
    if (x0 >= x1 || y0 >= y1) return;
    const bool alpha = imageAlpha && image.BitsPerPixel() == 32;

    // The pixels to draw from: the image itself (stretched through the index tables) or its resampled copy.
    const TXBitmap* from = &image;
    TXBitmap scaled;
    const bool ownSize = rw == image.Width() && rh == image.Height();
    if (kernel && !ownSize && BitmapSizeAllowed(rw, rh, 32) &&
        Filterable(image.Width(), image.Height(), static_cast<int>(rw), static_cast<int>(rh))) {
        const bool ok =
            alpha ? ResampleWithAlpha(image, scaled, static_cast<int>(rw), static_cast<int>(rh), kernel)
                  : ResampleBitmap(image, scaled, static_cast<int>(rw), static_cast<int>(rh), kernel);
        if (ok) from = &scaled;
    }
    const int fw = from->Width(), fh = from->Height();
    const int sb = from->BytesPerPixel(), tb = target.BytesPerPixel();
    std::vector<int32_t> xs(static_cast<size_t>(x1 - x0));
    for (int64_t x = x0; x < x1; ++x)
        xs[static_cast<size_t>(x - x0)] = static_cast<int32_t>((x - rect.Left) * fw / rw) * sb;
    const int copy = sb == 4 && tb == 4 ? 4 : 3;
    if (!alpha && sb == tb && fw == rw && fh == rh) {
        // At its own size the picture's rows are copied as they are.
        for (int64_t y = y0; y < y1; ++y)
            std::memcpy(target.ScanLine(static_cast<int>(y)) + x0 * tb,
                        from->ScanLine(static_cast<int>(y - rect.Top)) + (x0 - rect.Left) * sb,
                        static_cast<size_t>((x1 - x0) * tb));
        return;
    }
    if (!alpha && fw == rw && fh == rh) {
        // At its own size into another depth: the colours pixel after pixel, without the index table (a 4K
        // photo into a 32-bit page, at every redraw).
        const int64_t n = x1 - x0;
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* s = from->ScanLine(static_cast<int>(y - rect.Top)) + (x0 - rect.Left) * sb;
            uint8_t* t = target.ScanLine(static_cast<int>(y)) + x0 * tb;
            if (sb == 3)
                for (int64_t i = 0; i < n; ++i, s += 3, t += 4) {
                    t[0] = s[0];
                    t[1] = s[1];
                    t[2] = s[2];
                }
            else
                for (int64_t i = 0; i < n; ++i, s += 4, t += 3) {
                    t[0] = s[0];
                    t[1] = s[1];
                    t[2] = s[2];
                }
        }
        return;
    }
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* s = from->ScanLine(static_cast<int>((y - rect.Top) * fh / rh));
        uint8_t* t = target.ScanLine(static_cast<int>(y)) + x0 * tb;
        if (alpha) {
            for (size_t i = 0; i < xs.size(); ++i, t += tb) {
                const uint8_t* p = s + xs[i];
                const int a = p[3];
                for (int c = 0; c < 3; ++c)
                    t[c] = static_cast<uint8_t>((p[c] * a + t[c] * (255 - a) + 127) / 255);
            }
        } else {
            for (size_t i = 0; i < xs.size(); ++i, t += tb) std::memcpy(t, s + xs[i], copy);
        }
    }
}

// ---- Decoding for a size ----

int JpegScaleForTarget(int width, int height, int targetWidth, int targetHeight) {
    int scale = 1;
    if (targetWidth <= 0 || targetHeight <= 0) return scale;
    for (int d : {2, 4, 8}) {
        // The decoder rounds reduced sizes up.
        const int64_t w = (int64_t{width} + d - 1) / d, h = (int64_t{height} + d - 1) / d;
        if (w >= 2 * int64_t{targetWidth} && h >= 2 * int64_t{targetHeight}) scale = d;
    }
    return scale;
}

bool DecodeForSize(const std::string& dataClass, const std::string& bytes, int width, int height,
                   const TXFilterKernel* kernel, TXBitmap& out) {
    return DecodePartForSize(dataClass, bytes, width, height, Whole(width, height), kernel, out);
}

namespace {

bool DecodePart(const std::string& dataClass, const std::string& bytes, int width, int height,
                const TXRect& part, const TXFilterKernel* kernel, TXBitmap& out, const TXRowSink* into,
                TXDecodeNotes* notes) {
    out.SetSize(0, 0);
    if (!BitmapSizeAllowed(width, height, 32) || !PartOf(part, width, height)) return false;
    int scale = 1, fullWidth = 0, fullHeight = 0;
    if (dataClass == kJpegClass) {
        if (!JpegSize(bytes, fullWidth, fullHeight)) {
            if (notes) notes->Problem = "the picture's header is damaged";
            return false;
        }
        scale = JpegScaleForTarget(fullWidth, fullHeight, width, height);
    }
    if (dataClass == kJpegClass && kernel) {
        // Band by band, the filter beside the decoder for large photos.
        const int64_t sw = (int64_t{fullWidth} + scale - 1) / scale,
                      sh = (int64_t{fullHeight} + scale - 1) / scale;
        const int threads =
            ThreadsFor(sh * part.Width() * 8 * 3, static_cast<int>(std::min<int64_t>(sh, INT_MAX)));
        if (Filterable(static_cast<int>(sw), static_cast<int>(sh), width, height) &&
            BitmapSizeAllowed(sw, sh, 24)) {
            TXPiped piped = TXPiped::NotDone;
            try {
                piped = DecodeJpegFiltered(bytes, scale, fullWidth, fullHeight, width, height, part, *kernel,
                                           threads > 1, out, into, notes);
            } catch (const std::bad_alloc&) {
            }
            if (piped == TXPiped::Done) return true;
            out.SetSize(0, 0);
            if (piped == TXPiped::Failed) return false;
        }
    }
    TXBitmap decoded;
    if (notes ? !DecodeImage(dataClass, bytes, decoded, *notes, scale)
              : !DecodeImage(dataClass, bytes, decoded, scale))
        return false;
    if (scale == 1 && decoded.Width() == width && decoded.Height() == height) {
        if (part == Whole(width, height)) {
            out = std::move(decoded);
            return true;
        }
        return StretchPart(decoded, out, width, height, part);
    }
    if (scale == 1) return ResampleBitmapPart(decoded, out, width, height, part, kernel);
    // The weights place every pixel where it would be after a full-size decode.
    return ResampleShrunk(decoded, out, width, height, part, kernel, fullWidth, fullHeight, scale);
}

}  // namespace

bool DecodePartForSize(const std::string& dataClass, const std::string& bytes, int width, int height,
                       const TXRect& part, const TXFilterKernel* kernel, TXBitmap& out) {
    return DecodePart(dataClass, bytes, width, height, part, kernel, out, nullptr, nullptr);
}

bool DecodePartInto(const std::string& dataClass, const std::string& bytes, int width, int height,
                    const TXRect& part, const TXFilterKernel* kernel, TXBitmap& target, int x, int y,
                    TXDecodeNotes* notes) {
    if (target.Empty() || x < 0 || y < 0 || int64_t{x} + part.Width() > target.Width() ||
        int64_t{y} + part.Height() > target.Height())
        return false;
    const TXRowSink into{target, x, y};
    TXBitmap out;
    if (!DecodePart(dataClass, bytes, width, height, part, kernel, out, &into, notes)) return false;
    if (!out.Empty()) {
        // Decoded the plain way: its colours are copied.
        const int sb = out.BytesPerPixel(), tb = target.BytesPerPixel();
        for (int r = 0; r < out.Height(); ++r) {
            const uint8_t* s = out.ScanLine(r);
            uint8_t* t = target.ScanLine(y + r) + static_cast<ptrdiff_t>(x) * tb;
            for (int c = 0; c < out.Width(); ++c) std::memcpy(t + c * tb, s + c * sb, 3);
        }
    }
    return true;
}

}  // namespace vx
