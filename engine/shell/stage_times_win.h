// Where the frames' time went, for benchmarks: built into the benchmark's engine alone.
#pragma once

#include <array>
#include <cstdint>

#include "engine/shell/clock_win.h"
#include "engine/shell/engine_win.h"

namespace ulvo {

// Sums the time from one stage's end to the next into the later stage.
class StageTimes final : public FrameStageWatch {
 public:
  void StageEnded(FrameStage stage) override;
  void Redrawn(double pixels, double monitorPixels) override {
    redrawnPixels_ += pixels;
    monitorPixels_ += monitorPixels;
  }
  // Writes the stages' means over `frames` to the file that kStageTimesFileVariable names, if set.
  void Write(std::uint64_t frames) const;

 private:
  Clock clock_;
  double lastEnd_ = 0;
  std::array<double, 5> seconds_{};  // by FrameStage
  double redrawnPixels_ = 0;
  double monitorPixels_ = 0;
};

}  // namespace ulvo
