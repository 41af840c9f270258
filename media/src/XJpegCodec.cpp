// JPEG through libjpeg(-turbo), with reduced-size decoding by DCT scaling (the only user of jpeglib.h).
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "vexa/media/XBitmap.h"

namespace vx {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}
void OnMessage(j_common_ptr) {}  // warnings stay silent

// Warnings stay silent too, except the one that says the compressed data broke off (at the end of the
// file or at a marker) before the picture was complete: the decoder would fill the rest with grey.
void OnEmit(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER) OnError(cinfo);
}

// A progressive JPEG may hold any number of tiny scans, each a pass over the whole picture; more than any
// encoder writes is refused.
constexpr int kMaxScans = 500;
void OnProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        OnError(cinfo);
}

// Runs the decoder in a function that holds no C++ objects with destructors, so that longjmp is safe.
// RowsDone, when given, hears of every batch of finished rows.
bool DecodeInto(const unsigned char* data, unsigned long size, TXBitmap* out, int* width, int* height,
                int scaleDenom, int64_t maxPixels, bool headerOnly, TXRowsDone rowsDone = nullptr,
                void* context = nullptr) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    err.pub.emit_message = OnEmit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = OnProgress;
    cinfo.progress = &progress;
    // The whole-picture buffers of progressive and multi-scan pictures take some 6 bytes a pixel; past what
    // the largest picture allowed needs, the library fails rather than taking more.
    cinfo.mem->max_memory_to_use =
        static_cast<long>(std::clamp<int64_t>(maxPixels, 0, kMaxPicturePixels) * 8 + (16 << 20));
    jpeg_mem_src(&cinfo, data, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (headerOnly) {
        *width = static_cast<int>(cinfo.image_width);
        *height = static_cast<int>(cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom =
        static_cast<unsigned>(scaleDenom == 2 || scaleDenom == 4 || scaleDenom == 8 ? scaleDenom : 1);
#ifdef JCS_EXTENSIONS
    cinfo.out_color_space = JCS_EXT_BGR;  // our byte order, straight from the decoder
#else
    cinfo.out_color_space = JCS_RGB;
#endif
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&cinfo);
    // In 64 bits: with a 32-bit long, 44 000 × 65 000 wrapped below the limit and the bitmap came out tiny.
    if (!BitmapSizeAllowed(cinfo.output_width, cinfo.output_height, 24, maxPixels) ||
        cinfo.output_components != 3 ||
        !out->SetSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), 24)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != static_cast<JDIMENSION>(out->Width()) ||
        cinfo.output_height != static_cast<JDIMENSION>(out->Height()) || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Several rows a call: the decoder hands over whole row groups without copying them twice.
        JSAMPROW rows[16];
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = out->ScanLine(static_cast<int>(first + i));
        const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, count);
#ifndef JCS_EXTENSIONS
        // RGB from the decoder, BGR in our bitmaps.
        for (JDIMENSION i = 0; i < got; ++i)
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x) std::swap(rows[i][x * 3], rows[i][x * 3 + 2]);
#endif
        if (rowsDone) rowsDone(context, static_cast<int>(first + got));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool EncodeFrom(const TXBitmap* bitmap, int quality, unsigned char** buffer, unsigned long* size,
                unsigned char* row) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(bitmap->Width());
    cinfo.image_height = static_cast<JDIMENSION>(bitmap->Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int bpp = bitmap->BytesPerPixel();
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = bitmap->ScanLine(static_cast<int>(cinfo.next_scanline));
        for (int x = 0; x < bitmap->Width(); ++x) {
            row[x * 3] = src[x * bpp + 2];
            row[x * 3 + 1] = src[x * bpp + 1];
            row[x * 3 + 2] = src[x * bpp];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool JpegSize(const std::string& bytes, int& width, int& height) {
    if (bytes.empty() || static_cast<uint64_t>(bytes.size()) > ULONG_MAX) return false;
    return DecodeInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<unsigned long>(bytes.size()), nullptr, &width, &height, 1,
                      kMaxPicturePixels, true);
}

bool DecodeJpeg(const std::string& bytes, TXBitmap& out, int scaleDenom, int64_t maxPixels) {
    out.SetSize(0, 0);
    if (bytes.empty() || static_cast<uint64_t>(bytes.size()) > ULONG_MAX) return false;
    if (!DecodeInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<unsigned long>(bytes.size()), &out, nullptr, nullptr, scaleDenom, maxPixels,
                    false)) {
        out.SetSize(0, 0);
        return false;
    }
    return true;
}

bool DecodeJpegRows(const std::string& bytes, TXBitmap& out, int scaleDenom, TXRowsDone rowsDone,
                    void* context, int64_t maxPixels) {
    out.SetSize(0, 0);
    if (bytes.empty() || static_cast<uint64_t>(bytes.size()) > ULONG_MAX) return false;
    return DecodeInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<unsigned long>(bytes.size()), &out, nullptr, nullptr, scaleDenom, maxPixels,
                      false, rowsDone, context);
}

bool EncodeJpeg(const TXBitmap& bitmap, std::string& out, int quality) {
    out.clear();
    if (bitmap.Empty()) return false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string row(static_cast<size_t>(bitmap.Width()) * 3, '\0');
    bool ok = EncodeFrom(&bitmap, quality, &buffer, &size, reinterpret_cast<unsigned char*>(row.data()));
    if (ok && buffer) out.assign(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return ok;
}

}  // namespace vx
