// The engine starts suspended, so that its first instruction already runs inside the job.
#include "startup/launcher_win.h"

#include <vector>

#include "common/win_handles.h"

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

win::UniqueHandle MakeKillOnCloseJob() {
  win::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return {};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof(limits))) {
    return {};
  }
  return job;
}

LaunchResult StartAndWait(const std::wstring& appPath, const std::wstring& commandLine,
                          int windowStyle, HANDLE job) {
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
  // Suspended, so that it is in the job before it runs a single instruction.
  if (!CreateProcessW(appPath.c_str(), mutableCommand.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &info)) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return {missing ? LaunchOutcome::EngineMissing : LaunchOutcome::StartFailed, error};
  }
  const win::ProcessHandles engine = win::ProcessHandles::Adopt(info);
  // Outside the job the engine may outlive this program, but a screensaver that refuses to run
  // over a job would be worse: it runs all the same.
  if (job != nullptr) AssignProcessToJobObject(job, engine.process.get());
  if (ResumeThread(engine.thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD error = GetLastError();
    TerminateProcess(engine.process.get(), ERROR_PROCESS_ABORTED);
    return {LaunchOutcome::StartFailed, error};
  }
  WaitPumpingMessages(engine.process.get());
  return {LaunchOutcome::Exited};
}

LaunchResult LaunchAndWait(const std::wstring& appPath, const std::wstring& commandLine,
                           int windowStyle) {
  // Lives as long as the wait, and ends the engine with this program if this program ends first.
  const win::UniqueHandle job = MakeKillOnCloseJob();
  return StartAndWait(appPath, commandLine, windowStyle, job.get());
}

}  // namespace halvorine
