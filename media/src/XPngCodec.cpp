// PNG through libpng (the only user of png.h).
#include <csetjmp>
#include <cstring>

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

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    if (!(*static_cast<const TXByteSink*>(png_get_io_ptr(png)))(data, length)) png_error(png, "not written");
}
void FlushData(png_structp) {}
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

bool EncodeFrom(const TXBitmap* bitmap, bool alpha, const TXByteSink* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Silent);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, const_cast<TXByteSink*>(out), WriteData, FlushData);
    // Fast: each row predicted from the one above and run-length matches at zlib's quickest level. A 4K
    // wallpaper is written in a ninth of the time of libpng's default (adaptive filters, level 6) and comes
    // out about a fifth larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap->Width()),
                 static_cast<png_uint_32>(bitmap->Height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    // The fourth byte of a 32-bit bitmap written without alpha is left out as the rows are written.
    if (!alpha && bitmap->BitsPerPixel() == 32) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < bitmap->Height(); ++y) png_write_row(png, const_cast<png_bytep>(bitmap->ScanLine(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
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
