// A stream of moves is a hand; a lone jump waits until the system has caught up with the display.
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
  if (moved && tick - previousTick <= kStreamMilliseconds) return true;
  // Only a jump to a new place needs judging again: the same place reported once more (as every
  // window's change makes the system do) is the jump already pending.
  if (!jumpPending_ || moved) {
    jumpPending_ = true;
    ++jump_;
    roundTripsBack_ = 0;
  }
  return false;
}

void PointerRule::RoundTripStarted() {
  roundTripUnderway_ = true;
  roundTripFor_ = jump_;
}

bool PointerRule::RoundTripReturned() {
  if (!roundTripUnderway_) return false;
  roundTripUnderway_ = false;
  // Started before the latest jump: it tells nothing of it.
  if (!jumpPending_ || roundTripFor_ != jump_) return false;
  return ++roundTripsBack_ >= kRoundTrips;
}

void PointerRule::DisplayChanged(bool pointerKnown, int x, int y) {
  seen_ = pointerKnown;
  firstX_ = lastX_ = x;
  firstY_ = lastY_ = y;
  jumpPending_ = false;
  roundTripsBack_ = 0;
}

}  // namespace ulvo
