// The hull's shading, one pixel at a time and four at a time: the hull covers tens of thousands
// of pixels of a 4K frame, each shaded anew every frame as the capsule flies.
#include "engine/picture/hull.h"

#include <algorithm>
#include <cmath>

#include "engine/picture/fast_exp.h"
#include "engine/picture/four_lanes.h"

namespace ulvo {
namespace {

// Channel levels on the 0 to 255 scale; both drawing paths read these same constants, so a change
// here reaches both.
const Rgb kHullColour{205, 210, 222};
const Rgb kWindowMiddle{230, 255, 255};
const Rgb kWindowEdge{120, 235, 255};

}  // namespace

// Tests the window first and returns from there, so neither highlight nor seams show through the
// glass. Everything else is measured in the hull's own axes, which relies on forward being a unit
// vector.
Rgb HullShade(const Hull& hull, Vec2 p) {
  const Vec2 window = hull.Window();
  const float windowRadius = hull.WindowRadius();
  if (Length(p - window) < windowRadius) {
    const float inWindow = Length(p - window) / windowRadius;
    return Mix(kWindowMiddle, kWindowEdge, inWindow);
  }
  const Vec2 forward = hull.forward;
  const Vec2 across{-forward.y, forward.x};
  const Vec2 d = p - hull.center;
  // -1 at the tail point and 1 at the nose point; the round ends reach beyond both.
  const float along = Dot(d, forward) / hull.halfLength;
  // Antialiased edge pixels have centres up to half a pixel outside the hull, so the ratio can
  // pass 1; unclamped, the square root below would be of a negative number.
  const float v = std::clamp(Dot(d, across) / hull.radius, -1.0f, 1.0f);
  // A cylinder lit from above: bright band on the upper side, dark underside.
  const float side = std::sqrt(1 - v * v);
  // The highlight is 1 at v = -0.45 and falls to 1/e at -0.65 and -0.25.
  const float shine = Exp(-((v + 0.45f) / 0.2f) * ((v + 0.45f) / 0.2f));
  Rgb color = kHullColour * (0.22f + 0.7f * side) + Rgb{255, 255, 255} * (0.45f * shine);
  // Seams between the hull sections.
  if (std::abs(along + 0.15f) < 0.05f || std::abs(along - 0.25f) < 0.04f) color = color * 0.55f;
  // May exceed 255: at v = -0.45 red is about 205 * 0.845 + 114.75 = 288. It stays unclamped
  // through the mix with the old pixel, and only packing limits it.
  return color;
}

// Whole groups of four go through the lambda, which writes by pointer with no Contains check: the
// clipping to the band and the columns' end keep it inside. Any change to the shading must be made
// in HullShade and here alike, in the same order of operations.
void FillHullFourAtATime(CanvasRows& rows, const Hull& hull, bool antialias, float opacity) {
  const Vec2 nose = hull.Nose();
  const Vec2 tail = hull.Tail();
  const float radius = hull.radius;
  const Bounds b =
      ClipBounds(rows, std::min(nose.x, tail.x) - radius - 1, std::min(nose.y, tail.y) - radius - 1,
                 std::max(nose.x, tail.x) + radius + 1, std::max(nose.y, tail.y) + radius + 1);
  // SegmentDistance's and HullShade's constants, each computed as they compute them.
  const Vec2 ab = nose - tail;
  const float lengthSquared = Dot(ab, ab);
  const Vec2 window = hull.Window();
  const float windowRadius = hull.WindowRadius();
  const Vec2 forward = hull.forward;
  const Vec2 across{-forward.y, forward.x};
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 half = _mm_set1_ps(0.5f);
  // Only the sign bit is set: and-not with it gives the absolute value, xor the negation.
  const __m128 sign = _mm_set1_ps(-0.0f);
  auto set = [](float v) { return _mm_set1_ps(v); };
  auto abs = [&](__m128 v) { return _mm_andnot_ps(sign, v); };
  // Four pixels of a row through py from x, blended in place as FillShapeWithin and Blend do.
  auto four = [&](Pixel* at, int x, __m128 py) {
    const __m128 px = _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), half);
    // SegmentDistance(p, tail, nose) - radius.
    const __m128 toX = _mm_sub_ps(px, set(tail.x));
    const __m128 toY = _mm_sub_ps(py, set(tail.y));
    __m128 t = zero;
    // With nose and tail at one point the division would be 0 / 0; t stays 0 and the distance is
    // taken from the tail.
    if (lengthSquared > 0) {
      const __m128 dot = _mm_add_ps(_mm_mul_ps(toX, set(ab.x)), _mm_mul_ps(toY, set(ab.y)));
      t = ClampFour(_mm_div_ps(dot, set(lengthSquared)), zero, one);
    }
    const __m128 dx = _mm_sub_ps(px, _mm_add_ps(set(tail.x), _mm_mul_ps(set(ab.x), t)));
    const __m128 dy = _mm_sub_ps(py, _mm_add_ps(set(tail.y), _mm_mul_ps(set(ab.y), t)));
    const __m128 distance =
        _mm_sub_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy))), set(radius));
    // Coverage, then the blend's opacity; nothing where it is not above 0.
    const __m128 cover = antialias ? ClampFour(_mm_sub_ps(half, distance), zero, one)
                                   : _mm_and_ps(_mm_cmplt_ps(distance, zero), one);
    const __m128 covered = _mm_cmpgt_ps(cover, zero);
    const __m128 alphaRaw = _mm_mul_ps(cover, set(opacity));
    // The second test stands for Blend's own refusal of alpha <= 0, as when opacity is 0.
    const __m128 blended = _mm_and_ps(covered, _mm_cmpgt_ps(alphaRaw, zero));
    if (_mm_movemask_ps(blended) == 0) return;
    const __m128 alpha = _mm_min_ps(alphaRaw, one);
    // HullShade: the window, else the lit cylinder with its seams.
    const __m128 wx = _mm_sub_ps(px, set(window.x));
    const __m128 wy = _mm_sub_ps(py, set(window.y));
    const __m128 windowDistance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(wx, wx), _mm_mul_ps(wy, wy)));
    // All four lanes compute both glass and cylinder; this mask picks between them at the end, in
    // place of HullShade's early return.
    const __m128 inWindow = _mm_cmplt_ps(windowDistance, set(windowRadius));
    // Above 1 outside the window, where the glass colour is discarded.
    const __m128 w = _mm_div_ps(windowDistance, set(windowRadius));
    const __m128 keepW = _mm_sub_ps(one, w);
    const __m128 cx = _mm_sub_ps(px, set(hull.center.x));
    const __m128 cy = _mm_sub_ps(py, set(hull.center.y));
    const __m128 along =
        _mm_div_ps(_mm_add_ps(_mm_mul_ps(cx, set(forward.x)), _mm_mul_ps(cy, set(forward.y))),
                   set(hull.halfLength));
    const __m128 v = ClampFour(
        _mm_div_ps(_mm_add_ps(_mm_mul_ps(cx, set(across.x)), _mm_mul_ps(cy, set(across.y))),
                   set(radius)),
        set(-1.0f), one);
    const __m128 side = _mm_sqrt_ps(_mm_sub_ps(one, _mm_mul_ps(v, v)));
    const __m128 u = _mm_div_ps(_mm_add_ps(v, set(0.45f)), set(0.2f));
    // (-u) * u, as HullShade negates before multiplying. With v within -1 to 1, u runs from -2.75
    // to 7.25, so the exponent lies between about -52.6 and 0, inside ExpFour's range.
    const __m128 shine = ExpFour(_mm_mul_ps(_mm_xor_ps(u, sign), u));
    const __m128 lit = _mm_add_ps(set(0.22f), _mm_mul_ps(set(0.7f), side));
    // 0.45 * shine comes first, then 255, as in HullShade; another grouping could round
    // differently.
    const __m128 white = _mm_mul_ps(set(255.0f), _mm_mul_ps(set(0.45f), shine));
    const __m128 seam = _mm_or_ps(_mm_cmplt_ps(abs(_mm_add_ps(along, set(0.15f))), set(0.05f)),
                                  _mm_cmplt_ps(abs(_mm_sub_ps(along, set(0.25f))), set(0.04f)));
    // One channel of the colour. The seam darkens the highlight too, and the window is selected
    // last so that it covers any seam beneath it.
    auto shade = [&](float hullLevel, float middle, float edge) {
      const __m128 cylinder = _mm_add_ps(_mm_mul_ps(set(hullLevel), lit), white);
      const __m128 seamed = SelectFour(seam, _mm_mul_ps(cylinder, set(0.55f)), cylinder);
      const __m128 glass = _mm_add_ps(_mm_mul_ps(set(middle), keepW), _mm_mul_ps(set(edge), w));
      return SelectFour(inWindow, glass, seamed);
    };
    const __m128 red = shade(kHullColour.r, kWindowMiddle.r, kWindowEdge.r);
    const __m128 green = shade(kHullColour.g, kWindowMiddle.g, kWindowEdge.g);
    const __m128 blue = shade(kHullColour.b, kWindowMiddle.b, kWindowEdge.b);
    // Mix(Unpack(pixel), colour, alpha), packed.
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128 keep = _mm_sub_ps(one, alpha);
    auto mix = [&](int shift, __m128 colour) {
      return ByteFour(
          _mm_add_ps(_mm_mul_ps(ChannelFour(old, shift), keep), _mm_mul_ps(colour, alpha)), shift);
    };
    // The unused top byte becomes 0, as Pack leaves it.
    const __m128i mixed = _mm_or_si128(_mm_or_si128(mix(16, red), mix(8, green)), mix(0, blue));
    const __m128i pick = _mm_castps_si128(blended);
    // The store covers all four pixels, so lanes that are not blended get their old value back.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                     _mm_or_si128(_mm_and_si128(pick, mixed), _mm_andnot_si128(pick, old)));
  };
  for (int y = b.y0; y < b.y1; ++y) {
    const RowColumns columns =
        ColumnsOf(SegmentRowSpan(tail, nose, radius + 1, static_cast<float>(y) + 0.5f), b.x0, b.x1);
    const int x0 = columns.first;
    const int x1 = columns.end;
    if (x0 >= x1) continue;
    const __m128 py = set(static_cast<float>(y) + 0.5f);
    Pixel* row = rows.Row(y);
    int x = x0;
    // From 10 to 21, groups start at 10 and 14, and pixels 18 to 20 are left for the loop below; a
    // group at 18 would write past the end.
    for (; x + 4 <= x1; x += 4) four(row + x, x, py);
    // The last few one at a time, as the generic code draws every pixel.
    for (; x < x1; ++x) {
      const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      const float cover = Coverage(SegmentDistance(p, tail, nose) - radius, antialias);
      // Opacity is applied after the coverage test and Blend caps the product at 1, the order the
      // lambda follows.
      if (cover > 0) rows.Blend(x, y, HullShade(hull, p), cover * opacity);
    }
  }
}

}  // namespace ulvo
