// No move ends the show by itself: it is judged once the system has caught up with the display.
#include "engine/show/pointer_rule.h"

#include <cstdlib>

namespace ulvo {

bool MovedBeyondTolerance(int firstX, int firstY, int x, int y) {
  return std::abs(x - firstX) > kPointerTolerancePixels ||
         std::abs(y - firstY) > kPointerTolerancePixels;
}

void PointerRule::MonitorsAre(const std::vector<Rect>& monitors, const Rect& screen) {
  leftEdges_.clear();
  topEdges_.clear();
  // The primary stays, at (0, 0): the screen's corner can only move to an edge at or before it.
  for (const Rect& monitor : monitors) {
    if (monitor.width <= 0 || monitor.height <= 0) continue;  // as the layout leaves them out
    if (monitor.left <= 0) leftEdges_.push_back(monitor.left - screen.left);
    if (monitor.top <= 0) topEdges_.push_back(monitor.top - screen.top);
  }
}

void PointerRule::Moved(int x, int y) {
  // While the system catches up with a change, the pointer's place is the display's.
  if (!seen_ || settling_) {
    SetFirst(true, x, y);
    return;
  }
  if (judging_ || !MovedBeyondTolerance(firstX_, firstY_, x, y)) return;
  if (AtFirstPlaceShifted(x, y) || JumpedAsTheOriginWouldMove(x, y)) {
    SetFirst(true, x, y);
    return;
  }
  // Later moves wait with this one: a hand's stream is judged by its first move, so a stream
  // never keeps the judgement away.
  judging_ = true;
  StartWaiting();
}

void PointerRule::RoundTripStarted() { awaited_ = ++tickets_; }

bool PointerRule::RoundTripReturned(unsigned ticket, bool pointerKnown, int x, int y) {
  if (ticket == awaited_) awaited_ = 0;
  // Started before the latest change or move to judge, or before the last answer that counted:
  // it tells nothing new.
  if (!Waiting() || ticket <= countFrom_) return false;
  countFrom_ = tickets_;
  if (++roundTripsBack_ < kRoundTrips) return false;
  return Judge(pointerKnown, x, y);
}

bool PointerRule::CannotAsk(bool pointerKnown, int x, int y) {
  if (!Waiting()) return false;
  return Judge(pointerKnown, x, y);
}

bool PointerRule::Judge(bool pointerKnown, int x, int y) {
  if (judging_) return true;
  settling_ = false;
  SetFirst(pointerKnown, x, y);
  return false;
}

void PointerRule::DisplayChanged(bool pointerKnown, int x, int y, int shiftX, int shiftY) {
  SetFirst(pointerKnown, x, y);
  shiftX_ = shiftX;
  shiftY_ = shiftY;
  judging_ = false;
  settling_ = true;
  StartWaiting();
}

void PointerRule::StartWaiting() {
  countFrom_ = tickets_;
  roundTripsBack_ = 0;
}

void PointerRule::SetFirst(bool known, int x, int y) {
  seen_ = known;
  firstX_ = x;
  firstY_ = y;
}

// The first place may have been reported in either coordinates, old or new.
bool PointerRule::AtFirstPlaceShifted(int x, int y) const {
  if (shiftX_ == 0 && shiftY_ == 0) return false;
  return !MovedBeyondTolerance(firstX_ + shiftX_, firstY_ + shiftY_, x, y) ||
         !MovedBeyondTolerance(firstX_ - shiftX_, firstY_ - shiftY_, x, y);
}

// A jump from the first place by the origin's move were the monitors left of or above the
// primary to go: from then on the pointer may be seen in either coordinates, as after a shift.
bool PointerRule::JumpedAsTheOriginWouldMove(int x, int y) {
  for (const int shiftX : leftEdges_) {
    for (const int shiftY : topEdges_) {
      if ((shiftX != 0 || shiftY != 0) &&
          !MovedBeyondTolerance(firstX_ + shiftX, firstY_ + shiftY, x, y)) {
        shiftX_ = shiftX;
        shiftY_ = shiftY;
        return true;
      }
    }
  }
  return false;
}

}  // namespace ulvo
