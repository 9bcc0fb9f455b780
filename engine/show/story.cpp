// The story's timeline within one telling.
#include "engine/show/story.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ulvo {
namespace {

struct Line {
  double from;
  double to;
  std::wstring_view text;
};

constexpr double kFadeSeconds = 0.5;
// The answer and the caption announcing it share these two times, so they fade together.
constexpr double kAnswerFrom = 16.0;
constexpr double kAnswerTo = 19.6;
// Departure and arrival both lie inside the travel caption's 12.2 to 15.8. The capsule is gone
// from 13.2 until 15.2 and whole again at 15.6.
constexpr double kDepartAt = 12.8;
constexpr double kArriveAt = 15.2;
constexpr double kFlashSeconds = 0.9;
constexpr double kVanishSeconds = 0.4;

// The spans must not overlap: CaptionAt returns the first line that shows, and a second one would
// stay hidden.
constexpr std::array<Line, 5> kLines = {{
    {0.3, 3.8,
     L"Before you: the greatest achievement of human thought, the orbital machine of time."},
    {4.2, 7.8, L"From the future there arrives the Capsule."},
    {8.2, 11.8, L"Ask it a question that wants a simple answer: \"Yes\" or \"No\"."},
    {12.2, 15.8, L"It travels to the future and back..."},
    {kAnswerFrom, kAnswerTo, L"The Capsule answers:"},
}};

// fmod keeps the sign of its input, so a negative time is moved up into the cycle.
double PhaseOf(double seconds) {
  const double phase = std::fmod(seconds, kStoryCycleSeconds);
  return phase < 0 ? phase + kStoryCycleSeconds : phase;
}

// The nearer end decides: for 0.3 to 3.8, phases 0.55 and 3.55 both give 0.5. Exactly at the start
// the opacity is still 0.
float Fade(double phase, double from, double to) {
  if (phase < from || phase >= to) return 0;
  const double in = (phase - from) / kFadeSeconds;
  const double out = (to - phase) / kFadeSeconds;
  return static_cast<float>(std::clamp(std::min(in, out), 0.0, 1.0));
}

// A well-mixed hash, so neighbouring tellings do not follow a pattern.
std::uint32_t Mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

}  // namespace

Caption CaptionAt(double seconds) {
  const double phase = PhaseOf(seconds);
  for (const Line& line : kLines) {
    const float opacity = Fade(phase, line.from, line.to);
    if (opacity > 0) return {line.text, opacity};
  }
  return {};
}

Answer AnswerAt(double seconds, std::uint32_t salt) {
  // The same fade decides whether there is an answer and how strong it is, so the two cannot
  // disagree.
  if (AnswerOpacity(seconds) <= 0) return Answer::None;
  // The clamp keeps the conversion defined; all negative times count as telling 0.
  const auto telling = static_cast<std::uint32_t>(
      std::clamp(std::floor(seconds / kStoryCycleSeconds), 0.0, 4294967295.0));
  // Depends only on salt and telling, so the answer holds steady from frame to frame. The added
  // constant matters because Mix(0) is 0.
  return (Mix(salt ^ Mix(telling + 0x9e3779b9U)) & 1) != 0 ? Answer::Yes : Answer::No;
}

std::wstring_view AnswerText(Answer answer) {
  switch (answer) {
    case Answer::Yes:
      return L"Yes";
    case Answer::No:
      return L"No";
    case Answer::None:
      break;
  }
  return {};
}

float AnswerOpacity(double seconds) { return Fade(PhaseOf(seconds), kAnswerFrom, kAnswerTo); }

Travel TravelAt(double seconds) {
  const double phase = PhaseOf(seconds);
  Travel travel;
  if (phase >= kDepartAt && phase < kArriveAt) {
    // The clamp holds the capsule invisible after the 0.4 seconds of fading: phase 13.0 gives 0.5,
    // and 13.2 up to the arrival gives 0.
    travel.visibility =
        static_cast<float>(std::clamp(1 - (phase - kDepartAt) / kVanishSeconds, 0.0, 1.0));
  } else if (phase >= kArriveAt && phase < kArriveAt + kVanishSeconds) {
    travel.visibility = static_cast<float>((phase - kArriveAt) / kVanishSeconds);
  }
  if (phase >= kDepartAt && phase < kDepartAt + kFlashSeconds) {
    travel.departFlash = static_cast<float>((phase - kDepartAt) / kFlashSeconds);
  }
  // The flash runs from 0 to just under 1. ChimeCues starts the arrival chime when this value
  // turns from negative to 0 or more.
  if (phase >= kArriveAt && phase < kArriveAt + kFlashSeconds) {
    travel.arriveFlash = static_cast<float>((phase - kArriveAt) / kFlashSeconds);
  }
  return travel;
}

StoryMoment MomentAt(double seconds, std::uint32_t salt) {
  return {seconds, CaptionAt(seconds), AnswerAt(seconds, salt), AnswerOpacity(seconds),
          TravelAt(seconds)};
}

}  // namespace ulvo
