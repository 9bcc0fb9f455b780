// The engine on several monitors of a dummy-driver display, and as monitors come, go and change.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/dib_win.h"
#include "common/win_handles.h"
#include "engine/contract/ulvo_contract.h"
#include "engine/show/frame_layout.h"
#include "harness/engine_win.h"
#include "harness/monitors_win.h"
#include "tests/win/test_support_win.h"

namespace ulvo {
namespace {

using halvorine::test::RunningEngine;
using halvorine::test::VirtualScreenRect;
using halvorine::test::WaitFor;

constexpr DWORD kDeadlineMs = 20000;
// A 16:9 frame leaves black bands above and below the scene on the 5:4 and 4:3 monitors used here.
constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 720;
constexpr wchar_t kEngineTail[] = L"1280x720-0000000";

struct Monitor {
  Rect rect;  // in Windows' screen coordinates
  bool primary = false;
  bool operator==(const Monitor&) const = default;
};

// A set of monitors: as the session is asked for it, and as Windows must then report it.
struct Layout {
  const char* name;
  const char* request;
  std::vector<Monitor> monitors;
};

const Layout kTwoBesideEachOther{"two, the other left of the primary",
                                 "1280x1024+0+0*,1024x768-1024+0",
                                 {{{0, 0, 1280, 1024}, true}, {{-1024, 0, 1024, 768}, false}}};
const Layout kPrimaryAlone{"the primary alone", "1280x1024+0+0*", {{{0, 0, 1280, 1024}, true}}};
const Layout kThreeOneAbove{
    "three, one above the primary",
    "1280x1024+0+0*,1024x768-1024+0,1024x768+0-768",
    {{{0, 0, 1280, 1024}, true}, {{-1024, 0, 1024, 768}, false}, {{0, -768, 1024, 768}, false}}};
const Layout kPrimaryResized{"the primary at a lower resolution",
                             "1024x768+0+0*,1024x768-1024+0",
                             {{{0, 0, 1024, 768}, true}, {{-1024, 0, 1024, 768}, false}}};
const Layout kOtherMadePrimary{"the other monitor made primary",
                               "1280x1024-1280+0,1024x768+0+0*",
                               {{{-1280, 0, 1280, 1024}, false}, {{0, 0, 1024, 768}, true}}};

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, RECT*, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(handle, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<std::vector<Monitor>*>(list)->push_back(
        {{r.left, r.top, r.right - r.left, r.bottom - r.top},
         (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

std::vector<Monitor> SortedMonitors(std::vector<Monitor> monitors) {
  std::sort(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
    return std::make_pair(a.rect.left, a.rect.top) < std::make_pair(b.rect.left, b.rect.top);
  });
  return monitors;
}

std::vector<Monitor> CurrentMonitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return SortedMonitors(monitors);
}

// Asks the session for the layout's monitors and waits until Windows reports exactly them.
testing::AssertionResult SetMonitors(const Layout& layout) {
  const std::string failure = halvorine::test::RequestMonitors(layout.request, kDeadlineMs);
  if (!failure.empty()) return testing::AssertionFailure() << failure;
  const std::vector<Monitor> expected = SortedMonitors(layout.monitors);
  if (!WaitFor(kDeadlineMs, [&] { return CurrentMonitors() == expected; })) {
    return testing::AssertionFailure() << "Windows did not report " << layout.name << ": "
                                       << CurrentMonitors().size() << " monitors";
  }
  return testing::AssertionSuccess();
}

// The screen's pixels over the virtual screen, read back from the display.
class ScreenShot {
 public:
  ScreenShot() {
    origin_ = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    width_ = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    height_ = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const BITMAPINFO info = halvorine::win::TopDownBitmapInfo(width_, height_);
    const halvorine::win::WindowDc screen(nullptr);
    const halvorine::win::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    const halvorine::win::UniqueBitmap bitmap(
        CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap) return;
    const halvorine::win::SelectedObject selected(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width_, height_, screen.get(), origin_.x, origin_.y, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    pixels_.assign(pixels, pixels + static_cast<std::size_t>(width_) * height_);
  }

  // The share of points on a grid over `area` (screen coordinates) that are not black.
  double LitShare(const Rect& area) const {
    int lit = 0;
    int all = 0;
    for (int j = 0; j < 24; ++j) {
      for (int i = 0; i < 24; ++i) {
        const int x = area.left + area.width * (2 * i + 1) / 48 - origin_.x;
        const int y = area.top + area.height * (2 * j + 1) / 48 - origin_.y;
        if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
        ++all;
        lit += (pixels_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF) != 0;
      }
    }
    return all == 0 ? 0 : static_cast<double>(lit) / all;
  }

 private:
  POINT origin_{};
  int width_ = 0;
  int height_ = 0;
  std::vector<DWORD> pixels_;
};

// The scene shows on every monitor of the layout, fitted with its shape kept, and the bands
// around it are black.
testing::AssertionResult SceneOnEveryMonitor(const Layout& layout) {
  const ScreenShot shot;
  for (const Monitor& monitor : layout.monitors) {
    const Rect& m = monitor.rect;
    const Rect fit = FitInside(kFrameWidth, kFrameHeight, m.width, m.height);
    const Rect scene{m.left + fit.left, m.top + fit.top, fit.width, fit.height};
    const Rect bandAbove{m.left, m.top, m.width, fit.top};
    const Rect bandBelow{m.left, scene.top + scene.height, m.width,
                         m.top + m.height - (scene.top + scene.height)};
    const double sceneLit = shot.LitShare(scene);
    if (sceneLit < 0.9) {
      return testing::AssertionFailure() << "the monitor at " << m.left << "," << m.top
                                         << " shows no scene: " << sceneLit << " of it lit";
    }
    for (const Rect& band : {bandAbove, bandBelow}) {
      if (band.height > 0 && shot.LitShare(band) > 0) {
        return testing::AssertionFailure()
               << "the monitor at " << m.left << "," << m.top << " has a band that is not black";
      }
    }
  }
  return testing::AssertionSuccess();
}

RECT WindowPlace(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// Waits until the engine's window covers the virtual screen and the scene shows on every monitor.
testing::AssertionResult FollowedTo(HWND window, const Layout& layout) {
  testing::AssertionResult last = testing::AssertionFailure() << "never looked";
  const bool followed = WaitFor(kDeadlineMs, [&] {
    const RECT place = WindowPlace(window);
    const RECT screen = VirtualScreenRect();
    if (!EqualRect(&place, &screen)) {
      last = testing::AssertionFailure()
             << "the window is at " << place.left << "," << place.top << " to " << place.right
             << "," << place.bottom << ", the screen " << screen.left << "," << screen.top << " to "
             << screen.right << "," << screen.bottom;
      return false;
    }
    last = SceneOnEveryMonitor(layout);
    return static_cast<bool>(last);
  });
  if (followed) return testing::AssertionSuccess();
  return last << " (" << layout.name << ")";
}

RunningEngine StartEngine() {
  return halvorine::test::StartEngine(halvorine::test::EnginePath(),
                                      std::wstring(L"/s") + kEngineTail, kDeadlineMs);
}

// Why no window came: the engine's end, or an engine that runs on without one.
std::string NoWindowReason(const RunningEngine& engine) {
  if (!engine.process.started()) return "the engine could not be started";
  const std::optional<DWORD> exit = engine.process.WaitExit(0);
  return exit ? "the engine ended with code " + std::to_string(*exit) + " before its window showed"
              : "the engine runs but showed no window in time";
}

TEST(EngineMonitors, SceneOnEveryMonitorAtStart) {
  for (const Layout* layout : {&kTwoBesideEachOther, &kThreeOneAbove}) {
    SCOPED_TRACE(layout->name);
    ASSERT_TRUE(SetMonitors(*layout));
    RunningEngine engine = StartEngine();
    ASSERT_NE(engine.window, nullptr);
    EXPECT_TRUE(FollowedTo(engine.window, *layout));
    ASSERT_TRUE(halvorine::test::SendKeyPress(engine.window, VK_SHIFT));
    EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
  }
}

TEST(EngineMonitors, FollowsMonitorsThatComeGoAndChangeThenEndsOnInput) {
  ASSERT_TRUE(SetMonitors(kTwoBesideEachOther));
  RunningEngine engine = StartEngine();
  ASSERT_NE(engine.window, nullptr) << NoWindowReason(engine);
  ASSERT_TRUE(FollowedTo(engine.window, kTwoBesideEachOther));
  const Layout* changes[] = {&kPrimaryAlone, &kTwoBesideEachOther, &kThreeOneAbove,
                             &kPrimaryResized, &kOtherMadePrimary};
  for (const Layout* layout : changes) {
    SCOPED_TRACE(layout->name);
    ASSERT_TRUE(SetMonitors(*layout));
    EXPECT_TRUE(FollowedTo(engine.window, *layout));
    ASSERT_EQ(engine.process.WaitExit(0), std::nullopt) << "the change ended the engine";
  }
  // The user's own move still ends it: through the system's input queue, as a hand moves a mouse,
  // small moves for as long as it takes. (Right after a change the pointer's moves are taken for
  // the display's until the system has caught up with it, which on a busy machine may be seconds.)
  SetForegroundWindow(engine.window);
  const ULONGLONG deadline = GetTickCount64() + kDeadlineMs;
  int step = 8;
  while (engine.process.WaitExit(40) == std::nullopt && GetTickCount64() < deadline) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = step;
    move.mi.dy = step;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &move, sizeof(move)), 1u);
    step = -step;  // to and fro, so the pointer stays on the screen
  }
  EXPECT_EQ(engine.process.WaitExit(0), std::optional<DWORD>(0));
}

// The X server moves the pointer when its place leaves the screen, and a busy Wine reports the
// change seconds later: that move is the display's, however late the report, and never ends the
// show. A key still does.
TEST(EngineMonitors, KeyEndsTheEngineAfterAMonitorWentAway) {
  struct Case {
    const char* name;
    POINT pointer;
  };
  const Case cases[] = {
      {"the pointer on the primary, beyond the width the screen shrinks to", {1100, 600}},
      {"the pointer on the monitor that goes", {-500, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetMonitors(kTwoBesideEachOther));
    ASSERT_TRUE(SetCursorPos(c.pointer.x, c.pointer.y));
    RunningEngine engine = StartEngine();
    ASSERT_NE(engine.window, nullptr) << NoWindowReason(engine);
    ASSERT_TRUE(FollowedTo(engine.window, kTwoBesideEachOther));
    ASSERT_TRUE(SetMonitors(kPrimaryAlone));
    ASSERT_TRUE(FollowedTo(engine.window, kPrimaryAlone));
    ASSERT_EQ(engine.process.WaitExit(0), std::nullopt) << "the pointer the display moved ended it";
    ASSERT_TRUE(halvorine::test::SendKeyPress(engine.window, VK_SHIFT));
    EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
  }
}

// A pen touching the tablet or a remote session's absolute move: one jump, no stream. Nothing
// about the display explains it, so it ends the show.
TEST(EngineMonitors, ASingleJumpOfThePointerEndsTheEngine) {
  ASSERT_TRUE(SetMonitors(kTwoBesideEachOther));
  ASSERT_TRUE(SetCursorPos(300, 300));
  RunningEngine engine = StartEngine();
  ASSERT_NE(engine.window, nullptr) << NoWindowReason(engine);
  ASSERT_TRUE(FollowedTo(engine.window, kTwoBesideEachOther));
  SetForegroundWindow(engine.window);
  INPUT jump{};
  jump.type = INPUT_MOUSE;
  // Absolute over the virtual screen, 0 to 65535 each way: near its far right, low down.
  jump.mi.dx = 60000;
  jump.mi.dy = 50000;
  jump.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  ASSERT_EQ(SendInput(1, &jump, sizeof(jump)), 1u);
  EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace ulvo
