// Gaussian blur of 24- and 32-bit bitmaps (the embossed text styles blur with sigma 1.2).
#pragma once

#include <cstdint>
#include <vector>

#include "vexa/media/XBitmap.h"

namespace vx {

// The blur weights over −r .. r (2r + 1 of them, summing to 1): exp(−(k / Sigma)² / 2) for k = −100 .. 100,
// normalised; then r, starting at 100, is lowered while the tail mass removed so far (2 × w(r) a step) is
// below 1/510 and r is at least 2, and the remaining weights are normalised again. Empty for a sigma that
// is not positive.
std::vector<float> GaussianKernel(float sigma);

// Blurs every row, then every column, with GaussianKernel(Sigma); pixels beyond the edges repeat the edge
// pixel. Results are rounded to nearest and clamped; the fourth byte of 32-bit pixels stays as it is. A sigma
// that is not positive changes nothing.
void Blur(TXBitmap& bitmap, float sigma);

// A fast approximation of the Gaussian blur for one channel of Width × Height values (row after row): three
// box blurs along the rows, then three along the columns, each as wide as a Gaussian of Sigma asks; values
// beyond the edges count as 0 (a halo fades out at the border). A sigma below 0.5 or a size that does not
// match the values changes nothing.
void BlurCoverage(std::vector<uint8_t>& values, int width, int height, float sigma);

}  // namespace vx
