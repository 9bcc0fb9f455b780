// Frame timing with made-up clocks: the target rate, the deadlines and the measured rate.
#include <gtest/gtest.h>

#include "engine/show/pacing.h"

namespace ulvo {
namespace {

TEST(TargetFrameRate, LowCpuCapsOtherwiseTheDisplayRate) {
  struct Case {
    bool lowCpu;
    int refresh;
    double expected;
  };
  const Case cases[] = {{true, 60, 30},  {true, 144, 30},   {true, 0, 30},   {false, 60, 60},
                        {false, 75, 75}, {false, 144, 144}, {false, 0, 60},  {false, 1, 60},
                        {false, 29, 60}, {false, 240, 240}, {false, 500, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lowCpu << " " << c.refresh);
    EXPECT_EQ(TargetFrameRate(c.lowCpu, c.refresh), c.expected);
  }
}

// 32 frames a second: an interval of 1/32 s, exact in binary.
TEST(FramePacer, KeepsAFixedGridWhenFramesAreOnTime) {
  FramePacer pacer(32, 10.0);
  EXPECT_TRUE(pacer.Due(10.0));
  pacer.FrameDone(10.004);
  EXPECT_FALSE(pacer.Due(10.02));
  EXPECT_TRUE(pacer.Due(10.03125));
  // Drawn a little late, the next deadline still keeps the grid.
  pacer.FrameDone(10.035);
  EXPECT_FALSE(pacer.Due(10.06));
  EXPECT_TRUE(pacer.Due(10.0625));
}

TEST(FramePacer, DropsMissedFramesInsteadOfBursting) {
  FramePacer pacer(32, 10.0);
  pacer.FrameDone(10.0);
  // Half a second late: one frame at once, then the normal pace from there.
  pacer.FrameDone(10.5);
  EXPECT_TRUE(pacer.Due(10.5));
  EXPECT_EQ(pacer.SecondsUntilDue(10.5), 0.0);
  pacer.FrameDone(10.5);
  EXPECT_FALSE(pacer.Due(10.53));
  EXPECT_DOUBLE_EQ(pacer.SecondsUntilDue(10.5), 1.0 / 32);
}

TEST(FramePacer, SleepsInWholeMillisecondsRoundedUp) {
  struct Case {
    double now;
    unsigned expected;
  };
  // Next deadline at 1/32 s = 31.25 ms.
  const Case cases[] = {{0.0, 32}, {0.03, 2}, {0.031, 1}, {0.03125, 0}, {0.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    FramePacer pacer(32, 0.0);
    pacer.FrameDone(0.0);
    EXPECT_EQ(pacer.MillisecondsUntilDue(c.now), c.expected);
  }
}

TEST(RateMeter, CountsFramesOverHalfSecondWindows) {
  for (double rate : {30.0, 60.0, 24.0}) {
    SCOPED_TRACE(rate);
    RateMeter meter(0.0);
    EXPECT_EQ(meter.Rate(), 0.0);
    for (int i = 1; i <= static_cast<int>(rate * 2); ++i) meter.Frame(i / rate);
    EXPECT_NEAR(meter.Rate(), rate, rate * 0.05);
  }
}

TEST(RateMeter, APauseBetweenFramesIsNoSlowFrame) {
  // 60 frames a second, then the displays off for a minute, then 60 again.
  RateMeter meter(0.0);
  double now = 0;
  for (int i = 0; i < 60; ++i) meter.Frame(now += 1.0 / 60);
  now += 60;
  for (int i = 0; i < 40; ++i) {
    meter.Frame(now += 1.0 / 60);
    EXPECT_NEAR(meter.Rate(), 60, 3) << "frame " << i << " after the pause";
  }
}

}  // namespace
}  // namespace ulvo
