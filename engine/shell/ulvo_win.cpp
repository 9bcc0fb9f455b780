// The engine program: reads its command line, shows the scene full screen, ends on user input.
#include <windows.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "engine/contract/engine_args.h"
#include "engine/contract/ulvo_contract.h"
#include "engine/shell/diagnostics_win.h"
#include "engine/shell/display_win.h"
#include "engine/shell/engine_win.h"
#include "engine/shell/engine_window_win.h"
#include "engine/shell/show_loop_win.h"
#ifdef ULVO_BENCH_HOOKS
#include "engine/shell/stage_times_win.h"
#endif

namespace ulvo {
namespace {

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
  ShowLoop loop(engine, options.lowCpu);
  ConnectShowLoop(window, loop);
#ifdef ULVO_BENCH_HOOKS
  // The benchmark's build also measures where the frames' time goes.
  StageTimes stageTimes;
  engine.WatchStages(&stageTimes);
#endif
  ShowCursor(FALSE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  UpdateWindow(window);
  const int exitCode = loop.Run();
#ifdef ULVO_BENCH_HOOKS
  stageTimes.Write(engine.Frames());
#endif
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
