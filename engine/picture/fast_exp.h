// An exponential fast enough to call for every pixel a glow lights.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace ulvo {

// e to the power x, within a few parts in a million, for any x. The C library's takes many
// times longer with mingw-w64, and the glows call it for every pixel they light.
inline float Exp(float x) {
  if (!(x > -87.0f)) return 0.0f;  // also NaN: below the smallest normal float
  if (x > 88.0f) return std::numeric_limits<float>::infinity();
  // e^x = 2^i * 2^f, with i the nearest integer to x / ln 2 and |f| <= 1/2.
  const float t = x * 1.44269504f;
  const int i = static_cast<int>(t + (t >= 0 ? 0.5f : -0.5f));
  const float f = t - static_cast<float>(i);
  // 2^f by its Taylor series in f ln 2; the seventh term is under 2e-7 for |f| <= 1/2.
  const float y = f * 0.693147181f;
  const float p =
      1 + y * (1 + y * (0.5f + y * (1 / 6.0f + y * (1 / 24.0f + y * (1 / 120.0f + y / 720.0f)))));
  return p * std::bit_cast<float>(static_cast<std::uint32_t>(i + 127) << 23);
}

}  // namespace ulvo
