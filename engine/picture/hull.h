// The capsule's hull: a lit cylinder with round ends, a window by its nose and two seams.
#pragma once

#include "engine/picture/canvas.h"
#include "engine/picture/shapes.h"
#include "engine/picture/vec2.h"

namespace ulvo {

struct Hull {
  Vec2 center;
  Vec2 forward;  // a unit vector, tail to nose
  float halfLength = 0;
  float radius = 0;

  Vec2 Nose() const { return center + forward * halfLength; }
  Vec2 Tail() const { return center - forward * halfLength; }
  Vec2 Window() const { return center + forward * (halfLength * 0.55f); }
  float WindowRadius() const { return radius * 0.5f; }
};

// The hull's colour at p.
Rgb HullShade(const Hull& hull, Vec2 p);

// Draws the hull over the target at `opacity`, one pixel at a time. A pixel is covered while its
// centre is less than half a pixel outside.
template <typename Target>
void FillHull(Target& target, const Hull& hull, bool antialias, float opacity) {
  const Vec2 nose = hull.Nose();
  const Vec2 tail = hull.Tail();
  const float radius = hull.radius;
  FillShapeWithin(
      target, std::min(nose.x, tail.x) - radius - 1, std::min(nose.y, tail.y) - radius - 1,
      std::max(nose.x, tail.x) + radius + 1, std::max(nose.y, tail.y) + radius + 1, antialias,
      [&](float y) { return SegmentRowSpan(tail, nose, radius + 1, y); },
      [&](Vec2 p) { return SegmentDistance(p, tail, nose) - radius; },
      [&](Vec2 p, float) { return HullShade(hull, p); }, opacity);
}

// FillHull over a band of the frame, four pixels at a time: the same pixels, to the bit. A name of
// its own, so that no caller gets the generic one by leaving this header out.
void FillHullFourAtATime(CanvasRows& rows, const Hull& hull, bool antialias, float opacity);

}  // namespace ulvo
