// The program's entry: one instance, the switch, the settings, then one call per mode.
#include <windows.h>

#include "common/app_texts.h"
#include "common/win_handles.h"
#include "config_window/form1_win.h"
#include "settings/registry_store_win.h"
#include "startup/engine_command.h"
#include "startup/launcher_win.h"
#include "startup/screensaver_switch.h"

namespace halvorine {
namespace {

// Named per session, so the check holds whatever name or path Windows starts the file under.
constexpr wchar_t kInstanceMutexName[] = L"Local\\Corvandel.Halvorine.Screensaver";
constexpr UINT kPreviewLifetimeMs = 100;
constexpr int kEngineWindowStyle = SW_SHOWNORMAL;

// Marks this instance for as long as the process lives; empty when another instance runs.
win::UniqueHandle ClaimSingleInstance() {
  win::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kInstanceMutexName));
  if (GetLastError() == ERROR_ALREADY_EXISTS) mutex.reset();
  return mutex;
}

// Preview draws nothing: it lives until the first tick of a timer.
void RunPreview() {
  const UINT_PTR timer = SetTimer(nullptr, 0, kPreviewLifetimeMs, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == timer) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, timer);
}

void RunConfiguration(HINSTANCE instance, const SettingsRecord& record) {
  const HWND form = CreateForm1(instance, record, [](const SettingsRecord& edited) {
    return SaveSettings(edited) != SavedTo::Nowhere;
  });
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
  const win::UniqueHandle instanceMark = ClaimSingleInstance();
  if (!instanceMark) return 0;

  const ScreensaverMode mode = ModeFromArguments(ArgumentText(GetCommandLineW()));
  // Every mode needs an installed program, even those that use no setting.
  const std::optional<LoadedSettings> settings = LoadSettings();
  if (!settings) {
    MessageBoxW(nullptr, kMissingInstallText, kAppTitle, MB_OK);
    return 0;
  }

  switch (mode) {
    case ScreensaverMode::Preview:
      RunPreview();
      break;
    case ScreensaverMode::Configure:
      RunConfiguration(instance, settings->record);
      break;
    case ScreensaverMode::ChangePassword:
      MessageBeep(MB_OK);
      break;
    case ScreensaverMode::Run:
      RunEngine(*settings);
      break;
  }
  return 0;
}
