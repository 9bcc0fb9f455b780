// When a move of the pointer is the user's, which ends the show, and when the display moved it.
#pragma once

#include <vector>

#include "engine/show/frame_layout.h"

namespace ulvo {

// A pointer that moves further than this from where it was first seen ends the show; smaller
// moves are jitter, or the events every new window gets.
inline constexpr int kPointerTolerancePixels = 4;

bool MovedBeyondTolerance(int firstX, int firstY, int x, int y);

// Positions are in screen coordinates.
// The display moves the pointer too, and its moves look like a hand's: Wine on X moves the pointer
// when its monitor goes, often twice within a tenth of a second and seconds before a busy system
// reports the change, and the moves even come as raw input. So no move ends the show by itself:
// a move beyond the tolerance is judged once the system has caught up. The engine asks the thread
// that takes the display's changes for a round trip, and when kRoundTrips of them, each started
// after the move, have come back with the monitors unchanged, the move was the user's. A display
// change reported before then explains it. Right after a change the pointer's moves are the
// display's until kRoundTrips round trips started after the change have come back; then moves are
// measured from where the pointer is. Where the screen's origin moved, the pointer may still be
// reported in the old coordinates then, and seen later at the same place in the new ones: that
// place counts as where it was. No time limit decides either way.
// Wine on X goes through a change in steps, idle between them, and a round trip may come back
// between two steps with the monitors as before. Its pointer stays where it is on the X screen
// while the origin of the coordinates moves to the monitors that remain: the pointer seems to jump
// by exactly the distance from the screen's corner to a monitor's edge. Such a jump is taken for
// the display's, as a reported shift of the origin is.
class PointerRule {
 public:
  // The first answer may overtake a change already on its way to that thread; the second comes
  // after the thread has looked at what it had been told before.
  static constexpr int kRoundTrips = 2;

  // The monitors are these, in screen coordinates, and `screen` their bounding box (the layout's
  // window).
  void MonitorsAre(const std::vector<Rect>& monitors, const Rect& screen);
  // The pointer was seen at (x, y).
  void Moved(int x, int y);
  // True while a move or a change waits for the system to catch up and no round trip that could
  // count towards it is under way.
  bool WantsRoundTrip() const { return Waiting() && awaited_ <= countFrom_; }
  // The ticket the next round trip started will have, to tell its answer by.
  unsigned NextTicket() const { return tickets_ + 1; }
  // A round trip was started, after everything reported so far.
  void RoundTripStarted();
  // The round trip under way has been out so long that its answer may never come (a message
  // between processes can be lost): another may be started. Its answer still counts if it comes.
  void RoundTripOverdue() { awaited_ = 0; }
  // The answer to round trip `ticket` came back and the monitors were compared after it (a
  // change among them was reported through DisplayChanged first); the pointer is now at (x, y) if
  // known. True when this ends the show.
  bool RoundTripReturned(unsigned ticket, bool pointerKnown, int x, int y);
  // Nobody can be asked for a round trip: the monitors compared so far are all there is to know.
  // The pointer is now at (x, y) if known. True when this ends the show.
  bool CannotAsk(bool pointerKnown, int x, int y);
  // The monitors changed, and with them perhaps the pointer: a move waiting to be judged is
  // explained, and so are moves until the system has caught up with the change. The screen's
  // origin moved by (shiftX, shiftY).
  void DisplayChanged(bool pointerKnown, int x, int y, int shiftX, int shiftY);

 private:
  bool seen_ = false;
  int firstX_ = 0;
  int firstY_ = 0;
  // How far the screen's origin moved at the last change: the same place in the old and the new
  // coordinates lies this far apart.
  int shiftX_ = 0;
  int shiftY_ = 0;
  // How far the origin would move were monitors left of or above the primary to go: from the
  // screen's corner to the left and top edges of the monitors that reach as far as the primary's.
  std::vector<int> leftEdges_;
  std::vector<int> topEdges_;
  bool judging_ = false;   // a move beyond the tolerance waits to be judged
  bool settling_ = false;  // a change was reported and the system has not caught up with it yet
  // Round trips are numbered as they start. An answer counts only if its round trip started
  // after the wait began and after the last answer that counted came back: after this ticket.
  unsigned tickets_ = 0;
  unsigned countFrom_ = 0;
  unsigned awaited_ = 0;    // the round trip under way, 0 for none
  int roundTripsBack_ = 0;  // answers that counted towards the wait under way

  // A move or a change waits for the system to catch up.
  bool Waiting() const { return judging_ || settling_; }
  void StartWaiting();
  bool Judge(bool pointerKnown, int x, int y);
  void SetFirst(bool known, int x, int y);
  bool AtFirstPlaceShifted(int x, int y) const;
  bool JumpedAsTheOriginWouldMove(int x, int y);
};

}  // namespace ulvo
