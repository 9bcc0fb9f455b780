// The GUIDs are our own copies: mingw's headers lack the battery saver's.
#include "engine/shell/power_win.h"

#include <cstring>

namespace ulvo {
namespace {

// Battery saver on or off; not in every SDK's headers.
constexpr GUID kPowerSavingStatus = {
    0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};
constexpr GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace

PowerNotifications::PowerNotifications(HWND window)
    : display_(RegisterPowerSettingNotification(window, &kConsoleDisplayState,
                                                DEVICE_NOTIFY_WINDOW_HANDLE)),
      batterySaver_(RegisterPowerSettingNotification(window, &kPowerSavingStatus,
                                                     DEVICE_NOTIFY_WINDOW_HANDLE)) {}

PowerNotifications::~PowerNotifications() {
  if (display_ != nullptr) UnregisterPowerSettingNotification(display_);
  if (batterySaver_ != nullptr) UnregisterPowerSettingNotification(batterySaver_);
}

std::optional<PowerEvent> ReadPowerBroadcast(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case PBT_APMSUSPEND:
      return PowerEvent{PowerEvent::Kind::Suspend};
    // Windows sends the automatic resume on every wake, and the other one as well when it
    // knows that a user is there.
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMESUSPEND:
      return PowerEvent{PowerEvent::Kind::Resume};
    case PBT_POWERSETTINGCHANGE:
      break;
    default:
      return std::nullopt;
  }
  const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
  if (setting == nullptr || setting->DataLength < sizeof(DWORD)) return std::nullopt;
  DWORD value;
  std::memcpy(&value, setting->Data, sizeof(value));
  if (SameGuid(setting->PowerSetting, kConsoleDisplayState)) {
    return PowerEvent{PowerEvent::Kind::Display, DisplayPowerFromReport(value)};
  }
  if (SameGuid(setting->PowerSetting, kPowerSavingStatus)) {
    return PowerEvent{PowerEvent::Kind::BatterySaver, DisplayPower::On, value != 0};
  }
  return std::nullopt;
}

}  // namespace ulvo
