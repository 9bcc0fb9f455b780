// The stage times file, in the format ulvo_bench_hooks.h gives.
#include "engine/shell/stage_times_win.h"

#include <cstdio>

#include "engine/contract/ulvo_bench_hooks.h"
#include "engine/shell/run_stats_win.h"

namespace ulvo {

// Adds up the time of each stage and at the end writes the means per frame. One clock reading both
// ends a stage and starts the next: ends at 0.010 and 0.014 add 0.004 seconds to the later stage.
void StageTimes::StageEnded(FrameStage stage) {
  const double now = clock_.Now();
  seconds_[static_cast<std::size_t>(stage)] += now - lastEnd_;
  lastEnd_ = now;
}

void StageTimes::Write(std::uint64_t frames) const {
  const double perFrameMs = frames > 0 ? 1000.0 / static_cast<double>(frames) : 0;
  auto mean = [&](FrameStage stage) {
    return seconds_[static_cast<std::size_t>(stage)] * perFrameMs;
  };
  // A share from 0 up: 500 pixels redrawn of 2000 give 0.25, and no pixels at all give 0.
  const double redrawn = monitorPixels_ > 0 ? redrawnPixels_ / monitorPixels_ : 0;
  char text[200];
  const int length = std::snprintf(
      text, sizeof(text), "render %.3f\nscale %.3f\ntexts %.3f\nshow %.3f\nredrawn %.4f\n",
      mean(FrameStage::Render), mean(FrameStage::Scale), mean(FrameStage::Texts),
      mean(FrameStage::Show), redrawn);
  WriteToFileNamedBy(kStageTimesFileVariable, text, length);
}

}  // namespace ulvo
