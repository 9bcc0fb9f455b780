// Benchmark: the engine's frame rate and processor use per setting; prints figures, judges nothing.
//
// Usage: engine_bench [seconds per case] [path of Ulvo.exe]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/process_times_win.h"
#include "engine/engine_window.h"

namespace {

using halvorine::bench::ProcessorSeconds;

struct Case {
  const wchar_t* name;
  const wchar_t* tail;  // after " /s"
};

// FPS counter and comments on in every case, since those are what a user sees by default.
constexpr Case kCases[] = {
    {L"800x600", L"800x600-1001000"},
    {L"800x600 low CPU", L"800x600-1101000"},
    {L"800x600 blur+aa", L"800x600-1001110"},
    {L"800x600 blur+aa low CPU", L"800x600-1101110"},
    {L"1600x1200 blur+aa", L"1600x1200-1001110"},
    {L"1600x1200 blur+aa low CPU", L"1600x1200-1101110"},
};

std::wstring DefaultEnginePath() {
  std::wstring path = L"Z:" ULVO_EXE_PATH;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchEngineWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64];
  if (owner == search->processId && GetClassNameW(window, name, 64) > 0 &&
      std::wstring(name) == ulvo::kEngineWindowClass) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindEngineWindow(DWORD processId) {
  Search search{processId, nullptr};
  EnumWindows(MatchEngineWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

double Seconds() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool ReadStats(const std::wstring& path, unsigned long long& frames, double& seconds) {
  FILE* file = _wfopen(path.c_str(), L"r");
  if (file == nullptr) return false;
  const bool ok = std::fscanf(file, "frames %llu seconds %lf", &frames, &seconds) == 2;
  std::fclose(file);
  return ok;
}

void RunCase(const Case& c, const std::wstring& enginePath, double measureSeconds,
             const std::wstring& statsPath) {
  DeleteFileW(statsPath.c_str());
  std::wstring command = L"\"" + enginePath + L"\" /s" + c.tail;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(enginePath.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    std::wprintf(L"%-28ls cannot start the engine (error %lu)\n", c.name, GetLastError());
    return;
  }
  CloseHandle(process.hThread);
  HWND window = nullptr;
  // Up to a minute: under emulation a 32-bit engine takes long to lay out a large scene.
  for (int i = 0; i < 1200 && window == nullptr; ++i) {
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    window = FindEngineWindow(process.dwProcessId);
  }
  if (window == nullptr) {
    std::wprintf(L"%-28ls no engine window appeared\n", c.name);
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return;
  }
  Sleep(1000);  // past start-up and the first frames
  const double cpuBefore = ProcessorSeconds(process.dwProcessId);
  const double wallBefore = Seconds();
  Sleep(static_cast<DWORD>(measureSeconds * 1000));
  const double cpuAfter = ProcessorSeconds(process.dwProcessId);
  const double wallAfter = Seconds();
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hProcess);

  unsigned long long frames = 0;
  double runSeconds = 0;
  if (!ReadStats(statsPath, frames, runSeconds) || runSeconds <= 0) {
    std::wprintf(L"%-28ls no statistics written\n", c.name);
    return;
  }
  std::wprintf(L"%-28ls %7.1f fps %7.1f %% CPU  (%llu frames in %.1f s)\n", c.name,
               static_cast<double>(frames) / runSeconds,
               100.0 * (cpuAfter - cpuBefore) / (wallAfter - wallBefore), frames, runSeconds);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const double measureSeconds = argc > 1 ? std::wcstod(argv[1], nullptr) : 4.0;
  const std::wstring enginePath = argc > 2 ? argv[2] : DefaultEnginePath();
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring statsPath = std::wstring(temp) + L"ulvo_bench_stats.txt";
  SetEnvironmentVariableW(ulvo::kStatsFileVariable, statsPath.c_str());

  std::wprintf(
      L"engine: %ls\nmeasuring %.1f s per case; processor use summed over the engine's "
      L"threads, as a share of one processor\n\n",
      enginePath.c_str(), measureSeconds);
  for (const Case& c : kCases) RunCase(c, enginePath, measureSeconds, statsPath);
  DeleteFileW(statsPath.c_str());
  return 0;
}
