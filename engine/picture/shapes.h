// Shapes drawn by the share of each pixel they cover, from signed distances, and points of light.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/picture/fast_exp.h"
#include "engine/picture/vec2.h"
#include "engine/show/colour.h"

namespace ulvo {

// Share of a pixel inside a shape whose edge is `distance` pixels from the pixel's centre
// (negative inside). Without antialiasing a pixel is wholly in or out.
inline float Coverage(float distance, bool antialias) {
  if (!antialias) return distance < 0 ? 1.0f : 0.0f;
  return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Integer pixel bounds, clipped to a target.
struct Bounds {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;  // exclusive
  int y1 = 0;
};

template <typename Target>
Bounds ClipBounds(const Target& target, float left, float top, float right, float bottom) {
  auto floorInt = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -1e6f, 1e6f))); };
  return {std::max(floorInt(left), target.Left()), std::max(floorInt(top), target.Top()),
          std::min(floorInt(right) + 1, target.Right()),
          std::min(floorInt(bottom) + 1, target.Bottom())};
}

// Where on the row through y the shape may lie: x from `low` to `high`.
struct RowSpan {
  float low;
  float high;
};

// The pixels of a row, first to end (exclusive), whose centres `within` holds and one either
// side, within columns left to right; first >= end where it misses. What a shape drawn by span
// covers on the row, and what is marked for it.
struct RowColumns {
  int first;
  int end;
};
inline RowColumns ColumnsOf(RowSpan within, int left, int right) {
  if (!(within.low <= within.high)) return {0, 0};
  return {std::max(left, static_cast<int>(std::floor(std::max(within.low, -1e6f))) - 1),
          std::min(right, static_cast<int>(std::ceil(std::min(within.high, 1e6f))) + 1)};
}

// Fills the shape given by `distance(p)` (negative inside) within the box, colouring each
// covered pixel with `shade(p, distance)`; on each row only between the pixels whose centres lie
// in `span(y)` (y the row's centre) and their neighbours, as the shape covers nothing beyond.
template <typename Target, typename Span, typename Distance, typename Shade>
void FillShapeWithin(Target& target, float left, float top, float right, float bottom,
                     bool antialias, Span span, Distance distance, Shade shade,
                     float opacity = 1.0f) {
  const Bounds b = ClipBounds(target, left, top, right, bottom);
  for (int y = b.y0; y < b.y1; ++y) {
    const RowColumns columns = ColumnsOf(span(static_cast<float>(y) + 0.5f), b.x0, b.x1);
    for (int x = columns.first; x < columns.end; ++x) {
      const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      const float d = distance(p);
      const float cover = Coverage(d, antialias);
      if (cover > 0) target.Blend(x, y, shade(p, d), cover * opacity);
    }
  }
}

template <typename Target, typename Distance, typename Shade>
void FillShape(Target& target, float left, float top, float right, float bottom, bool antialias,
               Distance distance, Shade shade, float opacity = 1.0f) {
  FillShapeWithin(
      target, left, top, right, bottom, antialias,
      [](float) {
        return RowSpan{-1e6f, 1e6f};
      },
      distance, shade, opacity);
}

// Where the row through y meets the points within `reach` of the segment a-b: a convex shape, so
// one span; low > high where it misses.
inline RowSpan SegmentRowSpan(Vec2 a, Vec2 b, float reach, float y) {
  RowSpan span{1e30f, -1e30f};
  for (const Vec2 end : {a, b}) {
    const float dy = y - end.y;
    if (std::abs(dy) <= reach) {
      const float half = std::sqrt(reach * reach - dy * dy);
      span.low = std::min(span.low, end.x - half);
      span.high = std::max(span.high, end.x + half);
    }
  }
  // Between the ends: along the segment 0 to its length, across it within reach; each a span of
  // x, as both grow linearly along the row.
  const Vec2 along = b - a;
  const float length = Length(along);
  if (length <= 0) return span;
  const Vec2 u = along * (1 / length);
  float low = -1e30f;
  float high = 1e30f;
  auto within = [&](float slope, float at, float least, float most) {
    if (std::abs(slope) < 1e-6f) {
      if (at < least || at > most) high = -1e30f;
      return;
    }
    const float first = (least - at) / slope;
    const float second = (most - at) / slope;
    low = std::max(low, std::min(first, second));
    high = std::min(high, std::max(first, second));
  };
  // At x = a.x: how far along and across.
  within(u.x, (y - a.y) * u.y, 0, length);
  within(-u.y, (y - a.y) * u.x, -reach, reach);
  if (low <= high) {
    span.low = std::min(span.low, a.x + low);
    span.high = std::max(span.high, a.x + high);
  }
  return span;
}

// Where the row through y meets the disc of `radius` around `center`; low > high where it misses.
inline RowSpan DiscRowSpan(Vec2 center, float radius, float y) {
  const float dy = y - center.y;
  const float half = radius * radius - dy * dy;
  if (!(half >= 0)) return {1, 0};
  const float reach = std::sqrt(half);
  return {center.x - reach, center.x + reach};
}

template <typename Target>
void FillDisc(Target& target, Vec2 center, float radius, Rgb color, bool antialias,
              float opacity = 1.0f) {
  FillShape(
      target, center.x - radius - 1, center.y - radius - 1, center.x + radius + 1,
      center.y + radius + 1, antialias, [&](Vec2 p) { return Length(p - center) - radius; },
      [&](Vec2, float) { return color; }, opacity);
}

// A line with round ends, `halfWidth` either side of the segment a-b.
template <typename Target>
void StrokeSegment(Target& target, Vec2 a, Vec2 b, float halfWidth, Rgb color, bool antialias,
                   float opacity = 1.0f) {
  FillShape(
      target, std::min(a.x, b.x) - halfWidth - 1, std::min(a.y, b.y) - halfWidth - 1,
      std::max(a.x, b.x) + halfWidth + 1, std::max(a.y, b.y) + halfWidth + 1, antialias,
      [&](Vec2 p) { return SegmentDistance(p, a, b) - halfWidth; },
      [&](Vec2, float) { return color; }, opacity);
}

// How far a glow reaches, in its radius: its Gaussian falloff is cut there, where it no longer
// changes a byte.
inline constexpr float kGlowReach = 2.5f;

// The pixels a glow of this radius may light.
template <typename Target>
Bounds GlowBounds(const Target& target, Vec2 center, float radius) {
  const float reach = radius * kGlowReach;
  return ClipBounds(target, center.x - reach, center.y - reach, center.x + reach, center.y + reach);
}

// A glow's falloff along one axis, `offset` pixels from its centre, where `inverse` is 1 over its
// radius squared. The Gaussian is the product of the two axes' own: a row's and a column's are
// worked out once for all the pixels that share them.
inline float GlowFalloff(float offset, float inverse) { return Exp(-(offset * offset) * inverse); }

// A glow's light at pixel x, y: none below a fraction that could change a byte.
template <typename Target>
void AddGlowPixel(Target& target, int x, int y, Vec2 center, float inverse, Rgb color) {
  const float falloff = GlowFalloff(static_cast<float>(x) + 0.5f - center.x, inverse) *
                        GlowFalloff(static_cast<float>(y) + 0.5f - center.y, inverse);
  if (falloff > 0.002f) target.Add(x, y, color * falloff);
}

// Light that fades with distance: a soft halo, the same with or without antialiasing.
template <typename Target>
void AddGlow(Target& target, Vec2 center, float radius, Rgb color) {
  if (radius <= 0) return;
  const Bounds b = GlowBounds(target, center, radius);
  const float inverse = 1 / (radius * radius);
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) AddGlowPixel(target, x, y, center, inverse, color);
  }
}

// Whether a point of light at `at` may light any of the target's pixels: none beyond two pixels
// outside (and no integer conversion of a huge value).
template <typename Target>
bool PointNear(const Target& target, Vec2 at) {
  return at.x > -2 && at.y > static_cast<float>(target.Top()) - 2 &&
         at.x < static_cast<float>(target.Right()) + 2 &&
         at.y < static_cast<float>(target.Bottom()) + 2;
}

// An antialiased point of light's four nearest pixels, from (x, y) right and down, and the share
// of its light each takes: (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
struct PointSpread {
  int x;
  int y;
  float shares[4];
};
inline PointSpread SpreadOf(Vec2 at) {
  const float fx = at.x - 0.5f;
  const float fy = at.y - 0.5f;
  const int x = static_cast<int>(std::floor(fx));
  const int y = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(x);
  const float ty = fy - static_cast<float>(y);
  return {x, y, {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty}};
}

// A point of light: spread over the four nearest pixels when antialiased, else one pixel.
template <typename Target>
void AddPoint(Target& target, Vec2 at, Rgb color, bool antialias) {
  if (!PointNear(target, at)) return;
  if (!antialias) {
    target.Add(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)), color);
    return;
  }
  const PointSpread spread = SpreadOf(at);
  for (int k = 0; k < 4; ++k) {
    target.Add(spread.x + (k & 1), spread.y + (k >> 1), color * spread.shares[k]);
  }
}

}  // namespace ulvo
