// Where the rendered frame and its texts go on the screen.
#pragma once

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

// Text heights in frame pixels, never below what stays legible.
int CaptionTextHeight(int frameHeight);
int AnswerTextHeight(int frameHeight);
int CounterTextHeight(int frameHeight);

}  // namespace ulvo
