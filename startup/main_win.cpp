// The program's entry: one instance, the switch, the settings, then one call per mode.
#include <windows.h>

#include "common/app_texts.h"
#include "common/win_handles.h"
#include "config_window/form1_win.h"
#include "settings/registry_store_win.h"
#include "startup/engine_command.h"
#include "startup/failure_reports.h"
#include "startup/launcher_win.h"
#include "startup/preview_win.h"
#include "startup/screensaver_switch.h"
#include "startup/single_instance_win.h"
#include "startup/system_message_win.h"

namespace halvorine {
namespace {

constexpr UINT kPreviewLifetimeMs = 100;
constexpr int kEngineWindowStyle = SW_SHOWNORMAL;

void RunConfiguration(HINSTANCE instance, const LoadedSettings& settings) {
  const LockedFields locked = settings.locked;
  const HWND form = CreateForm1(
      instance, settings.record,
      [locked](const SettingsRecord& edited) {
        const SavedTo savedTo = SaveSettings(edited, locked);
        if (savedTo == SavedTo::MachineHiddenByUser) {
          // Stored, so the window closes; but this user would go on seeing their older settings.
          MessageBoxW(GetActiveWindow(), kUserSettingsKeptText, kAppTitle, MB_OK | MB_ICONWARNING);
        }
        return savedTo != SavedTo::Nowhere;
      },
      locked);
  if (form == nullptr) return;
  ShowForm1(form);
  RunForm1(form);
}

void RunEngine(const LoadedSettings& settings) {
  const ScreenSize screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const std::wstring command = BuildEngineCommand(settings.rootDir, settings.record, screen);
  LaunchAndWait(EnginePath(settings.rootDir), command, kEngineWindowStyle);
}

}  // namespace
}  // namespace halvorine

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace halvorine;
  const InstanceClaim instanceClaim = ClaimSingleInstance();
  if (instanceClaim.anotherRuns) return 0;

  const ScreensaverMode mode = ModeFromArguments(ArgumentText(GetCommandLineW()));
  // Every mode needs an installed program and readable settings, even those that use no setting.
  const LoadResult loaded = LoadSettings();
  const std::wstring reason =
      loaded.status == LoadStatus::Unreadable ? SystemMessage(loaded.error) : std::wstring();
  if (const std::optional<std::wstring> failure = LoadFailureText(loaded.status, reason)) {
    // The missing-install message has always been shown without an icon.
    const UINT icon = loaded.status == LoadStatus::NotInstalled ? 0 : MB_ICONEXCLAMATION;
    MessageBoxW(nullptr, failure->c_str(), kAppTitle, MB_OK | icon);
    return 0;
  }

  switch (mode) {
    case ScreensaverMode::Preview:
      RunPreview(SetTimer(nullptr, 0, kPreviewLifetimeMs, nullptr));
      break;
    case ScreensaverMode::Configure:
      RunConfiguration(instance, loaded.settings);
      break;
    case ScreensaverMode::ChangePassword:
      MessageBeep(MB_OK);
      break;
    case ScreensaverMode::Run:
      RunEngine(loaded.settings);
      break;
  }
  return 0;
}
