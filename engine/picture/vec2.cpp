// Distances in the frame's geometry.
#include "engine/picture/vec2.h"

#include <algorithm>

namespace ulvo {

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float lengthSquared = Dot(ab, ab);
  const float t = lengthSquared > 0 ? std::clamp(Dot(p - a, ab) / lengthSquared, 0.0f, 1.0f) : 0;
  return Length(p - (a + ab * t));
}

}  // namespace ulvo
