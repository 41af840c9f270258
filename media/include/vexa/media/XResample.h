// Image resampling: filter kernels, the per-size weight maps they produce and the cache that keeps them, the
// two-pass resampler for 24- and 32-bit bitmaps (colour, and alpha as a fourth plane), plain stretching,
// scaled drawing into a rectangle of a bitmap and decoding a photo for the size it is shown at.
#pragma once

#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "vexa/core/XGeometry.h"
#include "vexa/core/XPersistent.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XColorRef.h"
#include "vexa/media/XObjectCache.h"

namespace vx {

// A weight function over a radius (stored as "Radius", a Single).
class TXFilterKernel : public TXPersistent {
    VX_CLASS(TXFilterKernel, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    float Radius() const { return m_radius; }
    // The weight at distance X from the centre; 0 from the radius outwards.
    virtual float Weight(float x) const = 0;

protected:
    // Every write of the radius, the stored property's too, goes through here. A radius that is not positive
    // is refused: it would divide by zero.
    virtual void StoreRadius(float radius);
    float m_radius = 1.0f;
};

// A kernel whose radius can be set: above 4 it becomes 4, 0 (or anything not positive) becomes 1.
class TXSizableFilterKernel : public TXFilterKernel {
    VX_CLASS(TXSizableFilterKernel, TXFilterKernel)
public:
    static void DescribeProperties(TXPropertyList& p);
    static constexpr float kMaxRadius = 4.0f;
    void SetRadius(float radius) { StoreRadius(radius); }

protected:
    void StoreRadius(float radius) override;
};

// The Lanczos window: a·sin(πx)·sin(πx/a)/(πx)² for |x| < a, in single precision.
class TXLanczosKernel : public TXSizableFilterKernel {
    VX_CLASS(TXLanczosKernel, TXSizableFilterKernel)
public:
    static constexpr float kPi = 3.1415927f;
    float Weight(float x) const override;
};

// A two-dimensional array of T, Width × Height, rows one after another. SetSize reallocates only when the
// size changes; the map is empty when both sides are 0.
template <class T>
class TXDataMap {
public:
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_width == 0 && m_height == 0; }
    // False (and the map empty) for a negative size, more than kMaxPicturePixels elements or no memory.
    bool SetSize(int width, int height) {
        if (width == m_width && height == m_height) return true;
        Clear();
        if (width < 0 || height < 0) return false;
        if (width == 0 || height == 0) {
            m_width = width;
            m_height = height;
            return true;
        }
        if (static_cast<int64_t>(width) * height > kMaxPicturePixels) return false;
        try {
            m_data.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        } catch (const std::bad_alloc&) {
            Clear();
            return false;
        } catch (const std::length_error&) {
            Clear();
            return false;
        }
        m_width = width;
        m_height = height;
        return true;
    }
    void Clear() {
        std::vector<T>().swap(m_data);
        m_width = m_height = 0;
    }
    T* Row(int y) { return m_data.data() + static_cast<size_t>(y) * m_width; }
    const T* Row(int y) const { return m_data.data() + static_cast<size_t>(y) * m_width; }
    T& At(int x, int y) { return Row(y)[x]; }
    const T& At(int x, int y) const { return Row(y)[x]; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<T> m_data;
};

struct TXBGRA {
    uint8_t B = 0, G = 0, R = 0, A = 0;
};

using TXByteMap = TXDataMap<uint8_t>;
using TXRGBMap = TXDataMap<TXBGR>;
using TXRGBAMap = TXDataMap<TXBGRA>;

// One source pixel's share in a destination pixel.
struct TXContribution {
    int32_t Pixel = 0;
    float Weight = 0;
};

// The weights of one direction of one resize, from SourceLength() source pixels to Height() destination
// pixels: row i holds the contributions of destination pixel i in its first Count(i) slots. The same weights
// are also kept packed for the filter passes, in fixed point: destination pixel i reads Taps() consecutive
// source pixels from Start(i) with weights in units of 1/kWeightOne that add up to exactly kWeightOne
// (contributions clamped to the same edge pixel are merged; unused taps weigh 0).
class TXPixWeightMap : public TXDataMap<TXContribution> {
public:
    static constexpr int kWeightBits = 14;
    static constexpr int32_t kWeightOne = 1 << kWeightBits;

    int Count(int i) const { return m_counts[static_cast<size_t>(i)]; }
    int SourceLength() const { return m_sourceLength; }
    int Taps() const { return m_taps; }
    int Start(int i) const { return m_starts[static_cast<size_t>(i)]; }
    const int32_t* Starts() const { return m_starts.data(); }
    // Taps() weights per destination pixel.
    const int16_t* PackedWeights() const { return m_packed.data(); }
    void Clear();

private:
    friend void BuildMappedContributions(TXPixWeightMap& map, int n, int m, double step, double offset,
                                         const TXFilterKernel& kernel);
    void Pack();
    std::vector<int32_t> m_counts;
    std::vector<int32_t> m_starts;
    std::vector<int16_t> m_packed;
    int m_sourceLength = 0;
    int m_taps = 0;
};

// Fills Map with the weights that resize a line of M source pixels to N destination pixels. The scale is
// N / M with Exact, else (N − 1) / (M − 1) so that the first and last pixels meet; destination pixel i is
// centred on source position i / scale. Enlarging filters with the kernel as it is, reducing with the kernel
// widened by 1 / scale; every pixel's weights are normalised to sum 1. The map stays empty when N or M is
// below 2.
void BuildContributions(TXPixWeightMap& map, int n, int m, bool exact, const TXFilterKernel& kernel);
// The weights for a line of FullLength pixels that was decoded at 1/Shrink of its length (DCT scaling:
// ceil(FullLength / Shrink) pixels, pixel i covering full pixels Shrink·i .. Shrink·i + Shrink − 1), resized
// to N pixels centred where BuildContributions (exact flag off) centres them on the full line. Shrink 1 is
// BuildContributions itself.
void BuildShrunkContributions(TXPixWeightMap& map, int n, int fullLength, int shrink,
                              const TXFilterKernel& kernel);
// The general form: destination pixel i is centred on source position i × Step + Offset; the kernel is
// widened by Step when Step exceeds 1.
void BuildMappedContributions(TXPixWeightMap& map, int n, int m, double step, double offset,
                              const TXFilterKernel& kernel);

// The weight-map cache: one map per destination length, source length and kernel (class and radius), six
// by default, kept by build cost.
struct TXWeightMapKey {
    TXSize Lengths;  // destination length, source length (before shrinking)
    const TXClassInfo* Kernel = nullptr;
    float Radius = 0;
    int Shrink = 1;  // the source was decoded at 1/Shrink of its length
    friend bool operator==(const TXWeightMapKey&, const TXWeightMapKey&) = default;
};
using TXWeightMapCache = TXObjectCache<TXWeightMapKey, const TXPixWeightMap>;
// The process-wide cache. Lock it with WeightMapCacheLock() around direct use; GetWeightMap does.
TXWeightMapCache& WeightMapCache();
std::mutex& WeightMapCacheLock();
// The map for N destination and M source pixels with Kernel (exact flag off), from the cache; with Shrink,
// the map of BuildShrunkContributions for a source of M pixels decoded at 1/Shrink. Null when nothing is
// built.
IXManagedContainer<const TXPixWeightMap> GetWeightMap(int n, int m, const TXFilterKernel& kernel,
                                                      int shrink = 1);

// Plain stretching to Width × Height: every destination pixel copies the source pixel under it (GDI's
// colour-on-colour stretching). Keeps the bit depth. False for an empty source or a size not allowed.
bool StretchBitmap(const TXBitmap& source, TXBitmap& dest, int width, int height);

// Resamples Source (24 or 32 bits) to Width × Height with Kernel: a horizontal pass into an intermediate
// map of destination width × source height, then a vertical pass; sums in fixed point (weights of 14 bits),
// rounded to nearest and clamped after each pass. Dest keeps the source's bit depth; the fourth byte of
// 32-bit pixels is filtered like the colours. Without a kernel, when either size is 3 pixels or less in a
// direction, or when the intermediate map would exceed kMaxPicturePixels (or memory), the result is
// StretchBitmap's. Large pictures are split over the processor's cores; the result does not depend on how.
// False (Dest empty) for an empty source or a size not allowed.
bool ResampleBitmap(const TXBitmap& source, TXBitmap& dest, int width, int height,
                    const TXFilterKernel* kernel);
// Only the part Part (within Width × Height) of ResampleBitmap's result, with the same pixels; the work and
// the buffers are those of the part.
bool ResampleBitmapPart(const TXBitmap& source, TXBitmap& dest, int width, int height, const TXRect& part,
                        const TXFilterKernel* kernel);
// The same for a picture with alpha: Dest is 32-bit, its fourth byte the alpha plane filtered like the
// colours (a 24-bit source counts as opaque).
bool ResampleWithAlpha(const TXBitmap& source, TXBitmap& dest, int width, int height,
                       const TXFilterKernel* kernel);

// Draws Image scaled to fill Rect of Target (24 or 32 bits), clipped to the target. Without a kernel, or when
// Rect has the image's own size, the image is stretched without filtering; otherwise it is resampled. With
// ImageAlpha the fourth byte of a 32-bit image is alpha and the image is composited over the target;
// otherwise its pixels replace the target's (the fourth byte too, when both have one). Nothing happens for
// an empty image or rectangle.
void DrawScaled(TXBitmap& target, const TXRect& rect, const TXBitmap& image, const TXFilterKernel* kernel,
                bool imageAlpha = false);

// The DCT scale (1, 2, 4 or 8) at which a JPEG of Width × Height is decoded for a Target: the largest that
// leaves the decoded picture at least twice the target in both directions.
int JpegScaleForTarget(int width, int height, int targetWidth, int targetHeight);
// Decodes a picture for display at exactly Width × Height: a JPEG through DCT scaling (JpegScaleForTarget),
// then resampled with Kernel (stretched without one), its pixels placed where a full-size decode puts them.
// A JPEG with a kernel is filtered band by band as it is decoded, without ever holding the whole decoded
// photo (for large ones the filter runs on a second core beside the decoder; the result is the same), and
// decoding stops once the rows the result needs are in. Keeps the decoded bit depth. False on damaged data
// (where the result needs it) or a size not allowed; Out is then empty.
bool DecodeForSize(const std::string& dataClass, const std::string& bytes, int width, int height,
                   const TXFilterKernel* kernel, TXBitmap& out);
// Only the part Part (within Width × Height) of DecodeForSize's result, with the same pixels: a photo drawn
// larger than the box it fills costs the box, not the whole enlargement.
bool DecodePartForSize(const std::string& dataClass, const std::string& bytes, int width, int height,
                       const TXRect& part, const TXFilterKernel* kernel, TXBitmap& out);
// The same part written straight into Target (24 or 32 bits) with its top-left corner at (X, Y), which must
// hold it: the colours replace the target's, a 32-bit target's fourth byte stays. A picture drawn once (a
// printed page) needs no buffer of its own: a JPEG's rows go into Target as the filter makes them. False on
// damaged data (the rows made before the damage may be in Target) or, with Target unchanged, a part that does
// not fit. With Notes the decode is also the picture's check: the whole file is read (a JPEG's rows past the
// part skipped, their data checked), a truncated JPEG is drawn as far as it goes when Notes keep truncated
// pictures, and Notes tell what is wrong; the result may be true with a Problem found past the part.
bool DecodePartInto(const std::string& dataClass, const std::string& bytes, int width, int height,
                    const TXRect& part, const TXFilterKernel* kernel, TXBitmap& target, int x, int y,
                    TXDecodeNotes* notes = nullptr);

// The number of threads the resampler splits large pictures over: 0 (the default) for one per core.
void SetResampleThreads(int count);
int ResampleThreads();

}  // namespace vx
