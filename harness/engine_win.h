// The reference engine driven from outside: where it is, started until its window shows, and the
// figures it writes as it exits.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "harness/process_win.h"

namespace halvorine::test {

// Ulvo.exe in the folder that HALVORINE_TEST_ENGINE_DIR names (see EngineDir).
std::wstring EnginePath();

// A running engine and its window, ended by Process's destructor when a test fails.
struct RunningEngine {
  Process process;
  HWND window = nullptr;  // none when no engine window showed in time
};

// Starts the engine at `path` with `arguments` and waits until its window shows, or it has ended.
RunningEngine StartEngine(const std::wstring& path, const std::wstring& arguments, DWORD timeoutMs);

// The statistics file that the engine writes as it exits, when the variable kStatsFileVariable
// names one (see ulvo_contract.h for its fields).
struct EngineStats {
  unsigned long long frames = 0;
  double seconds = -1;
  double first = -1;
};
// Reads the file and removes it, so that the next run cannot be credited with these figures;
// none when it is missing or not in that format.
std::optional<EngineStats> TakeEngineStats(const std::wstring& path);

// The file of where the frames' time went, for benchmarks (kStageTimesFileVariable in
// ulvo_bench_hooks.h): milliseconds a frame, taken as the statistics file is.
struct EngineStageTimes {
  double renderMs = 0;
  double scaleMs = 0;
  double textsMs = 0;
  double showMs = 0;
  double redrawnShare = -1;  // of the monitors' pixels scaled and shown again a frame
};
std::optional<EngineStageTimes> TakeEngineStageTimes(const std::wstring& path);

}  // namespace halvorine::test
