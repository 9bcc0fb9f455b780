// The reference engine driven from outside.
#include "harness/engine_win.h"

#include <cstdio>

#include "common/win_handles.h"
#include "engine/contract/ulvo_contract.h"
#include "harness/programs_win.h"

namespace halvorine::test {

std::wstring EnginePath() { return EngineDir() + L"\\Ulvo.exe"; }

RunningEngine StartEngine(const std::wstring& path, const std::wstring& arguments,
                          DWORD timeoutMs) {
  RunningEngine running;
  running.process = StartProgram(path, arguments);
  if (running.process.started()) {
    running.window = WaitForWindow(running.process, ulvo::kEngineWindowClass, timeoutMs);
  }
  return running;
}

std::optional<EngineStats> TakeEngineStats(const std::wstring& path) {
  std::string text;
  {
    const win::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    char buffer[128] = {};
    DWORD read = 0;
    ReadFile(file.get(), buffer, sizeof(buffer) - 1, &read, nullptr);
    text.assign(buffer, read);
  }
  DeleteFileW(path.c_str());
  EngineStats stats;
  if (std::sscanf(text.c_str(), "frames %llu seconds %lf first %lf", &stats.frames, &stats.seconds,
                  &stats.first) != 3) {
    return std::nullopt;
  }
  return stats;
}

}  // namespace halvorine::test
