// Colour references (red in the low byte) as the pixel operations use them: the key colour of item buffers,
// the colour that replaces it in drawings, and the byte order of bitmap rows (blue, green, red, fourth).
#pragma once

#include <cstdint>

#include "vexa/core/XProperties.h"

namespace vx {

// Magenta: the default key colour of the design items' buffers.
inline constexpr TXColor clKeyMagenta = 0xFF00FF;
// What a drawing colour equal to the key colour becomes, so that nothing drawn turns transparent.
inline constexpr TXColor clKeySubstitute = 0xFE00FF;

// Pixels of 32-bit bitmaps that FillRect, GradientFill and key-colour fills write carry 0 in their fourth
// byte (as GDI leaves it); Blend's key test looks at the three colour bytes only.
inline constexpr uint8_t kFillFourthByte = 0;

// The colour to draw with: magenta becomes 0xFE00FF, anything else stays.
constexpr TXColor DrawingColor(TXColor color) {
    return color == clKeyMagenta ? clKeySubstitute : color;
}

// True for a plain RGB reference (high byte 0): not clNone, clDefault or a system colour, which the pixel
// operations do not draw.
constexpr bool IsRgbColor(TXColor color) {
    return (static_cast<uint32_t>(color) & 0xFF000000u) == 0;
}

struct TXBGR {
    uint8_t B = 0, G = 0, R = 0;
    friend bool operator==(const TXBGR&, const TXBGR&) = default;
};

constexpr TXBGR ColorToBGR(TXColor color) {
    const auto c = static_cast<uint32_t>(color);
    return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

// The four bytes of a 32-bit pixel (blue first in memory) as a little-endian word.
constexpr uint32_t ColorToBGRA(TXColor color, uint8_t fourth = kFillFourthByte) {
    const auto c = static_cast<uint32_t>(color);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF) | (uint32_t{fourth} << 24);
}

constexpr TXColor BGRToColor(uint8_t b, uint8_t g, uint8_t r) {
    return static_cast<TXColor>(uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16));
}

}  // namespace vx
