// Drawing primitives that are not templates.
#include "engine/raster.h"

namespace ulvo {

// Puts pixels down in two ways. A layer gathers blended colours in its own premultiplied buffer,
// addressed in the canvas's coordinates, and changes the canvas only when DrawOnto lays it over
// what is there. Glows and points skip the layer and add their light straight to the canvas, so
// they only call Add and never need the pixel beneath.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float lengthSquared = Dot(ab, ab);
  const float t = lengthSquared > 0 ? std::clamp(Dot(p - a, ab) / lengthSquared, 0.0f, 1.0f) : 0;
  return Length(p - (a + ab * t));
}

Layer::Layer(int left, int top, int width, int height)
    : left_(left),
      top_(top),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, Premultiplied{0, 0, 0, 0}) {}

void Layer::Blend(int x, int y, Rgb color, float alpha) {
  if (alpha <= 0 || !Contains(x, y)) return;
  alpha = std::min(alpha, 1.0f);
  // The buffer starts at the layer's corner, so the offset comes off first: with left_ 100, x 103
  // is column 3.
  Premultiplied& p = pixels_[static_cast<std::size_t>(y - top_) * width_ + (x - left_)];
  const float keep = 1 - alpha;
  // Colour is stored already multiplied by alpha, so both fade by the same `keep`. Two half-opaque
  // blends on an empty pixel give alpha 0.5, then 0.75.
  p = {color.r * alpha + p.r * keep, color.g * alpha + p.g * keep, color.b * alpha + p.b * keep,
       alpha + p.a * keep};
}

void Layer::DrawOnto(Canvas& canvas) const {
  const int x0 = std::max(left_, 0);
  const int y0 = std::max(top_, 0);
  const int x1 = std::min(left_ + width_, canvas.Width());
  const int y1 = std::min(top_ + height_, canvas.Height());
  for (int y = y0; y < y1; ++y) {
    const Premultiplied* src = &pixels_[static_cast<std::size_t>(y - top_) * width_ + (x0 - left_)];
    Pixel* dst = &canvas.Pixels()[static_cast<std::size_t>(y) * canvas.Width() + x0];
    for (int x = x0; x < x1; ++x, ++src, ++dst) {
      if (src->a <= 0) continue;
      const Rgb under = Unpack(*dst);
      // The layer's colour already carries its alpha, so only the canvas's share is scaled here.
      const float keep = 1 - src->a;
      *dst = Pack({src->r + under.r * keep, src->g + under.g * keep, src->b + under.b * keep});
    }
  }
}

void AddGlow(Canvas& canvas, Vec2 center, float radius, Rgb color) {
  if (radius <= 0) return;
  // Gaussian falloff, cut where it no longer changes a byte.
  const float reach = radius * 2.5f;
  const Bounds b =
      ClipBounds(canvas, center.x - reach, center.y - reach, center.x + reach, center.y + reach);
  const float inverse = 1 / (radius * radius);
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) {
      const Vec2 d = Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} - center;
      const float falloff = std::exp(-Dot(d, d) * inverse);
      // At the reach of 2.5 radii the falloff is exp(-6.25), about 0.0019, so this cut leaves out
      // little but the box's corners.
      if (falloff > 0.002f) canvas.Add(x, y, color * falloff);
    }
  }
}

void AddPoint(Canvas& canvas, Vec2 at, Rgb color, bool antialias) {
  // Far outside, and no integer conversion of a huge value.
  if (!(at.x > -2 && at.y > -2 && at.x < static_cast<float>(canvas.Width()) + 2 &&
        at.y < static_cast<float>(canvas.Height()) + 2)) {
    // The test is negated so that a NaN coordinate, which fails every comparison, ends here too.
    return;
  }
  if (!antialias) {
    canvas.Add(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)), color);
    return;
  }
  // Pixel centres lie at halves. For at.x 10.25, fx is 9.75: pixel 9 takes 0.25 of the light and
  // pixel 10 takes 0.75. The four shares add up to 1.
  const float fx = at.x - 0.5f;
  const float fy = at.y - 0.5f;
  const int x = static_cast<int>(std::floor(fx));
  const int y = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(x);
  const float ty = fy - static_cast<float>(y);
  canvas.Add(x, y, color * ((1 - tx) * (1 - ty)));
  canvas.Add(x + 1, y, color * (tx * (1 - ty)));
  canvas.Add(x, y + 1, color * ((1 - tx) * ty));
  canvas.Add(x + 1, y + 1, color * (tx * ty));
}

}  // namespace ulvo
