// Frame timing: the target rate, the deadlines, and the measured rate for the counter.
#pragma once

namespace ulvo {

inline constexpr double kLowCpuFrameRate = 30.0;
inline constexpr double kDefaultFrameRate = 60.0;

// Low CPU caps at 30 frames a second; otherwise the display's own rate when it reports a
// plausible one (30 to 240 Hz), else 60.
double TargetFrameRate(bool lowCpu, int displayRefreshHz);

// Deadlines at a fixed rate. When drawing falls behind, frames follow each other at once,
// and the missed ones are dropped rather than drawn in a burst later.
class FramePacer {
 public:
  FramePacer(double framesPerSecond, double start);

  bool Due(double now) const { return now >= next_; }
  double SecondsUntilDue(double now) const { return next_ > now ? next_ - now : 0; }
  // Whole milliseconds to sleep, rounded up so the caller never wakes just short of the deadline.
  unsigned MillisecondsUntilDue(double now) const;
  // Call once per drawn frame.
  void FrameDone(double now);
  double Interval() const { return interval_; }

 private:
  double interval_;
  double next_;
};

// Frames per second over the last half second or so, for the on-screen counter. A pause of
// seconds between two frames (every display off) is no slow frame: the count starts afresh.
class RateMeter {
 public:
  explicit RateMeter(double start) : windowStart_(start), lastFrame_(start) {}
  void Frame(double now);
  double Rate() const { return rate_; }

 private:
  static constexpr double kWindowSeconds = 0.5;
  static constexpr double kPauseSeconds = 2.0;
  double windowStart_;
  double lastFrame_;
  int frames_ = 0;
  double rate_ = 0;
};

}  // namespace ulvo
