// The engine's one window: topmost over every monitor, input ends the show.
#pragma once

#include <windows.h>

#include "engine/shell/engine_win.h"
#include "engine/shell/show_loop_win.h"

namespace ulvo {

// Registers the window class and creates the window over the engine's layout, hidden;
// nullptr on failure. The window draws through `engine` and ends it on user input.
HWND CreateEngineWindow(HINSTANCE instance, Engine& engine);

// Hands the window's power reports to `loop`, which paces the frames, until the window goes.
void ConnectShowLoop(HWND window, ShowLoop& loop);

}  // namespace ulvo
