// Every wait is stretched by HALVORINE_TEST_TIME_SCALE, read once, for builds run under emulation.
#include "harness/process_win.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace halvorine::test {

DWORD Allowance(DWORD timeoutMs) {
  static const DWORD scale = [] {
    wchar_t value[16] = L"";
    const DWORD length = GetEnvironmentVariableW(L"HALVORINE_TEST_TIME_SCALE", value, 16);
    const long parsed = length > 0 && length < 16 ? std::wcstol(value, nullptr, 10) : 1;
    const DWORD factor = parsed > 1 ? static_cast<DWORD>(parsed) : 1;
    if (factor > 1) {
      std::printf(
          "waits for other programs are allowed %lu times as long: their build runs under "
          "user-mode emulation here\n",
          static_cast<unsigned long>(factor));
    }
    return factor;
  }();
  if (timeoutMs == INFINITE || timeoutMs > INFINITE / scale - 1) return timeoutMs;
  return timeoutMs * scale;
}

Deadline::Deadline(DWORD timeoutMs) : end_(GetTickCount64() + Allowance(timeoutMs)) {}

DWORD Deadline::RemainingMs() const {
  const ULONGLONG now = GetTickCount64();
  return now >= end_ ? 0 : static_cast<DWORD>(end_ - now);
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Stop();
    handle_ = std::move(other.handle_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Process::~Process() { Stop(); }

void Process::Stop() {
  if (!handle_) return;
  if (WaitForSingleObject(handle_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(handle_.get(), 1);
    // Gone before anything else starts: a module that still ran would hold the single-instance
    // mark and turn the next start into a silent exit.
    if (!WaitExit(20000)) {
      std::fprintf(stderr, "process %lu did not end when stopped\n",
                   static_cast<unsigned long>(id_));
    }
  }
  handle_.reset();
}

std::optional<DWORD> Process::WaitExit(DWORD timeoutMs) const {
  if (!handle_ ||
      WaitForSingleObject(handle_.get(), Deadline(timeoutMs).RemainingMs()) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(handle_.get(), &code);
  return code;
}

Process StartProgram(const std::wstring& path, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + path + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  // Wine answers ERROR_INTERNAL_ERROR when the new process died while Wine was still setting it
  // up, before any of the program's own code ran; now and then on a loaded machine. That says
  // nothing about the program, so such a start is tried again, and said so.
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &info)) {
      win::ProcessHandles started = win::ProcessHandles::Adopt(info);
      return Process(started.process.release(), started.id);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == kAttempts) {
      std::fprintf(stderr, "%ls could not be started: error %lu\n", commandLine.c_str(), error);
      return {};
    }
    std::fprintf(stderr, "%ls died while Wine was starting it (error %lu); starting it again\n",
                 commandLine.c_str(), error);
  }
}

namespace {
struct WindowQuery {
  DWORD processId;
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto* query = reinterpret_cast<WindowQuery*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == query->processId && (!query->visibleOnly || IsWindowVisible(window))) {
    query->found.push_back(window);
  }
  return TRUE;
}
}  // namespace

std::vector<HWND> WindowsOfProcess(DWORD processId, bool visibleOnly) {
  WindowQuery query{processId, visibleOnly, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

namespace {
HWND VisibleWindowOfClass(DWORD processId, const std::wstring& className) {
  for (HWND window : WindowsOfProcess(processId, true)) {
    if (className.empty() || ClassName(window) == className) return window;
  }
  return nullptr;
}
}  // namespace

HWND WaitForWindow(DWORD processId, const std::wstring& className, DWORD timeoutMs) {
  return WaitFor(timeoutMs, [&] { return VisibleWindowOfClass(processId, className); });
}

HWND WaitForWindow(const Process& process, const std::wstring& className, DWORD timeoutMs) {
  // Empty while the window may still come; an empty window once the process has ended.
  return WaitFor(timeoutMs,
                 [&]() -> std::optional<HWND> {
                   if (HWND window = VisibleWindowOfClass(process.id(), className)) return window;
                   if (process.WaitExit(0)) return HWND{};
                   return std::nullopt;
                 })
      .value_or(nullptr);
}

std::wstring WindowText(HWND window) {
  wchar_t text[2048] = L"";
  // WM_GETTEXT, not GetWindowText: it reads the control's text across processes too.
  SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      5000, nullptr);
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = L"";
  GetClassNameW(window, name, 256);
  return name;
}

}  // namespace halvorine::test
