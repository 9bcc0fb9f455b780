// The run's figures, written for benchmarks and tests to the file that kStatsFileVariable names.
#pragma once

#include <cstdint>

namespace ulvo {

// Does nothing when the variable is not set or the file cannot be written.
void WriteStats(std::uint64_t frames, double seconds, double firstFrame);

// The seconds all frames spent in each of their stages, for benchmarks.
struct FrameStageSeconds {
  double render = 0;
  double scale = 0;
  double texts = 0;
  double show = 0;
  // The pixels scaled and shown again, of all the frames' monitors' pixels.
  double redrawnPixels = 0;
  double monitorPixels = 0;
};
// Writes their means over `frames` to the file that kStageTimesFileVariable names, if set.
void WriteStageTimes(const FrameStageSeconds& stages, std::uint64_t frames);

}  // namespace ulvo
