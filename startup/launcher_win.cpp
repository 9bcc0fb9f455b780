// The engine launcher.
#include "startup/launcher_win.h"

#include <vector>

#include "common/app_texts.h"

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

LaunchOutcome StartAndWait(const std::wstring& appPath, const std::wstring& commandLine,
                           int windowStyle) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(windowStyle);
  PROCESS_INFORMATION process = {};
  // CreateProcess may write into the command line buffer.
  std::vector<wchar_t> mutableCommand(commandLine.begin(), commandLine.end());
  mutableCommand.push_back(L'\0');
  // The application name pins the executable: no quote in the install root can redirect the start.
  if (!CreateProcessW(appPath.c_str(), mutableCommand.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    const DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
               ? LaunchOutcome::EngineMissing
               : LaunchOutcome::StartFailed;
  }
  CloseHandle(process.hThread);
  WaitPumpingMessages(process.hProcess);
  CloseHandle(process.hProcess);
  return LaunchOutcome::Exited;
}

void LaunchAndWait(const std::wstring& appPath, const std::wstring& commandLine, int windowStyle) {
  if (StartAndWait(appPath, commandLine, windowStyle) == LaunchOutcome::EngineMissing) {
    MessageBoxW(nullptr, kEngineMissingText, kAppTitle, MB_OK | MB_ICONEXCLAMATION);
  }
}

}  // namespace halvorine
