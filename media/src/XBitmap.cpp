/*
 * Holds pictures as 24- or 32-bit pixel rows, blue first, each row padded to a multiple of 4
 * bytes. It also sends encoded pictures to the format codecs, choosing by a class string that
 * DetectGraphicClass derives from the leading bytes. BitmapSizeAllowed checks every size before
 * anything is allocated, and SetSize relies on it so that its int and size_t casts hold. The
 * notes-taking DecodeImage explains a failure by rereading the header. DecodeThumbnail reads the
 * header size, fits it to a box, picks a JPEG reduction, decodes, then area-averages down with
 * ScaleDownArea.
 */
#include "vexa/media/XBitmap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace vx {

namespace {
// Rounds the row bytes up to a multiple of 4, with any depth other than 32 taken as 3 bytes a
// pixel; width 5 at 24 bits gives (15 + 3) & ~3 = 16.
int64_t StrideOf(int64_t width, int bitsPerPixel) {
    return (width * (bitsPerPixel == 32 ? 4 : 3) + 3) & ~int64_t{3};
}
}  // namespace

bool BitmapSizeAllowed(int64_t width, int64_t height, int bitsPerPixel, int64_t maxPixels) {
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return false;
    const int64_t limit = std::min(maxPixels, kMaxPicturePixels);
    // Dividing keeps the test exact without overflow: with a limit of 100 and a height of 10, a
    // width of 11 fails because 11 > 10.
    if (width > limit / height) return false;  // width × height > limit, without forming the product
    const int64_t stride = StrideOf(width, bitsPerPixel);
    // Keeping the stride within int lets SetSize narrow it with a plain cast.
    if (stride > INT_MAX) return false;
    // This matters only where size_t is narrower than 64 bits; the product is the byte count that
    // SetSize allocates.
    return static_cast<uint64_t>(stride) * static_cast<uint64_t>(height) <= SIZE_MAX;
}

// Returns true for an empty request and false for a refused size or a failed allocation. Each of
// these leaves a 0 × 0 bitmap with its storage released.
bool TXBitmap::SetSize(int width, int height, int bitsPerPixel) {
    m_bpp = bitsPerPixel == 32 ? 32 : 24;
    // The dimensions are zeroed first, so every early return leaves an empty bitmap.
    m_width = m_height = m_stride = 0;
    const bool empty = width <= 0 || height <= 0;
    if (empty || !BitmapSizeAllowed(width, height, m_bpp)) {
        // Swapping with a temporary releases the capacity, which clear would keep.
        std::vector<uint8_t>().swap(m_pixels);
        return empty;
    }
    const int stride = static_cast<int>(StrideOf(width, m_bpp));
    try {
        m_pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        std::vector<uint8_t>().swap(m_pixels);
        return false;
    } catch (const std::length_error&) {
        std::vector<uint8_t>().swap(m_pixels);
        return false;
    }
    // The dimensions are set only once the pixels exist, so Width, Height and the buffer always
    // agree.
    m_width = width;
    m_height = height;
    m_stride = stride;
    return true;
}

// Packs the pixel as alpha, red, green, blue from high byte to low; 24-bit pixels read as opaque.
// X and y must lie inside the bitmap, because nothing here checks them.
uint32_t TXBitmap::Pixel(int x, int y) const {
    const uint8_t* p = ScanLine(y) + x * BytesPerPixel();
    uint32_t a = m_bpp == 32 ? p[3] : 255;
    return (a << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

void TXBitmap::SetPixel(int x, int y, uint32_t argb) {
    uint8_t* p = ScanLine(y) + x * BytesPerPixel();
    p[0] = argb & 0xFF;
    p[1] = (argb >> 8) & 0xFF;
    p[2] = (argb >> 16) & 0xFF;
    // A 24-bit bitmap has no fourth byte, so the alpha of argb is dropped.
    if (m_bpp == 32) p[3] = argb >> 24;
}

// Recognizes a picture by its leading bytes only and returns an empty string when no signature
// matches.
std::string DetectGraphicClass(const std::string& b) {
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return kBitmapClass;
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
        static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF)
        return kJpegClass;
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return kPngClass;
    if (b.size() >= 4 && std::memcmp(b.data(), "\0\0\1\0", 4) == 0) return kIconClass;
    return {};
}

bool IsGraphicClass(const std::string& c) {
    return c == kBitmapClass || c == kJpegClass || c == kPngClass || c == kIconClass;
}

bool ImageSize(const std::string& dataClass, const std::string& bytes, int& width, int& height) {
    // The outputs are zeroed first, so an unknown class yields false with 0 × 0.
    width = height = 0;
    if (dataClass == kBitmapClass) return BmpSize(bytes, width, height);
    if (dataClass == kJpegClass) return JpegSize(bytes, width, height);
    if (dataClass == kPngClass) return PngSize(bytes, width, height);
    if (dataClass == kIconClass) return IcoSize(bytes, width, height);
    return false;
}

bool DecodeImage(const std::string& dataClass, const std::string& bytes, TXBitmap& out, int scaleDenom,
                 int64_t maxPixels) {
    bool ok = false;
    if (dataClass == kBitmapClass)
        ok = DecodeBmp(bytes, out, maxPixels);
    else if (dataClass == kJpegClass)
        ok = DecodeJpeg(bytes, out, scaleDenom, maxPixels);
    else if (dataClass == kPngClass)
        ok = DecodePng(bytes, out, maxPixels);
    else if (dataClass == kIconClass)
        ok = DecodeIco(bytes, out, maxPixels);
    // A failed decode leaves the bitmap empty, so callers never see a partly filled picture.
    if (!ok) out.SetSize(0, 0);
    return ok;
}

bool DecodeImage(const std::string& dataClass, const std::string& bytes, TXBitmap& out, TXDecodeNotes& notes,
                 int scaleDenom, int64_t maxPixels) {
    // JPEG fills the notes itself; the other classes get them reset here.
    if (dataClass == kJpegClass) return DecodeJpeg(bytes, out, notes, scaleDenom, maxPixels);
    notes.Truncated = false;
    notes.Orientation = 1;
    notes.Problem.clear();
    if (DecodeImage(dataClass, bytes, out, scaleDenom, maxPixels)) return true;
    int w = 0, h = 0;
    // Each failure is diagnosed from the most basic cause to the least: the class, then the
    // header, then the size the header reports, then the data.
    if (!IsGraphicClass(dataClass))
        notes.Problem = "not a picture Vexa reads";
    else if (!ImageSize(dataClass, bytes, w, h))
        notes.Problem = "the picture's header is damaged";
    else if (!BitmapSizeAllowed(w, h, 24, maxPixels))
        notes.Problem = "the picture is too large";
    else
        notes.Problem = "the picture's data are damaged or of a kind Vexa does not read";
    return false;
}

bool EncodeImage(const std::string& dataClass, const TXBitmap& bitmap, std::string& out, int quality) {
    out.clear();
    if (bitmap.Empty()) return false;
    if (dataClass == kBitmapClass) return EncodeBmp(bitmap, out);
    if (dataClass == kJpegClass) return EncodeJpeg(bitmap, out, quality);
    if (dataClass == kPngClass) return EncodePng(bitmap, out);
    return false;
}

}  // namespace vx

namespace vx {

// Only shrinks, and the channel count stays the source's. Take a source 3 wide going to 2: target
// 0 covers [0, 3) in half-pixels, which gives source 0 weight 2 and source 1 weight 1. Target 1
// covers [3, 6), which gives source 1 weight 1 and source 2 weight 2.
bool ScaleDownArea(const TXBitmap& src, int width, int height, TXBitmap& out) {
    if (src.Empty() || width <= 0 || height <= 0 || width > src.Width() || height > src.Height())
        return false;
    const int bpp = src.BytesPerPixel();
    TXBitmap result(width, height, src.BitsPerPixel());
    // Each target pixel covers [x·sw/w, (x+1)·sw/w) of the source; edge pixels count with their covered
    // fraction, in units of 1/(w·h) of a source pixel so that all weights stay integers.
    const int64_t sw = src.Width(), sh = src.Height();
    std::vector<uint64_t> acc(static_cast<size_t>(width) * bpp);
    for (int ty = 0; ty < height; ++ty) {
        std::fill(acc.begin(), acc.end(), 0);
        const int64_t y0 = ty * sh, y1 = (ty + 1) * sh;  // in units of 1/height source rows
        for (int64_t sy = y0 / height; sy * height < y1 && sy < sh; ++sy) {
            const int64_t wy = std::min(y1, (sy + 1) * height) - std::max(y0, sy * height);
            const uint8_t* row = src.ScanLine(static_cast<int>(sy));
            for (int tx = 0; tx < width; ++tx) {
                const int64_t x0 = tx * sw, x1 = (tx + 1) * sw;
                uint64_t* a = &acc[static_cast<size_t>(tx) * bpp];
                for (int64_t sx = x0 / width; sx * width < x1 && sx < sw; ++sx) {
                    const uint64_t w = static_cast<uint64_t>(
                        wy * (std::min(x1, (sx + 1) * width) - std::max(x0, sx * width)));
                    const uint8_t* p = row + sx * bpp;
                    for (int c = 0; c < bpp; ++c) a[c] += w * p[c];
                }
            }
        }
        // The weights of one target pixel add up to sw · sh, so this rounds the weighted mean to
        // the nearest value.
        const uint64_t total = static_cast<uint64_t>(sw * sh);
        uint8_t* dst = result.ScanLine(ty);
        for (size_t i = 0; i < acc.size(); ++i) dst[i] = static_cast<uint8_t>((acc[i] + total / 2) / total);
    }
    out = std::move(result);
    return true;
}

// Keeps the aspect ratio, rounds to the nearest value with a floor of 1, and never enlarges.
// Non-positive sizes pass through unchanged. For 400 × 300 in 200 × 200, the width becomes 200 and
// the height becomes (300·200 + 200) / 400 = 150.
void FitWithin(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight) {
    outWidth = width;
    outHeight = height;
    if (width <= 0 || height <= 0) return;
    if (outWidth > maxWidth) {
        outWidth = maxWidth;
        outHeight =
            std::max(1, static_cast<int>((static_cast<int64_t>(height) * maxWidth + width / 2) / width));
    }
    if (outHeight > maxHeight) {
        outHeight = maxHeight;
        outWidth =
            std::max(1, static_cast<int>((static_cast<int64_t>(width) * maxHeight + height / 2) / height));
    }
}

bool DecodeThumbnail(const std::string& dataClass, const std::string& bytes, int maxWidth, int maxHeight,
                     TXBitmap& out) {
    TXDecodeNotes notes;
    return DecodeThumbnail(dataClass, bytes, maxWidth, maxHeight, out, notes);
}

bool DecodeThumbnail(const std::string& dataClass, const std::string& bytes, int maxWidth, int maxHeight,
                     TXBitmap& out, TXDecodeNotes& notes) {
    int w = 0, h = 0;
    if (!ImageSize(dataClass, bytes, w, h)) {
        notes.Problem =
            IsGraphicClass(dataClass) ? "the picture's header is damaged" : "not a picture Vexa reads";
        return false;
    }
    int tw = 0, th = 0;
    FitWithin(w, h, maxWidth, maxHeight, tw, th);
    int denom = 1;
    if (dataClass == kJpegClass)
        while (denom < 8 && (w / (denom * 2)) >= tw && (h / (denom * 2)) >= th) denom *= 2;
    TXBitmap decoded;
    if (!DecodeImage(dataClass, bytes, decoded, notes, denom)) return false;
    // The decoded picture may come out smaller than the fitted size. Clamping keeps ScaleDownArea
    // from being asked to enlarge.
    tw = std::min(tw, decoded.Width());
    th = std::min(th, decoded.Height());
    if (tw == decoded.Width() && th == decoded.Height()) {
        out = std::move(decoded);
        return true;
    }
    return ScaleDownArea(decoded, tw, th, out);
}

}  // namespace vx
