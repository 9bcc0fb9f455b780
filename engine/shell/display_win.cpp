// Monitor enumeration and the display's refresh rate.
#include "engine/shell/display_win.h"

#include <windows.h>

#include "common/win_handles.h"

namespace ulvo {
namespace {

// Gathers monitor rectangles through a system callback, which gets the caller's vector as its
// LPARAM, and reads the refresh rate from a device context.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT*, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    // Right and bottom are exclusive, so edges 1920 and 3840 give a width of 1920.
    reinterpret_cast<std::vector<Rect>*>(list)->push_back(
        {r.left, r.top, r.right - r.left, r.bottom - r.top});
  }
  // Returning TRUE keeps the enumeration going, even past a monitor that gave no information.
  return TRUE;
}

}  // namespace

std::vector<Rect> Monitors() {
  std::vector<Rect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {
    monitors.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  }
  return monitors;
}

int DisplayRefreshRate() {
  const halvorine::win::WindowDc screen(nullptr);
  return GetDeviceCaps(screen.get(), VREFRESH);
}

}  // namespace ulvo
