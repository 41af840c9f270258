#include "vexa/media/XBitmap.h"

#include <cstring>

namespace vx {

void TXBitmap::SetSize(int width, int height, int bitsPerPixel) {
    if (width <= 0 || height <= 0) width = height = 0;
    m_bpp = bitsPerPixel == 32 ? 32 : 24;
    m_width = width;
    m_height = height;
    m_stride = (width * (m_bpp / 8) + 3) & ~3;
    m_pixels.assign(static_cast<size_t>(m_stride) * static_cast<size_t>(height), 0);
}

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
    if (m_bpp == 32) p[3] = argb >> 24;
}

std::string DetectGraphicClass(const std::string& b) {
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return kBitmapClass;
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
        static_cast<unsigned char>(b[2]) == 0xFF)
        return kJpegClass;
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return kPngClass;
    if (b.size() >= 4 && std::memcmp(b.data(), "\0\0\1\0", 4) == 0) return kIconClass;
    return {};
}

bool IsGraphicClass(const std::string& c) {
    return c == kBitmapClass || c == kJpegClass || c == kPngClass || c == kIconClass;
}

bool ImageSize(const std::string& dataClass, const std::string& bytes, int& width, int& height) {
    width = height = 0;
    if (dataClass == kBitmapClass) return BmpSize(bytes, width, height);
    if (dataClass == kJpegClass) return JpegSize(bytes, width, height);
    if (dataClass == kPngClass) return PngSize(bytes, width, height);
    if (dataClass == kIconClass) return IcoSize(bytes, width, height);
    return false;
}

bool DecodeImage(const std::string& dataClass, const std::string& bytes, TXBitmap& out, int scaleDenom) {
    bool ok = false;
    if (dataClass == kBitmapClass)
        ok = DecodeBmp(bytes, out);
    else if (dataClass == kJpegClass)
        ok = DecodeJpeg(bytes, out, scaleDenom);
    else if (dataClass == kPngClass)
        ok = DecodePng(bytes, out);
    else if (dataClass == kIconClass)
        ok = DecodeIco(bytes, out);
    if (!ok) out.SetSize(0, 0);
    return ok;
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
