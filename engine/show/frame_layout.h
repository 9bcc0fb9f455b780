// Where the rendered frame goes on each monitor of the screen.
#pragma once

#include <vector>

namespace ulvo {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool operator==(const Rect&) const = default;
};

// The largest rectangle of the source's shape centred inside the destination: the frame
// keeps its proportions, with dark bars where the screen's shape differs.
Rect FitInside(int sourceWidth, int sourceHeight, int destWidth, int destHeight);

// The engine's window over every monitor and where the frame goes on each.
struct ScreenLayout {
  Rect window;  // the bounding box of the monitors, in screen coordinates
  // The size the scene is rendered at: the requested mode, unless that is larger than the
  // largest monitor can show, when it is the largest fit of the mode's shape on a monitor.
  int frameWidth = 0;
  int frameHeight = 0;
  // Per monitor, in the order given, the frame fitted inside it, in window coordinates.
  std::vector<Rect> scenes;
};

// `monitors` are in screen coordinates (any may lie left of or above the primary one);
// empty ones are left out.
ScreenLayout LayOutScreens(const std::vector<Rect>& monitors, int requestedWidth,
                           int requestedHeight);

}  // namespace ulvo
