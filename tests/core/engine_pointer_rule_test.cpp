// When a pointer move ends the show: jitter, a hand's stream of moves, and lone jumps that a
// display change may explain.
#include <gtest/gtest.h>

#include <vector>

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
// place (or nowhere known).
struct Event {
  enum Kind { Move, Answer, Display, DisplayPointerUnknown } kind;
  unsigned long long tick = 0;
  int x = 0;
  int y = 0;
};

Event MoveTo(unsigned long long tick, int x, int y) { return {Event::Move, tick, x, y}; }
Event Answer() { return {Event::Answer}; }
Event DisplayWith(unsigned long long tick, int x, int y) { return {Event::Display, tick, x, y}; }
Event DisplayWithoutPointer(unsigned long long tick) {
  return {Event::DisplayPointerUnknown, tick};
}

// The index of the event that ends the show, or -1. Round trips are started as the engine's
// window starts them: after each move and each answer, whenever the rule wants one.
int EndingEvent(const std::vector<Event>& events) {
  PointerRule rule;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    bool ends = false;
    switch (e.kind) {
      case Event::Move:
        ends = rule.Moved(e.x, e.y, e.tick);
        break;
      case Event::Answer:
        ends = rule.RoundTripReturned();
        break;
      case Event::Display:
        rule.DisplayChanged(true, e.x, e.y);
        break;
      case Event::DisplayPointerUnknown:
        rule.DisplayChanged(false, 0, 0);
        break;
    }
    if (ends) return static_cast<int>(i);
    if (rule.WantsRoundTrip()) rule.RoundTripStarted();
  }
  return -1;
}

TEST(PointerRule, EndsOnAHandsMovesAndOnLoneJumpsNoDisplayChangeExplains) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    int ends;  // index of the event that ends the show, -1 for none
  };
  // clang-format off
  const Case cases[] = {
      {"the first position seen is where moves are measured from, however far",
       {MoveTo(1000, 900, 700), MoveTo(1010, 902, 703), Answer(), Answer()}, -1},
      {"jitter within the tolerance, in a stream",
       {MoveTo(0, 100, 50), MoveTo(10, 104, 46), MoveTo(20, 96, 54), MoveTo(30, 100, 50),
        Answer(), Answer()}, -1},
      {"a stream beyond the tolerance ends at once",
       {MoveTo(0, 100, 50), MoveTo(100, 103, 50), MoveTo(200, 110, 50)}, 2},
      {"a move 250 ms after the one before is still a stream",
       {MoveTo(0, 100, 50), MoveTo(250, 120, 50)}, 1},
      {"a move 251 ms after the one before is a lone jump, ended by nothing at once",
       {MoveTo(0, 100, 50), MoveTo(251, 120, 50)}, -1},
      {"a hand's single jump ends as soon as the system answers twice with no display change",
       {MoveTo(0, 100, 50), MoveTo(1000, 400, 300), Answer(), Answer()}, 3},
      {"a hand's move in a stream after a lone jump ends at once",
       {MoveTo(0, 100, 50), MoveTo(1000, 400, 300), MoveTo(1100, 410, 300)}, 2},
      {"an answer to a round trip started before a newer jump tells nothing of it",
       {MoveTo(0, 100, 50), MoveTo(1000, 400, 300), MoveTo(2000, 600, 300), Answer(), Answer(),
        Answer()}, 5},
      {"a lone jump reported again at the same place is the jump already judged",
       {MoveTo(0, 100, 50), MoveTo(1000, 400, 300), Answer(), MoveTo(2000, 400, 300), Answer()}, 4},
      {"a stream of moves reported at the same place is no hand",
       {MoveTo(0, 100, 50), MoveTo(1000, 400, 300), MoveTo(1001, 400, 300), MoveTo(1002, 400, 300)},
       -1},
      {"no pending jump: answers end nothing",
       {MoveTo(0, 100, 50), MoveTo(100, 102, 50), Answer(), Answer(), Answer()}, -1},
      // Only display changes produce the cases below.
      {"a display change reported 10 s after the jump explains it, however late",
       {MoveTo(0, 100, 50), MoveTo(1000, -1, 500), DisplayWith(11000, 1023, 500), Answer(), Answer(),
        MoveTo(12000, 1024, 501)}, -1},
      {"a display change between the answers explains the jump",
       {MoveTo(0, 100, 50), MoveTo(1000, 400, 300), Answer(), DisplayWith(9000, 400, 300),
        Answer(), Answer()}, -1},
      {"a second lone jump before the change is reported waits with the first",
       {MoveTo(0, 476, 500), MoveTo(1000, -1, 500), MoveTo(5000, 1023, 500),
        DisplayWith(15000, 1023, 500), Answer(), Answer(), Answer()}, -1},
      {"after a display change, moves are measured from where the pointer then is",
       {MoveTo(0, 100, 50), DisplayWith(500, 1380, 50), MoveTo(600, 1383, 52),
        MoveTo(700, 1384, 46), MoveTo(800, 1390, 50)}, 4},
      {"after a display change, a jump back to the old place is lone again",
       {MoveTo(0, 100, 50), DisplayWith(500, 1380, 50), MoveTo(5000, 100, 50), Answer(),
        Answer()}, 4},
      {"a display change with the pointer unknown: the next position seen is the first",
       {MoveTo(0, 100, 50), DisplayWithoutPointer(500), MoveTo(600, 900, 700),
        MoveTo(700, 902, 701), Answer(), Answer()}, -1},
      {"after a pointer-unknown change, a stream beyond the new first position still ends it",
       {MoveTo(0, 100, 50), DisplayWithoutPointer(500), MoveTo(600, 900, 700),
        MoveTo(700, 950, 700)}, 3},
      {"a display change does not forget the time of the last move",
       {MoveTo(0, 100, 50), MoveTo(1000, 101, 50), DisplayWith(1100, 200, 50),
        MoveTo(1200, 220, 50)}, 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EndingEvent(c.events), c.ends);
  }
}

}  // namespace
}  // namespace ulvo
