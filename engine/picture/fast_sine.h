// A sine fast enough to call for every star in every frame.
#pragma once

namespace ulvo {

// The sine of x, within 2.5e-7 of the exact value for |x| up to a few thousand. The C library's
// takes many times longer with mingw-w64 (it works in the x87's long double), and every star's
// twinkle asks for one each frame.
inline float Sin(float x) {
  // Whole turns off, in two parts of 2 pi so that the product stays exact; then the half turn
  // folded onto the quarter around 0, where sin(pi - r) = sin(r).
  const float turns = x * 0.159154943f;
  const auto whole = static_cast<float>(static_cast<int>(turns + (turns >= 0 ? 0.5f : -0.5f)));
  float r = (x - whole * 6.28125f) - whole * 1.93530717e-3f;
  // Pi in two parts too: the float nearest to it is 9e-8 too large.
  constexpr float kPi = 3.14159274f;
  constexpr float kPiRest = -8.74227766e-8f;
  if (r > 1.57079633f) {
    r = (kPi - r) + kPiRest;
  } else if (r < -1.57079633f) {
    r = (-kPi - r) - kPiRest;
  }
  // Its Taylor series to the thirteenth power: the next term is under 3e-9 on the quarter turn.
  const float r2 = r * r;
  return r * (1 + r2 * (-1 / 6.0f +
                        r2 * (1 / 120.0f +
                              r2 * (-1 / 5040.0f +
                                    r2 * (1 / 362880.0f +
                                          r2 * (-1 / 39916800.0f + r2 * (1 / 6227020800.0f)))))));
}

}  // namespace ulvo
