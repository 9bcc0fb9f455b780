// The texts drawn over a monitor's picture: which, where, how large, in which colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/show/colour.h"
#include "engine/show/story.h"

namespace ulvo {

// A text's box in the picture's pixels, right and bottom exclusive.
struct TextBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const TextBox&) const = default;
};

// Text heights in the picture's pixels, never below what stays legible.
int CaptionTextHeight(int pictureHeight);
int AnswerTextHeight(int pictureHeight);
int CounterTextHeight(int pictureHeight);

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

// Each text has its own font and alignment: the counter on one line from the top left, the
// caption centred and wrapped, the answer centred on one line.
enum class TextRole { Counter, Caption, Answer };

struct OverlayText {
  TextRole role = TextRole::Counter;
  std::wstring text;
  TextBox box;
  Colour colour;
  int shadow = 1;

  bool operator==(const OverlayText&) const = default;
};

// The pixels a text's drawing may touch: its lines, `width` by `height` as measured, placed in
// its box as its role aligns them, with its shadow and `margin` around for glyphs that reach past
// their cells; within the box and its shadow's, which the drawing is clipped to, and the picture.
TextBox TextReach(const OverlayText& text, int width, int height, int margin, int pictureWidth,
                  int pictureHeight);
// The margin TextReach is given for a font `fontHeight` pixels high.
int TextMargin(int fontHeight);

// The texts of one picture, in the order they are drawn.
struct OverlayTexts {
  int count = 0;
  std::array<OverlayText, 3> texts;
};

// Which texts the user asked for.
struct TextChoice {
  bool frameRate = false;  // the frames drawn per second
  bool story = false;      // the captions and the answers
};

// The texts of a picture of the given size: the frame rate `framesPerSecond` if chosen, and the
// story's caption and answer at `moment`, where they show.
OverlayTexts ComposeTexts(int width, int height, TextChoice choice, double framesPerSecond,
                          const StoryMoment& moment);

}  // namespace ulvo
