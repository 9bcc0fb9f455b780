// Arithmetic on four pixels at once in SSE2, each step the single-pixel code's own operation in
// the same order: no fused or reordered arithmetic, so the results are identical to the bit.
#pragma once

#if !defined(__SSE2__)
#error "the four-lane drawing needs SSE2 (x86-64, or -msse2 for 32-bit x86)"
#endif
#include <emmintrin.h>

namespace ulvo {

// Exp (fast_exp.h) of four values, for any up to 88.
inline __m128 ExpFour(__m128 x) {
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

// One channel (at `shift`) of four pixels, as floats.
inline __m128 ChannelFour(__m128i pixels, int shift) {
  return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(pixels, shift), _mm_set1_epi32(0xFF)));
}

// ClampByte of four values, in the channel at `shift`.
inline __m128i ByteFour(__m128 v, int shift) {
  // Clamped first, then rounded: 0 and 255 round to themselves, as ClampByte gives them.
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  return _mm_slli_epi32(_mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f))), shift);
}

// std::clamp(v, low, high) of four values, lane by lane as it decides: low below low, high above
// high, else v itself.
inline __m128 ClampFour(__m128 v, __m128 low, __m128 high) {
  const __m128 below = _mm_cmplt_ps(v, low);
  const __m128 above = _mm_cmplt_ps(high, v);
  const __m128 within = _mm_andnot_ps(_mm_or_ps(below, above), v);
  return _mm_or_ps(within, _mm_or_ps(_mm_and_ps(below, low), _mm_and_ps(above, high)));
}

// Where `pick` is set, a, else b.
inline __m128 SelectFour(__m128 pick, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(pick, a), _mm_andnot_ps(pick, b));
}

}  // namespace ulvo
