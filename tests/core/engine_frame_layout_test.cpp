// Fitting the frame to the screen with its proportions kept, and text sizes.
#include <gtest/gtest.h>

#include "engine/frame_layout.h"

namespace ulvo {
namespace {

TEST(FitInside, KeepsProportionsAndCentres) {
  struct Case {
    int sw, sh, dw, dh;
    Rect expected;
  };
  const Case cases[] = {
      {800, 600, 1280, 1024, {0, 32, 1280, 960}},
      {800, 600, 1920, 1080, {240, 0, 1440, 1080}},
      {1280, 1024, 1280, 1024, {0, 0, 1280, 1024}},
      {640, 480, 640, 480, {0, 0, 640, 480}},
      {1600, 1200, 1024, 768, {0, 0, 1024, 768}},
      {1920, 1080, 1280, 1024, {0, 152, 1280, 720}},
      {1, 16384, 1280, 1024, {639, 0, 1, 1024}},
      {16384, 1, 1280, 1024, {0, 511, 1280, 1}},
      {0, 600, 1280, 1024, {}},
      {800, 600, 0, 1024, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " in " << c.dw << "x" << c.dh);
    const Rect r = FitInside(c.sw, c.sh, c.dw, c.dh);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

TEST(TextHeights, GrowWithTheFrameAndStayLegible) {
  struct Case {
    int frameHeight, caption, answer, counter;
  };
  const Case cases[] = {{1, 10, 14, 10}, {480, 18, 60, 14}, {600, 23, 75, 17}, {1200, 46, 150, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameHeight);
    EXPECT_EQ(CaptionTextHeight(c.frameHeight), c.caption);
    EXPECT_EQ(AnswerTextHeight(c.frameHeight), c.answer);
    EXPECT_EQ(CounterTextHeight(c.frameHeight), c.counter);
  }
}

}  // namespace
}  // namespace ulvo
