// BMP reading and writing, and the icon container (whose images are device-independent bitmaps or PNGs).
#include <algorithm>
#include <cstring>

#include "vexa/core/XEndian.h"
#include "vexa/media/XBitmap.h"

namespace vx {

namespace {

// Header values after ReadDibHeader has checked them: width and height are positive, the sign of
// the stored height has become topDown, and an icon's height is already halved.
struct DibInfo {
    int width = 0, height = 0;  // height of the colour image (icons store twice the height)
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = 0;
    uint32_t headerSize = 0;
    int paletteCount = 0;
};

// D points just past the 14-byte file header of a BMP, or at the start of an icon image. Width,
// height, bit depth, compression and colours used are read from offsets 4, 8, 14, 16 and 32.
bool ReadDibHeader(const uint8_t* d, size_t size, bool icon, int64_t maxPixels, DibInfo& info) {
    if (size < 40) return false;
    info.headerSize = GetLE<uint32_t>(d);
    if (info.headerSize < 40 || info.headerSize > size) return false;
    const int64_t w = static_cast<int32_t>(GetLE<uint32_t>(d + 4));
    int64_t h = static_cast<int32_t>(
        GetLE<uint32_t>(d + 8));  // negative: rows top-down; INT32_MIN negates safely here
    info.bpp = GetLE<uint16_t>(d + 14);
    info.compression = GetLE<uint32_t>(d + 16);
    uint32_t used = GetLE<uint32_t>(d + 32);
    if (w <= 0 || h == 0) return false;
    info.topDown = h < 0;
    if (h < 0) h = -h;
    // An icon stores its colour rows and its mask rows stacked, so a 32 × 64 entry decodes as 32 ×
    // 32.
    if (icon) h /= 2;
    if (info.bpp != 1 && info.bpp != 4 && info.bpp != 8 && info.bpp != 24 && info.bpp != 32) return false;
    // The check uses 32 bits, the widest output, so DecodeDibPixels can size its bitmap at either
    // depth.
    if (!BitmapSizeAllowed(w, h, 32, maxPixels)) return false;
    info.width = static_cast<int>(w);
    info.height = static_cast<int>(h);
    if (info.compression != 0 && !(info.compression == 3 && info.bpp == 32))
        return false;  // BI_RGB, BI_BITFIELDS
    // Uses the colours-used count when it is non-zero and at most 2^bpp, and the full 2^bpp
    // otherwise. At 8 bits, 0 or 300 both give 256.
    info.paletteCount =
        info.bpp <= 8 ? (used && used <= (1u << info.bpp) ? static_cast<int>(used) : 1 << info.bpp) : 0;
    return true;
}

// Bytes of one stored row (rows are padded to 4 bytes), in 64 bits: width × 32 overflows 32 bits.
uint64_t DibRowBytes(int width, int bpp) {
    // Width 5 at 4 bits gives (20 + 31) / 32 · 4 = 4 bytes.
    return (static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp) + 31) / 32 * 4;
}

// Decodes the pixels of a device-independent bitmap; Bits points at the pixel array.
bool DecodeDibPixels(const DibInfo& info, const uint8_t* palette, size_t paletteBytes, const uint8_t* bits,
                     size_t bitsSize, bool withAlpha, TXBitmap& out) {
    const uint64_t rowBytes64 = DibRowBytes(info.width, info.bpp);
    // Every stored row must lie inside the data before a single pixel is read.
    if (rowBytes64 * static_cast<uint64_t>(info.height) > bitsSize) return false;
    const size_t rowBytes = static_cast<size_t>(rowBytes64);  // fits: all rows fit in BitsSize
    // Palette entries take 4 bytes each, with blue, green and red in the first three.
    if (info.bpp <= 8 && paletteBytes < static_cast<size_t>(info.paletteCount) * 4) return false;
    if (!out.SetSize(info.width, info.height, withAlpha ? 32 : 24)) return false;
    for (int y = 0; y < info.height; ++y) {
        // Without topDown the first stored row is the bottom one.
        const uint8_t* src = bits + rowBytes * (info.topDown ? y : info.height - 1 - y);
        uint8_t* dst = out.ScanLine(y);
        for (int x = 0; x < info.width; ++x) {
            uint8_t b, g, r, a = 255;
            if (info.bpp >= 24) {
                const uint8_t* p = src + x * (info.bpp / 8);
                b = p[0];
                g = p[1];
                r = p[2];
                if (info.bpp == 32) a = p[3];
            } else {
                int perByte = 8 / info.bpp;
                // Indexed pixels fill each byte from the high bits down. At 4 bits, x = 3 gives
                // perByte 2 and shift 0, which is the low nibble of byte 1.
                int shift = (perByte - 1 - x % perByte) * info.bpp;
                int index = (src[x / perByte] >> shift) & ((1 << info.bpp) - 1);
                // An index past the palette takes entry 0.
                if (index >= info.paletteCount) index = 0;
                b = palette[index * 4];
                g = palette[index * 4 + 1];
                r = palette[index * 4 + 2];
            }
            uint8_t* q = dst + x * out.BytesPerPixel();
            q[0] = b;
            q[1] = g;
            q[2] = r;
            if (withAlpha) q[3] = a;
        }
    }
    return true;
}

}  // namespace

// Reads only the header and checks it against kMaxPicturePixels.
bool BmpSize(const std::string& bytes, int& width, int& height) {
    DibInfo info;
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    if (!ReadDibHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + 14, bytes.size() - 14, false,
                       kMaxPicturePixels, info))
        return false;
    width = info.width;
    height = info.height;
    return true;
}

bool DecodeBmp(const std::string& bytes, TXBitmap& out, int64_t maxPixels) {
    out.SetSize(0, 0);
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    DibInfo info;
    if (!ReadDibHeader(d + 14, bytes.size() - 14, false, maxPixels, info)) return false;
    const uint64_t offset = GetLE<uint32_t>(d + 10);
    // The pixel offset must lie past both headers and inside the data.
    if (offset >= bytes.size() || offset < 14 + uint64_t{info.headerSize}) return false;
    uint64_t paletteStart =
        14 + uint64_t{info.headerSize} + (info.compression == 3 && info.headerSize == 40 ? 12 : 0);
    if (paletteStart > bytes.size()) paletteStart = bytes.size();
    // The palette is the gap between its start and the pixel offset; with no gap the palette is
    // empty.
    const size_t paletteBytes = offset > paletteStart ? static_cast<size_t>(offset - paletteStart) : 0;
    bool alpha = false;
    if (info.bpp == 32) {
        // 32-bit BMPs carry alpha only when some pixel uses it.
        if (!DecodeDibPixels(info, nullptr, 0, d + offset, bytes.size() - offset, true, out)) return false;
        for (int y = 0; y < out.Height() && !alpha; ++y)
            for (int x = 0; x < out.Width(); ++x)
                if (out.ScanLine(y)[x * 4 + 3] != 0) {
                    alpha = true;
                    break;
                }
        // When every fourth byte is 0, the picture is decoded again as 24-bit so that it does not
        // come out wholly transparent.
        if (alpha) return true;
    }
    return DecodeDibPixels(info, d + paletteStart, paletteBytes, d + offset, bytes.size() - offset, false,
                           out);
}

namespace {
// Writes a 54-byte header (14 bytes of file header and 40 of info header) with no palette, so the
// pixels start at 54. 2835 pixels a metre is about 72 a inch.
bool WriteBmpHeader(int width, int height, int bpp, uint32_t rowBytes, const TXByteSink& sink) {
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(height);
    std::string header;
    header += "BM";
    AppendLE<uint32_t>(header, 54 + imageSize);
    AppendLE<uint32_t>(header, 0);
    AppendLE<uint32_t>(header, 54);
    AppendLE<uint32_t>(header, 40);
    AppendLE<uint32_t>(header, static_cast<uint32_t>(width));
    AppendLE<uint32_t>(header, static_cast<uint32_t>(height));  // bottom-up
    AppendLE<uint16_t>(header, 1);
    AppendLE<uint16_t>(header, static_cast<uint16_t>(bpp));
    AppendLE<uint32_t>(header, 0);
    AppendLE<uint32_t>(header, imageSize);
    AppendLE<uint32_t>(header, 2835);
    AppendLE<uint32_t>(header, 2835);
    AppendLE<uint32_t>(header, 0);
    AppendLE<uint32_t>(header, 0);
    return sink(header.data(), header.size());
}
}  // namespace

// Row must write width · 3 bytes into the row it is given and nothing past them. The first refusal
// from sink stops the write.
bool WriteBmpRows(int width, int height, const TXBmpRowSource& row, const TXByteSink& sink) {
    if (width <= 0 || height <= 0 || !BitmapSizeAllowed(width, height, 24)) return false;
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    if (!WriteBmpHeader(width, height, 24, rowBytes, sink)) return false;
    // A band of rows at a time, bottom row first; the padding stays zero.
    constexpr int kBand = 16;
    std::vector<uint8_t> band(static_cast<size_t>(rowBytes) * kBand, 0);
    // For height 20, the first band holds rows 19 down to 4 and the second rows 3 down to 0, all
    // in one reused buffer.
    for (int top = height - 1; top >= 0; top -= kBand) {
        const int rows = std::min(kBand, top + 1);
        uint8_t* r = band.data();
        for (int y = top; y > top - rows; --y, r += rowBytes) row(y, r);
        if (!sink(band.data(), static_cast<size_t>(rowBytes) * static_cast<size_t>(rows))) return false;
    }
    return true;
}

// A depth of 24 forces 24-bit output, and any other value keeps the bitmap's own depth.
bool WriteBmp(const TXBitmap& bitmap, const TXByteSink& sink, int bitsPerPixel) {
    if (bitmap.Empty()) return false;
    const int bpp = bitsPerPixel == 24 ? 24 : bitmap.BitsPerPixel();
    if (bpp == bitmap.BitsPerPixel()) {
        // This row size equals the bitmap's stride at both depths, so each ScanLine can be sent as
        // it stands, padding included.
        const uint32_t rowBytes =
            (static_cast<uint32_t>(bitmap.Width()) * static_cast<uint32_t>(bpp / 8) + 3) & ~3u;
        if (!WriteBmpHeader(bitmap.Width(), bitmap.Height(), bpp, rowBytes, sink)) return false;
        for (int y = bitmap.Height() - 1; y >= 0; --y)
            if (!sink(bitmap.ScanLine(y), rowBytes)) return false;
        return true;
    }
    // 32-bit pixels written as 24-bit rows.
    return WriteBmpRows(
        bitmap.Width(), bitmap.Height(),
        [&bitmap](int y, uint8_t* t) {
            const uint8_t* s = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x, s += 4, t += 3) t[0] = s[0], t[1] = s[1], t[2] = s[2];
        },
        sink);
}

bool EncodeBmp(const TXBitmap& bitmap, std::string& out, int bitsPerPixel) {
    out.clear();
    if (bitmap.Empty()) return false;
    const int bpp = bitsPerPixel == 24 ? 24 : bitmap.BitsPerPixel();
    const uint32_t rowBytes =
        (static_cast<uint32_t>(bitmap.Width()) * static_cast<uint32_t>(bpp / 8) + 3) & ~3u;
    // Reserves the exact file size, and the sink below never refuses.
    out.reserve(54 + static_cast<size_t>(rowBytes) * static_cast<size_t>(bitmap.Height()));
    return WriteBmp(
        bitmap,
        [&out](const void* data, size_t size) {
            out.append(static_cast<const char*>(data), size);
            return true;
        },
        bitsPerPixel);
}

namespace {
struct IconEntry {
    int width, height, bpp;
    uint32_t size, offset;
};

// Reads the directory: a 6-byte header (reserved 0, type 1, count) followed by 16-byte entries,
// where a width or height byte of 0 means 256.
bool PickIcon(const std::string& bytes, IconEntry& best) {
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 6 || GetLE<uint16_t>(d) != 0 || GetLE<uint16_t>(d + 2) != 1) return false;
    int count = GetLE<uint16_t>(d + 4);
    if (count == 0 || bytes.size() < 6 + uint64_t{16} * count) return false;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = d + 6 + 16 * i;
        IconEntry entry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, GetLE<uint16_t>(e + 6), GetLE<uint32_t>(e + 8),
                        GetLE<uint32_t>(e + 12)};
        // Entries that are empty or run past the end of the data are skipped.
        if (entry.offset >= bytes.size() || entry.size > bytes.size() - entry.offset || entry.size == 0)
            continue;
        // Prefers the largest area, then the deepest bit depth; on a full tie the earlier entry
        // stays.
        if (!found || entry.width * entry.height > best.width * best.height ||
            (entry.width * entry.height == best.width * best.height && entry.bpp > best.bpp)) {
            best = entry;
            found = true;
        }
    }
    return found;
}
}  // namespace

// Reports the size given in the chosen directory entry, not in the image it points to.
bool IcoSize(const std::string& bytes, int& width, int& height) {
    IconEntry e{};
    if (!PickIcon(bytes, e)) return false;
    width = e.width;
    height = e.height;
    return true;
}

bool DecodeIco(const std::string& bytes, TXBitmap& out, int64_t maxPixels) {
    out.SetSize(0, 0);
    IconEntry e{};
    if (!PickIcon(bytes, e)) return false;
    // Copying the chosen image keeps every read below bounded by that image.
    std::string image = bytes.substr(e.offset, e.size);
    if (image.size() >= 8 && std::memcmp(image.data(), "\x89PNG", 4) == 0) {
        if (!DecodePng(image, out, maxPixels)) return false;
        // Every successful icon decode yields 32 bits a pixel, so a PNG without alpha is widened
        // here.
        if (out.BitsPerPixel() == 32) return true;
        TXBitmap withAlpha;
        if (!withAlpha.SetSize(out.Width(), out.Height(), 32)) return false;
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) withAlpha.SetPixel(x, y, out.Pixel(x, y));
        out = std::move(withAlpha);
        return true;
    }
    const auto* d = reinterpret_cast<const uint8_t*>(image.data());
    DibInfo info;
    if (!ReadDibHeader(d, image.size(), true, maxPixels, info)) return false;
    const size_t paletteBytes = static_cast<size_t>(info.paletteCount) * 4;
    // The palette follows the header directly, and the colour bits follow the palette.
    if (paletteBytes > image.size() - info.headerSize) return false;
    const size_t bitsAt = info.headerSize + paletteBytes;
    if (!DecodeDibPixels(info, d + info.headerSize, paletteBytes, d + bitsAt, image.size() - bitsAt, true,
                         out))
        return false;
    // 32-bit icons keep their own alpha and ignore the mask.
    if (info.bpp == 32) return true;
    // Below 32 bits the AND mask after the colour bits says which pixels are transparent.
    // The colour rows fitted (DecodeDibPixels checked them), so these sums stay far below 2^64.
    const uint64_t xorBytes = DibRowBytes(info.width, info.bpp) * static_cast<uint64_t>(info.height);
    const uint64_t maskRow = DibRowBytes(info.width, 1);
    const uint64_t maskAt = bitsAt + xorBytes;
    // Without a complete mask, every pixel stays opaque.
    const bool haveMask = maskAt + maskRow * static_cast<uint64_t>(info.height) <= image.size();
    for (int y = 0; y < info.height; ++y) {
        const uint8_t* mask =
            haveMask ? d + static_cast<size_t>(maskAt + maskRow * static_cast<uint64_t>(info.height - 1 - y))
                     : nullptr;
        for (int x = 0; x < info.width; ++x) {
            bool transparent = mask && (mask[x / 8] >> (7 - x % 8)) & 1;
            out.ScanLine(y)[x * 4 + 3] = transparent ? 0 : 255;
        }
    }
    return true;
}

}  // namespace vx
