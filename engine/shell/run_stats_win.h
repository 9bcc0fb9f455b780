// The run's figures, written for benchmarks and tests to the file that kStatsFileVariable names.
#pragma once

#include <cstdint>

namespace ulvo {

// Does nothing when the variable is not set or the file cannot be written.
void WriteStats(std::uint64_t frames, double seconds, double firstFrame);

}  // namespace ulvo
