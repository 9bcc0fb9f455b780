// The engine's colours: pixels as the screen stores them, colours as the drawing adds and mixes
// them, and the texts' colours as the system draws them.
#pragma once

#include <cstdint>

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

// A text's colour, a byte a channel.
struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  bool operator==(const Colour&) const = default;
};

}  // namespace ulvo
