// When a move of the pointer is the user's, which ends the show, and when the display moved it.
#pragma once

namespace ulvo {

// A pointer that moves further than this from where it was first seen ends the show; smaller
// moves are jitter, or the events every new window gets.
inline constexpr int kPointerTolerancePixels = 4;

bool MovedBeyondTolerance(int firstX, int firstY, int x, int y);

// Positions are in screen coordinates, times in milliseconds of a clock that does not wrap.
// A move beyond the tolerance ends the show when the pointer was moving just before, as a hand
// moves it. A lone jump may be the display's doing (Wine on X moves the pointer before it reports
// the change): it ends the show only if no display change comes within a few seconds.
class PointerRule {
 public:
  // A hand on the mouse sends moves this close together; the display's own jumps come alone.
  static constexpr unsigned long long kStreamMilliseconds = 250;
  // How long a lone jump waits for the display change that would explain it: under load, Wine
  // on X reports the change seconds after the pointer moved.
  static constexpr unsigned long long kLoneMoveConfirmMilliseconds = 3000;

  // True when this move ends the show.
  bool Moved(int x, int y, unsigned long long tick);
  // True when a lone jump has gone unexplained long enough to end the show.
  bool LoneMoveStands(unsigned long long tick) const;
  // True while a lone jump waits for a display change to explain it.
  bool AwaitsDisplayChange() const { return lonePending_; }
  // The monitors changed, and with them perhaps the pointer: later moves are measured from where
  // it is now, if that is known, and a pending lone jump is explained.
  void DisplayChanged(bool pointerKnown, int x, int y);

 private:
  bool seen_ = false;
  int firstX_ = 0;
  int firstY_ = 0;
  int lastX_ = 0;
  int lastY_ = 0;
  unsigned long long lastTick_ = 0;
  bool lonePending_ = false;
  unsigned long long loneTick_ = 0;
};

}  // namespace ulvo
