// The program's entry: one instance, the switch, the hidden window, then one call per mode.
#include <windows.h>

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

[[noreturn]] void EndProgram() { ExitProcess(0); }

bool AnotherInstanceRunning() {
  // The handle stays open for the life of the process: it is what marks this instance.
  CreateMutexW(nullptr, FALSE, kInstanceMutexName);
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

void RunEngine(HWND form) {
  const std::wstring root = Form1RootDir(form);
  const ScreenSize screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const std::wstring command = BuildEngineCommand(root, ReadForm1Record(form), screen);
  LaunchAndWait(EnginePath(root), command, kEngineWindowStyle);
}

}  // namespace
}  // namespace halvorine

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace halvorine;
  if (AnotherInstanceRunning()) EndProgram();

  const ScreensaverMode mode = ModeFromArguments(ArgumentText(GetCommandLineW()));
  HWND form = CreateForm1(instance, {SettingsKeyReader(), SettingsKeyWriter(), EndProgram});
  if (form == nullptr) EndProgram();

  switch (mode) {
    case ScreensaverMode::Preview:
      StartForm1Timer(form, kPreviewLifetimeMs);
      break;
    case ScreensaverMode::Configure:
      ShowForm1(form);
      break;
    case ScreensaverMode::ChangePassword:
      MessageBeep(MB_OK);
      EndProgram();
    case ScreensaverMode::Run:
      RunEngine(form);
      EndProgram();
  }
  RunForm1MessageLoop(form);
  EndProgram();
}
