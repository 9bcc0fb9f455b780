// When frames are drawn and which moment they show, under what the system reports of its power.
#pragma once

#include <cstdint>

#include "engine/show/pacing.h"

namespace ulvo {

// The displays as the system reports them (0 off, 1 on, 2 dimmed).
enum class DisplayPower { Off, On, Dimmed };

// A report of an unknown value counts as on: no report should stop a show that someone may see.
DisplayPower DisplayPowerFromReport(std::uint32_t value);

// One report of the system's power.
struct PowerEvent {
  enum class Kind { Display, BatterySaver, Suspend, Resume };
  Kind kind = Kind::Display;
  DisplayPower display = DisplayPower::On;  // for Display
  bool batterySaver = false;                // for BatterySaver
};

// Returned by MillisecondsUntilDue while nothing is to be drawn: wait for a message only.
inline constexpr unsigned kNoFrameDue = 0xFFFFFFFFu;

// The frame schedule and the story's clock. Times are seconds on one counter, which may or may
// not run on while the machine sleeps.
class ShowSchedule {
 public:
  ShowSchedule(bool lowCpuSetting, int displayRefreshHz, double now);

  void Apply(const PowerEvent& event, double now);

  // Displays on (or dimmed) and the machine awake.
  bool Drawing() const { return display_ != DisplayPower::Off && !suspended_; }
  // Frames a second: none while not drawing, the low CPU rate when the setting or the battery
  // saver asks for it.
  double FrameRate() const { return Drawing() ? DrawingRate() : 0; }

  bool Due(double now) const { return Drawing() && pacer_.Due(now); }
  unsigned MillisecondsUntilDue(double now) const;
  // The story's moment for a frame drawn at `now`. It runs on while the displays are off, so
  // they come back to the current moment, but not across a sleep.
  double StoryAt(double now) const;
  // Time spent drawing, for the statistics: it stands still while nothing is drawn.
  double ShownAt(double now) const;
  void FrameDone(double now);

 private:
  double DrawingRate() const;
  void Pace(double firstDue) { pacer_ = FramePacer(DrawingRate(), firstDue); }

  bool lowCpuSetting_;
  int displayRefreshHz_;
  double start_;
  DisplayPower display_ = DisplayPower::On;
  bool batterySaver_ = false;
  bool suspended_ = false;
  double suspendedAt_ = 0;
  double lastAwake_;          // the last time the engine is known to have been awake
  double sleptSeconds_ = 0;   // taken off the story's clock
  double pausedSeconds_ = 0;  // taken off the drawing time
  double pausedSince_ = 0;
  FramePacer pacer_;
};

}  // namespace ulvo
