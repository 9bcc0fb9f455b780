// A chime starts where its part of the story starts, seen as a change from the frame before.
#include "engine/show/chime_cues.h"

namespace ulvo {

FrameChimes ChimeCues::Frame(const StoryMoment& moment) {
  FrameChimes cues;
  const Travel& travel = moment.travel;
  const Answer answer = moment.answer;
  if (first_ || (travel.arriveFlash >= 0 && lastArriveFlash_ < 0)) {
    cues.chimes[cues.count++] = Chime::Arrival;
  }
  if (answer != Answer::None && lastAnswer_ == Answer::None) {
    cues.chimes[cues.count++] = answer == Answer::Yes ? Chime::Yes : Chime::No;
  }
  first_ = false;
  lastArriveFlash_ = travel.arriveFlash;
  lastAnswer_ = answer;
  return cues;
}

}  // namespace ulvo
