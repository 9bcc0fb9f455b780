// Starting the engine and waiting for it to end.
#pragma once

#include <windows.h>

#include <string>

#include "common/win_handles.h"
#include "startup/launch_outcome.h"

namespace halvorine {

struct LaunchResult {
  LaunchOutcome outcome;
  DWORD error = ERROR_SUCCESS;  // the system's error code when the start failed
};

// A job object that ends every process in it when its last handle closes, so that whatever is
// put in it cannot outlive this program, however this program ends. Empty when the system refuses.
win::UniqueHandle MakeKillOnCloseJob();

// Starts exactly `appPath` with `commandLine` and the show state, then waits for the process
// to end while dispatching this thread's window messages. Costs no processor time while waiting.
// The process runs its first instruction inside `job` when it is given and takes the process;
// otherwise it runs outside any job of ours, and is waited for the same way.
LaunchResult StartAndWait(const std::wstring& appPath, const std::wstring& commandLine,
                          int windowStyle, HANDLE job);

// Runs the engine in a job that ends it with this program, and waits for it to end. A start that
// failed is returned for the caller to report.
LaunchResult LaunchAndWait(const std::wstring& appPath, const std::wstring& commandLine,
                           int windowStyle);

}  // namespace halvorine
