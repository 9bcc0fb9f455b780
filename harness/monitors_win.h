// The monitors: the screen they make together, and other monitors asked of a session whose
// display can change them (scripts/wine/wine-session.sh).
#pragma once

#include <windows.h>

#include <string>

namespace halvorine::test {

// Asks the session for the monitors in `layout`, in the session's form (for example
// "1280x1024+0+0*,1024x768-1024+0"), and waits until its display has taken the request. Returns
// what went wrong, or nothing. Windows reports the new monitors a moment later: the caller waits
// for what it needs to see.
std::string RequestMonitors(const std::string& layout, DWORD timeoutMs);

// Every monitor together, in screen coordinates.
RECT VirtualScreenRect();

}  // namespace halvorine::test
