// The bands a frame is drawn in: the fewest that keep it within half its interval, more at once
// when a frame needs them, fewer only slowly and with room to spare.
#include <gtest/gtest.h>

#include "engine/show/band_budget.h"

namespace ulvo {
namespace {

constexpr double kMs = 0.001;
constexpr double k60 = 1.0 / 60;  // 16.7 ms, so a frame may take 8.3 ms
constexpr double k30 = 1.0 / 30;

// Many frames alike: the count the budget settles on.
int SettledBands(BandBudget& budget, double interval, double alone, double shared) {
  for (int frame = 0; frame < 600; ++frame) budget.FrameDrawn(interval, alone, shared);
  return budget.Bands();
}

TEST(BandBudget, SettlesOnTheFewestBandsThatHoldHalfTheInterval) {
  // Each case with room to spare at its count and none at one band fewer.
  struct Case {
    const char* what;
    int most;
    double interval, alone, shared;
    int bands;
  };
  const Case cases[] = {
      {"a light frame", 4, k60, 1 * kMs, 3 * kMs, 1},
      {"two needed", 4, k60, 1 * kMs, 10 * kMs, 2},
      {"three needed", 4, k60, 1 * kMs, 16 * kMs, 3},
      {"more than there are", 4, k60, 1 * kMs, 60 * kMs, 4},
      {"alone too long for any count", 4, k60, 9 * kMs, 2 * kMs, 4},
      {"the low rate leaves more time", 4, k30, 1 * kMs, 10 * kMs, 1},
      {"a machine of one processor", 1, k60, 1 * kMs, 60 * kMs, 1},
      {"a count below one is one", 0, k60, 1 * kMs, 60 * kMs, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BandBudget light(c.most);
    SettledBands(light, c.interval, 0.1 * kMs, 0.1 * kMs);
    EXPECT_EQ(SettledBands(light, c.interval, c.alone, c.shared), c.bands) << "from fewer";
    BandBudget first(c.most);
    EXPECT_EQ(SettledBands(first, c.interval, c.alone, c.shared), c.bands) << "from the first";
  }
}

TEST(BandBudget, TheFirstFramesGetEveryBand) {
  EXPECT_EQ(BandBudget(4).Bands(), 4);
  EXPECT_EQ(BandBudget(2).Bands(), 2);
}

TEST(BandBudget, AHeavyFrameRaisesTheCountForTheNextAtOnce) {
  BandBudget budget(4);
  ASSERT_EQ(SettledBands(budget, k60, 1 * kMs, 3 * kMs), 1);
  // A flash or a text that appears: one band would take 20 ms.
  budget.FrameDrawn(k60, 1 * kMs, 19 * kMs);
  EXPECT_EQ(budget.Bands(), 3);
}

TEST(BandBudget, BandsAreGivenBackOnlyAfterLighterFrames) {
  BandBudget budget(4);
  ASSERT_EQ(SettledBands(budget, k60, 1 * kMs, 28 * kMs), 4);
  // The frames grow light: the count falls, but not with the first of them, and never by
  // going back and forth.
  budget.FrameDrawn(k60, 1 * kMs, 3 * kMs);
  EXPECT_EQ(budget.Bands(), 4);
  int last = budget.Bands();
  int frames = 1;
  for (; budget.Bands() > 1 && frames < 600; ++frames) {
    budget.FrameDrawn(k60, 1 * kMs, 3 * kMs);
    EXPECT_LE(budget.Bands(), last) << "frame " << frames;
    last = budget.Bands();
  }
  EXPECT_EQ(budget.Bands(), 1);
  EXPECT_GT(frames, 10);
  EXPECT_LT(frames, 120);  // within two seconds at 60 frames a second
}

TEST(BandBudget, ACountThatHoldsIsKeptWhereOneFewerWouldOnlyJustHold) {
  // One band takes 8 ms of the 8.3 allowed: kept once there, but not gone down to, so that the
  // count does not go back and forth between frames a little lighter and heavier.
  BandBudget light(4);
  SettledBands(light, k60, 1 * kMs, 1 * kMs);
  EXPECT_EQ(SettledBands(light, k60, 1 * kMs, 7 * kMs), 1);
  BandBudget first(4);
  EXPECT_EQ(SettledBands(first, k60, 1 * kMs, 7 * kMs), 2);
}

TEST(BandBudget, WhatCannotBeMeasuredChangesNothing) {
  BandBudget budget(4);
  ASSERT_EQ(SettledBands(budget, k60, 1 * kMs, 3 * kMs), 1);
  // No rate (nothing is drawn), or a clock that went back.
  budget.FrameDrawn(0, 1 * kMs, 40 * kMs);
  EXPECT_EQ(budget.Bands(), 1);
  budget.FrameDrawn(k60, -5.0, -5.0);
  EXPECT_EQ(budget.Bands(), 1);
}

}  // namespace
}  // namespace ulvo
