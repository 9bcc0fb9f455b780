// The frame schedule under power reports, free of any clock so it can be tested with made-up times.
#include "engine/show/show_schedule.h"

#include <algorithm>

namespace ulvo {

DisplayPower DisplayPowerFromReport(std::uint32_t value) {
  switch (value) {
    case 0:
      return DisplayPower::Off;
    case 2:
      return DisplayPower::Dimmed;
    default:
      return DisplayPower::On;
  }
}

ShowSchedule::ShowSchedule(bool lowCpuSetting, int displayRefreshHz, double now)
    : lowCpuSetting_(lowCpuSetting),
      displayRefreshHz_(displayRefreshHz),
      start_(now),
      lastAwake_(now),
      pacer_(TargetFrameRate(lowCpuSetting, displayRefreshHz), now) {}

double ShowSchedule::DrawingRate() const {
  return TargetFrameRate(lowCpuSetting_ || batterySaver_, displayRefreshHz_);
}

void ShowSchedule::Apply(const PowerEvent& event, double now) {
  const bool wasDrawing = Drawing();
  switch (event.kind) {
    case PowerEvent::Kind::Display:
      display_ = event.display;
      break;
    case PowerEvent::Kind::BatterySaver:
      if (event.batterySaver != batterySaver_) {
        batterySaver_ = event.batterySaver;
        // The frame already due keeps its deadline unless the new pace brings the next one closer.
        Pace(now + std::min(pacer_.SecondsUntilDue(now), 1.0 / DrawingRate()));
      }
      break;
    case PowerEvent::Kind::Suspend:
      if (!suspended_) {
        suspended_ = true;
        suspendedAt_ = now;
      }
      break;
    case PowerEvent::Kind::Resume:
      if (suspended_) {
        sleptSeconds_ += now - suspendedAt_;
        suspended_ = false;
      } else {
        // The notice of the suspend never came: the sleep began after the last sign of life.
        const double gap = now - lastAwake_;
        sleptSeconds_ += gap;
        if (Drawing()) {
          pausedSeconds_ += gap;
          Pace(now);
        }
      }
      break;
  }
  lastAwake_ = now;
  if (wasDrawing && !Drawing()) {
    pausedSince_ = now;
  } else if (!wasDrawing && Drawing()) {
    pausedSeconds_ += now - pausedSince_;
    // One frame at once, then the normal pace: nothing missed is made up.
    Pace(now);
  }
}

unsigned ShowSchedule::MillisecondsUntilDue(double now) const {
  return Drawing() ? pacer_.MillisecondsUntilDue(now) : kNoFrameDue;
}

double ShowSchedule::StoryAt(double now) const {
  return (suspended_ ? suspendedAt_ : now) - start_ - sleptSeconds_;
}

double ShowSchedule::ShownAt(double now) const {
  const double paused = pausedSeconds_ + (Drawing() ? 0 : now - pausedSince_);
  return now - start_ - paused;
}

void ShowSchedule::FrameDone(double now) {
  pacer_.FrameDone(now);
  lastAwake_ = now;
}

}  // namespace ulvo
