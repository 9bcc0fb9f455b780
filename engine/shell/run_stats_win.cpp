// The statistics file, in the format ulvo_contract.h gives.
#include "engine/shell/run_stats_win.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "common/win_handles.h"
#include "engine/contract/ulvo_contract.h"

namespace ulvo {
namespace {

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  return (length > 0 && length < MAX_PATH) ? std::wstring(buffer, length) : std::wstring();
}

}  // namespace

void WriteToFileNamedBy(const wchar_t* name, const char* text, int length) {
  const std::wstring path = Environment(name);
  if (path.empty() || length <= 0) return;
  const halvorine::win::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), text, static_cast<DWORD>(length), &written, nullptr);
}

void WriteStats(std::uint64_t frames, double seconds, double firstFrame) {
  char text[128];
  const int length = std::snprintf(text, sizeof(text), "frames %llu\nseconds %.3f\nfirst %.3f\n",
                                   static_cast<unsigned long long>(frames), seconds, firstFrame);
  WriteToFileNamedBy(kStatsFileVariable, text, length);
}

}  // namespace ulvo
