// When the chimes sound: as the capsule first appears and each time it comes back, and as each
// answer begins.
#pragma once

#include <array>

#include "engine/show/story.h"
#include "engine/show/tone.h"

namespace ulvo {

// The chimes one frame starts, at most two.
struct FrameChimes {
  int count = 0;
  std::array<Chime, 2> chimes{};
};

// Follows the story frame by frame; each frame reports what began since the one before.
class ChimeCues {
 public:
  FrameChimes Frame(const StoryMoment& moment);

 private:
  bool first_ = true;
  float lastArriveFlash_ = -1;
  Answer lastAnswer_ = Answer::None;
};

}  // namespace ulvo
