// Pixels, colours and the coverage-based drawing of shapes from signed distances.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace ulvo {

// 0x00RRGGBB, the layout of a 32-bit top-down DIB.
using Pixel = std::uint32_t;

struct Rgb {
  float r = 0;
  float g = 0;
  float b = 0;
};

inline Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

inline std::uint32_t ClampByte(float v) {
  return v <= 0 ? 0u : v >= 255 ? 255u : static_cast<std::uint32_t>(v + 0.5f);
}
inline Pixel Pack(Rgb c) { return ClampByte(c.r) << 16 | ClampByte(c.g) << 8 | ClampByte(c.b); }
inline Rgb Unpack(Pixel p) {
  return {static_cast<float>(p >> 16 & 0xFF), static_cast<float>(p >> 8 & 0xFF),
          static_cast<float>(p & 0xFF)};
}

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

struct Vec2 {
  float x = 0;
  float y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

// Share of a pixel inside a shape whose edge is `distance` pixels from the pixel's centre
// (negative inside). Without antialiasing a pixel is wholly in or out.
inline float Coverage(float distance, bool antialias) {
  if (!antialias) return distance < 0 ? 1.0f : 0.0f;
  return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Distance from p to the segment a-b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b);

// An opaque picture the size of the frame.
class Canvas {
 public:
  Canvas(int width, int height, Pixel fill = 0)
      : width_(std::max(width, 0)),
        height_(std::max(height, 0)),
        pixels_(static_cast<std::size_t>(width_) * height_, fill) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Left() const { return 0; }
  int Top() const { return 0; }
  int Right() const { return width_; }
  int Bottom() const { return height_; }
  std::vector<Pixel>& Pixels() { return pixels_; }
  const std::vector<Pixel>& Pixels() const { return pixels_; }
  Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Paints `color` over the pixel with opacity `alpha` (0 to 1).
  void Blend(int x, int y, Rgb color, float alpha) {
    if (alpha <= 0 || !Contains(x, y)) return;
    Pixel& p = pixels_[Index(x, y)];
    p = Pack(Mix(Unpack(p), color, std::min(alpha, 1.0f)));
  }
  // Adds light, saturating at white.
  void Add(int x, int y, Rgb color) {
    if (!Contains(x, y)) return;
    Pixel& p = pixels_[Index(x, y)];
    p = Pack(Unpack(p) + color);
  }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};

// A band of a canvas's rows. Drawing through it touches those rows only, so the bands of one
// frame can be drawn at the same time on different threads.
class CanvasRows {
 public:
  CanvasRows(Canvas& canvas, int top, int bottom)
      : canvas_(canvas),
        top_(std::clamp(top, 0, canvas.Height())),
        bottom_(std::clamp(bottom, top_, canvas.Height())) {}

  int Width() const { return canvas_.Width(); }
  int Left() const { return 0; }
  int Top() const { return top_; }
  int Right() const { return canvas_.Width(); }
  int Bottom() const { return bottom_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= top_ && x < Right() && y < bottom_; }
  Pixel* Row(int y) { return canvas_.Pixels().data() + static_cast<std::size_t>(y) * Width(); }

  void Blend(int x, int y, Rgb color, float alpha) {
    if (Contains(x, y)) canvas_.Blend(x, y, color, alpha);
  }
  void Add(int x, int y, Rgb color) {
    if (Contains(x, y)) canvas_.Add(x, y, color);
  }

 private:
  Canvas& canvas_;
  int top_;
  int bottom_;
};

// A part of the frame with transparency, drawn once and laid over each frame.
class Layer {
 public:
  Layer(int left, int top, int width, int height);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Right() const { return left_ + width_; }
  int Bottom() const { return top_ + height_; }
  bool Contains(int x, int y) const {
    return x >= left_ && y >= top_ && x < left_ + width_ && y < top_ + height_;
  }
  // Same meaning as Canvas::Blend, in frame coordinates; transparency accumulates.
  void Blend(int x, int y, Rgb color, float alpha);
  // Lays the layer over the canvas, or over the band's rows of it.
  void DrawOnto(Canvas& canvas) const;
  void DrawOnto(CanvasRows rows) const;

 private:
  struct Premultiplied {
    float r, g, b, a;
  };
  // Paint this faint changes no byte of what lies under it: less than half a level.
  static constexpr float kInvisible = 0.5f / 255;
  int left_;
  int top_;
  int width_;
  int height_;
  std::vector<Premultiplied> pixels_;
  // Per row, the columns (from the layer's left) between the first and last visible paint.
  std::vector<int> rowBegin_;
  std::vector<int> rowEnd_;
};

// A band of a layer's rows, in frame coordinates: like CanvasRows, for painting a layer in bands.
class LayerRows {
 public:
  LayerRows(Layer& layer, int top, int bottom)
      : layer_(layer),
        top_(std::max(top, layer.Top())),
        bottom_(std::max(std::min(bottom, layer.Bottom()), top_)) {}

  int Left() const { return layer_.Left(); }
  int Top() const { return top_; }
  int Right() const { return layer_.Right(); }
  int Bottom() const { return bottom_; }
  bool Contains(int x, int y) const { return y >= top_ && y < bottom_ && layer_.Contains(x, y); }
  void Blend(int x, int y, Rgb color, float alpha) {
    if (Contains(x, y)) layer_.Blend(x, y, color, alpha);
  }

 private:
  Layer& layer_;
  int top_;
  int bottom_;
};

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

// Fills the shape given by `distance(p)` (negative inside) within the box, colouring each
// covered pixel with `shade(p, distance)`.
template <typename Target, typename Distance, typename Shade>
void FillShape(Target& target, float left, float top, float right, float bottom, bool antialias,
               Distance distance, Shade shade, float opacity = 1.0f) {
  const Bounds b = ClipBounds(target, left, top, right, bottom);
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) {
      const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      const float d = distance(p);
      const float cover = Coverage(d, antialias);
      if (cover > 0) target.Blend(x, y, shade(p, d), cover * opacity);
    }
  }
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

// Light that fades with distance: a soft halo, the same with or without antialiasing.
template <typename Target>
void AddGlow(Target& target, Vec2 center, float radius, Rgb color) {
  if (radius <= 0) return;
  // Gaussian falloff, cut where it no longer changes a byte.
  const float reach = radius * 2.5f;
  const Bounds b =
      ClipBounds(target, center.x - reach, center.y - reach, center.x + reach, center.y + reach);
  const float inverse = 1 / (radius * radius);
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) {
      const Vec2 d = Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} - center;
      const float falloff = Exp(-Dot(d, d) * inverse);
      if (falloff > 0.002f) target.Add(x, y, color * falloff);
    }
  }
}

// A point of light: spread over the four nearest pixels when antialiased, else one pixel.
template <typename Target>
void AddPoint(Target& target, Vec2 at, Rgb color, bool antialias) {
  // Far outside, and no integer conversion of a huge value.
  if (!(at.x > -2 && at.y > static_cast<float>(target.Top()) - 2 &&
        at.x < static_cast<float>(target.Right()) + 2 &&
        at.y < static_cast<float>(target.Bottom()) + 2)) {
    return;
  }
  if (!antialias) {
    target.Add(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)), color);
    return;
  }
  const float fx = at.x - 0.5f;
  const float fy = at.y - 0.5f;
  const int x = static_cast<int>(std::floor(fx));
  const int y = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(x);
  const float ty = fy - static_cast<float>(y);
  target.Add(x, y, color * ((1 - tx) * (1 - ty)));
  target.Add(x + 1, y, color * (tx * (1 - ty)));
  target.Add(x, y + 1, color * ((1 - tx) * ty));
  target.Add(x + 1, y + 1, color * (tx * ty));
}

}  // namespace ulvo
