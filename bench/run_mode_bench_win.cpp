// Benchmark of run mode: the module's processor time while the engine runs, its start-up
// delay and its peak memory, beside a reference busy-polling wait. Prints figures; asserts nothing.
#include <windows.h>
// After windows.h, which defines its types.
#include <psapi.h>

#include <cstdio>
#include <string>

#include "bench/process_times_win.h"
#include "harness/process_win.h"
#include "harness/programs_win.h"

namespace {

using halvorine::bench::ProcessorSeconds;
using halvorine::test::Process;

constexpr DWORD kEngineLifetimeMs = 4000;

double NowSeconds() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct EngineControl {
  std::wstring recordPath = halvorine::test::TempFilePath(L"bench-record");
  std::wstring releaseName = L"HalvorineBenchRelease" + std::to_wstring(GetCurrentProcessId());
  halvorine::win::UniqueHandle release{CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str())};

  EngineControl() {
    DeleteFileW(recordPath.c_str());
    SetEnvironmentVariableW(L"FAKE_ENGINE_RECORD", recordPath.c_str());
    SetEnvironmentVariableW(L"FAKE_ENGINE_RELEASE", releaseName.c_str());
  }
  ~EngineControl() {
    SetEvent(release.get());
    DeleteFileW(recordPath.c_str());
  }
  // Polls every millisecond, not at the tests' pace: the start-up delay is a figure here.
  bool WaitStarted(DWORD timeoutMs) const {
    const halvorine::test::Deadline deadline(timeoutMs);
    while (GetFileAttributesW(recordPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
      if (deadline.Passed()) return false;
      Sleep(1);
    }
    return true;
  }
};

// A thread: lets the engine end after its lifetime. A named WINAPI function, as 32-bit Windows
// calls threads with the stdcall convention that a lambda does not have.
DWORD WINAPI ReleaseAfterLifetime(void* event) {
  Sleep(kEngineLifetimeMs);
  SetEvent(static_cast<HANDLE>(event));
  return 0;
}

// The busy wait that run mode once used: query, let messages through twice, yield, repeat.
double BusyPollingProcessorShare() {
  EngineControl engine;
  const std::wstring path = halvorine::test::FakeEngineDir() + L"\\Ulvo.exe";
  Process child = halvorine::test::StartProgram(path, L"/s");
  const halvorine::win::UniqueHandle handle(
      OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, child.id()));
  const double cpuBefore = ProcessorSeconds(GetCurrentProcessId());
  const double start = NowSeconds();
  const halvorine::win::UniqueHandle releaser(
      CreateThread(nullptr, 0, ReleaseAfterLifetime, engine.release.get(), 0, nullptr));
  DWORD code = STILL_ACTIVE;
  BOOL ok = TRUE;
  do {
    ok = GetExitCodeProcess(handle.get(), &code);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(0);
  } while (ok == 1 && code == STILL_ACTIVE);
  const double wall = NowSeconds() - start;
  const double cpu = ProcessorSeconds(GetCurrentProcessId()) - cpuBefore;
  WaitForSingleObject(releaser.get(), INFINITE);
  return 100.0 * cpu / wall;
}

}  // namespace

int main() {
  halvorine::test::DeleteSettingsKey();
  halvorine::test::DeleteSettingsKey(halvorine::test::Layer::User);
  halvorine::test::StoreSetting(L"Root", halvorine::test::FakeEngineDir());

  constexpr int kRuns = 3;
  double startDelayMs = 0, cpuShare = 0, peakMemoryKiB = 0;
  for (int run = 0; run < kRuns; ++run) {
    EngineControl engine;
    const double launched = NowSeconds();
    Process module = halvorine::test::StartModule(L"/s");
    if (!module.started() || !engine.WaitStarted(20000)) {
      std::printf("the module did not start the engine\n");
      return 1;
    }
    const double engineStarted = NowSeconds();
    // Only the wait counts: the module's own start-up is over once the engine runs.
    const double cpuAtEngineStart = ProcessorSeconds(module.id());
    Sleep(kEngineLifetimeMs);
    const double cpu = ProcessorSeconds(module.id()) - cpuAtEngineStart;
    const double wall = NowSeconds() - engineStarted;
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    const halvorine::win::UniqueHandle query(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, module.id()));
    if (query && GetProcessMemoryInfo(query.get(), &memory, sizeof(memory))) {
      peakMemoryKiB += static_cast<double>(memory.PeakWorkingSetSize) / 1024.0;
    }
    SetEvent(engine.release.get());
    module.WaitExit(20000);
    startDelayMs += (engineStarted - launched) * 1000.0;
    cpuShare += 100.0 * cpu / wall;
  }
  std::printf("run mode, mean of %d runs with the engine alive %.1f s:\n", kRuns,
              kEngineLifetimeMs / 1000.0);
  std::printf(
      "  module processor time while the engine runs: %.2f%% of the run time (goal: under 1%%)\n",
      cpuShare / kRuns);
  std::printf("  module start to engine start: %.0f ms\n", startDelayMs / kRuns);
  std::printf("  module peak working set: %.0f KiB\n", peakMemoryKiB / kRuns);
  std::printf(
      "reference busy-polling wait (Sleep(0) loop) over the same engine: %.1f%% of one core\n",
      BusyPollingProcessorShare());
  halvorine::test::DeleteSettingsKey();
  return 0;
}
