// Draws the texts the overlay composed onto a monitor's picture, with its fonts.
#pragma once

#include "engine/shell/monitor_output_win.h"
#include "engine/show/overlay.h"

namespace ulvo {

void DrawOverlayTexts(const MonitorOutput& output, const OverlayTexts& texts);

}  // namespace ulvo
