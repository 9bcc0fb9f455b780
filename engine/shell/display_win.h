// What the display offers the engine: its monitors and its refresh rate.
#pragma once

#include <vector>

#include "engine/show/frame_layout.h"

namespace ulvo {

// Every monitor's rectangle in screen coordinates; the primary screen if none is reported.
std::vector<Rect> Monitors();

// The display's refresh rate in hertz as the driver reports it (0 or 1 when unknown).
int DisplayRefreshRate();

}  // namespace ulvo
