// Frame timing arithmetic, free of any clock so it can be tested with made-up times.
#include "engine/show/pacing.h"

#include <cmath>

namespace ulvo {

double TargetFrameRate(bool lowCpu, int displayRefreshHz) {
  if (lowCpu) return kLowCpuFrameRate;
  // Windows reports 0 or 1 for "the hardware default".
  if (displayRefreshHz >= 30 && displayRefreshHz <= 240) return displayRefreshHz;
  return kDefaultFrameRate;
}

FramePacer::FramePacer(double framesPerSecond, double start)
    : interval_(1.0 / framesPerSecond), next_(start) {}

unsigned FramePacer::MillisecondsUntilDue(double now) const {
  return static_cast<unsigned>(std::ceil(SecondsUntilDue(now) * 1000.0));
}

void FramePacer::FrameDone(double now) {
  next_ += interval_;
  // Behind schedule: the next frame is due at once, but missed ones are not made up.
  if (next_ < now) next_ = now;
}

void RateMeter::Frame(double now) {
  const double sinceLast = now - lastFrame_;
  lastFrame_ = now;
  if (sinceLast > kPauseSeconds) {
    windowStart_ = now;
    frames_ = 0;
    return;
  }
  ++frames_;
  const double elapsed = now - windowStart_;
  if (elapsed >= kWindowSeconds) {
    rate_ = frames_ / elapsed;
    frames_ = 0;
    windowStart_ = now;
  }
}

}  // namespace ulvo
