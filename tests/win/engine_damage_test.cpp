// What the engine shows when it scales and shows only what changed, read back and held against
// an engine that redraws everything each frame, pixel for pixel, in-process.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/dib_win.h"
#include "common/win_handles.h"
#include "engine/shell/engine_win.h"

namespace ulvo {
namespace {

// What the screen holds where the engine's window is: a DIB section of that size, or a real
// window on the display, read back from its DC.
class Screen {
 public:
  Screen(int width, int height, bool onWindow) : width_(width), height_(height) {
    const BITMAPINFO info = halvorine::win::TopDownBitmapInfo(width, height);
    dc_.reset(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<std::uint32_t*>(bits);
    if (dc_ && bitmap_) selection_.emplace(dc_.get(), bitmap_.get());
    if (onWindow) {
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof(windowClass);
      windowClass.lpfnWndProc = DefWindowProcW;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"HalvorineDamageScreen";
      RegisterClassExW(&windowClass);
      window_.reset(CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"", WS_POPUP, 0, 0,
                                    width, height, nullptr, nullptr, windowClass.hInstance,
                                    nullptr));
      if (window_) {
        ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
        windowDc_.emplace(window_.get());
      }
    }
    Scribble(1);
  }
  bool Valid() const {
    return selection_.has_value() && bits_ != nullptr && (!window_ || windowDc_.has_value());
  }
  // The window the engine shows in, or nullptr for the DIB section.
  HWND Window() const { return window_.get(); }
  HDC Dc() const { return windowDc_ ? windowDc_->get() : dc_.get(); }
  // Whatever a screen may hold that the engine did not put there.
  void Scribble(std::uint32_t salt) {
    GdiFlush();
    std::uint32_t state = salt;
    for (std::size_t i = 0; i < Size(); ++i) {
      state = state * 1664525u + 1013904223u;
      bits_[i] = state >> 8;
    }
    if (windowDc_) BitBlt(windowDc_->get(), 0, 0, width_, height_, dc_.get(), 0, 0, SRCCOPY);
  }
  std::vector<std::uint32_t> Pixels() const {
    if (windowDc_) BitBlt(dc_.get(), 0, 0, width_, height_, windowDc_->get(), 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<std::uint32_t> pixels(bits_, bits_ + Size());
    // A window's pixels come back with the unused byte set.
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFFu;
    return pixels;
  }
  int Width() const { return width_; }

 private:
  std::size_t Size() const { return static_cast<std::size_t>(width_) * height_; }

  int width_;
  int height_;
  halvorine::win::UniqueMemoryDc dc_;
  halvorine::win::UniqueBitmap bitmap_;
  std::optional<halvorine::win::SelectedObject> selection_;
  std::uint32_t* bits_ = nullptr;
  halvorine::win::UniqueWindow window_;
  std::optional<halvorine::win::WindowDc> windowDc_;
};

// An engine that shows on a screen of its own.
struct Shown {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Screen> screen;

  Shown(const EngineOptions& options, bool alwaysWhole, bool onWindow = false) {
    engine = std::make_unique<Engine>(options, 11u);
    always = alwaysWhole;
    window = onWindow;
  }
  ::testing::AssertionResult LayOut(const std::vector<Rect>& monitors, std::uint32_t salt) {
    if (!engine->LayOut(monitors)) return ::testing::AssertionFailure() << "no layout";
    const Rect& place = engine->Layout().window;
    screen.reset();  // the window goes before the next is made
    screen = std::make_unique<Screen>(place.width, place.height, window);
    if (!screen->Valid()) return ::testing::AssertionFailure() << "no screen";
    screen->Scribble(salt);
    return ::testing::AssertionSuccess();
  }
  // Draws the frame at `t` and shows it on the screen, through the window's own DC as the engine
  // shows a frame when there is one; the reference shows every frame whole.
  void Frame(double t) {
    if (always) engine->RedrawAll();
    if (screen->Window() != nullptr) {
      engine->Frame(t, screen->Window());
      return;
    }
    engine->Frame(t, nullptr);
    engine->ShowFrame(screen->Dc());
  }
  void Present() {
    const Rect& place = engine->Layout().window;
    const RECT client{0, 0, place.width, place.height};
    engine->Present(screen->Dc(), client);
  }
  bool always = false;
  bool window = false;
};

// The first pixel where the two screens differ, or "" when none does.
std::string FirstDifference(const Screen& a, const Screen& b) {
  const std::vector<std::uint32_t> first = a.Pixels();
  const std::vector<std::uint32_t> second = b.Pixels();
  if (first.size() != second.size()) return "screens of different sizes";
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] != second[i]) {
      char text[96];
      std::snprintf(text, sizeof(text), "pixel %d,%d: %06x where a whole redraw shows %06x",
                    static_cast<int>(i % a.Width()), static_cast<int>(i / a.Width()),
                    first[i] & 0xFFFFFFu, second[i] & 0xFFFFFFu);
      return text;
    }
  }
  return "";
}

struct OptionSet {
  const char* name;
  bool texts;  // the frame counter and the story's texts
  bool blur;
  bool antialias;
};
const OptionSet kOptionSets[] = {
    {"texts", true, false, false},
    {"texts, blur and antialias", true, true, true},
    {"blur alone", false, true, false},
};

struct Scaling {
  const char* name;
  int width;  // the mode
  int height;
  std::vector<Rect> monitors;
};
const Scaling kScalings[] = {
    {"enlarged", 320, 240, {{0, 0, 800, 600}}},
    {"doubled", 400, 300, {{0, 0, 800, 600}}},
    {"shrunk onto the smaller of two monitors", 640, 480, {{0, 0, 640, 480}, {640, 0, 360, 270}}},
    {"letterboxed", 320, 240, {{0, 0, 960, 540}}},
    {"at the desktop's size", 512, 384, {{0, 0, 512, 384}}},
    {"wide at the desktop's size", 1280, 720, {{0, 0, 1280, 720}}},
    {"letterboxed at the frame's own size", 300, 300, {{0, 0, 600, 300}}},
    {"two monitors, one left of the primary", 300, 200, {{0, 0, 600, 400}, {-500, 0, 500, 375}}},
};

// Stretches of frames from the start, the answer, the departure and its flash, the return and
// its flash, and a day later, with a jump between each.
const double kStarts[] = {0.0, 5.2, 12.85, 15.15, 86400.1};
constexpr int kFramesEach = 4;

EngineOptions OptionsFor(const OptionSet& set, int width, int height) {
  EngineOptions options;
  options.width = width;
  options.height = height;
  options.showFps = set.texts;
  options.comments = set.texts;
  options.blur = set.blur;
  options.antialias = set.antialias;
  return options;
}

// Shown in a DIB section, and in a window on the display read back from its DC.
TEST(EngineDamage, EveryFrameShowsWhatAWholeRedrawShows) {
  for (const bool onWindow : {false, true}) {
    for (const Scaling& scaling : kScalings) {
      for (const OptionSet& set : kOptionSets) {
        SCOPED_TRACE(testing::Message()
                     << scaling.name << ", " << set.name << (onWindow ? ", in a window" : ""));
        const EngineOptions options = OptionsFor(set, scaling.width, scaling.height);
        Shown damaged(options, false, onWindow);
        Shown whole(options, true);
        ASSERT_TRUE(damaged.LayOut(scaling.monitors, 3));
        ASSERT_TRUE(whole.LayOut(scaling.monitors, 3));
        for (double start : kStarts) {
          for (int frame = 0; frame < kFramesEach; ++frame) {
            const double t = start + frame / 60.0;
            SCOPED_TRACE(t);
            damaged.Frame(t);
            whole.Frame(t);
            ASSERT_EQ(FirstDifference(*damaged.screen, *whole.screen), "");
          }
        }
      }
    }
  }
}

// What the screen held is lost or unknown: the window uncovered and painted again, the displays
// back on, another layout of the monitors. The frames after it still show the whole redraw.
// Enlarged; shrunk, where only the pixels a change reaches are scaled; and at the monitor's own
// size, where the frame is shown from where it is drawn.
TEST(EngineDamage, AfterTheScreenIsLostTheFramesShowAWholeRedraw) {
  for (const bool onWindow : {false, true}) {
    for (const Scaling& scaling : {kScalings[0], kScalings[2], kScalings[4]}) {
      SCOPED_TRACE(testing::Message()
                   << scaling.name << (onWindow ? ", in a window" : ", in a DIB section"));
      const EngineOptions options = OptionsFor(kOptionSets[1], scaling.width, scaling.height);
      const std::vector<Rect>& monitors = scaling.monitors;
      Shown damaged(options, false, onWindow);
      Shown whole(options, true);
      ASSERT_TRUE(damaged.LayOut(monitors, 3));
      ASSERT_TRUE(whole.LayOut(monitors, 3));
      double t = 4.0;
      auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
          t += 1 / 60.0;
          damaged.Frame(t);
          whole.Frame(t);
          ASSERT_EQ(FirstDifference(*damaged.screen, *whole.screen), "") << "at " << t;
        }
      };
      ASSERT_NO_FATAL_FAILURE(frames(3));
      {
        SCOPED_TRACE("uncovered and painted");
        damaged.screen->Scribble(5);
        damaged.Present();
        whole.Present();
        ASSERT_EQ(FirstDifference(*damaged.screen, *whole.screen), "");
        ASSERT_NO_FATAL_FAILURE(frames(3));
      }
      if (onWindow) {
        SCOPED_TRACE("a frame the window could not take");
        // A window gone: nothing can be drawn on it.
        HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(gone, nullptr);
        DestroyWindow(gone);
        t += 1 / 60.0;
        damaged.engine->Frame(t, gone);
        whole.Frame(t);
        ASSERT_NO_FATAL_FAILURE(frames(3));
      }
      {
        SCOPED_TRACE("displays back on");
        damaged.screen->Scribble(6);
        whole.screen->Scribble(6);
        damaged.engine->RedrawAll();
        ASSERT_NO_FATAL_FAILURE(frames(3));
      }
      {
        SCOPED_TRACE("another layout of the same frame size, then of another");
        for (const std::vector<Rect>& next :
             {std::vector<Rect>{{0, 0, 640, 480}, {640, 0, 560, 420}},
              std::vector<Rect>{{0, 0, 200, 150}}}) {
          ASSERT_TRUE(damaged.LayOut(next, 7));
          ASSERT_TRUE(whole.LayOut(next, 7));
          ASSERT_NO_FATAL_FAILURE(frames(3));
        }
      }
    }
  }
}

// The frames redraw only a part of a large monitor while little moves: the point of all this.
TEST(EngineDamage, AFrameRedrawsOnlyPartOfALargeMonitor) {
  const EngineOptions options = OptionsFor(kOptionSets[1], 400, 300);
  Shown damaged(options, false);
  ASSERT_TRUE(damaged.LayOut({{0, 0, 1600, 1200}}, 3));
  struct RedrawnShare final : FrameStageWatch {
    void StageEnded(FrameStage) override {}
    void Redrawn(double pixels, double monitorPixels) override {
      redrawn += pixels;
      all += monitorPixels;
    }
    double redrawn = 0;
    double all = 0;
  } share;
  damaged.engine->WatchStages(&share);
  for (int frame = 0; frame < 20; ++frame) damaged.Frame(1.0 + frame / 60.0);
  damaged.engine->WatchStages(nullptr);
  ASSERT_GT(share.all, 0);
  // The first frame is whole; the rest far less.
  EXPECT_LT(share.redrawn / share.all, 0.5);
}

}  // namespace
}  // namespace ulvo
