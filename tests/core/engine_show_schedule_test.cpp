// The frame schedule under power reports, with made-up times: rates, pauses and the story's clock.
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/show/show_schedule.h"

namespace ulvo {
namespace {

PowerEvent Display(DisplayPower power) { return {PowerEvent::Kind::Display, power, false}; }
PowerEvent Saver(bool on) { return {PowerEvent::Kind::BatterySaver, DisplayPower::On, on}; }
const PowerEvent kSuspend{PowerEvent::Kind::Suspend, DisplayPower::On, false};
const PowerEvent kResume{PowerEvent::Kind::Resume, DisplayPower::On, false};
const PowerEvent kOff = Display(DisplayPower::Off);
const PowerEvent kOn = Display(DisplayPower::On);
const PowerEvent kDimmed = Display(DisplayPower::Dimmed);

TEST(DisplayPowerFromReport, UnknownValuesCountAsOn) {
  struct Case {
    std::uint32_t value;
    DisplayPower expected;
  };
  const Case cases[] = {{0, DisplayPower::Off},
                        {1, DisplayPower::On},
                        {2, DisplayPower::Dimmed},
                        {3, DisplayPower::On},
                        {0xFFFFFFFFu, DisplayPower::On}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DisplayPowerFromReport(c.value), c.expected);
  }
}

TEST(ShowSchedule, FrameRateFollowsThePowerReports) {
  struct Case {
    const char* name;
    bool lowCpu;
    int refresh;
    std::initializer_list<PowerEvent> events;
    double expected;
  };
  const Case cases[] = {
      {"no report", false, 60, {}, 60},
      {"no report, low cpu", true, 144, {}, 30},
      {"displays off", false, 60, {kOff}, 0},
      {"displays off, low cpu", true, 60, {kOff}, 0},
      {"dimmed is still seen", false, 75, {kDimmed}, 75},
      {"back on", false, 144, {kOff, kOn}, 144},
      {"battery saver", false, 144, {Saver(true)}, 30},
      {"battery saver and low cpu", true, 60, {Saver(true)}, 30},
      {"battery saver ends", false, 144, {Saver(true), Saver(false)}, 144},
      {"battery saver ends, low cpu stays", true, 144, {Saver(true), Saver(false)}, 30},
      {"battery saver while off", false, 60, {kOff, Saver(true)}, 0},
      {"battery saver kept when back on", false, 60, {kOff, Saver(true), kOn}, 30},
      {"suspended", false, 60, {kSuspend}, 0},
      {"resumed", false, 60, {kSuspend, kResume}, 60},
      {"resumed with displays off", false, 60, {kOff, kSuspend, kResume}, 0},
      {"a resume without a suspend", false, 60, {kResume}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowSchedule schedule(c.lowCpu, c.refresh, 0.0);
    double now = 0;
    for (const PowerEvent& event : c.events) schedule.Apply(event, now += 1);
    EXPECT_EQ(schedule.FrameRate(), c.expected);
    EXPECT_EQ(schedule.Drawing(), c.expected > 0);
  }
}

TEST(ShowSchedule, NothingIsDueWhileTheDisplaysAreOff) {
  ShowSchedule schedule(false, 60, 0.0);
  schedule.FrameDone(0);
  schedule.Apply(kOff, 0.01);
  for (double now : {0.01, 0.5, 60.0, 86400.0}) {
    SCOPED_TRACE(now);
    EXPECT_FALSE(schedule.Due(now));
    EXPECT_EQ(schedule.MillisecondsUntilDue(now), kNoFrameDue);
  }
}

// 32 frames a second: an interval of 1/32 s, exact in binary.
TEST(ShowSchedule, DisplaysBackOnShowTheCurrentMomentOnceThenKeepThePace) {
  ShowSchedule schedule(false, 32, 100.0);
  for (double now = 100; now < 101; now += 1.0 / 32) {
    if (schedule.Due(now)) schedule.FrameDone(now);
  }
  schedule.Apply(kOff, 101.0);
  schedule.Apply(kOn, 131.0);
  // A frame at once, of the moment 31 s after the start: the story ran on unseen.
  EXPECT_TRUE(schedule.Due(131.0));
  EXPECT_EQ(schedule.StoryAt(131.0), 31.0);
  schedule.FrameDone(131.0);
  // No catch-up for the 30 s missed: the next frame one interval later.
  EXPECT_FALSE(schedule.Due(131.0));
  EXPECT_FALSE(schedule.Due(131.03));
  EXPECT_TRUE(schedule.Due(131.03125));
  // The time drawn leaves the dark half minute out.
  EXPECT_EQ(schedule.ShownAt(131.0), 1.0);
}

TEST(ShowSchedule, NoFrameMeasuresASleep) {
  struct Case {
    const char* name;
    std::initializer_list<PowerEvent> beforeSleep;  // at 10 s, after the last frame
    bool suspendNoticed;                            // at 10.5 s
    double storyAfter;                              // at the first frame after the wake at 3610 s
    double shownAfter;
  };
  const Case cases[] = {
      // The story stops at the suspend and goes on from there.
      {"suspend and resume", {}, true, 10.5, 10.5},
      // Without a notice the sleep is taken to start after the last frame.
      {"resume alone", {}, false, 10.0, 10.0},
      // The displays were off before the sleep: their time counts for the story, not as shown.
      {"displays off, then sleep", {kOff}, true, 10.5, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowSchedule schedule(false, 32, 0.0);
    for (double now = 0; now <= 10; now += 1.0 / 32) {
      if (schedule.Due(now)) schedule.FrameDone(now);
    }
    for (const PowerEvent& event : c.beforeSleep) schedule.Apply(event, 10.0);
    if (c.suspendNoticed) {
      schedule.Apply(kSuspend, 10.5);
      EXPECT_FALSE(schedule.Due(3600.0));
      EXPECT_EQ(schedule.StoryAt(3600.0), 10.5);
    }
    // The counter ran on through the hour of sleep.
    schedule.Apply(kResume, 3610.0);
    for (const PowerEvent& event : c.beforeSleep) {
      if (event.kind == PowerEvent::Kind::Display) schedule.Apply(kOn, 3610.0);
    }
    EXPECT_TRUE(schedule.Due(3610.0));
    EXPECT_EQ(schedule.StoryAt(3610.0), c.storyAfter);
    EXPECT_EQ(schedule.ShownAt(3610.0), c.shownAfter);
    schedule.FrameDone(3610.0);
    EXPECT_FALSE(schedule.Due(3610.03));
    EXPECT_EQ(schedule.StoryAt(3611.0), c.storyAfter + 1);
  }
}

TEST(ShowSchedule, ASecondResumeNoticeTakesNothingMore) {
  // Windows sends an automatic resume, then another one when the user is back.
  ShowSchedule schedule(false, 32, 0.0);
  schedule.FrameDone(0);
  schedule.Apply(kSuspend, 1.0);
  schedule.Apply(kResume, 100.0);
  schedule.FrameDone(100.0);
  schedule.Apply(kResume, 100.0);
  EXPECT_EQ(schedule.StoryAt(102.0), 3.0);
}

TEST(ShowSchedule, BatterySaverChangesThePaceWithoutWaitingLonger) {
  ShowSchedule schedule(false, 32, 0.0);
  schedule.FrameDone(0);
  // Half a frame into a 1/32 s interval, the saver's 1/30 s pace keeps the deadline near.
  schedule.Apply(Saver(true), 1.0 / 64);
  EXPECT_TRUE(schedule.Due(1.0 / 32));
  schedule.FrameDone(1.0 / 32);
  EXPECT_FALSE(schedule.Due(1.0 / 32 + 1.0 / 31));
  EXPECT_TRUE(schedule.Due(1.0 / 32 + 1.0 / 30));
  // Back to 32: the deadline comes no later than one new interval.
  schedule.Apply(Saver(false), 1.0 / 32);
  EXPECT_TRUE(schedule.Due(2.0 / 32));
}

}  // namespace
}  // namespace ulvo
