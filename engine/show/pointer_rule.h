// When a move of the pointer is the user's, which ends the show, and when the display moved it.
#pragma once

namespace ulvo {

// A pointer that moves further than this from where it was first seen ends the show; smaller
// moves are jitter, or the events every new window gets.
inline constexpr int kPointerTolerancePixels = 4;

bool MovedBeyondTolerance(int firstX, int firstY, int x, int y);

// Positions are in screen coordinates, times in milliseconds of a clock that does not wrap.
// A move beyond the tolerance ends the show when the pointer was moving just before, as a hand
// moves it. A lone jump may be the display's doing: Wine on X moves the pointer when its monitor
// goes, seconds before a busy system reports the change, and the move looks like any other
// (it even comes as raw input). So a lone jump is judged once the system has caught up: the
// engine asks the thread that takes the display's changes for a round trip, and when
// kRoundTrips of them, each started after the jump, have come back with the monitors unchanged,
// the jump was the user's. A display change reported before then explains it. No time limit
// decides either way.
class PointerRule {
 public:
  // A hand on the mouse sends moves this close together; the display's own jumps come alone.
  static constexpr unsigned long long kStreamMilliseconds = 250;
  // The first answer may overtake a change already on its way to that thread; the second comes
  // after the thread has looked at what it had been told before.
  static constexpr int kRoundTrips = 2;

  // True when this move ends the show.
  bool Moved(int x, int y, unsigned long long tick);
  // True while a lone jump waits to be judged and no round trip is under way for it.
  bool WantsRoundTrip() const { return jumpPending_ && !roundTripUnderway_; }
  // A round trip was started, for the latest jump.
  void RoundTripStarted();
  // A round trip came back and the monitors were compared after it (a change among them was
  // reported through DisplayChanged first). True when this ends the show.
  bool RoundTripReturned();
  // True while a lone jump waits to be judged.
  bool AwaitsDisplay() const { return jumpPending_; }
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
  bool jumpPending_ = false;
  unsigned jump_ = 0;  // counts lone jumps, so an answer to a round trip for an older one is known
  bool roundTripUnderway_ = false;
  unsigned roundTripFor_ = 0;  // the jump the round trip under way was started after
  int roundTripsBack_ = 0;     // round trips back since the latest jump
};

}  // namespace ulvo
