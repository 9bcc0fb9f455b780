// Where the texts drawn over the scene go on a monitor's picture, and their colours.
#pragma once

#include <cstdint>

#include "engine/show/story.h"

namespace ulvo {

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  bool operator==(const Colour&) const = default;
};

// A text's box in the picture's pixels, right and bottom exclusive.
struct TextBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const TextBox&) const = default;
};

// The boxes of the three texts on a picture of the given size; each text is drawn once in black,
// offset by its shadow, then in its colour.
struct Overlay {
  TextBox counter;  // the frame rate, top left
  TextBox caption;  // the story's line, centred near the bottom
  TextBox answer;   // the capsule's answer, centred near the top
  int shadow = 1;   // the counter's and the caption's shadow offset
  int answerShadow = 2;
};
Overlay LayOutOverlay(int width, int height);

inline constexpr Colour kCounterColour{255, 220, 120};

// `colour` faded towards black: opacity 1 is the colour itself, 0 (or less) black.
Colour Faded(Colour colour, float opacity);
Colour CaptionColour(float opacity);
// Black for Answer::None.
Colour AnswerColour(Answer answer, float opacity);

}  // namespace ulvo
