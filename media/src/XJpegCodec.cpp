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
    bool keepTruncated;  // a picture whose data break off is decoded to its end, grey past the break
    bool truncated;      // the data broke off before the last row
    char message[JMSG_LENGTH_MAX];  // the library's words for the error that ended decoding
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}
void OnMessage(j_common_ptr) {}  // warnings stay silent

// Warnings stay silent too, except the one that says the compressed data broke off (at the end of the
// file or at a marker) before the picture was complete: the decoder fills the rest with grey. That is an
// error unless the caller keeps truncated pictures; it always learns of it.
void OnEmit(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level >= 0 || cinfo->err->msg_code != JWRN_HIT_MARKER) return;
    err->truncated = true;
    if (!err->keepTruncated) OnError(cinfo);
}

// A progressive JPEG may hold any number of tiny scans, each a pass over the whole picture; more than any
// encoder writes is refused.
constexpr int kMaxScans = 500;
void OnProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        OnError(cinfo);
}

inline uint8_t Times(unsigned a, unsigned b) {  // a · b / 255, rounded
    const unsigned p = a * b + 128;
    return static_cast<uint8_t>((p + (p >> 8)) >> 8);
}

// CMYK (the decoder turns YCCK into CMYK too) to our BGR. Adobe's programs store the inks inverted (255 is
// no ink) and mark their files with the Adobe segment; other CMYK files hold the inks as they are.
void CmykToBgr(const JSAMPLE* cmyk, uint8_t* bgr, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0], m = inverted ? cmyk[1] : 255u - cmyk[1],
                       y = inverted ? cmyk[2] : 255u - cmyk[2], k = inverted ? cmyk[3] : 255u - cmyk[3];
        bgr[0] = Times(y, k);
        bgr[1] = Times(m, k);
        bgr[2] = Times(c, k);
    }
}

// What DecodeInto reports besides the pixels.
struct DecodeOutcome {
    int width = 0, height = 0;  // the stored picture's size (header only)
    bool truncated = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// Rows into a bitmap of the decoded size; RowsDone, when given, hears of every batch of finished rows.
class TXBitmapSink : public TXJpegRowSink {
public:
    explicit TXBitmapSink(TXBitmap& out, TXRowsDone rowsDone = nullptr, void* context = nullptr)
        : m_out(out), m_rowsDone(rowsDone), m_context(context) {}
    bool Begin(int width, int height) override { return m_out.SetSize(width, height, 24); }
    uint8_t* Row(int y) override { return m_out.ScanLine(y); }
    void Done(int rows) override {
        if (m_rowsDone) m_rowsDone(m_context, rows);
    }

private:
    TXBitmap& m_out;
    TXRowsDone m_rowsDone;
    void* m_context;
};

// Reads the rest of the data once the receiver has all the rows it wants, without making their pixels where
// the library can skip rows (the entropy data are still decoded), so that damage anywhere in the file shows:
// the last row is read, as skipping to the end would leave the markers after the scan unread.
void ReadRest(j_decompress_ptr cinfo, JSAMPARRAY scratch) {
#ifdef LIBJPEG_TURBO_VERSION
    if (cinfo->output_scanline + 1 < cinfo->output_height)
        jpeg_skip_scanlines(cinfo, cinfo->output_height - cinfo->output_scanline - 1);
#endif
    while (cinfo->output_scanline < cinfo->output_height) jpeg_read_scanlines(cinfo, scratch, 1);
}

// Runs the decoder in a function that holds no C++ objects with destructors, so that longjmp is safe. The
// rows go to Out (nothing for the header only). The pixels come as stored: no orientation. With ReadAll the
// whole file is read even when Out stops taking rows, and the outcome is the file's.
bool DecodeInto(const unsigned char* data, unsigned long size, TXJpegRowSink* out, DecodeOutcome* outcome,
                int scaleDenom, int64_t maxPixels, bool headerOnly, bool keepTruncated,
                bool readAll = false) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    err.pub.emit_message = OnEmit;
    err.keepTruncated = keepTruncated;
    err.truncated = false;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        outcome->truncated = err.truncated;
        std::memcpy(outcome->message, err.message, sizeof err.message);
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
        outcome->width = static_cast<int>(cinfo.image_width);
        outcome->height = static_cast<int>(cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom =
        static_cast<unsigned>(scaleDenom == 2 || scaleDenom == 4 || scaleDenom == 8 ? scaleDenom : 1);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    const int components = cmyk ? 4 : 3;
#ifdef JCS_EXTENSIONS
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;  // our byte order, straight from the decoder
#else
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
#endif
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&cinfo);
    // In 64 bits: with a 32-bit long, 44 000 × 65 000 wrapped below the limit and the bitmap came out tiny.
    if (!BitmapSizeAllowed(cinfo.output_width, cinfo.output_height, 24, maxPixels) ||
        cinfo.output_components != components) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const JDIMENSION expectedWidth = cinfo.output_width, expectedHeight = cinfo.output_height;
    if (!out->Begin(static_cast<int>(expectedWidth), static_cast<int>(expectedHeight))) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != expectedWidth || cinfo.output_height != expectedHeight ||
        cinfo.output_components != components) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // CMYK rows land in the library's own pool first (freed with the decoder, also after a jump).
    constexpr JDIMENSION kBatch = 16;
    JSAMPARRAY inks = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                        cinfo.output_width * 4, kBatch)
                           : nullptr;
    bool stopped = false;  // the receiver took no more rows
    while (cinfo.output_scanline < cinfo.output_height && !stopped) {
        // Several rows a call: the decoder hands over whole row groups without copying them twice.
        JSAMPROW rows[kBatch];
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kBatch, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count && !stopped; ++i) {
            rows[i] = cmyk ? inks[i] : out->Row(static_cast<int>(first + i));
            stopped = !rows[i];
        }
        if (stopped) break;
        const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, count);
        if (cmyk) {
            for (JDIMENSION i = 0; i < got && !stopped; ++i) {
                uint8_t* row = out->Row(static_cast<int>(first + i));
                if (row)
                    CmykToBgr(inks[i], row, cinfo.output_width, inverted);
                else
                    stopped = true;
            }
            if (stopped) break;
        } else {
#ifndef JCS_EXTENSIONS
            // RGB from the decoder, BGR in our bitmaps.
            for (JDIMENSION i = 0; i < got; ++i)
                for (JDIMENSION x = 0; x < cinfo.output_width; ++x)
                    std::swap(rows[i][x * 3], rows[i][x * 3 + 2]);
#endif
        }
        out->Done(static_cast<int>(first + got));
    }
    if (stopped) {
        if (!readAll) {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        ReadRest(&cinfo, (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    cinfo.output_width * cinfo.output_components, 1));
    }
    jpeg_finish_decompress(&cinfo);
    outcome->truncated = err.truncated;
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

// The words for a picture the decoder refused.
std::string Problem(const DecodeOutcome& outcome, bool sizeAllowed) {
    if (outcome.truncated) return "the picture is truncated: its data end before its last row";
    if (!sizeAllowed) return "the picture is too large";
    std::string why = "the JPEG data are damaged";
    if (outcome.message[0]) why += std::string(" (") + outcome.message + ")";
    return why;
}

bool SizeFromHeader(const std::string& bytes, int& width, int& height) {
    DecodeOutcome outcome;
    if (!DecodeInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<unsigned long>(bytes.size()), nullptr, &outcome, 1, kMaxPicturePixels, true,
                    false))
        return false;
    width = outcome.width;
    height = outcome.height;
    return true;
}

// What a decode that ended with Ok and Outcome tells the caller.
void Note(const std::string& bytes, const DecodeOutcome& outcome, bool ok, int scaleDenom, int64_t maxPixels,
          TXDecodeNotes& notes) {
    notes.Truncated = outcome.truncated;
    if (ok) return;
    int w = 0, h = 0;
    const bool sizeAllowed = !SizeFromHeader(bytes, w, h) || BitmapSizeAllowed(w, h, 24, maxPixels);
    notes.Problem = Problem(outcome, sizeAllowed || scaleDenom > 1);
}

bool Usable(const std::string& bytes) {
    return !bytes.empty() && static_cast<uint64_t>(bytes.size()) <= ULONG_MAX;
}

// Starts the notes of a decode; false, with the reason noted, when the bytes hold nothing to decode.
bool StartDecode(const std::string& bytes, int orientation, TXDecodeNotes* notes) {
    if (notes) {
        notes->Truncated = false;
        notes->Orientation = orientation;
        notes->Problem.clear();
    }
    if (Usable(bytes)) return true;
    if (notes) notes->Problem = "the file is empty";
    return false;
}

// The picture as stored into Stored, then turned upright into Out (which may be Stored itself).
bool Decode(const std::string& bytes, TXBitmap& out, int scaleDenom, int64_t maxPixels, TXDecodeNotes* notes,
            TXRowsDone rowsDone = nullptr, void* context = nullptr) {
    out.SetSize(0, 0);
    const int orientation = JpegOrientation(bytes);
    if (!StartDecode(bytes, orientation, notes)) return false;
    DecodeOutcome outcome;
    const bool keep = notes && notes->KeepTruncated;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    bool ok = false;
    TXBitmap stored;
    if (orientation == 1) {
        TXBitmapSink sink(out, rowsDone, context);
        ok = DecodeInto(data, size, &sink, &outcome, scaleDenom, maxPixels, false, keep);
    } else {
        // Turned as a whole once decoded: the rows are reported once, all together.
        TXBitmapSink sink(stored);
        ok = DecodeInto(data, size, &sink, &outcome, scaleDenom, maxPixels, false, keep) &&
             OrientBitmap(stored, orientation, out);
        stored.SetSize(0, 0);
        if (ok && rowsDone) rowsDone(context, out.Height());
    }
    if (notes) Note(bytes, outcome, ok, scaleDenom, maxPixels, *notes);
    return ok;
}

}  // namespace

bool JpegSize(const std::string& bytes, int& width, int& height) {
    if (!Usable(bytes) || !SizeFromHeader(bytes, width, height)) return false;
    if (OrientationSwapsSides(JpegOrientation(bytes))) std::swap(width, height);
    return true;
}

bool DecodeJpeg(const std::string& bytes, TXBitmap& out, int scaleDenom, int64_t maxPixels) {
    if (Decode(bytes, out, scaleDenom, maxPixels, nullptr)) return true;
    out.SetSize(0, 0);
    return false;
}

bool DecodeJpeg(const std::string& bytes, TXBitmap& out, TXDecodeNotes& notes, int scaleDenom,
                int64_t maxPixels) {
    if (Decode(bytes, out, scaleDenom, maxPixels, &notes)) return true;
    out.SetSize(0, 0);
    return false;
}

bool DecodeJpegRows(const std::string& bytes, TXBitmap& out, int scaleDenom, TXRowsDone rowsDone,
                    void* context, int64_t maxPixels) {
    return Decode(bytes, out, scaleDenom, maxPixels, nullptr, rowsDone, context);
}

bool DecodeJpegBands(const std::string& bytes, int scaleDenom, TXJpegRowSink& sink, int64_t maxPixels,
                     TXDecodeNotes* notes) {
    const int orientation = JpegOrientation(bytes);
    if (!StartDecode(bytes, orientation, notes)) return false;
    if (orientation == 1) {
        DecodeOutcome outcome;
        const bool ok = DecodeInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<unsigned long>(bytes.size()), &sink, &outcome, scaleDenom,
                                   maxPixels, false, notes && notes->KeepTruncated, notes != nullptr);
        if (notes) Note(bytes, outcome, ok, scaleDenom, maxPixels, *notes);
        return ok;
    }
    // A turned picture is decoded whole and turned, then handed over.
    TXBitmap upright;
    if (!Decode(bytes, upright, scaleDenom, maxPixels, notes) ||
        !sink.Begin(upright.Width(), upright.Height()))
        return false;
    const size_t bytesPerRow = static_cast<size_t>(upright.Width()) * 3;
    for (int y = 0; y < upright.Height(); ++y) {
        uint8_t* row = sink.Row(y);
        if (!row) return notes != nullptr;  // the receiver has what it wants; the file was read whole
        std::memcpy(row, upright.ScanLine(y), bytesPerRow);
        sink.Done(y + 1);
    }
    return true;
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
