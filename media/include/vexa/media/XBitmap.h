// Bitmaps whose rows are addressed directly (24-bit BGR or 32-bit BGRA, top row first), and the image
// codecs by graphic class name: TBitmap (BMP), TJPEGImage, TPngImage, TIcon (ICO, read only).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx {

// The largest picture the codecs decode and a bitmap holds: 2^27 pixels (134 megapixels).
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 27;

// True when a bitmap of Width × Height pixels at BitsPerPixel (24 or 32) may be made: both sides positive,
// at most MaxPixels pixels (and never more than kMaxPicturePixels), a row of at most INT_MAX bytes and
// all rows together addressable in size_t. Computed in 64 bits, so no header value can wrap it.
bool BitmapSizeAllowed(int64_t width, int64_t height, int bitsPerPixel = 24,
                       int64_t maxPixels = kMaxPicturePixels);

class TXBitmap {
public:
    TXBitmap() = default;
    TXBitmap(int width, int height, int bitsPerPixel = 24) { SetSize(width, height, bitsPerPixel); }

    // Resizes and clears to zero; 0 × 0 empties the bitmap. A size BitmapSizeAllowed refuses, or one whose
    // memory cannot be had, leaves the bitmap empty and returns false.
    bool SetSize(int width, int height, int bitsPerPixel = 24);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bpp; }
    int BytesPerPixel() const { return m_bpp / 8; }
    // Bytes per row, a multiple of 4.
    int Stride() const { return m_stride; }
    bool Empty() const { return m_width == 0 || m_height == 0; }
    uint8_t* ScanLine(int y) { return m_pixels.data() + static_cast<size_t>(y) * m_stride; }
    const uint8_t* ScanLine(int y) const { return m_pixels.data() + static_cast<size_t>(y) * m_stride; }
    // Pixel as 0xAARRGGBB (alpha 255 for 24-bit bitmaps).
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t argb);
    friend bool operator==(const TXBitmap& a, const TXBitmap& b) {
        return a.m_width == b.m_width && a.m_height == b.m_height && a.m_bpp == b.m_bpp &&
               a.m_pixels == b.m_pixels;
    }

private:
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 24;
    int m_stride = 0;
    std::vector<uint8_t> m_pixels;
};

// The graphic class names of the codecs.
inline constexpr const char* kBitmapClass = "TBitmap";
inline constexpr const char* kJpegClass = "TJPEGImage";
inline constexpr const char* kPngClass = "TPngImage";
inline constexpr const char* kIconClass = "TIcon";

// What a decoder learns of a picture besides its pixels.
struct TXDecodeNotes {
    // Asked by the caller: a picture whose data end (or break off at a marker) before its last row is decoded
    // anyway, the rows past the break grey, instead of being refused. Truncated then says so.
    bool KeepTruncated = false;
    // The data broke off before the picture was complete.
    bool Truncated = false;
    // The EXIF orientation (1–8) the picture was turned upright by; 1 when it has none.
    int Orientation = 1;
    // Why the picture was refused, in words for a message; empty when it was decoded.
    std::string Problem;
};

// The graphic class whose signature starts the bytes, or empty.
std::string DetectGraphicClass(const std::string& bytes);
// True for a class name a codec serves.
bool IsGraphicClass(const std::string& dataClass);
// The picture's size from its header, without decoding the pixels: for a JPEG the size it is shown at, its
// sides swapped when its EXIF orientation turns it a quarter.
bool ImageSize(const std::string& dataClass, const std::string& bytes, int& width, int& height);
// Decodes into a 24-bit bitmap, or 32-bit when the picture has alpha (PNG with alpha, icons).
// ScaleDenom 2, 4 or 8 decodes a JPEG at that fraction of its size through DCT scaling (other classes
// ignore it). False on damaged or unknown data, or when the picture (after scaling) has more than MaxPixels
// pixels; Out is then empty. The size is checked from the header before any pixel memory is taken.
// JPEGs come out upright (their EXIF orientation applied) and in RGB (CMYK and YCCK pictures converted).
bool DecodeImage(const std::string& dataClass, const std::string& bytes, TXBitmap& out, int scaleDenom = 1,
                 int64_t maxPixels = kMaxPicturePixels);
// The same with Notes: why a picture was refused, whether it was truncated (and kept, when the notes ask for
// that) and how it was turned.
bool DecodeImage(const std::string& dataClass, const std::string& bytes, TXBitmap& out, TXDecodeNotes& notes,
                 int scaleDenom = 1, int64_t maxPixels = kMaxPicturePixels);
// Shrinks to Width × Height by averaging the source area under every target pixel (no enlarging: a target
// larger than the source in either direction is refused). Keeps the bit depth.
bool ScaleDownArea(const TXBitmap& src, int width, int height, TXBitmap& out);
// The largest size of the picture's proportions within MaxWidth × MaxHeight (never larger than the picture).
void FitWithin(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight);
// Decodes a picture shrunk to fit MaxWidth × MaxHeight: JPEGs through DCT scaling to the smallest size
// still at least as large as the target, then area averaging.
bool DecodeThumbnail(const std::string& dataClass, const std::string& bytes, int maxWidth, int maxHeight,
                     TXBitmap& out);
bool DecodeThumbnail(const std::string& dataClass, const std::string& bytes, int maxWidth, int maxHeight,
                     TXBitmap& out, TXDecodeNotes& notes);
// Encodes as BMP, JPEG (quality 1–100) or PNG; icons are not encoded.
bool EncodeImage(const std::string& dataClass, const TXBitmap& bitmap, std::string& out, int quality = 90);

// Codec entry points (one file per library).
bool DecodeBmp(const std::string& bytes, TXBitmap& out, int64_t maxPixels = kMaxPicturePixels);
// BitsPerPixel 24 writes a 32-bit bitmap's colours as a 24-bit file; 0 keeps the bitmap's depth.
bool EncodeBmp(const TXBitmap& bitmap, std::string& out, int bitsPerPixel = 0);
bool BmpSize(const std::string& bytes, int& width, int& height);
bool DecodeIco(const std::string& bytes, TXBitmap& out, int64_t maxPixels = kMaxPicturePixels);
bool IcoSize(const std::string& bytes, int& width, int& height);
// A JPEG whose compressed data end (or break off at a marker) before its last row is refused. The picture
// comes out upright: turned and mirrored as its EXIF orientation says (sides swapped for 5–8; DCT scaling
// applies to the stored sides). CMYK and YCCK pictures are converted to RGB, their inks inverted when an
// Adobe segment marks them as Adobe's programs write them.
bool DecodeJpeg(const std::string& bytes, TXBitmap& out, int scaleDenom = 1,
                int64_t maxPixels = kMaxPicturePixels);
// The same with Notes (see TXDecodeNotes): a truncated picture is kept when they ask for it.
bool DecodeJpeg(const std::string& bytes, TXBitmap& out, TXDecodeNotes& notes, int scaleDenom = 1,
                int64_t maxPixels = kMaxPicturePixels);
// Hears that rows 0 .. Rows − 1 of the bitmap being decoded are complete.
using TXRowsDone = void (*)(void* context, int rows);
// DecodeJpeg that calls RowsDone(Context, n) on the decoding thread after every batch of rows, so that
// another thread can work on the first n rows while the rest are decoded (Out has its final size from the
// first call on). On failure Out keeps what was decoded: the caller empties it once nobody reads it any more.
// A picture that its orientation turns is reported once, all rows together, when it is upright.
bool DecodeJpegRows(const std::string& bytes, TXBitmap& out, int scaleDenom, TXRowsDone rowsDone,
                    void* context, int64_t maxPixels = kMaxPicturePixels);
// Receives a JPEG's rows as they are decoded (DecodeJpegBands), so that the whole picture need not be held.
class TXJpegRowSink {
public:
    virtual ~TXJpegRowSink() = default;
    // The decoded size, once, before any row; false stops decoding.
    virtual bool Begin(int width, int height) = 0;
    // Where row Y goes: Width × 3 bytes, blue, green, red. Rows are asked for in order, a few ahead of the
    // last one reported done; the memory is the decoder's until Done reports the row. Null stops decoding.
    virtual uint8_t* Row(int y) = 0;
    // Rows 0 .. Rows − 1 are complete.
    virtual void Done(int rows) = 0;
};
// Decodes a JPEG at 1/ScaleDenom (2, 4 or 8; else 1) into Sink, row by row, upright (a picture its
// orientation turns is decoded whole and turned first). False on damaged, truncated or too large data, or
// when the sink stops; the sink may have had rows by then. With Notes the whole file is read even after the
// sink stops (the rows it does not take are skipped, their data checked), so that the one decode also tells
// whether the picture is sound: the result is the file's, Notes say what is wrong (KeepTruncated honoured).
bool DecodeJpegBands(const std::string& bytes, int scaleDenom, TXJpegRowSink& sink,
                     int64_t maxPixels = kMaxPicturePixels, TXDecodeNotes* notes = nullptr);
bool EncodeJpeg(const TXBitmap& bitmap, std::string& out, int quality);
// The size a JPEG is shown at (its sides swapped when its orientation turns it a quarter).
bool JpegSize(const std::string& bytes, int& width, int& height);
// The orientation in the JPEG's Exif segment (the Orientation tag of its first image directory, in either
// byte order): 1 upright, 2 mirrored, 3 turned half way, 4 mirrored top to bottom, 5 mirrored along the main
// diagonal, 6 to be turned a quarter clockwise, 7 mirrored along the other diagonal, 8 to be turned a quarter
// anticlockwise. 1 when there is none, or when the segment is damaged or out of range.
int JpegOrientation(const std::string& bytes);
// True for the orientations that show the picture with its sides swapped (5–8).
bool OrientationSwapsSides(int orientation);
// Source turned and mirrored upright for Orientation (a copy for 1 and values out of range). False (Out
// empty) when the memory cannot be had.
bool OrientBitmap(const TXBitmap& source, int orientation, TXBitmap& out);
bool DecodePng(const std::string& bytes, TXBitmap& out, int64_t maxPixels = kMaxPicturePixels);
// BitsPerPixel 24 writes a 32-bit bitmap's colours without alpha; 0 keeps its fourth byte as alpha.
bool EncodePng(const TXBitmap& bitmap, std::string& out, int bitsPerPixel = 0);
// Receives encoded bytes piece by piece; false stops the encoder (which then fails).
using TXByteSink = std::function<bool(const void* data, size_t size)>;
// EncodeBmp and EncodePng handing their bytes to Sink as they are made (a row, a compressed block) instead of
// collecting them: a large picture can go to a file without a copy of the whole file in memory.
bool WriteBmp(const TXBitmap& bitmap, const TXByteSink& sink, int bitsPerPixel = 0);
bool WritePng(const TXBitmap& bitmap, const TXByteSink& sink, int bitsPerPixel = 0);
// A 24-bit BMP of Width × Height pixels whose rows are made as they are written: Row fills the Width × 3
// bytes (blue, green, red) of picture row Y (0 is the top); no bitmap of the whole picture exists. False for
// a size BitmapSizeAllowed refuses or when Sink fails.
using TXBmpRowSource = std::function<void(int y, uint8_t* bgr)>;
bool WriteBmpRows(int width, int height, const TXBmpRowSource& row, const TXByteSink& sink);
bool PngSize(const std::string& bytes, int& width, int& height);

}  // namespace vx
