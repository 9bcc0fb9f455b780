// Fitting the frame to the screen with its proportions kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "engine/show/frame_layout.h"

namespace ulvo {

// Checks how a picture is scaled into a rectangle with its proportions kept, and how that is
// applied to a whole set of monitors. FitInside handles one rectangle; LayOutScreens gives a
// window around all monitors, one frame size they share and a scene rectangle for each monitor
// that is not empty. GoogleTest calls PrintTo to show a Rect in a failure, and finds it by the
// argument's namespace, so it must stay in ulvo and outside the unnamed namespace.
void PrintTo(const Rect& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}

namespace {

TEST(FitInside, KeepsProportionsAndCentres) {
  struct Case {
    int sw, sh, dw, dh;
    Rect expected;
  };
  // The smaller of the two scales wins: 800x600 in 1280x1024 takes 1.6, giving 1280x960, and half
  // of the 64 spare rows goes on top, 32. A side that would shrink below one pixel is held at 1:
  // 1x16384 gets width 1 and left 1279 / 2 = 639, rounded down. A zero side on either rectangle
  // gives an empty result.
  const Case cases[] = {
      {800, 600, 1280, 1024, {0, 32, 1280, 960}},
      {800, 600, 1920, 1080, {240, 0, 1440, 1080}},
      {1280, 1024, 1280, 1024, {0, 0, 1280, 1024}},
      {640, 480, 640, 480, {0, 0, 640, 480}},
      {1600, 1200, 1024, 768, {0, 0, 1024, 768}},
      {1920, 1080, 1280, 1024, {0, 152, 1280, 720}},
      {1, 16384, 1280, 1024, {639, 0, 1, 1024}},
      {16384, 1, 1280, 1024, {0, 511, 1280, 1}},
      {0, 600, 1280, 1024, {}},
      {800, 600, 0, 1024, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " in " << c.dw << "x" << c.dh);
    const Rect r = FitInside(c.sw, c.sh, c.dw, c.dh);
    // Compared field by field, so a failure names the side that is off.
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

TEST(LayOutScreens, CoversEveryMonitorAndRendersNoLargerThanTheLargestShows) {
  struct Size {
    int width, height;
  };
  struct Case {
    const char* name;
    std::vector<Rect> monitors;
    Size requested;
    Rect window;
    // The requested size, unless no monitor can show it that large; then the largest scene's size,
    // as when 1600x1200 becomes 1440x1080.
    Size frame;
    // Scenes count from the window's corner, not the desktop's origin. With the window at -1280,
    // -200, the primary's scene has left 1280 + 240 = 1520 and top 200.
    std::vector<Rect> scenes;
  };
  // clang-format off
  const Case cases[] = {
      {"one monitor", {{0, 0, 1280, 1024}}, {800, 600},
       {0, 0, 1280, 1024}, {800, 600}, {{0, 32, 1280, 960}}},
      {"side by side, different sizes", {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}, {800, 600},
       {0, 0, 3200, 1080}, {800, 600}, {{240, 0, 1440, 1080}, {1920, 32, 1280, 960}}},
      {"left of and above the primary, mode larger than either",
       {{-1280, -200, 1280, 1024}, {0, 0, 1920, 1080}}, {1600, 1200},
       {-1280, -200, 3200, 1280}, {1440, 1080}, {{0, 32, 1280, 960}, {1520, 200, 1440, 1080}}},
      {"stacked, the taller one above", {{0, 0, 1920, 1080}, {0, -1200, 1920, 1200}}, {16384, 16384},
       {0, -1200, 1920, 2280}, {1200, 1200}, {{420, 1200, 1080, 1080}, {360, 0, 1200, 1200}}},
      // A DPI-aware program sees physical pixels: a 150 % 4K monitor is 3840 x 2160 of them.
      {"4K at 150 % left of a 1080p primary at 100 %",
       {{-3840, 0, 3840, 2160}, {0, 0, 1920, 1080}}, {16384, 16384},
       {-3840, 0, 5760, 2160}, {2160, 2160}, {{840, 0, 2160, 2160}, {4260, 0, 1080, 1080}}},
      {"mode that fits only the larger monitor is kept",
       {{-3840, 0, 3840, 2160}, {0, 0, 1920, 1080}}, {2560, 1440},
       {-3840, 0, 5760, 2160}, {2560, 1440}, {{0, 0, 3840, 2160}, {3840, 0, 1920, 1080}}},
      {"thin mode", {{0, 0, 1280, 1024}}, {1, 16384},
       {0, 0, 1280, 1024}, {1, 1024}, {{639, 0, 1, 1024}}},
      {"empty monitor left out", {{0, 0, 0, 0}, {0, 0, 1280, 1024}}, {640, 480},
       {0, 0, 1280, 1024}, {640, 480}, {{0, 32, 1280, 960}}},
      {"no monitor", {}, {640, 480}, {}, {0, 0}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenLayout layout = LayOutScreens(c.monitors, c.requested.width, c.requested.height);
    EXPECT_EQ(layout.window, c.window);
    EXPECT_EQ(layout.frameWidth, c.frame.width);
    EXPECT_EQ(layout.frameHeight, c.frame.height);
    EXPECT_EQ(layout.scenes, c.scenes);
    // Never more frame pixels than the largest monitor has.
    long long largest = 0;
    // The leading 1LL makes the products 64-bit before they are multiplied.
    for (const Rect& m : c.monitors) largest = std::max(largest, 1LL * m.width * m.height);
    // With no monitors both sides are 0, so the check still holds.
    EXPECT_LE(1LL * layout.frameWidth * layout.frameHeight, largest);
  }
}

}  // namespace
}  // namespace ulvo
