// The engine made in-process, for the tests that drive its window.
#pragma once

#include <windows.h>

#include "engine/shell/display_win.h"
#include "engine/shell/engine_win.h"
#include "engine/shell/engine_window_win.h"

namespace ulvo {

// A small show laid out over the session's monitors, and its window; no window when either failed.
struct InProcessShow {
  explicit InProcessShow(bool showFps = false) : engine(Options(showFps), 7u) {
    if (engine.LayOut(Monitors())) window = CreateEngineWindow(GetModuleHandleW(nullptr), engine);
  }

  static EngineOptions Options(bool showFps) {
    EngineOptions options;
    options.width = 320;
    options.height = 240;
    options.showFps = showFps;
    return options;
  }

  Engine engine;
  HWND window = nullptr;
};

}  // namespace ulvo
