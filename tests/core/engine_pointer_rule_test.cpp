// When a pointer move ends the show: jitter, a hand's moves, and moves that a display change
// explains.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/show/frame_layout.h"
#include "engine/show/pointer_rule.h"

namespace ulvo {
namespace {

TEST(MovedBeyondTolerance, SmallMovesAreJitter) {
  struct Case {
    int x, y;
    bool ends;
  };
  // First seen at (100, 50).
  const Case cases[] = {{100, 50, false}, {104, 50, false}, {96, 54, false}, {104, 46, false},
                        {105, 50, true},  {95, 50, true},   {100, 55, true}, {100, 45, true},
                        {400, 300, true}, {-20, 50, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(MovedBeyondTolerance(100, 50, c.x, c.y), c.ends);
  }
}

// What happens to the rule, in order: the pointer seen at a place, the answer to a round trip to
// the thread that takes the display's changes, or a display change with the pointer then at a
// place (or nowhere known) and the screen's origin moved by a shift.
struct Event {
  enum Kind { Move, Answer, Lost, Overdue, Display, DisplayPointerUnknown } kind;
  int x = 0;
  int y = 0;
  int shiftX = 0;
  int shiftY = 0;
};

Event MoveTo(int x, int y) { return {Event::Move, x, y}; }
// Answers come in the order their round trips started; a lost one never comes. Overdue: the
// round trip under way has been out so long that another is wanted.
Event Answer() { return {Event::Answer}; }
Event Lost() { return {Event::Lost}; }
Event Overdue() { return {Event::Overdue}; }
Event DisplayWith(int x, int y) { return {Event::Display, x, y}; }
Event DisplayShifted(int x, int y, int shiftX, int shiftY) {
  return {Event::Display, x, y, shiftX, shiftY};
}
Event DisplayWithoutPointer() { return {Event::DisplayPointerUnknown}; }

// The index of the event that ends the show, or -1. Round trips are started as the engine's
// window starts them: after each event, whenever the rule wants one; unless nobody can be asked.
// An answer finds the pointer where it was seen last.
int EndingEvent(const std::vector<Event>& events, bool nobodyAnswers = false,
                const std::vector<Rect>& monitors = {}) {
  PointerRule rule;
  rule.MonitorsAre(monitors, LayOutScreens(monitors, 640, 480).window);
  std::deque<unsigned> underWay;  // the tickets of the round trips out, oldest first
  bool pointerKnown = false;
  int pointerX = 0;
  int pointerY = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    bool ends = false;
    switch (e.kind) {
      case Event::Move:
        rule.Moved(e.x, e.y);
        break;
      case Event::Answer:
      case Event::Lost: {
        if (underWay.empty()) break;
        const unsigned ticket = underWay.front();
        underWay.pop_front();
        if (e.kind == Event::Answer)
          ends = rule.RoundTripReturned(ticket, pointerKnown, pointerX, pointerY);
        break;
      }
      case Event::Overdue:
        rule.RoundTripOverdue();
        break;
      case Event::Display:
        rule.DisplayChanged(true, e.x, e.y, e.shiftX, e.shiftY);
        break;
      case Event::DisplayPointerUnknown:
        rule.DisplayChanged(false, 0, 0, 0, 0);
        break;
    }
    pointerKnown = e.kind == Event::Move || e.kind == Event::Display ||
                   (pointerKnown &&
                    (e.kind == Event::Answer || e.kind == Event::Lost || e.kind == Event::Overdue));
    if (e.kind == Event::Move || e.kind == Event::Display ||
        e.kind == Event::DisplayPointerUnknown) {
      pointerX = e.x;
      pointerY = e.y;
    }
    if (!ends && rule.WantsRoundTrip()) {
      if (nobodyAnswers) {
        ends = rule.CannotAsk(pointerKnown, pointerX, pointerY);
      } else {
        underWay.push_back(rule.NextTicket());
        rule.RoundTripStarted();
      }
    }
    if (ends) return static_cast<int>(i);
  }
  return -1;
}

TEST(PointerRule, EndsOnMovesNoDisplayChangeExplains) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    int ends;  // index of the event that ends the show, -1 for none
  };
  // clang-format off
  const Case cases[] = {
      {"the first position seen is where moves are measured from, however far",
       {MoveTo(900, 700), MoveTo(902, 703), Answer(), Answer()}, -1},
      {"jitter within the tolerance",
       {MoveTo(100, 50), MoveTo(104, 46), MoveTo(96, 54), MoveTo(100, 50), Answer(), Answer()},
       -1},
      {"a move ends the show once the system has answered twice with no display change",
       {MoveTo(100, 50), MoveTo(110, 50), Answer(), Answer()}, 3},
      {"a hand's stream is judged by its first move: later moves put nothing off",
       {MoveTo(100, 50), MoveTo(110, 50), Answer(), MoveTo(120, 50), MoveTo(130, 50), Answer()},
       5},
      {"no move to judge: answers end nothing",
       {MoveTo(100, 50), MoveTo(102, 50), Answer(), Answer(), Answer()}, -1},
      // Only display changes produce the cases below.
      {"two moves a tenth of a second apart, both the display's, before the change is reported",
       {MoveTo(1023, 600), MoveTo(-1, 600), MoveTo(-1, 610), DisplayWith(1023, 600), Answer(),
        Answer()}, -1},
      {"a change reported after many moves explains them all",
       {MoveTo(100, 50), MoveTo(-1, 500), MoveTo(1023, 500), MoveTo(-1, 500),
        DisplayWith(1023, 500), Answer(), Answer(), MoveTo(1024, 501), Answer()}, -1},
      {"a display change between the answers explains the move",
       {MoveTo(100, 50), MoveTo(400, 300), Answer(), DisplayWith(400, 300), Answer(), Answer(),
        Answer()}, -1},
      {"moves reported in the old coordinates after a change are the display's",
       {MoveTo(100, 50), DisplayWith(1124, 50), MoveTo(100, 50), MoveTo(1124, 50), Answer(),
        Answer(), MoveTo(1126, 51), Answer()}, -1},
      {"an answer to a round trip started before the change does not count towards it",
       {MoveTo(100, 50), MoveTo(400, 300), DisplayWith(1424, 300), Answer(), Answer(),
        MoveTo(400, 300), Answer(), Answer()}, -1},
      {"once the system has caught up, moves are measured from where the pointer then is",
       {MoveTo(100, 50), DisplayWith(1124, 50), Answer(), Answer(), MoveTo(1127, 52),
        MoveTo(1140, 50), Answer(), Answer()}, 7},
      {"the place at a change reported in the old coordinates, seen later in the new",
       {MoveTo(1024, 767), DisplayShifted(1024, 767, -1024, 0), Answer(), Answer(),
        MoveTo(0, 767), MoveTo(2, 765), Answer(), Answer()}, -1},
      {"the place at a change reported in the new coordinates, seen later in the old",
       {MoveTo(1024, 767), DisplayShifted(0, 767, -1024, 0), Answer(), Answer(),
        MoveTo(1024, 767), Answer(), Answer()}, -1},
      {"a move the origin's shift does not explain still ends the show",
       {MoveTo(1024, 767), DisplayShifted(1024, 767, -1024, 0), Answer(), Answer(),
        MoveTo(500, 767), Answer(), Answer()}, 6},
      {"a display change with the pointer unknown: the next position seen is the first",
       {MoveTo(100, 50), DisplayWithoutPointer(), Answer(), Answer(), MoveTo(900, 700),
        MoveTo(902, 701), Answer(), Answer()}, -1},
      {"after a pointer-unknown change, a move beyond the new first position still ends it",
       {MoveTo(100, 50), DisplayWithoutPointer(), Answer(), Answer(), MoveTo(900, 700),
        MoveTo(950, 700), Answer(), Answer()}, 7},
      // A message between processes can be lost.
      {"a lost answer after a change holds the pointer's moves until another round trip is out",
       {MoveTo(100, 50), DisplayWith(1124, 50), Lost(), MoveTo(1140, 50), MoveTo(1124, 50),
        Answer(), Answer()}, -1},
      {"a round trip overdue: another is started, and the moves are judged once it has come back",
       {MoveTo(100, 50), DisplayWith(1124, 50), Lost(), Overdue(), Answer(), Answer(),
        MoveTo(1140, 50), Answer(), Answer()}, 8},
      {"a lost answer to a move: the move is judged by the round trips started after it",
       {MoveTo(100, 50), MoveTo(110, 50), Lost(), Overdue(), Answer(), Answer()}, 5},
      {"the late answer to an overdue round trip counts once, not for the one after it",
       {MoveTo(100, 50), DisplayWith(1124, 50), Overdue(), Answer(), Answer(), MoveTo(1140, 50),
        Answer(), Answer()}, -1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EndingEvent(c.events), c.ends);
  }
}

// Wine on X keeps the pointer where it is on the X screen while the origin of the coordinates
// moves to the monitors that remain, and reports it so before the change, in steps: the pointer
// seems to jump by exactly the distance from the screen's corner to a monitor's edge.
TEST(PointerRule, AJumpAsTheOriginWouldMoveIsTheDisplays) {
  const std::vector<Rect> besideEachOther = {{0, 0, 1280, 1024}, {-1024, 0, 1024, 768}};
  const std::vector<Rect> oneAbove = {{0, 0, 1280, 1024}, {0, -768, 1024, 768}};
  const std::vector<Rect> alone = {{0, 0, 1280, 1024}};
  const std::vector<Rect> rightOf = {{0, 0, 1280, 1024}, {1280, 0, 1024, 768}};
  struct Case {
    const char* name;
    std::vector<Rect> monitors;
    std::vector<Event> events;
    int ends;
  };
  // clang-format off
  const Case cases[] = {
      {"by the width of the monitor left of the primary, seen in both coordinates, then reported",
       besideEachOther,
       {MoveTo(0, 767), MoveTo(-1, 767), MoveTo(1024, 767), MoveTo(1023, 767), Answer(), Answer(),
        MoveTo(-1, 767), Answer(), Answer(), DisplayShifted(1023, 767, 1024, 0), Answer(),
        Answer()}, -1},
      {"the same, never reported: the show goes on", besideEachOther,
       {MoveTo(0, 767), MoveTo(1024, 767), Answer(), Answer(), Answer()}, -1},
      {"by the height of the monitor above", oneAbove,
       {MoveTo(300, 10), MoveTo(300, 778), Answer(), Answer()}, -1},
      {"a jump by any other distance still ends the show", besideEachOther,
       {MoveTo(0, 767), MoveTo(900, 767), Answer(), Answer()}, 3},
      {"the other way, as if a monitor came: still ends it", besideEachOther,
       {MoveTo(1024, 767), MoveTo(0, 767), Answer(), Answer()}, 3},
      {"one monitor: no distance to move the origin by", alone,
       {MoveTo(0, 767), MoveTo(1024, 767), Answer(), Answer()}, 3},
      {"a monitor right of the primary: the primary stays, so the origin cannot move", rightOf,
       {MoveTo(0, 767), MoveTo(1280, 767), Answer(), Answer()}, 3},
      {"after such a jump, a hand's move still ends it", besideEachOther,
       {MoveTo(0, 767), MoveTo(1024, 767), Answer(), Answer(), MoveTo(1100, 700), Answer(),
        Answer()}, 6},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EndingEvent(c.events, false, c.monitors), c.ends);
  }
}

// When nobody can be asked, what has been seen decides at once: a move ends the show, a change
// leaves the pointer where it is then.
TEST(PointerRule, NobodyToAskDecidesAtOnce) {
  EXPECT_EQ(EndingEvent({MoveTo(100, 50), MoveTo(110, 50)}, true), 1);
  EXPECT_EQ(EndingEvent({MoveTo(100, 50), DisplayWith(1124, 50), MoveTo(1126, 52)}, true), -1);
  EXPECT_EQ(EndingEvent({MoveTo(100, 50), DisplayWith(1124, 50), MoveTo(1140, 50)}, true), 2);
}

}  // namespace
}  // namespace ulvo
