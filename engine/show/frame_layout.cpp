// Fitting the frame to the screen.
#include "engine/show/frame_layout.h"

#include <algorithm>

namespace ulvo {

Rect FitInside(int sourceWidth, int sourceHeight, int destWidth, int destHeight) {
  // Without this, the divisions below could divide by zero; LayOutScreens gets an empty rectangle
  // as well.
  if (sourceWidth <= 0 || sourceHeight <= 0 || destWidth <= 0 || destHeight <= 0) return {};
  // Compare the two shapes by cross-multiplying; 64 bits cannot overflow for screen sizes.
  const long long wide = static_cast<long long>(destWidth) * sourceHeight;
  const long long tall = static_cast<long long>(destHeight) * sourceWidth;
  Rect r;
  // The destination is at least as wide in shape as the source, so the height is the limit: 800 by
  // 600 in 1920 by 1080 compares 1152000 with 864000 and gives 1440 by 1080, 240 from the left.
  if (wide >= tall) {
    r.height = destHeight;
    // An extremely thin source would round to nothing; it keeps one pixel.
    r.width = static_cast<int>(std::max(1LL, tall / sourceHeight));
  } else {
    r.width = destWidth;
    r.height = static_cast<int>(std::max(1LL, wide / sourceWidth));
  }
  r.left = (destWidth - r.width) / 2;
  r.top = (destHeight - r.height) / 2;
  return r;
}

ScreenLayout LayOutScreens(const std::vector<Rect>& monitors, int requestedWidth,
                           int requestedHeight) {
  ScreenLayout layout;
  int right = 0;
  int bottom = 0;
  Rect largest;
  for (const Rect& m : monitors) {
    if (m.width <= 0 || m.height <= 0) continue;
    // The box starts from the first usable monitor, not from the origin, which need not lie on any
    // monitor.
    if (layout.scenes.empty()) {
      layout.window = {m.left, m.top, 0, 0};
      right = m.left + m.width;
      bottom = m.top + m.height;
    }
    layout.window.left = std::min(layout.window.left, m.left);
    layout.window.top = std::min(layout.window.top, m.top);
    right = std::max(right, m.left + m.width);
    bottom = std::max(bottom, m.top + m.height);
    const Rect fit = FitInside(requestedWidth, requestedHeight, m.width, m.height);
    if (static_cast<long long>(fit.width) * fit.height >
        static_cast<long long>(largest.width) * largest.height) {
      largest = fit;
    }
    layout.scenes.push_back(m);  // placed below, once the frame's size is known
  }
  if (layout.scenes.empty()) return {};
  layout.window.width = right - layout.window.left;
  layout.window.height = bottom - layout.window.top;
  // More pixels than any monitor shows would cost memory and time and add nothing.
  const bool fits = requestedWidth <= largest.width && requestedHeight <= largest.height;
  // Both sizes come from the request or both from one fit, so the shape holds: 3840 by 2160 on a
  // single 1920 by 1080 monitor is rendered at 1920 by 1080.
  layout.frameWidth = fits ? requestedWidth : largest.width;
  layout.frameHeight = fits ? requestedHeight : largest.height;
  for (Rect& scene : layout.scenes) {
    const Rect fit = FitInside(layout.frameWidth, layout.frameHeight, scene.width, scene.height);
    // Until here the entry still holds its monitor in screen coordinates. With monitors at -1920
    // and 0 the window starts at -1920, so they land at 0 and 1920.
    scene = {scene.left - layout.window.left + fit.left, scene.top - layout.window.top + fit.top,
             fit.width, fit.height};
  }
  return layout;
}

}  // namespace ulvo
