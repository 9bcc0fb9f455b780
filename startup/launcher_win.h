// Starting the engine and waiting for it to end.
#pragma once

#include <windows.h>

#include <string>

#include "startup/engine_command.h"

namespace halvorine {

struct LaunchResult {
  LaunchOutcome outcome;
  DWORD error = ERROR_SUCCESS;  // the system's error code when the start failed
};

// Starts exactly `appPath` with `commandLine` and the show state, then waits for the process
// to end while dispatching this thread's window messages. Costs no processor time while waiting.
LaunchResult StartAndWait(const std::wstring& appPath, const std::wstring& commandLine,
                          int windowStyle);

// Runs the engine and shows the message of a start that failed. Returns once the engine has ended
// or the message has been dismissed.
void LaunchAndWait(const std::wstring& appPath, const std::wstring& commandLine, int windowStyle);

}  // namespace halvorine
