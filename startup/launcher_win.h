// Starting the engine and waiting for it to end.
#pragma once

#include <windows.h>

#include <string>

namespace halvorine {

enum class LaunchOutcome { Exited, EngineMissing, StartFailed };

// Starts exactly `appPath` with `commandLine` and the show state, then waits for the process
// to end while dispatching this thread's window messages. Costs no processor time while waiting.
LaunchOutcome StartAndWait(const std::wstring& appPath, const std::wstring& commandLine,
                           int windowStyle);

// Runs the engine; a missing engine executable is reported to the user with one message box.
void LaunchAndWait(const std::wstring& appPath, const std::wstring& commandLine, int windowStyle);

}  // namespace halvorine
