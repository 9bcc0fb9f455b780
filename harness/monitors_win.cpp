// The monitors of a session whose display can change them.
#include "harness/monitors_win.h"

#include <cstdlib>

#include "common/win_handles.h"
#include "harness/process_win.h"
#include "harness/programs_win.h"

namespace halvorine::test {

std::string RequestMonitors(const std::string& layout, DWORD timeoutMs) {
  // The session takes requests through a file: written aside, then renamed into place, so it is
  // never read half written. It is removed once the display has the monitors.
  const char* unixPath = std::getenv("HALVORINE_MONITORS_REQUEST");
  if (unixPath == nullptr) return "not in a session with monitors: run it in one";
  // Wine learns of a change through its desktop process, which is started with the first call
  // for the desktop window: a change made before that would go unnoticed.
  if (GetDesktopWindow() == nullptr) return "no desktop window";
  const std::wstring request = WindowsPath(unixPath);
  const std::wstring aside = request + L".new";
  {
    const win::UniqueFile file(
        CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), layout.data(), static_cast<DWORD>(layout.size()), &written,
                            nullptr)) {
      return "cannot write the request";
    }
  }
  if (!MoveFileExW(aside.c_str(), request.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return "cannot place the request";
  }
  if (!WaitFor(timeoutMs,
               [&] { return GetFileAttributesW(request.c_str()) == INVALID_FILE_ATTRIBUTES; })) {
    return "the session did not take the request";
  }
  return {};
}

RECT VirtualScreenRect() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
          top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace halvorine::test
