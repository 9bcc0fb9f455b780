// The run's figures, written for benchmarks and tests to the file that kStatsFileVariable names.
#pragma once

#include <cstdint>

namespace ulvo {

// Does nothing when the variable is not set or the file cannot be written.
void WriteStats(std::uint64_t frames, double seconds, double firstFrame);

// Writes `length` bytes of `text` to the file that the environment variable `name` names; nothing
// when it is not set or the file cannot be written.
void WriteToFileNamedBy(const wchar_t* name, const char* text, int length);

}  // namespace ulvo
