// Glows over the frame's rows, four pixels at a time: the capsule's halo covers a great many
// pixels every frame.
#pragma once

#include "engine/picture/canvas.h"
#include "engine/picture/shapes.h"

namespace ulvo {

// AddGlow over a band of the frame: the same pixels as the generic one, to the bit. A name of its
// own, so that no caller gets the generic one by leaving this header out.
void AddGlowFourAtATime(CanvasRows& rows, Vec2 center, float radius, Rgb color);

// How far from its centre a glow changes any pixel: beyond, its light is under half a level,
// which leaves a byte as it was. A round region, far smaller than the square it is drawn in.
float GlowLitRadius(float radius, Rgb color);

}  // namespace ulvo
