// The engine launcher.
#include "startup/launcher_win.h"

#include <vector>

#include "common/user_message_win.h"
#include "common/win_handles.h"
#include "startup/failure_reports.h"
#include "startup/system_message_win.h"

namespace halvorine {

namespace {

void DispatchPendingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A quit request does not end the wait: the program lives as long as the engine.
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void WaitPumpingMessages(HANDLE process) {
  for (;;) {
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(1, &process, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 + 1) {
      DispatchPendingMessages();
      continue;
    }
    // The process ended, or the handle can no longer be waited on.
    return;
  }
}

}  // namespace

LaunchResult StartAndWait(const std::wstring& appPath, const std::wstring& commandLine,
                          int windowStyle) {
  // A program's path must fit MAX_PATH to be started; say so rather than let the start fail in a
  // way that reads like a missing file.
  if (appPath.size() >= MAX_PATH) return {LaunchOutcome::StartFailed, ERROR_FILENAME_EXCED_RANGE};
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(windowStyle);
  PROCESS_INFORMATION info = {};
  // CreateProcess may write into the command line buffer.
  std::vector<wchar_t> mutableCommand(commandLine.begin(), commandLine.end());
  mutableCommand.push_back(L'\0');
  // The application name pins the executable: no quote in the install root can redirect the start.
  if (!CreateProcessW(appPath.c_str(), mutableCommand.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return {missing ? LaunchOutcome::EngineMissing : LaunchOutcome::StartFailed, error};
  }
  const win::ProcessHandles engine = win::ProcessHandles::Adopt(info);
  WaitPumpingMessages(engine.process.get());
  return {LaunchOutcome::Exited};
}

void LaunchAndWait(const std::wstring& appPath, const std::wstring& commandLine, int windowStyle) {
  const LaunchResult result = StartAndWait(appPath, commandLine, windowStyle);
  const std::wstring reason =
      result.outcome == LaunchOutcome::StartFailed ? SystemMessage(result.error) : std::wstring();
  if (const auto message = EngineStartReport(result.outcome, appPath, reason)) {
    ShowUserMessage(nullptr, *message);
  }
}

}  // namespace halvorine
