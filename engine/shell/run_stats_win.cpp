// The statistics file, in the format ulvo_contract.h gives.
#include "engine/shell/run_stats_win.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "common/win_handles.h"
#include "engine/contract/ulvo_bench_hooks.h"
#include "engine/contract/ulvo_contract.h"

namespace ulvo {
namespace {

// Formats the run's figures as lines of name and value, and writes them to the file whose path an
// environment variable holds. An unset variable becomes an empty path, which the writer skips, and
// a file that cannot be opened is passed over silently.
std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  // For a value that does not fit, the call returns the size needed, not a length copied. So 259
  // characters are taken, and 260 or more count as not set.
  return (length > 0 && length < MAX_PATH) ? std::wstring(buffer, length) : std::wstring();
}

void WriteTo(const std::wstring& path, const char* text, int length) {
  if (path.empty() || length <= 0) return;
  // CREATE_ALWAYS empties an existing file, so only the last write's figures remain.
  const halvorine::win::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), text, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace

void WriteStats(std::uint64_t frames, double seconds, double firstFrame) {
  char text[128];
  const int length = std::snprintf(text, sizeof(text), "frames %llu\nseconds %.3f\nfirst %.3f\n",
                                   static_cast<unsigned long long>(frames), seconds, firstFrame);
  WriteTo(Environment(kStatsFileVariable), text, length);
}

void WriteStageTimes(const FrameStageSeconds& stages, std::uint64_t frames) {
  // Seconds in total to milliseconds a frame: 2 seconds over 500 frames give 2 * (1000 / 500) = 4.
  // No frames give 0, not a division by zero.
  const double perFrameMs = frames > 0 ? 1000.0 / static_cast<double>(frames) : 0;
  const double redrawn = stages.monitorPixels > 0 ? stages.redrawnPixels / stages.monitorPixels : 0;
  char text[200];
  const int length = std::snprintf(text, sizeof(text),
                                   "render %.3f\nscale %.3f\ntexts %.3f\nshow %.3f\nredrawn %.4f\n",
                                   stages.render * perFrameMs, stages.scale * perFrameMs,
                                   stages.texts * perFrameMs, stages.show * perFrameMs, redrawn);
  WriteTo(Environment(kStageTimesFileVariable), text, length);
}

}  // namespace ulvo
