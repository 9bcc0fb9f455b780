// The engine's one window: topmost over every monitor, input ends the show.
#pragma once

#include <windows.h>

#include "engine/shell/engine_win.h"

namespace ulvo {

// Registers the window class and creates the window over the engine's layout, hidden;
// nullptr on failure. The window draws through `engine` and ends it on user input.
HWND CreateEngineWindow(HINSTANCE instance, Engine& engine);

}  // namespace ulvo
