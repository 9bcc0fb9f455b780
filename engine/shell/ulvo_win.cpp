// The engine program: reads its command line, shows the scene full screen, ends on user input.
#include <windows.h>
// After windows.h, which defines their types.
#include <mmsystem.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "engine/shell/clock_win.h"
#include "engine/shell/diagnostics_win.h"
#include "engine/shell/display_win.h"
#include "engine/show/engine_args.h"
#include "engine/shell/engine_win.h"
#include "engine/contract/ulvo_contract.h"
#include "engine/shell/engine_window_win.h"
#include "engine/show/pacing.h"
#include "engine/shell/run_stats_win.h"

namespace ulvo {
namespace {

// Draws frames on the pacer's schedule and sleeps in between, waking early for input.
int RunMessageLoop(Engine& engine, bool lowCpu) {
  const Clock clock;
  const double start = clock.Now();
  FramePacer pacer(TargetFrameRate(lowCpu, DisplayRefreshRate()), start);
  double firstFrame = -1;
  double lastFrame = -1;
  double sinceStart = -1;
  int exitCode = 0;
  for (;;) {
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        exitCode = static_cast<int>(msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (quit || engine.Window() == nullptr) break;
    const double now = clock.Now();
    if (pacer.Due(now)) {
      engine.Frame(now - start);
      pacer.FrameDone(now);
      // The first frame also loads fonts and sets up the display: count from its end.
      lastFrame = clock.Now();
      if (firstFrame < 0) {
        firstFrame = lastFrame;
        sinceStart = SecondsSinceProcessStart();
      }
    }
    const unsigned wait = pacer.MillisecondsUntilDue(clock.Now());
    if (wait > 0) MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  // Up to the last frame: closing a window can take long on some systems, and is no frame.
  WriteStats(engine.Frames() > 0 ? engine.Frames() - 1 : 0, lastFrame - firstFrame, sinceStart);
  return exitCode;
}

int Run(HINSTANCE instance, const EngineOptions& options) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  Engine engine(options, static_cast<std::uint32_t>(now.QuadPart));
  if (!engine.LayOut(Monitors())) {
    const ScreenLayout& layout = engine.Layout();
    Report(L"cannot create the back buffers for a " + std::to_wstring(layout.frameWidth) + L"x" +
           std::to_wstring(layout.frameHeight) + L" frame");
    return kExitStartFailed;
  }
  // Every monitor, at its own resolution: the frame is scaled onto each, its shape kept.
  HWND window = CreateEngineWindow(instance, engine);
  if (window == nullptr) {
    Report(L"cannot create the window");
    return kExitStartFailed;
  }
  ShowCursor(FALSE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  UpdateWindow(window);

  // Millisecond timer resolution for the sleeps between frames.
  timeBeginPeriod(1);
  const int exitCode = RunMessageLoop(engine, options.lowCpu);
  timeEndPeriod(1);
  return exitCode;
}

}  // namespace
}  // namespace ulvo

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // No DLL from the current or the program's folder, where anyone may have put one.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  std::wstring error;
  const std::optional<ulvo::EngineOptions> options =
      ulvo::ParseEngineCommandLine(GetCommandLineW(), &error);
  if (!options) {
    ulvo::Report(L"bad command line: " + error);
    return ulvo::kExitBadCommandLine;
  }
  try {
    return ulvo::Run(instance, *options);
  } catch (const std::bad_alloc&) {
    ulvo::Report(L"not enough memory for a " + std::to_wstring(options->width) + L"x" +
                 std::to_wstring(options->height) + L" frame");
    return ulvo::kExitStartFailed;
  }
}
