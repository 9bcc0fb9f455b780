// The story told over the scene: captions, the capsule's trip to the future, its answer.
#pragma once

#include <cstdint>
#include <string_view>

namespace ulvo {

// The story repeats with this period; each telling may end with another answer.
inline constexpr double kStoryCycleSeconds = 20.0;

struct Caption {
  std::wstring_view text;  // empty between captions
  float opacity = 0;       // 0 to 1, for fading in and out
};

enum class Answer { None, Yes, No };

// The caption line shown `seconds` after the start.
Caption CaptionAt(double seconds);

// The capsule's answer while it is being given, else None. Which answer a telling gets
// depends on `salt` and the telling's number only.
Answer AnswerAt(double seconds, std::uint32_t salt);
std::wstring_view AnswerText(Answer answer);
// How visible the answer is (fading in and out), 0 outside the answer.
float AnswerOpacity(double seconds);

// The capsule leaves for the future and comes back once in every telling.
struct Travel {
  float visibility = 1;    // 0 while it is away
  float departFlash = -1;  // 0 to 1 while the flash of leaving spreads, else negative
  float arriveFlash = -1;  // the same for coming back
};
Travel TravelAt(double seconds);

// What the story shows at one moment, worked out once a frame for the picture, the texts and
// the chimes.
struct StoryMoment {
  double seconds = 0;  // since the start
  Caption caption;
  Answer answer = Answer::None;
  float answerOpacity = 0;
  Travel travel;
};
StoryMoment MomentAt(double seconds, std::uint32_t salt);

}  // namespace ulvo
