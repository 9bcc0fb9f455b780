// The engine's files of figures are read once and removed, so a later run never finds an old one.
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

namespace {

// The text of a short file the engine wrote, which is removed once read; none if it is missing.
std::optional<std::string> TakeFileText(const std::wstring& path) {
  std::string text;
  {
    const win::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    char buffer[256] = {};
    DWORD read = 0;
    ReadFile(file.get(), buffer, sizeof(buffer) - 1, &read, nullptr);
    text.assign(buffer, read);
  }
  DeleteFileW(path.c_str());
  return text;
}

}  // namespace

std::optional<EngineStats> TakeEngineStats(const std::wstring& path) {
  const std::optional<std::string> text = TakeFileText(path);
  if (!text) return std::nullopt;
  EngineStats stats;
  if (std::sscanf(text->c_str(), "frames %llu seconds %lf first %lf", &stats.frames, &stats.seconds,
                  &stats.first) != 3) {
    return std::nullopt;
  }
  return stats;
}

std::optional<EngineStageTimes> TakeEngineStageTimes(const std::wstring& path) {
  const std::optional<std::string> text = TakeFileText(path);
  if (!text) return std::nullopt;
  EngineStageTimes times;
  // The share redrawn came later: a file without it still gives the times.
  if (std::sscanf(text->c_str(), "render %lf scale %lf texts %lf show %lf redrawn %lf",
                  &times.renderMs, &times.scaleMs, &times.textsMs, &times.showMs,
                  &times.redrawnShare) < 4) {
    return std::nullopt;
  }
  return times;
}

}  // namespace halvorine::test
