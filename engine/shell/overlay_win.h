// Draws the texts the overlay composed onto a monitor's picture, with its fonts.
#pragma once

#include "engine/shell/monitor_output_win.h"
#include "engine/show/overlay.h"

namespace ulvo {

// Where the text's drawing may touch the output's picture, from its measured lines.
TextBox MeasureTextReach(const MonitorOutput& output, const OverlayText& text);

// One text, clipped to its reach and to `clip` unless that is nullptr (in the output's pixels),
// so that a frame that draws it again over the pixels there makes the same picture as one that
// redraws everything.
void DrawOverlayText(const MonitorOutput& output, const OverlayText& text, const TextBox& reach,
                     HRGN clip);

}  // namespace ulvo
