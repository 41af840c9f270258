// What the shadow, border, image, background and shape items paint: drop shadows, background fills with
// the picture placements, borders, embossed pictures, the copyright band and the fading of the photo.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "XPaintOps.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XPage.h"
#include "vexa/media/XBlend.h"
#include "vexa/media/XBlur.h"
#include "vexa/media/XGradient.h"
#include "vexa/media/XResample.h"
#include "vexa/storage/XStreams.h"

namespace vx {

// The decoded Image of a border item: decoded once per picture and shown size, so that rendering the same
// photo again (the daily repaint) neither decodes nor resamples it.
struct TXItemPicture {
    std::string dataClass;
    size_t size = 0;
    uint32_t crc = 0;
    uint64_t stamp = 0;  // the Image's content stamp the CRC was computed at
    bool known = false;
    TXSize natural;
    TXBitmap full;  // the picture at its natural size, when that size was asked for
    bool fullTried = false;
    TXBitmap scaled;  // the part of the picture at the last other size asked for
    TXSize scaledSize{-1, -1};
    TXRect scaledPart;
    const TXFilterKernel* kernel = nullptr;
    bool scaledTried = false;
    int decodes = 0;
};

namespace {

constexpr TXColor kWhite = 0xFFFFFF, kBlack = 0x000000;

int32_t RoundHalfEven(double v) {
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

TXRect Deflate(const TXRect& r, int32_t d) {
    return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
}

uint8_t* PixelAt(TXBitmap& b, int x, int y) {
    return b.ScanLine(y) + static_cast<size_t>(x) * b.BytesPerPixel();
}

void SetPixelColor(TXBitmap& b, int x, int y, TXColor color) {
    uint8_t* p = PixelAt(b, x, y);
    const TXBGR c = ColorToBGR(color);
    p[0] = c.B, p[1] = c.G, p[2] = c.R;
    if (b.BytesPerPixel() == 4) p[3] = kFillFourthByte;
}

// The placeholder of a picture in draft output: white, a black outline 10 pixels wide and both diagonals.
void Placeholder(TXBitmap& bitmap, const TXRect& r) {
    if (r.IsEmpty()) return;
    FillRect(bitmap, r, kWhite);
    constexpr int pen = 10;
    const int wx = std::min(pen, r.Width()), wy = std::min(pen, r.Height());
    FillRect(bitmap, {r.Left, r.Top, r.Right, r.Top + wy}, kBlack);
    FillRect(bitmap, {r.Left, r.Bottom - wy, r.Right, r.Bottom}, kBlack);
    FillRect(bitmap, {r.Left, r.Top, r.Left + wx, r.Bottom}, kBlack);
    FillRect(bitmap, {r.Right - wx, r.Top, r.Right, r.Bottom}, kBlack);
    const double w = r.Width(), h = r.Height(), len = std::sqrt(w * w + h * h);
    const TXRect c = r.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
    for (int y = c.Top; y < c.Bottom; ++y)
        for (int x = c.Left; x < c.Right; ++x) {
            const double u = x + 0.5 - r.Left, v = y + 0.5 - r.Top;
            if (std::abs(u * h - v * w) / len <= pen / 2.0 ||
                std::abs(u * h + v * w - w * h) / len <= pen / 2.0)
                SetPixelColor(bitmap, x, y, kBlack);
        }
}

// Draws Picture scaled to Dest, only within Clip.
void DrawClipped(TXBitmap& target, const TXRect& clip, const TXRect& dest, const TXBitmap& picture,
                 const TXFilterKernel* kernel, bool alpha) {
    const TXRect visible = clip.Intersect(dest).Intersect({0, 0, target.Width(), target.Height()});
    if (visible.IsEmpty() || picture.Empty()) return;
    if (visible == dest.Intersect({0, 0, target.Width(), target.Height()})) {
        DrawScaled(target, dest, picture, kernel, alpha);
        return;
    }
    TXBitmap part(visible.Width(), visible.Height(), target.BitsPerPixel());
    Blend(part, target, -visible.Left, -visible.Top, 255);
    DrawScaled(part, dest.Offset(-visible.Left, -visible.Top), picture, kernel, alpha);
    Blend(target, part, visible.Left, visible.Top, 255);
}

// The largest size of the picture's proportions that fits the box (enlarging a smaller picture).
TXSize FitDown(int pw, int ph, int bw, int bh) {
    if (pw <= 0 || ph <= 0 || (bw >= pw && bh >= ph)) return {pw, ph};
    int w = bw, h = RoundHalfEven(double(bw) * ph / pw);
    if (h > bh) {
        h = bh;
        w = RoundHalfEven(double(pw) * bh / ph);
    }
    return {w, h};
}

TXSize BestFit(int pw, int ph, int bw, int bh) {
    if (pw > 0 && pw < bw && ph < bh) return FitDown(bw, RoundHalfEven(double(bw) * ph / pw), bw, bh);
    return FitDown(pw, ph, bw, bh);
}

TXColor Halfway(TXColor c, TXColor to) {
    const TXBGR a = ColorToBGR(c), b = ColorToBGR(to);
    return BGRToColor(static_cast<uint8_t>((a.B + b.B) / 2), static_cast<uint8_t>((a.G + b.G) / 2),
                      static_cast<uint8_t>((a.R + b.R) / 2));
}

TXColor Mix(TXColor from, TXColor to, double t) {
    const TXBGR a = ColorToBGR(from), b = ColorToBGR(to);
    auto ch = [t](int x, int y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return BGRToColor(ch(a.B, b.B), ch(a.G, b.G), ch(a.R, b.R));
}

enum Side { sTop, sLeft, sBottom, sRight };

// The colours of one border side: Outer at the outer edge, Inner at the inner one.
struct SideColors {
    TXColor outer, inner;
};

// Inside test of a shape at a pixel centre: Box is the shape's outline box, Corner the width and height of
// the corner ellipse of a rounded rectangle.
bool InsideShape(TXDShapeType type, const TXRect& box, int corner, double x, double y) {
    if (box.IsEmpty() || x < box.Left || y < box.Top || x > box.Right || y > box.Bottom) return false;
    if (type == stEllipse) {
        const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
        const double u = (x - box.Left - rx) / rx, v = (y - box.Top - ry) / ry;
        return u * u + v * v <= 1.0;
    }
    if (type == stRectangle || corner <= 0) return true;
    const double r = std::min({corner / 2.0, box.Width() / 2.0, box.Height() / 2.0});
    const double cx = std::clamp(x, box.Left + r, box.Right - r),
                 cy = std::clamp(y, box.Top + r, box.Bottom - r);
    const double u = (x - cx) / r, v = (y - cy) / r;
    return u * u + v * v <= 1.0;
}

// How much of the pixel at (X, Y) a shape covers (0 .. 1), from its signed distance to the outline.
double ShapeCoverage(TXDShapeType type, const TXRect& box, int corner, int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    const double cx = (box.Left + box.Right) / 2.0, cy = (box.Top + box.Bottom) / 2.0;
    const double hw = box.Width() / 2.0, hh = box.Height() / 2.0;
    if (hw <= 0 || hh <= 0) return 0;
    double d;
    if (type == stEllipse) {
        // The distance to an ellipse, approximated by the implicit function over its gradient.
        const double u = (px - cx) / hw, v = (py - cy) / hh;
        const double f = u * u + v * v - 1.0;
        const double gx = 2 * u / hw, gy = 2 * v / hh;
        d = f / std::max(1e-9, std::sqrt(gx * gx + gy * gy));
    } else {
        const double r = std::min({corner / 2.0, hw, hh});
        const double dx = std::max(0.0, std::abs(px - cx) - (hw - r)),
                     dy = std::max(0.0, std::abs(py - cy) - (hh - r));
        if (dx > 0 && dy > 0)
            d = std::sqrt(dx * dx + dy * dy) - r;
        else
            d = std::max(std::abs(px - cx) - hw, std::abs(py - cy) - hh);
    }
    return std::clamp(0.5 - d, 0.0, 1.0);
}

// The whole pixels of a filled curved shape (those it covers in part are left for EdgeShape).
void FillWholePixels(TXBitmap& bitmap, TXDShapeType type, const TXRect& box, int corner, TXColor fill) {
    const TXRect c = box.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
    // A rounded rectangle is whole between its corners: only the pixels within the corner radius of its
    // sides are measured.
    const int r =
        type == stRoundRect
            ? static_cast<int>(std::ceil(std::min({corner / 2.0, box.Width() / 2.0, box.Height() / 2.0}))) + 1
            : 0;
    for (int y = c.Top; y < c.Bottom; ++y) {
        const bool straight = type == stRoundRect && y >= box.Top + r && y < box.Bottom - r;
        for (int x = c.Left; x < c.Right; ++x) {
            const bool whole = type == stRoundRect && (straight || (x >= box.Left + r && x < box.Right - r));
            if (whole || ShapeCoverage(type, box, corner, x, y) >= 1.0) SetPixelColor(bitmap, x, y, fill);
        }
    }
}

// Mixes the pixels a filled curved shape covers in part into Target, by their coverage times Alpha.
void EdgeShape(TXBitmap& target, TXDShapeType type, const TXRect& box, int corner, TXColor fill, int alpha) {
    const TXBGR f = ColorToBGR(fill);
    const int bpp = target.BytesPerPixel();
    auto part = [&](const TXRect& area) {
        const TXRect c = area.Intersect({0, 0, target.Width(), target.Height()});
        for (int y = c.Top; y < c.Bottom; ++y) {
            uint8_t* p = target.ScanLine(y) + static_cast<size_t>(c.Left) * bpp;
            for (int x = c.Left; x < c.Right; ++x, p += bpp) {
                const double a = ShapeCoverage(type, box, corner, x, y);
                if (a <= 0 || a >= 1) continue;
                const int k = static_cast<int>(std::lround(a * alpha));
                p[0] = static_cast<uint8_t>((k * f.B + (255 - k) * p[0] + 127) / 255);
                p[1] = static_cast<uint8_t>((k * f.G + (255 - k) * p[1] + 127) / 255);
                p[2] = static_cast<uint8_t>((k * f.R + (255 - k) * p[2] + 127) / 255);
            }
        }
    };
    if (type != stRoundRect) {
        part(box);
        return;
    }
    const int r =
        static_cast<int>(std::ceil(std::min({corner / 2.0, box.Width() / 2.0, box.Height() / 2.0}))) + 1;
    part({box.Left, box.Top, box.Left + r, box.Top + r});
    part({box.Right - r, box.Top, box.Right, box.Top + r});
    part({box.Left, box.Bottom - r, box.Left + r, box.Bottom});
    part({box.Right - r, box.Bottom - r, box.Right, box.Bottom});
}

// A shape within Box: the interior in Fill (when Filled), an outline Pen pixels wide inside the box.
void DrawShape(TXBitmap& bitmap, TXDShapeType type, const TXRect& box, int corner, int pen, bool filled,
               TXColor fill, TXColor penColor) {
    const TXRect inner = Deflate(box, pen);
    const TXRect c = box.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
    for (int y = c.Top; y < c.Bottom; ++y)
        for (int x = c.Left; x < c.Right; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (!InsideShape(type, box, corner, px, py)) continue;
            const bool interior = pen <= 0 || InsideShape(type, inner, std::max(0, corner - 2 * pen), px, py);
            if (!interior && IsRgbColor(penColor))
                SetPixelColor(bitmap, x, y, penColor);
            else if (interior && filled && IsRgbColor(fill))
                SetPixelColor(bitmap, x, y, fill);
        }
}

}  // namespace

// ---- shadow ----

int32_t TXDShadowItem::ShadowOffsetX() const {
    return BlurredShadow() ? m_shadowX + (m_shadowX > 0 ? 4 : -4) : m_shadowX;
}

int32_t TXDShadowItem::ShadowOffsetY() const {
    return BlurredShadow() ? m_shadowY + (m_shadowY > 0 ? 4 : -4) : m_shadowY;
}

bool TXDShadowItem::HasShadow() const {
    return (m_shadowX != 0 || m_shadowY != 0) && ShadowGradient->Stops.Count() == 0;
}

bool TXDShadowItem::BlurredShadow() const {
    return ShadowStyle == ssBlur && m_shadowX != 0 && m_shadowY != 0;
}

TXRect TXDShadowItem::BodyRect(const TXRect& r) const {
    const int32_t sx = ShadowOffsetX(), sy = ShadowOffsetY();
    return {r.Left + std::max(0, -sx), r.Top + std::max(0, -sy), r.Right - std::max(0, sx),
            r.Bottom - std::max(0, sy)};
}

void TXDShadowItem::PaintShadow(TXBitmap& bitmap, const TXRect& r, TXColor key) const {
    if (!HasShadow() || r.IsEmpty()) return;
    const int32_t sx = ShadowOffsetX(), sy = ShadowOffsetY();
    const TXRect body = BodyRect(r);
    const TXColor color = DrawingColor(ShadowColor);
    if (!IsRgbColor(color)) return;
    if (BlurredShadow()) {
        // A soft shadow: the shadow box at the plain offsets, blurred into the 4 pixels reserved beyond it
        // and mixed into what lies beneath.
        constexpr int pad = 8;
        const TXRect shadow = body.Offset(m_shadowX, m_shadowY);
        TXBitmap cover(r.Width() + 2 * pad, r.Height() + 2 * pad, 24);
        FillRect(cover, shadow.Offset(pad - r.Left, pad - r.Top), kWhite);
        Blur(cover, 2.0f);
        const TXRect c = r.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
        for (int y = c.Top; y < c.Bottom; ++y)
            for (int x = c.Left; x < c.Right; ++x) {
                if (x >= body.Left && x < body.Right && y >= body.Top && y < body.Bottom) continue;
                paint::MixPixel(bitmap, x, y, color, cover.ScanLine(y - r.Top + pad)[(x - r.Left + pad) * 3],
                                key);
            }
        return;
    }
    const TXRect shadow = body.Offset(sx, sy);
    if (shadow.IsEmpty()) return;
    if (body.Intersect(shadow).IsEmpty()) {
        FillRect(bitmap, shadow, color);
        return;
    }
    // Only the parts the body does not cover.
    if (sy > 0) FillRect(bitmap, {shadow.Left, body.Bottom, shadow.Right, shadow.Bottom}, color);
    if (sy < 0) FillRect(bitmap, {shadow.Left, shadow.Top, shadow.Right, body.Top}, color);
    if (sx > 0) FillRect(bitmap, {body.Right, shadow.Top, shadow.Right, shadow.Bottom}, color);
    if (sx < 0) FillRect(bitmap, {shadow.Left, shadow.Top, body.Left, shadow.Bottom}, color);
}

// ---- border items ----

int TXDBorderItem::PictureDecodes() const {
    return m_picture ? m_picture->decodes : 0;
}

const TXFilterKernel* TXDBorderItem::PageKernel() const {
    return paint::KernelForQuality(m_page ? m_page->ResampleQuality : 0);
}

TXSize TXDBorderItem::PictureSize() {
    if (!m_picture) m_picture = std::make_shared<TXItemPicture>();
    TXItemPicture& p = *m_picture;
    const std::string& bytes = Image->Bytes();
    // The bytes are only compared (by their CRC) when they may have changed since the last time.
    const uint64_t stamp = Image->ContentStamp();
    const bool same = p.known && stamp != 0 && p.stamp == stamp && p.size == bytes.size();
    const uint32_t crc = same ? p.crc : bytes.empty() ? 0 : Crc32(bytes);
    p.stamp = stamp;
    if (!p.known || p.dataClass != Image->DataClass || p.size != bytes.size() || p.crc != crc) {
        const int decodes = p.decodes;
        p = TXItemPicture{};
        p.decodes = decodes;
        p.known = true;
        p.dataClass = Image->DataClass;
        p.size = bytes.size();
        p.crc = crc;
        p.stamp = stamp;
        int w = 0, h = 0;
        if (!bytes.empty() && ImageSize(p.dataClass, bytes, w, h) && w > 0 && h > 0) p.natural = {w, h};
    }
    return p.natural;
}

void TXDBorderItem::ReleasePictures() {
    if (!m_picture) return;
    m_picture->full = TXBitmap();
    m_picture->scaled = TXBitmap();
    m_picture->fullTried = m_picture->scaledTried = false;
}

const TXBitmap* TXDBorderItem::Picture(int width, int height) {
    return Picture(width, height, {0, 0, width, height});
}

const TXBitmap* TXDBorderItem::Picture(int width, int height, const TXRect& part) {
    if (!m_picture || m_picture->natural.Width <= 0 || width <= 0 || height <= 0 ||
        !BitmapSizeAllowed(width, height, 32) || part.IsEmpty())
        return nullptr;
    TXItemPicture& p = *m_picture;
    const TXFilterKernel* kernel = PageKernel();
    const bool whole = part == TXRect{0, 0, width, height};
    if (whole && width == p.natural.Width && height == p.natural.Height) {
        if (!p.fullTried) {
            p.fullTried = true;
            ++p.decodes;
            DecodeImage(p.dataClass, Image->Bytes(), p.full);
        }
        return p.full.Empty() ? nullptr : &p.full;
    }
    if (!p.scaledTried || p.scaledSize != TXSize{width, height} || p.scaledPart != part ||
        p.kernel != kernel) {
        p.scaledTried = true;
        p.scaledSize = {width, height};
        p.scaledPart = part;
        p.kernel = kernel;
        p.scaled = TXBitmap();  // the old part goes before the new one is made
        if (!p.full.Empty()) {
            ResampleBitmapPart(p.full, p.scaled, width, height, part, kernel);
        } else {
            ++p.decodes;
            DecodePartForSize(p.dataClass, Image->Bytes(), width, height, part, kernel, p.scaled);
        }
    }
    return p.scaled.Empty() ? nullptr : &p.scaled;
}

void TXDBorderItem::PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) {
    if (flags & kPaintDraft)
        Placeholder(bitmap, BodyRect(rect));
    else
        PaintBackgroundFill(bitmap, rect, key);
    PaintShadowAndBorder(bitmap, rect, key);
}

void TXDBorderItem::PaintBackgroundFill(TXBitmap& bitmap, const TXRect& r, TXColor key) {
    const bool blended = BorderStyle == bsBlendLowered || BorderStyle == bsBlendRaised;
    const TXRect box = Deflate(BodyRect(r), blended ? 0 : m_borderPx);
    const int bw = box.Width(), bh = box.Height();
    const bool solid = IsRgbColor(BgColor);
    const TXColor brush = TransparentColor == clNone ? DrawingColor(BgColor) : key;
    auto fill = [&] {
        if (solid) FillRect(bitmap, box, brush);
    };
    if (ImagePosition == ipDefault || ImagePosition == ipColorOnly) return fill();
    if (ImagePosition != ipStretch) fill();
    if (bw <= 0 || bh <= 0) return;
    const TXSize natural = PictureSize();
    const int pw = natural.Width, ph = natural.Height;
    if (pw <= 0 || ph <= 0) return;
    const TXFilterKernel* kernel = nullptr;  // pictures come from Picture at the size they are drawn
    // The picture scaled to Dest, of which only the part that shows in the box is made. A page painted once
    // (printing) takes an opaque picture's pixels straight from the decoder.
    auto draw = [&](const TXRect& dest) {
        const TXRect visible = box.Intersect(dest).Intersect({0, 0, bitmap.Width(), bitmap.Height()});
        if (visible.IsEmpty() || dest.IsEmpty()) return;
        const TXRect part = visible.Offset(-dest.Left, -dest.Top);
        if (m_page && !m_page->KeepBuffers() && !Image->HasTransparency()) {
            ++m_picture->decodes;
            TXPictureWatch* watch = m_page->PictureWatch();
            if (watch && (!watch->Bytes || *watch->Bytes != Image->Bytes())) watch = nullptr;
            TXDecodeNotes notes;
            notes.KeepTruncated = watch && watch->KeepTruncated;
            DecodePartInto(m_picture->dataClass, Image->Bytes(), dest.Width(), dest.Height(), part,
                           PageKernel(), bitmap, visible.Left, visible.Top, watch ? &notes : nullptr);
            if (watch) {
                watch->Decoded = true;
                watch->Truncated |= notes.Truncated;
                if (watch->Problem.empty()) watch->Problem = notes.Problem;
            }
            return;
        }
        const TXBitmap* pic = Picture(dest.Width(), dest.Height(), part);
        if (pic)
            DrawClipped(bitmap, box, visible, *pic, kernel,
                        pic->BitsPerPixel() == 32 && Image->HasTransparency());
    };
    switch (ImagePosition) {
        case ipCustom:
        case ipCenter: {
            // Cover: the box filled completely, the picture cut on two sides.
            if (int64_t{bw} * ph >= int64_t{bh} * pw) {
                const int t = RoundHalfEven(double(bw) * ph / pw);
                draw(TXRect::FromSize(box.Left, box.Top + (bh - t) / 2, bw, t));
            } else {
                const int t = RoundHalfEven(double(bh) * pw / ph);
                draw(TXRect::FromSize(box.Left + (bw - t) / 2, box.Top, t, bh));
            }
            break;
        }
        case ipBestFit: {
            const TXSize s = BestFit(pw, ph, bw, bh);
            draw(TXRect::FromSize(box.Left + (bw - s.Width) / 2, box.Top + (bh - s.Height) / 2, s.Width,
                                  s.Height));
            break;
        }
        case ipStretch:
            draw(box);
            break;
        case ipFitWidth: {
            const int t = RoundHalfEven(double(bw) * ph / pw);
            draw(TXRect::FromSize(box.Left, box.Top + (bh - t) / 2, bw, t));
            break;
        }
        case ipFitHeight: {
            const int t = RoundHalfEven(double(bh) * pw / ph);
            draw(TXRect::FromSize(box.Left + (bw - t) / 2, box.Top, t, bh));
            break;
        }
        case ipTile: {
            // Cells of the picture's size at the layout resolution, from the box's top-left corner.
            const int cw = m_imageW > 0 ? m_imageW : pw, ch = m_imageH > 0 ? m_imageH : ph;
            const TXBitmap* pic = Picture(cw, ch);
            if (!pic) break;
            const bool alpha = pic->BitsPerPixel() == 32 && Image->HasTransparency();
            for (int y = 0; y < bh; y += ch)
                for (int x = 0; x < bw; x += cw)
                    DrawClipped(bitmap, box, TXRect::FromSize(box.Left + x, box.Top + y, cw, ch), *pic,
                                nullptr, alpha);
            break;
        }
        default:
            break;
    }
}

void TXDBorderItem::PaintShadowAndBorder(TXBitmap& bitmap, const TXRect& r, TXColor key) const {
    PaintShadow(bitmap, r, key);
    PaintBorder(bitmap, r, key);
}

void TXDBorderItem::PaintBorder(TXBitmap& bitmap, const TXRect& r, TXColor key) const {
    const int b = m_borderPx;
    const TXRect c = BodyRect(r);
    if (b <= 0 || c.IsEmpty()) return;
    const TXColor color = DrawingColor(BorderColor);
    if (!IsRgbColor(color)) return;
    if (BorderStyle == bsFlat) {
        FillRect(bitmap, {c.Left, c.Top, c.Right, c.Top + b}, color);
        FillRect(bitmap, {c.Left, c.Top, c.Left + b, c.Bottom}, color);
        FillRect(bitmap, {c.Left, c.Bottom - b, c.Right, c.Bottom}, color);
        FillRect(bitmap, {c.Right - b, c.Top, c.Right, c.Bottom}, color);
        return;
    }
    // The other styles: four strips mitred along the corners' diagonals, each shading from its outer to its
    // inner edge. Lowered and raised are two-tone bevels; the gradient styles shade from black or white (a
    // darker border colour for the flat one) to the border colour; the blended ones do the same at half
    // opacity over what lies beneath.
    SideColors sides[4];
    const TXColor dark = Halfway(color, kBlack), light = Halfway(color, kWhite);
    const bool lowered =
        BorderStyle == bsLowered || BorderStyle == bsGradientLowered || BorderStyle == bsBlendLowered;
    switch (BorderStyle) {
        case bsLowered:
        case bsRaised: {
            const TXColor first = lowered ? dark : light, second = lowered ? light : dark;
            sides[sTop] = sides[sLeft] = {first, first};
            sides[sBottom] = sides[sRight] = {second, second};
            break;
        }
        case bsGradientFlat:
            for (SideColors& s : sides) s = {dark, color};
            break;
        default: {
            const TXColor first = lowered ? kBlack : kWhite, second = lowered ? kWhite : kBlack;
            sides[sTop] = sides[sLeft] = {first, color};
            sides[sBottom] = sides[sRight] = {second, color};
            break;
        }
    }
    const bool blend = BorderStyle == bsBlendLowered || BorderStyle == bsBlendRaised;
    const int bw = std::min(b, (c.Width() + 1) / 2), bh = std::min(b, (c.Height() + 1) / 2);
    const TXRect clip = c.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
    auto plot = [&](int x, int y) {
        if (x < clip.Left || x >= clip.Right || y < clip.Top || y >= clip.Bottom) return;
        const int dl = x - c.Left, dr = c.Right - 1 - x, dt = y - c.Top, db = c.Bottom - 1 - y;
        const int mv = std::min(dl, dr), mh = std::min(dt, db);
        // The diagonal pixels of a corner belong to the vertical strip.
        const Side side = mv <= mh ? (dl <= dr ? sLeft : sRight) : (dt <= db ? sTop : sBottom);
        const int depth = std::min(mv, mh);
        const SideColors& s = sides[side];
        const TXColor col = b > 1 ? Mix(s.outer, s.inner, double(depth) / (b - 1)) : s.outer;
        if (blend)
            paint::MixPixel(bitmap, x, y, col, 127, key);
        else
            SetPixelColor(bitmap, x, y, col);
    };
    for (int y = c.Top; y < c.Bottom; ++y) {
        if (y < c.Top + bh || y >= c.Bottom - bh) {
            for (int x = c.Left; x < c.Right; ++x) plot(x, y);
        } else {
            for (int x = c.Left; x < c.Left + bw; ++x) plot(x, y);
            for (int x = std::max(c.Left + bw, c.Right - bw); x < c.Right; ++x) plot(x, y);
        }
    }
}

// ---- image items ----

void TXDImageItem::PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) {
    const TXRect r{rect.Left, rect.Top, rect.Right - m_embossPx, rect.Bottom - m_embossPx};
    if (flags & kPaintDraft) Placeholder(bitmap, BodyRect(r));
    PaintShadowAndBorder(bitmap, r, key);
}

void TXDImageItem::PaintFront(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) {
    const TXRect r{rect.Left, rect.Top, rect.Right - m_embossPx, rect.Bottom - m_embossPx};
    const TXRect body = BodyRect(r);
    const bool blendedBorder = BorderStyle == bsBlendLowered || BorderStyle == bsBlendRaised;
    if (flags & kPaintDraft) {
        // Inside the border, which PaintBack drew.
        Placeholder(bitmap, Deflate(body, blendedBorder ? 0 : m_borderPx));
        return;
    }
    if (!Embossed()) {
        PaintBackgroundFill(bitmap, r, key);
    } else if (r.Width() > 0 && r.Height() > 0) {
        // The picture as relief: its red channel above a threshold, taken away on one side and added on the
        // other of what lies beneath.
        TXBitmap mask(r.Width(), r.Height(), 24);
        const TXSize natural = PictureSize();
        if (natural.Width > 0) {
            const bool ownSize = mask.Width() == natural.Width;
            const TXBitmap* pic =
                ownSize ? Picture(natural.Width, natural.Height) : Picture(mask.Width(), mask.Height());
            if (pic) DrawScaled(mask, TXRect::FromSize(0, 0, pic->Width(), pic->Height()), *pic, nullptr);
        }
        paint::Mask(mask, 255 - std::min(255, 50 + BlendContrast));
        const int e = m_embossPx;
        if (ImageStyle == isBlendLowered) {
            paint::SubtractAt(bitmap, mask, r.Left, r.Top);
            paint::AddAt(bitmap, mask, r.Left + e, r.Top + e);
        } else {
            paint::SubtractAt(bitmap, mask, r.Left + e, r.Top + e);
            paint::AddAt(bitmap, mask, r.Left, r.Top);
        }
    }
    if (blendedBorder) PaintShadowAndBorder(bitmap, r, key);
    if (!Copyright.empty()) {
        // A black band at the bottom of the picture with the copyright line in white.
        const int b = m_borderPx, f = m_captionPx;
        const TXRect band{body.Left + b, body.Bottom - b - 2 * f, body.Right - b, body.Bottom - b};
        FillRect(bitmap, band, kBlack);
        if (auto canvas = CreateCanvas(bitmap)) {
            TXCanvasFont font;
            font.Name = "Arial";
            font.Height = f;
            font.Color = kWhite;
            font.Quality = fqAntialiased;
            canvas->SetFont(font);
            canvas->SetBrush({kWhite, bsClear});
            canvas->SetClipRect(band);
            TXRect text{band.Left, band.Top + f / 2, band.Right, band.Bottom};
            canvas->DrawText(Copyright, text, dtSingleLine | dtCenter | dtExpandTabs | dtExternalLeading);
        }
    }
}

// ---- the page background ----

void TXDBgItem::ScaleTo(int dpi, int sourceDpi) {
    TXDImageItem::ScaleTo(dpi, sourceDpi);
    if (m_page) SetLaidSize(m_page->PixelWidth(), m_page->PixelHeight());
}

void TXDBgItem::PaintFront(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) {
    const TXRect r = rect;
    PaintShadowAndBorder(bitmap, r, key);
    const int fade = 255 - Alpha;
    // Alpha 0 fades all the way: the blend formula alone stops one step short of white.
    auto fadeRect = [&](const TXRect& area) {
        if (fade >= 255)
            FillRect(bitmap, area, kWhite);
        else
            FadeRect(bitmap, kWhite, area, fade);
    };
    const TXRect whole{0, 0, bitmap.Width(), bitmap.Height()};
    if (ImagePosition != ipColorOnly && fade > 0 && BgColor != kWhite) fadeRect(whole);
    if (!(flags & kPaintDraft)) PaintBackgroundFill(bitmap, r, key);
    if (fade <= 0) return;
    if (ImagePosition == ipColorOnly)
        fadeRect(whole);
    else if (!(flags & kPaintDraft))
        fadeRect(Deflate(BodyRect(r), m_borderPx));
}

// ---- shapes ----

void TXDShapeItem::PaintFront(TXBitmap& bitmap, const TXRect& rect, int, TXColor) {
    const TXRect body = BodyRect(rect);
    if (body.IsEmpty()) return;
    const int pen = std::min({m_borderPx, (body.Width() + 1) / 2, (body.Height() + 1) / 2});
    const int corner = CornerPx(body);
    const bool filled = IsRgbColor(BgColor);
    if (Smooth()) {
        FillWholePixels(bitmap, ShapeType, body, corner, DrawingColor(BgColor));
        return;
    }
    if (HasShadow()) {
        const TXColor shadow = DrawingColor(ShadowColor);
        DrawShape(bitmap, ShapeType, body.Offset(ShadowOffsetX(), ShadowOffsetY()), corner, pen, filled,
                  shadow, pen > 0 ? shadow : clNone);
    }
    DrawShape(bitmap, ShapeType, body, corner, pen, filled, DrawingColor(BgColor),
              pen > 0 ? DrawingColor(BorderColor) : clNone);
}

bool TXDShapeItem::Smooth() const {
    return ShapeType != stRectangle && IsRgbColor(BgColor) && m_borderPx <= 0 && !HasShadow();
}

int32_t TXDShapeItem::CornerPx(const TXRect& body) const {
    // The corner ellipse's width and height.
    return m_cornerPx > 0 ? m_cornerPx : std::min(body.Width(), body.Height()) / 4;
}

void TXDShapeItem::Paint(TXBitmap& target, const TXRect& rect, int flags) {
    TXDBorderItem::Paint(target, rect, flags);
    if (!Visible || !Smooth() || m_w <= 0 || m_h <= 0 ||
        int64_t{m_w} * m_h > 2 * std::max<int64_t>(int64_t{target.Width()} * target.Height(), 1 << 16))
        return;
    const TXRect body = BodyRect(TXRect::FromSize(0, 0, m_w, m_h)).Offset(rect.Left + m_x, rect.Top + m_y);
    EdgeShape(target, ShapeType, body, CornerPx(body), DrawingColor(BgColor), Alpha);
}

}  // namespace vx
