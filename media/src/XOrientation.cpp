// The EXIF orientation of a JPEG (the Orientation tag of IFD0 in the APP1 "Exif" segment) and the turns and
// mirrors that show a picture upright. The bytes come from anywhere: every offset is checked against the
// segment before it is read.
#include <cstddef>
#include <cstring>

#include "vexa/media/XBitmap.h"

namespace vx {

namespace {

// A view of the TIFF structure inside the Exif segment, in its own byte order.
class TXTiffView {
public:
    TXTiffView(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    bool ReadHeader() {
        if (m_size < 8) return false;
        if (m_data[0] == 'I' && m_data[1] == 'I')
            m_little = true;
        else if (m_data[0] == 'M' && m_data[1] == 'M')
            m_little = false;
        else
            return false;
        uint16_t magic = 0;
        return U16(2, magic) && magic == 42;
    }
    bool U16(size_t at, uint16_t& v) const {
        if (at > m_size || m_size - at < 2) return false;
        const unsigned a = m_data[at], b = m_data[at + 1];
        v = static_cast<uint16_t>(m_little ? a | b << 8 : a << 8 | b);
        return true;
    }
    bool U32(size_t at, uint32_t& v) const {
        uint16_t hi = 0, lo = 0;
        if (!U16(at, m_little ? lo : hi) || !U16(at + 2, m_little ? hi : lo)) return false;
        v = uint32_t{hi} << 16 | lo;
        return true;
    }
    size_t Size() const { return m_size; }

private:
    const unsigned char* m_data;
    size_t m_size;
    bool m_little = false;
};

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3, kTypeLong = 4;

// The Orientation of IFD0 in a TIFF structure, or 0 when it has none that is valid.
int TiffOrientation(const unsigned char* data, size_t size) {
    TXTiffView tiff(data, size);
    uint32_t ifd = 0;
    uint16_t count = 0;
    if (!tiff.ReadHeader() || !tiff.U32(4, ifd) || ifd < 8 || !tiff.U16(ifd, count)) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = size_t{ifd} + 2 + size_t{i} * 12;
        uint16_t tag = 0, type = 0;
        uint32_t n = 0;
        if (!tiff.U16(entry, tag) || !tiff.U16(entry + 2, type) || !tiff.U32(entry + 4, n) ||
            entry + 12 > tiff.Size())
            return 0;
        if (tag != kOrientationTag) continue;
        uint32_t value = 0;
        if (n != 1) return 0;
        if (type == kTypeShort) {
            uint16_t v = 0;
            if (!tiff.U16(entry + 8, v)) return 0;
            value = v;
        } else if (type == kTypeLong) {
            if (!tiff.U32(entry + 8, value)) return 0;
        } else {
            return 0;
        }
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
    }
    return 0;
}

}  // namespace

int JpegOrientation(const std::string& bytes) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8) return 1;
    size_t pos = 2;
    // The segments before the first scan; the Exif segment comes first in practice, but any order is read.
    while (pos + 4 <= size) {
        if (d[pos] != 0xFF) return 1;
        while (pos < size && d[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= size) return 1;
        const unsigned marker = d[pos++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA || pos + 2 > size) return 1;    // end of image, start of scan
        const size_t length = size_t{d[pos]} << 8 | d[pos + 1];
        if (length < 2 || length > size - pos) return 1;
        const unsigned char* body = d + pos + 2;
        const size_t bodySize = length - 2;
        if (marker == 0xE1 && bodySize >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0) {
            const int o = TiffOrientation(body + 6, bodySize - 6);
            return o == 0 ? 1 : o;
        }
        pos += length;
    }
    return 1;
}

bool OrientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

bool OrientBitmap(const TXBitmap& source, int orientation, TXBitmap& out) {
    if (orientation < 2 || orientation > 8 || source.Empty()) {
        out = source;
        return true;
    }
    const int w = source.Width(), h = source.Height(), bpp = source.BytesPerPixel();
    const bool swap = OrientationSwapsSides(orientation);
    TXBitmap result;
    if (!result.SetSize(swap ? h : w, swap ? w : h, source.BitsPerPixel())) {
        out.SetSize(0, 0);
        return false;
    }
    // The source pixel that target pixel (x, y) shows is (sx, sy) = (ax·x + bx·y + cx, ay·x + by·y + cy).
    struct Map {
        int ax, bx, cx, ay, by, cy;
    };
    const Map maps[] = {
        {-1, 0, w - 1, 0, 1, 0},       // 2: mirrored left to right
        {-1, 0, w - 1, 0, -1, h - 1},  // 3: turned half way
        {1, 0, 0, 0, -1, h - 1},       // 4: mirrored top to bottom
        {0, 1, 0, 1, 0, 0},            // 5: mirrored along the main diagonal
        {0, 1, 0, -1, 0, h - 1},       // 6: stored a quarter turn anticlockwise, shown turned clockwise
        {0, -1, w - 1, -1, 0, h - 1},  // 7: mirrored along the other diagonal
        {0, -1, w - 1, 1, 0, 0},       // 8: stored a quarter turn clockwise, shown turned anticlockwise
    };
    const Map& m = maps[orientation - 2];
    const ptrdiff_t stride = source.Stride();
    const ptrdiff_t stepX = m.ay * stride + ptrdiff_t{m.ax} * bpp;
    const uint8_t* base = source.ScanLine(0);
    for (int y = 0; y < result.Height(); ++y) {
        const ptrdiff_t sx = ptrdiff_t{m.bx} * y + m.cx, sy = ptrdiff_t{m.by} * y + m.cy;
        ptrdiff_t at = sy * stride + sx * bpp;  // an offset, so that no pointer leaves the pixels
        uint8_t* t = result.ScanLine(y);
        for (int x = 0; x < result.Width(); ++x, t += bpp, at += stepX)
            std::memcpy(t, base + at, static_cast<size_t>(bpp));
    }
    out = std::move(result);
    return true;
}

}  // namespace vx
