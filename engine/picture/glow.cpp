// Every step is the single-pixel code's own operation in the same order, on four pixels at once:
// no fused or reordered arithmetic, so the results are identical.
#include "engine/picture/glow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if !defined(__SSE2__)
#error "the glows need SSE2 (x86-64, or -msse2 for 32-bit x86)"
#endif
#include <emmintrin.h>

namespace ulvo {
namespace {

// Exp of four values.
__m128 ExpFour(__m128 x) {
  const __m128 valid = _mm_cmpgt_ps(x, _mm_set1_ps(-87.0f));
  const __m128 t = _mm_mul_ps(x, _mm_set1_ps(1.44269504f));
  // Half towards t's sign; -0 counts as positive, but then either way i is 0.
  const __m128 sign = _mm_and_ps(t, _mm_set1_ps(-0.0f));
  const __m128i i = _mm_cvttps_epi32(_mm_add_ps(t, _mm_or_ps(_mm_set1_ps(0.5f), sign)));
  const __m128 f = _mm_sub_ps(t, _mm_cvtepi32_ps(i));
  const __m128 y = _mm_mul_ps(f, _mm_set1_ps(0.693147181f));
  __m128 p = _mm_add_ps(_mm_set1_ps(1 / 120.0f), _mm_div_ps(y, _mm_set1_ps(720.0f)));
  p = _mm_add_ps(_mm_set1_ps(1 / 24.0f), _mm_mul_ps(y, p));
  p = _mm_add_ps(_mm_set1_ps(1 / 6.0f), _mm_mul_ps(y, p));
  p = _mm_add_ps(_mm_set1_ps(0.5f), _mm_mul_ps(y, p));
  p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(y, p));
  p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(y, p));
  // Only below -87 is i out of the exponent's range, and there the answer is 0 anyway.
  const __m128 power = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(i, _mm_set1_epi32(127)), 23));
  return _mm_and_ps(_mm_mul_ps(p, power), valid);
}

// One channel of four pixels plus light: ClampByte(level + light).
__m128i AddToChannel(__m128i pixels, int shift, __m128 light) {
  const __m128i level = _mm_and_si128(_mm_srli_epi32(pixels, shift), _mm_set1_epi32(0xFF));
  __m128 v = _mm_add_ps(_mm_cvtepi32_ps(level), light);
  // Clamped first, then rounded: 0 and 255 round to themselves, as ClampByte gives them.
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  return _mm_slli_epi32(_mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f))), shift);
}

// The least falloff whose light can change a byte of a glow of this colour.
float LeastFalloff(Rgb color) {
  const float strongest = std::max({std::abs(color.r), std::abs(color.g), std::abs(color.b)});
  return std::max(0.002f, 0.49f / std::max(strongest, 1e-6f));
}

}  // namespace

float GlowLitRadius(float radius, Rgb color) {
  const float least = LeastFalloff(color);
  // Light too faint to change a byte even at the centre.
  if (!(radius > 0) || !(least < 1)) return 0;
  // The falloff exp(-d^2 / radius^2) is the least at d = radius * sqrt(ln(1 / least)).
  return radius * std::sqrt(-std::log(least));
}

void AddGlowFourAtATime(CanvasRows& rows, Vec2 center, float radius, Rgb color) {
  if (radius <= 0) return;
  const Bounds b = GlowBounds(rows, center, radius);
  if (b.x1 <= b.x0 || b.y1 <= b.y0) return;
  const float inverse = 1 / (radius * radius);
  // The columns' falloff, once for every row; whole groups of four, the last padded.
  const int columns = b.x1 - b.x0;
  std::vector<float> across(static_cast<std::size_t>((columns + 3) / 4 * 4));
  const __m128 centerX = _mm_set1_ps(center.x);
  const __m128 inverseSquare = _mm_set1_ps(inverse);
  const __m128 signBit = _mm_set1_ps(-0.0f);
  for (int i = 0; i < columns; i += 4) {
    const int x = b.x0 + i;
    const __m128 px =
        _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), _mm_set1_ps(0.5f));
    const __m128 dx = _mm_sub_ps(px, centerX);
    _mm_storeu_ps(&across[static_cast<std::size_t>(i)],
                  ExpFour(_mm_mul_ps(_mm_xor_ps(_mm_mul_ps(dx, dx), signBit), inverseSquare)));
  }
  // Light under half a level leaves a byte as it was: only the pixels it can change are
  // touched (the generic code's threshold of 0.002 lights more of them, to the same effect).
  const __m128 least = _mm_set1_ps(LeastFalloff(color));
  const __m128 red = _mm_set1_ps(color.r);
  const __m128 green = _mm_set1_ps(color.g);
  const __m128 blue = _mm_set1_ps(color.b);
  // Only the pixels within the lit radius can change: on each row, its chord and a pixel each
  // side, of the square the glow is drawn in.
  const float litRadius = GlowLitRadius(radius, color) + 1;
  for (int y = b.y0; y < b.y1; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - center.y;
    if (!(dy * dy < litRadius * litRadius)) continue;
    const float chord = std::sqrt(litRadius * litRadius - dy * dy);
    // Clamped first: a glow far outside leaves integers far out of range.
    auto column = [](float x) { return static_cast<int>(std::clamp(x, -1e6f, 1e6f)); };
    const int first = std::max(b.x0, column(std::floor(center.x - chord)) - 1);
    const int end = std::min(b.x1, column(std::ceil(center.x + chord)) + 1);
    Pixel* row = rows.Row(y);
    const float down = GlowFalloff(dy, inverse);
    const __m128 downFour = _mm_set1_ps(down);
    int x = first;
    for (; x + 4 <= end; x += 4) {
      const __m128 falloff =
          _mm_mul_ps(_mm_loadu_ps(&across[static_cast<std::size_t>(x - b.x0)]), downFour);
      const __m128 lit = _mm_cmpgt_ps(falloff, least);
      if (_mm_movemask_ps(lit) == 0) continue;
      Pixel* at = row + x;
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i added =
          _mm_or_si128(_mm_or_si128(AddToChannel(old, 16, _mm_mul_ps(red, falloff)),
                                    AddToChannel(old, 8, _mm_mul_ps(green, falloff))),
                       AddToChannel(old, 0, _mm_mul_ps(blue, falloff)));
      const __m128i keep = _mm_castps_si128(lit);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                       _mm_or_si128(_mm_and_si128(keep, added), _mm_andnot_si128(keep, old)));
    }
    for (; x < end; ++x) AddGlowPixel(rows, x, y, center, inverse, color);
  }
}

}  // namespace ulvo
