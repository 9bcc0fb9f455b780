// The texts' boxes follow the picture's height, so they look alike on every monitor.
#include "engine/show/overlay.h"

#include <algorithm>

#include "engine/show/frame_layout.h"

namespace ulvo {

Overlay LayOutOverlay(int width, int height) {
  Overlay overlay;
  overlay.shadow = std::max(1, height / 400);
  overlay.answerShadow = overlay.shadow * 2;
  const int margin = std::max(2, height / 60);
  overlay.counter = {margin, margin, width - margin, height - margin};
  overlay.caption = {margin * 3, height * 4 / 5, width - margin * 3, height - margin};
  overlay.answer = {0, height / 20, width, height / 20 + AnswerTextHeight(height) * 3 / 2};
  return overlay;
}

Colour Faded(Colour colour, float opacity) {
  const float kept = std::clamp(opacity, 0.0f, 1.0f);
  auto channel = [kept](std::uint8_t value) {
    return static_cast<std::uint8_t>(static_cast<float>(value) * kept);
  };
  return {channel(colour.red), channel(colour.green), channel(colour.blue)};
}

Colour CaptionColour(float opacity) { return Faded({225, 232, 255}, opacity); }

Colour AnswerColour(Answer answer, float opacity) {
  switch (answer) {
    case Answer::Yes:
      return Faded({110, 255, 150}, opacity);
    case Answer::No:
      return Faded({255, 120, 90}, opacity);
    case Answer::None:
      break;
  }
  return {};
}

}  // namespace ulvo
