// PNG: read through libpng (the only user of png.h), written here through zlib.
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "vexa/media/XBitmap.h"

namespace vx {

namespace {

constexpr png_uint_32 kMaxSide = 1u << 15;
// Ancillary chunks (text, profiles) are small; a damaged length must not make libpng allocate gigabytes
// for one, nor may a file pile up any number of them.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxChunks = 256;

struct Reader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void ReadData(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > r->size - r->pos) png_error(png, "truncated");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

void Silent(png_structp, png_const_charp) {}
// Errors unwind to the setjmp in silence too (libpng's own handler prints them first).
[[noreturn]] void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// No C++ objects with destructors may live in the function that calls setjmp.
bool DecodeInto(Reader* reader, TXBitmap* out, int* width, int* height, int64_t maxPixels, bool headerOnly) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Silent);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, reader, ReadData);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxChunks);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (headerOnly) {
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    // Before any transformation: 32 bits a pixel is the most the bitmap takes.
    if (!BitmapSizeAllowed(w, h, 32, maxPixels)) png_error(png, "too large");
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (!out->SetSize(static_cast<int>(w), static_cast<int>(h), alpha ? 32 : 24)) png_error(png, "no memory");
    if (png_get_rowbytes(png, info) > static_cast<png_size_t>(out->Stride()))
        png_error(png, "unexpected layout");
    int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, out->ScanLine(static_cast<int>(y)), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ---- Writing ----
// PNG is written here rather than through libpng so that its compression can use every core: the rows are
// split into bands, each band is filtered (each row predicted from the one above, which compresses photos
// and flat panels alike) and compressed on its own (at zlib's quickest level, run-length matches where many
// pixels equal the ones above them, Huffman codes alone elsewhere; a fresh window per band), and the bands'
// raw deflate streams, all but the last ended on a byte boundary, are joined into the one zlib stream of the
// picture with the checksum of the whole. The number of bands depends only on the picture, so the file does
// not depend on the machine. A 4K wallpaper over a noisy photo: 0.26 s on one core with libpng at these
// settings, libpng's defaults (adaptive filters, level 6) 1.3 s for a smoother one.

void PutBE32(std::string& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.append(b, 4);
}

// The CRC of a chunk's type and data.
uLong ChunkCrc(const char* type, const char* data, size_t size) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    // zlib takes lengths in 32 bits: long data in pieces.
    for (size_t at = 0; at < size;) {
        const uInt n = static_cast<uInt>(std::min<size_t>(size - at, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data + at), n);
        at += n;
    }
    return crc;
}

// A chunk: length, type, data and the CRC of type and data (Known when it is computed already).
bool PutChunk(const TXByteSink& sink, const char* type, const char* data, size_t size,
              const uLong* known = nullptr) {
    std::string head;
    PutBE32(head, static_cast<uint32_t>(size));
    head.append(type, 4);
    const uLong crc = known ? *known : ChunkCrc(type, data, size);
    std::string tail;
    PutBE32(tail, static_cast<uint32_t>(crc));
    return sink(head.data(), head.size()) && (size == 0 || sink(data, size)) &&
           sink(tail.data(), tail.size());
}
bool PutChunk(const TXByteSink& sink, const char* type, const std::string& data) {
    return PutChunk(sink, type, data.data(), data.size());
}

// One band of rows, filtered and compressed as a raw deflate stream.
struct TXPngBand {
    int first = 0, end = 0;
    std::unique_ptr<char[]> deflated;  // Size bytes of it written
    size_t size = 0;
    uLong adler = 1;
    size_t raw = 0;  // uncompressed bytes
    uLong crc = 0;   // of its chunk
    bool ok = false;
};

// Row Y as the file stores it: red, green, blue (and alpha) bytes.
void FileRow(const TXBitmap& bitmap, int y, bool alpha, std::vector<uint8_t>& row) {
    const uint8_t* s = bitmap.ScanLine(y);
    const int bpp = bitmap.BytesPerPixel();
    uint8_t* t = row.data();
    for (int x = 0; x < bitmap.Width(); ++x, s += bpp) {
        *t++ = s[2];
        *t++ = s[1];
        *t++ = s[0];
        if (alpha) *t++ = s[3];
    }
}

// The share of pixels equal to the one above them, over a sample of some sixteen rows of First .. End − 1.
double FlatShare(const TXBitmap& bitmap, int first, int end) {
    const int bpp = bitmap.BytesPerPixel(), step = std::max(1, (end - first) / 16);
    int64_t same = 0, all = 0;
    for (int y = std::max(first, 1); y < end; y += step) {
        const uint8_t *row = bitmap.ScanLine(y), *above = bitmap.ScanLine(y - 1);
        for (int x = 0; x < bitmap.Width(); ++x, row += bpp, above += bpp)
            same += row[0] == above[0] && row[1] == above[1] && row[2] == above[2];
        all += bitmap.Width();
    }
    return all ? static_cast<double>(same) / static_cast<double>(all) : 1.0;
}

void CompressBand(const TXBitmap& bitmap, bool alpha, bool last, TXPngBand& band) {
    const size_t rowBytes = static_cast<size_t>(bitmap.Width()) * (alpha ? 4 : 3);
    std::vector<uint8_t> previous(rowBytes, 0), current(rowBytes), line(rowBytes + 1);
    if (band.first > 0) FileRow(bitmap, band.first - 1, alpha, previous);
    z_stream z{};
    // Runs of equal bytes are looked for only where they are common (flat panels); a photo's rows, where they
    // are rare, are only Huffman-coded, a quarter faster and hardly larger.
    const int strategy = FlatShare(bitmap, band.first, band.end) >= 0.125 ? Z_RLE : Z_HUFFMAN_ONLY;
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, strategy) != Z_OK) return;
    // Straight into the band's buffer, with room for the most deflate can make of it (not cleared first: the
    // pages that are not written take no memory).
    size_t room =
        deflateBound(&z, static_cast<uLong>((rowBytes + 1) * static_cast<size_t>(band.end - band.first))) +
        64;
    try {
        band.deflated = std::make_unique_for_overwrite<char[]>(room);
    } catch (const std::bad_alloc&) {
        deflateEnd(&z);
        return;
    }
    auto drain = [&](int flush) {
        do {
            if (band.size == room) {  // more than the bound: a larger buffer
                try {
                    auto larger = std::make_unique_for_overwrite<char[]>(room * 2);
                    std::memcpy(larger.get(), band.deflated.get(), band.size);
                    band.deflated = std::move(larger);
                    room *= 2;
                } catch (const std::bad_alloc&) {
                    return false;
                }
            }
            z.next_out = reinterpret_cast<Bytef*>(band.deflated.get() + band.size);
            z.avail_out = static_cast<uInt>(std::min<size_t>(room - band.size, 1u << 30));
            const uInt offered = z.avail_out;
            const int r = deflate(&z, flush);
            if (r == Z_STREAM_ERROR) return false;
            band.size += offered - z.avail_out;
        } while (z.avail_out == 0);
        return true;
    };
    bool ok = true;
    for (int y = band.first; y < band.end && ok; ++y) {
        FileRow(bitmap, y, alpha, current);
        line[0] = 2;  // up
        for (size_t i = 0; i < rowBytes; ++i) line[i + 1] = static_cast<uint8_t>(current[i] - previous[i]);
        band.adler = adler32(band.adler, line.data(), static_cast<uInt>(line.size()));
        band.raw += line.size();
        z.next_in = line.data();
        z.avail_in = static_cast<uInt>(line.size());
        ok = drain(Z_NO_FLUSH);
        std::swap(previous, current);
    }
    // All but the last band end on a byte boundary without ending the stream, so that the next one follows.
    ok = ok && drain(last ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&z);
    if (ok) band.crc = ChunkCrc("IDAT", band.deflated.get(), band.size);
    band.ok = ok;
}

bool EncodeFrom(const TXBitmap* bitmap, bool alpha, const TXByteSink* out) {
    const TXBitmap& b = *bitmap;
    const int64_t bytes = int64_t{b.Width()} * b.Height() * (alpha ? 4 : 3);
    constexpr int64_t kBandBytes = 4 << 20;
    const int count = static_cast<int>(std::clamp<int64_t>(bytes / kBandBytes, 1, std::min(8, b.Height())));
    std::vector<TXPngBand> bands(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bands[static_cast<size_t>(i)].first = static_cast<int>(int64_t{b.Height()} * i / count);
        bands[static_cast<size_t>(i)].end = static_cast<int>(int64_t{b.Height()} * (i + 1) / count);
    }
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, count);
    auto work = [&](int t) {
        for (int i = t; i < count; i += threads)
            CompressBand(b, alpha, i == count - 1, bands[static_cast<size_t>(i)]);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work, t);
        } catch (...) {
            work(t);  // no thread: its bands here
        }
    }
    work(0);
    for (std::thread& t : pool) t.join();

    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (!(*out)(kSignature, 8)) return false;
    std::string header;
    PutBE32(header, static_cast<uint32_t>(b.Width()));
    PutBE32(header, static_cast<uint32_t>(b.Height()));
    header += static_cast<char>(8);              // bits per sample
    header += static_cast<char>(alpha ? 6 : 2);  // RGBA or RGB
    header.append(3, '\0');                      // deflate, adaptive filtering, no interlace
    if (!PutChunk(*out, "IHDR", header)) return false;
    // The zlib stream: its header (deflate, 32 KB window, fastest), the bands, the checksum of the whole.
    uLong adler = 1;
    if (!PutChunk(*out, "IDAT", std::string("\x78\x01", 2))) return false;
    for (TXPngBand& band : bands) {
        if (!band.ok || !PutChunk(*out, "IDAT", band.deflated.get(), band.size, &band.crc)) return false;
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.raw));
        band.deflated.reset();
    }
    std::string checksum;
    PutBE32(checksum, static_cast<uint32_t>(adler));
    return PutChunk(*out, "IDAT", checksum) && PutChunk(*out, "IEND", {});
}

}  // namespace

bool PngSize(const std::string& bytes, int& width, int& height) {
    Reader r{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    return DecodeInto(&r, nullptr, &width, &height, kMaxPicturePixels, true);
}

bool DecodePng(const std::string& bytes, TXBitmap& out, int64_t maxPixels) {
    out.SetSize(0, 0);
    Reader r{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    if (!DecodeInto(&r, &out, nullptr, nullptr, maxPixels, false)) {
        out.SetSize(0, 0);
        return false;
    }
    return true;
}

bool WritePng(const TXBitmap& bitmap, const TXByteSink& sink, int bitsPerPixel) {
    if (bitmap.Empty() || (bitsPerPixel != 0 && bitsPerPixel != 24)) return false;
    return EncodeFrom(&bitmap, bitmap.BitsPerPixel() == 32 && bitsPerPixel == 0, &sink);
}

bool EncodePng(const TXBitmap& bitmap, std::string& out, int bitsPerPixel) {
    out.clear();
    const bool ok = WritePng(
        bitmap,
        [&out](const void* data, size_t size) {
            out.append(static_cast<const char*>(data), size);
            return true;
        },
        bitsPerPixel);
    if (!ok) out.clear();
    return ok;
}

}  // namespace vx
