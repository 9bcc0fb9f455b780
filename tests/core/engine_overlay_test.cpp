// The texts' boxes and colours over a monitor's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "engine/show/overlay.h"

namespace ulvo {

void PrintTo(const TextBox& b, std::ostream* out) {
  *out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}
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
  for (int height = 120; height <= 4320; height += 97) {
    for (int width : {height * 4 / 3, height * 16 / 9, height * 21 / 9}) {
      SCOPED_TRACE(testing::Message() << width << "x" << height);
      const Overlay overlay = LayOutOverlay(width, height);
      for (const TextBox& box : {overlay.counter, overlay.caption, overlay.answer}) {
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, width);
        EXPECT_LE(box.bottom, height);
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
    EXPECT_EQ(c.half, Faded(c.full, 0.5f));
    EXPECT_GE(std::max({c.full.red, c.full.green, c.full.blue}), 200);
  }
  // Yes is green, no is red: told apart at a glance.
  EXPECT_GT(AnswerColour(Answer::Yes, 1).green, AnswerColour(Answer::Yes, 1).red);
  EXPECT_GT(AnswerColour(Answer::No, 1).red, AnswerColour(Answer::No, 1).green);
  EXPECT_EQ(AnswerColour(Answer::None, 1), (Colour{}));
}

}  // namespace
}  // namespace ulvo
