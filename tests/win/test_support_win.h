// Helpers for the Windows tests: paths of the built programs, the settings key, child processes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/win_handles.h"
#include "settings/registry_store_win.h"

namespace halvorine::test {

// A Unix path of the build as Wine sees it, on drive Z:.
std::wstring WindowsPath(const char* unixPath);
// The programs a test drives from outside, of the build under test (64-bit or 32-bit), named at
// run time by the test's environment: HALVORINE_TEST_MODULE (the module),
// HALVORINE_TEST_FAKE_ENGINE_DIR (the folder of the fixture engine), HALVORINE_TEST_ENGINE_DIR (the
// folder of the reference engine). A test program started without the one it needs stops with a
// message.
std::wstring ModulePath();
std::wstring FakeEngineDir();
std::wstring EngineDir();
std::wstring TestOutputDir();

// The two settings keys: the machine's, in the view the module uses, and the user's own.
enum class Layer { Machine, User };

// The settings key, removed and written directly.
void DeleteSettingsKey(Layer layer = Layer::Machine);
void StoreSetting(const std::wstring& name, const std::wstring& text, Layer layer = Layer::Machine);
void StoreRaw(const std::wstring& name, DWORD type, const void* data, DWORD size,
              Layer layer = Layer::Machine);
bool SettingsKeyExists(Layer layer = Layer::Machine);
// Every value under the settings key as name -> (type, data bytes).
struct RawValue {
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const RawValue&) const = default;
};
std::vector<std::pair<std::wstring, RawValue>> SettingsKeyValues(Layer layer = Layer::Machine);

// Makes a key (created when missing) readable but not writable for everyone, as the machine's
// settings key is for a user without administrator rights; the key's own security comes back
// when this ends. The right to change the security stays, so that it can be given back.
class ReadOnlyKey {
 public:
  explicit ReadOnlyKey(Layer layer);
  explicit ReadOnlyKey(const RegistryKeyName& key);
  ReadOnlyKey(const ReadOnlyKey&) = delete;
  ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;
  ~ReadOnlyKey();
  bool applied() const { return applied_; }

 private:
  RegistryKeyName key_;
  std::vector<BYTE> original_;  // the key's own security descriptor (its access list)
  bool applied_ = false;
};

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
  // The exit code once the process has ended within the time (with the allowance), or none.
  std::optional<DWORD> WaitExit(DWORD timeoutMs) const;

 private:
  void Stop();
  win::UniqueHandle handle_;
  DWORD id_ = 0;
};

// Starts a program with `arguments` after its quoted path.
Process StartProgram(const std::wstring& path, const std::wstring& arguments);
Process StartModule(const std::wstring& arguments);

// Top-level windows of a process; visible ones only when asked.
std::vector<HWND> WindowsOfProcess(DWORD processId, bool visibleOnly);
// Waits until the process has a visible top-level window of the class (any class when empty).
HWND WaitForWindow(DWORD processId, const std::wstring& className, DWORD timeoutMs);
std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
// The text of a standard message box (its static text control).
std::wstring MessageBoxText(HWND box);
// Presses the box's OK button.
void PressMessageBoxOk(HWND box);

// Brings the window to the front and presses and releases the key through the system's input
// queue, as a user would. Returns whether both events were queued.
bool SendKeyPress(HWND window, WORD key);

// Whether a message box shows an icon beside its text.
bool MessageBoxHasIcon(HWND box);

// A temporary file path under the test output folder, unique per call.
std::wstring TempFilePath(const std::wstring& stem);
// Reads a UTF-16 text file; empty when missing.
std::optional<std::wstring> ReadTextFile(const std::wstring& path);

}  // namespace halvorine::test
