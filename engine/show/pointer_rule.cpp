// A stream of moves is a hand; a lone jump waits to see whether the display explains it.
#include "engine/show/pointer_rule.h"

#include <cstdlib>

namespace ulvo {

bool MovedBeyondTolerance(int firstX, int firstY, int x, int y) {
  return std::abs(x - firstX) > kPointerTolerancePixels ||
         std::abs(y - firstY) > kPointerTolerancePixels;
}

bool PointerRule::Moved(int x, int y, unsigned long long tick) {
  const int previousX = lastX_;
  const int previousY = lastY_;
  const unsigned long long previousTick = lastTick_;
  lastX_ = x;
  lastY_ = y;
  lastTick_ = tick;
  if (!seen_) {
    seen_ = true;
    firstX_ = x;
    firstY_ = y;
    return false;
  }
  if (!MovedBeyondTolerance(firstX_, firstY_, x, y)) return false;
  const bool moved = previousX != x || previousY != y;
  if (moved && (lonePending_ || tick - previousTick <= kStreamMilliseconds)) return true;
  lonePending_ = true;
  loneTick_ = tick;
  return false;
}

bool PointerRule::LoneMoveStands(unsigned long long tick) const {
  return lonePending_ && tick - loneTick_ >= kLoneMoveConfirmMilliseconds;
}

void PointerRule::DisplayChanged(bool pointerKnown, int x, int y) {
  seen_ = pointerKnown;
  firstX_ = lastX_ = x;
  firstY_ = lastY_ = y;
  lonePending_ = false;
}

}  // namespace ulvo
