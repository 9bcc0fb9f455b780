// The texts' boxes follow the picture's height, so they look alike on every monitor.
#include "engine/show/overlay.h"

#include <algorithm>
#include <cwchar>
#include <utility>

namespace ulvo {

// Whole-number division, so 1080 rows give 41, 135 and 31 pixels for these three. The minimums
// take over below 260, 112 and 340 rows.
int CaptionTextHeight(int pictureHeight) { return std::max(10, pictureHeight / 26); }
int AnswerTextHeight(int pictureHeight) { return std::max(14, pictureHeight / 8); }
int CounterTextHeight(int pictureHeight) { return std::max(10, pictureHeight / 34); }

// For 1920 by 1080 the shadows are 2 and 4 and the margin 18; the caption's box runs from (54,
// 864) to (1866, 1062), the answer's from (0, 54) to (1920, 256).
Overlay LayOutOverlay(int width, int height) {
  Overlay overlay;
  overlay.shadow = std::max(1, height / 400);
  overlay.answerShadow = overlay.shadow * 2;
  const int margin = std::max(2, height / 60);
  overlay.counter = {margin, margin, width - margin, height - margin};
  overlay.caption = {margin * 3, height * 4 / 5, width - margin * 3, height - margin};
  overlay.answer = {0, height / 20, width, height / 20 + AnswerTextHeight(height) * 3 / 2};
  return overlay;
}

// The clamp keeps each scaled channel within a byte; fractions are cut off.
Colour Faded(Colour colour, float opacity) {
  const float kept = std::clamp(opacity, 0.0f, 1.0f);
  auto channel = [kept](std::uint8_t value) {
    return static_cast<std::uint8_t>(static_cast<float>(value) * kept);
  };
  return {channel(colour.red), channel(colour.green), channel(colour.blue)};
}

Colour CaptionColour(float opacity) { return Faded({225, 232, 255}, opacity); }

Colour AnswerColour(Answer answer, float opacity) {
  switch (answer) {
    case Answer::Yes:
      return Faded({110, 255, 150}, opacity);
    case Answer::No:
      return Faded({255, 120, 90}, opacity);
    case Answer::None:
      break;
  }
  return {};
}

// Each role is added at most once, so the three slots suffice. The order of the calls to add is
// the drawing order.
OverlayTexts ComposeTexts(int width, int height, TextChoice choice, double framesPerSecond,
                          const StoryMoment& moment) {
  OverlayTexts texts;
  const Overlay overlay = LayOutOverlay(width, height);
  auto add = [&texts](TextRole role, std::wstring text, TextBox box, Colour colour, int shadow) {
    texts.texts[static_cast<std::size_t>(texts.count++)] = {role, std::move(text), box, colour,
                                                            shadow};
  };
  if (choice.frameRate) {
    wchar_t rate[32];
    // swprintf returns a negative number on failure, which would become a huge length; the max
    // turns it into an empty text.
    const int length = std::swprintf(rate, 32, L"%.0f fps", framesPerSecond);
    add(TextRole::Counter, std::wstring(rate, static_cast<std::size_t>(std::max(length, 0))),
        overlay.counter, kCounterColour, overlay.shadow);
  }
  // A counter added above is still returned.
  if (!choice.story) return texts;
  const Caption& caption = moment.caption;
  if (caption.opacity > 0) {
    add(TextRole::Caption, std::wstring(caption.text), overlay.caption,
        CaptionColour(caption.opacity), overlay.shadow);
  }
  // In a moment from MomentAt, an answer other than None has an opacity above zero.
  if (moment.answer != Answer::None) {
    add(TextRole::Answer, std::wstring(AnswerText(moment.answer)), overlay.answer,
        AnswerColour(moment.answer, moment.answerOpacity), overlay.answerShadow);
  }
  return texts;
}

int TextMargin(int fontHeight) { return fontHeight / 4 + 2; }

// Places the measured lines, widens them by margin and shadow, then clips the result to what may
// be drawn.
TextBox TextReach(const OverlayText& text, int width, int height, int margin, int pictureWidth,
                  int pictureHeight) {
  const TextBox& box = text.box;
  TextBox reach{box.left, box.top, box.left + width, box.top + height};
  if (text.role != TextRole::Counter) {        // centred, each line on its own: the widest decides
    const int centre2 = box.left + box.right;  // twice the centre
    // Halving the doubled centre can lose half a pixel, so each side gets one more: width 50 in a
    // box from 0 to 101 gives 24 to 77 around the exact 25.5 to 75.5.
    reach.left = (centre2 - width) / 2 - 1;
    reach.right = (centre2 + width + 1) / 2 + 1;
  }
  const int shadow = std::max(text.shadow, 0);
  // The shadow falls to the right and down, so only those two sides grow by it.
  reach = {reach.left - margin, reach.top - margin, reach.right + shadow + margin,
           reach.bottom + shadow + margin};
  const TextBox drawn{box.left, box.top, box.right + shadow, box.bottom + shadow};
  reach.left = std::max({reach.left, drawn.left, 0});
  reach.top = std::max({reach.top, drawn.top, 0});
  reach.right = std::min({reach.right, drawn.right, pictureWidth});
  reach.bottom = std::min({reach.bottom, drawn.bottom, pictureHeight});
  // A box wholly outside the picture leaves the sides crossed after clipping; the reach then
  // becomes empty instead of negative in size.
  if (reach.right < reach.left) reach.right = reach.left;
  if (reach.bottom < reach.top) reach.bottom = reach.top;
  return reach;
}

}  // namespace ulvo
