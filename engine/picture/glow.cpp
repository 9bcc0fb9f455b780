// The glows four pixels at a time, to the bit as one at a time (four_lanes.h).
#include "engine/picture/glow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/picture/four_lanes.h"

namespace ulvo {
namespace {

// One channel of four pixels plus light: ClampByte(level + light).
__m128i AddToChannel(__m128i pixels, int shift, __m128 light) {
  return ByteFour(_mm_add_ps(ChannelFour(pixels, shift), light), shift);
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
    const float rowMiddle = static_cast<float>(y) + 0.5f;
    const RowColumns chord = ColumnsOf(DiscRowSpan(center, litRadius, rowMiddle), b.x0, b.x1);
    if (chord.first >= chord.end) continue;
    Pixel* row = rows.Row(y);
    const float down = GlowFalloff(rowMiddle - center.y, inverse);
    const __m128 downFour = _mm_set1_ps(down);
    int x = chord.first;
    for (; x + 4 <= chord.end; x += 4) {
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
    for (; x < chord.end; ++x) AddGlowPixel(rows, x, y, center, inverse, color);
  }
}

}  // namespace ulvo
