// The program's entry: one instance, the switch, the settings, then one call per mode.
#include <windows.h>

#include "common/user_message_win.h"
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
#include "startup/windows_bits_win.h"

namespace halvorine {
namespace {

constexpr UINT kPreviewLifetimeMs = 100;
constexpr int kEngineWindowStyle = SW_SHOWNORMAL;

void RunConfiguration(HINSTANCE instance, const LoadedSettings& settings) {
  const LockedFields locked = settings.locked;
  const HWND form = CreateForm1(
      instance, settings.record,
      [locked](const SettingsRecord& edited) { return SaveReport(SaveSettings(edited, locked)); },
      locked);
  if (form == nullptr) return;
  ShowForm1(form);
  RunForm1(form);
}

void RunEngine(const LoadedSettings& settings) {
  const ScreenSize screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const EngineCommand engine = BuildEngineCommand(settings.rootDir, settings.record, screen);
  const LaunchResult launched = LaunchAndWait(engine.path, engine.commandLine, kEngineWindowStyle);
  // The system's reason only matters for a start that failed for another reason than a missing
  // file.
  const std::wstring reason = launched.outcome == LaunchOutcome::StartFailed
                                  ? SystemMessage(launched.error)
                                  : std::wstring();
  if (const auto message = EngineStartReport(launched.outcome, engine.path, reason)) {
    ShowUserMessage(nullptr, *message);
  }
}

}  // namespace
}  // namespace halvorine

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace halvorine;
  // No DLL from the current or the program's folder, where anyone may have put one.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  const InstanceClaim instanceClaim = ClaimSingleInstance();
  if (instanceClaim.anotherRuns) return 0;

  const ScreensaverMode mode = ModeFromArguments(ArgumentText(GetCommandLineW()));
  // Every mode needs an installed program and readable settings, even those that use no setting.
  const LoadResult loaded = LoadSettings();
  // The reason and the key's name only matter for a report, so only a failed load asks for them.
  std::wstring reason;
  std::wstring machineKey;
  if (loaded.status == LoadStatus::Unreadable) {
    reason = SystemMessage(loaded.error);
    const RegistryView machineView =
        kMachineSettings.view == KEY_WOW64_32KEY ? RegistryView::Bits32 : RegistryView::Own;
    machineKey = MachineKeyShownName(kMachineSettings.path, machineView, ThisWindowsBits());
  }
  if (const auto failure = LoadReport(loaded.status, reason, machineKey)) {
    ShowUserMessage(nullptr, *failure);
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
