// The texts over a monitor's picture: which, their sizes, boxes and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/show/overlay.h"

namespace ulvo {

// Checks the texts laid over a picture, from their boxes and colours to the finished list.
// LayOutOverlay derives boxes and shadows from the picture's size, and the colour functions darken
// a text as its opacity falls. ComposeTexts joins these with the user's choice and a moment of the
// story. The last test compares its output with those same functions, which the earlier tests hold
// to fixed numbers, so when several fail the earlier ones are the place to start.
void PrintTo(const TextBox& b, std::ostream* out) {
  *out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}
// The braces turn each channel into an int, as a one-byte channel would be streamed as a
// character.
void PrintTo(const Colour& c, std::ostream* out) {
  *out << "{" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << "}";
}

namespace {

TEST(LayOutOverlay, BoxesFollowThePicturesHeight) {
  struct Case {
    int width, height;
    TextBox counter, caption, answer;
    int shadow, answerShadow;
  };
  // The margin is a sixtieth of the height: 600 / 60 = 10 and 1080 / 60 = 18, but a height of 30
  // is held at 2. The caption is inset three margins at the sides and starts at four fifths of the
  // height, 480 of 600. The answer spans the full width from a twentieth of the height down, 30 of
  // 600.
  const Case cases[] = {
      {800, 600, {10, 10, 790, 590}, {30, 480, 770, 590}, {0, 30, 800, 142}, 1, 2},
      {1920, 1080, {18, 18, 1902, 1062}, {54, 864, 1866, 1062}, {0, 54, 1920, 256}, 2, 4},
      // Small: the margins and the answer's size stop at what stays legible.
      {320, 200, {3, 3, 317, 197}, {9, 160, 311, 197}, {0, 10, 320, 47}, 1, 2},
      {40, 30, {2, 2, 38, 28}, {6, 24, 34, 28}, {0, 1, 40, 22}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const Overlay overlay = LayOutOverlay(c.width, c.height);
    EXPECT_EQ(overlay.counter, c.counter);
    EXPECT_EQ(overlay.caption, c.caption);
    EXPECT_EQ(overlay.answer, c.answer);
    EXPECT_EQ(overlay.shadow, c.shadow);
    EXPECT_EQ(overlay.answerShadow, c.answerShadow);
  }
}

TEST(LayOutOverlay, BoxesStayInsideThePictureAndApart) {
  // Steps of 97 reach many heights that do not divide evenly, so rounding is tried as well.
  for (int height = 120; height <= 4320; height += 97) {
    // The common 4:3, 16:9 and 21:9 shapes, with widths rounded down: a height of 217 gives 289
    // for 4:3.
    for (int width : {height * 4 / 3, height * 16 / 9, height * 21 / 9}) {
      SCOPED_TRACE(testing::Message() << width << "x" << height);
      const Overlay overlay = LayOutOverlay(width, height);
      for (const TextBox& box : {overlay.counter, overlay.caption, overlay.answer}) {
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, width);
        EXPECT_LE(box.bottom, height);
        // Strictly less, since a box without width or height would leave no room for its text.
        EXPECT_LT(box.left, box.right);
        EXPECT_LT(box.top, box.bottom);
      }
      // The answer above the caption, so the two never overlap.
      EXPECT_LE(overlay.answer.bottom, overlay.caption.top);
    }
  }
}

TEST(Faded, ScalesEachChannelTowardsBlack) {
  struct Case {
    float opacity;
    Colour expected;
  };
  // The odd 51 shows the rounding: half of it is 25.5 and the result is 25, so the fraction is
  // dropped.
  const Colour colour{200, 100, 51};
  const Case cases[] = {
      {1.0f, {200, 100, 51}},
      {0.5f, {100, 50, 25}},
      {0.0f, {0, 0, 0}},
      // Out of range: held to the nearest end rather than wrapped around.
      {2.0f, {200, 100, 51}},
      {-1.0f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "opacity " << c.opacity);
    EXPECT_EQ(Faded(colour, c.opacity), c.expected);
  }
}

TEST(TextColours, EachTextHasItsOwnAndFades) {
  struct Case {
    const char* name;
    Colour full, half;
  };
  const Case cases[] = {
      {"caption", CaptionColour(1), CaptionColour(0.5f)},
      {"yes", AnswerColour(Answer::Yes, 1), AnswerColour(Answer::Yes, 0.5f)},
      {"no", AnswerColour(Answer::No, 1), AnswerColour(Answer::No, 0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fading must go through the same scaling as Faded, or the rounding of a channel could differ
    // by one.
    EXPECT_EQ(c.half, Faded(c.full, 0.5f));
    // The brightest channel must reach 200 at full opacity, whatever the hue, to stand out from
    // the picture.
    EXPECT_GE(std::max({c.full.red, c.full.green, c.full.blue}), 200);
  }
  // Yes is green, no is red: told apart at a glance.
  EXPECT_GT(AnswerColour(Answer::Yes, 1).green, AnswerColour(Answer::Yes, 1).red);
  EXPECT_GT(AnswerColour(Answer::No, 1).red, AnswerColour(Answer::No, 1).green);
  // No answer gives the default colour even at full opacity.
  EXPECT_EQ(AnswerColour(Answer::None, 1), (Colour{}));
}

TEST(TextHeights, GrowWithTheFrameAndStayLegible) {
  struct Case {
    int frameHeight, caption, answer, counter;
  };
  // The answer is an eighth of the frame's height: 480 / 8 = 60 and 1200 / 8 = 150. A frame one
  // pixel high shows the lower limits, 10 for caption and counter and 14 for the answer.
  const Case cases[] = {{1, 10, 14, 10}, {480, 18, 60, 14}, {600, 23, 75, 17}, {1200, 46, 150, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameHeight);
    EXPECT_EQ(CaptionTextHeight(c.frameHeight), c.caption);
    EXPECT_EQ(AnswerTextHeight(c.frameHeight), c.answer);
    EXPECT_EQ(CounterTextHeight(c.frameHeight), c.counter);
  }
}

TEST(ComposeTexts, DrawsWhatWasChosenWhereTheStoryShowsIt) {
  struct Expected {
    TextRole role;
    std::wstring_view text;  // empty: the answer, whichever it is
  };
  struct Case {
    const char* name;
    // The first flag turns on the frame rate; the second turns on the captions and the answer
    // together.
    TextChoice choice;
    double framesPerSecond;
    double seconds;
    std::vector<Expected> texts;
  };
  // clang-format off
  const Case cases[] = {
      {"nothing chosen", {false, false}, 60, 18.0, {}},
      {"the frame rate, rounded", {true, false}, 59.6, 2.0, {{TextRole::Counter, L"60 fps"}}},
      {"the frame rate before any was measured", {true, false}, 0, 0.0, {{TextRole::Counter, L"0 fps"}}},
      {"a caption", {false, true}, 60, 6.0,
       {{TextRole::Caption, L"From the future there arrives the Capsule."}}},
      {"between captions", {false, true}, 60, 4.0, {}},
      {"everything, during the answer", {true, true}, 30, 18.0,
       {{TextRole::Counter, L"30 fps"}, {TextRole::Caption, L"The Capsule answers:"},
        {TextRole::Answer, L""}}},
      {"the answer, in a later telling", {false, true}, 60, 18.0 + 5 * kStoryCycleSeconds,
       {{TextRole::Caption, L"The Capsule answers:"}, {TextRole::Answer, L""}}},
  };
  // clang-format on
  const std::uint32_t salt = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OverlayTexts texts =
        ComposeTexts(800, 600, c.choice, c.framesPerSecond, MomentAt(c.seconds, salt));
    // Must hold before the loop, which indexes the composed texts by the expected count.
    ASSERT_EQ(texts.count, static_cast<int>(c.texts.size()));
    // Order is checked too: counter, then caption, then answer, with texts not shown leaving no
    // gap.
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      const OverlayText& text = texts.texts[i];
      EXPECT_EQ(text.role, c.texts[i].role);
      if (text.role == TextRole::Answer) {
        // Which answer comes depends on the time and the salt, so it is looked up with the same
        // two values that made the moment.
        EXPECT_EQ(text.text, AnswerText(AnswerAt(c.seconds, salt)));
      } else {
        EXPECT_EQ(text.text, c.texts[i].text);
      }
    }
  }
}

TEST(ComposeTexts, EachTextInItsBoxColourAndShadow) {
  // Two sizes with different margins and shadows, so a value fixed for one of them fails on the
  // other.
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    const Overlay overlay = LayOutOverlay(width, height);
    // Half faded in: the caption and the answer fade with the story.
    const double seconds = 16.25 + kStoryCycleSeconds;
    const OverlayTexts texts = ComposeTexts(width, height, {true, true}, 25, MomentAt(seconds, 3));
    // All three texts must be present before they are picked out by position below.
    ASSERT_EQ(texts.count, 3);
    const OverlayText& counter = texts.texts[0];
    const OverlayText& caption = texts.texts[1];
    const OverlayText& answer = texts.texts[2];
    EXPECT_EQ(counter.box, overlay.counter);
    // The counter keeps its full colour while the other two are at half, as it does not follow the
    // story's fade.
    EXPECT_EQ(counter.colour, kCounterColour);
    EXPECT_EQ(counter.shadow, overlay.shadow);
    EXPECT_EQ(caption.box, overlay.caption);
    // The chosen time must give an opacity that yields exactly the half-faded colour, so a change
    // to the fade's timing breaks this line and the answer's colour below.
    EXPECT_EQ(caption.colour, CaptionColour(0.5f));
    EXPECT_EQ(caption.shadow, overlay.shadow);
    EXPECT_EQ(answer.box, overlay.answer);
    EXPECT_EQ(answer.colour, AnswerColour(AnswerAt(seconds, 3), 0.5f));
    // The answer takes its own shadow offset, twice the others' in the layouts tested above.
    EXPECT_EQ(answer.shadow, overlay.answerShadow);
  }
}

}  // namespace
}  // namespace ulvo
