// The system's power reports to a window, read into the show's power events.
#pragma once

#include <windows.h>

#include <optional>

#include "engine/show/show_schedule.h"

namespace ulvo {

// Registers `window` for the reports of display state and battery saver; each report comes as
// WM_POWERBROADCAST, the current state once at once. Unregisters when destroyed.
class PowerNotifications {
 public:
  explicit PowerNotifications(HWND window);
  ~PowerNotifications();
  PowerNotifications(const PowerNotifications&) = delete;
  PowerNotifications& operator=(const PowerNotifications&) = delete;

 private:
  HPOWERNOTIFY display_ = nullptr;
  HPOWERNOTIFY batterySaver_ = nullptr;
};

// The event a WM_POWERBROADCAST carries, or none for the reports the show does not follow.
std::optional<PowerEvent> ReadPowerBroadcast(WPARAM wParam, LPARAM lParam);

}  // namespace ulvo
