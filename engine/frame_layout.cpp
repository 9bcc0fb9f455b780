// Fitting the frame to the screen, and text sizes.
#include "engine/frame_layout.h"

#include <algorithm>

namespace ulvo {

Rect FitInside(int sourceWidth, int sourceHeight, int destWidth, int destHeight) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || destWidth <= 0 || destHeight <= 0) return {};
  // Compare the two shapes by cross-multiplying; 64 bits cannot overflow for screen sizes.
  const long long wide = static_cast<long long>(destWidth) * sourceHeight;
  const long long tall = static_cast<long long>(destHeight) * sourceWidth;
  Rect r;
  if (wide >= tall) {
    r.height = destHeight;
    r.width = static_cast<int>(std::max(1LL, tall / sourceHeight));
  } else {
    r.width = destWidth;
    r.height = static_cast<int>(std::max(1LL, wide / sourceWidth));
  }
  r.left = (destWidth - r.width) / 2;
  r.top = (destHeight - r.height) / 2;
  return r;
}

int CaptionTextHeight(int frameHeight) { return std::max(10, frameHeight / 26); }
int AnswerTextHeight(int frameHeight) { return std::max(14, frameHeight / 8); }
int CounterTextHeight(int frameHeight) { return std::max(10, frameHeight / 34); }

}  // namespace ulvo
