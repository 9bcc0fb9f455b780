// Driving another program from outside: starting it, waiting for it with one deadline policy,
// finding its windows. Shared by the Windows tests and the benchmarks.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/win_handles.h"

namespace halvorine::test {

// The time to allow for a wait on another program: `timeoutMs`, multiplied by the whole number in
// HALVORINE_TEST_TIME_SCALE when set (CTest sets it for the runs against the 32-bit build, which
// runs under user-mode emulation here; the program then says so once).
DWORD Allowance(DWORD timeoutMs);

// The end of a wait for another program, `timeoutMs` from now with the allowance applied. Every
// wait of a test goes through it or WaitFor, so a slow build is given its time everywhere.
class Deadline {
 public:
  explicit Deadline(DWORD timeoutMs);
  bool Passed() const { return GetTickCount64() >= end_; }
  // What is left, for one system wait (WaitForSingleObject and the like); zero once passed.
  DWORD RemainingMs() const;

 private:
  ULONGLONG end_;
};

inline constexpr DWORD kPollMs = 20;

// The one polling wait: asks `probe` until its answer tests true or the deadline has passed, and
// returns the last answer (a window, an optional, a flag). It asks once more when the time is up,
// so that a step that ended while this thread slept is still seen.
template <typename Probe>
auto WaitFor(DWORD timeoutMs, Probe&& probe) -> decltype(probe()) {
  const Deadline deadline(timeoutMs);
  for (;;) {
    const bool last = deadline.Passed();
    auto answer = probe();
    if (answer || last) return answer;
    Sleep(kPollMs);
  }
}

class Process {
 public:
  Process() = default;
  Process(HANDLE process, DWORD id) : handle_(process), id_(id) {}
  Process(Process&& other) noexcept = default;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();  // kills a process still running, so a failed test leaves nothing behind

  bool started() const { return static_cast<bool>(handle_); }
  DWORD id() const { return id_; }
  // For queries such as its memory; the handle stays owned here.
  HANDLE handle() const { return handle_.get(); }
  // The exit code once the process has ended within the time (with the allowance), or none.
  std::optional<DWORD> WaitExit(DWORD timeoutMs) const;

 private:
  void Stop();
  win::UniqueHandle handle_;
  DWORD id_ = 0;
};

// Starts a program with `arguments` after its quoted path; a start that Wine itself lost is tried
// again.
Process StartProgram(const std::wstring& path, const std::wstring& arguments);

// Top-level windows of a process; visible ones only when asked.
std::vector<HWND> WindowsOfProcess(DWORD processId, bool visibleOnly);
// Waits until the process has a visible top-level window of the class (any class when empty).
HWND WaitForWindow(DWORD processId, const std::wstring& className, DWORD timeoutMs);
// The same for a process started here, but gives up as soon as it has ended without one.
HWND WaitForWindow(const Process& process, const std::wstring& className, DWORD timeoutMs);
std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);

}  // namespace halvorine::test
