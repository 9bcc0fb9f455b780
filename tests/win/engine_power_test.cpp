// The engine's window under the system's power reports, driven in-process: Wine sends none.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "engine/contract/ulvo_bench_hooks.h"
#include "engine/shell/display_win.h"
#include "engine/shell/engine_window_win.h"
#include "engine/shell/power_win.h"
#include "engine/shell/show_loop_win.h"
#include "tests/win/test_support_win.h"

namespace ulvo {

namespace {

using halvorine::test::Deadline;
using halvorine::test::WaitFor;

constexpr GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID kPowerSavingStatus = {
    0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};
constexpr UINT_PTR kDisplayCheckTimer = 1;

// As the system sends it: the setting's GUID and a DWORD of data.
void SendSetting(HWND window, const GUID& setting, DWORD value) {
  alignas(POWERBROADCAST_SETTING) unsigned char buffer[sizeof(POWERBROADCAST_SETTING) + 4];
  auto* report = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer);
  report->PowerSetting = setting;
  report->DataLength = sizeof(DWORD);
  std::memcpy(report->Data, &value, sizeof(value));
  SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(report));
}

void SendPower(HWND window, WPARAM report) { SendMessageW(window, WM_POWERBROADCAST, report, 0); }

void SendDisplayState(HWND window, DWORD state) {
  SendSetting(window, kConsoleDisplayState, state);
}
void PostBenchDisplayState(HWND window, DWORD state) {
  PostMessageW(window, kBenchDisplayStateMessage, state, 0);
}

// Whether the display check ticks: a timer that runs has put its message in the queue by now.
bool DisplayCheckTicks(HWND window) {
  Sleep(400);
  MSG msg;
  return PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE &&
         msg.wParam == kDisplayCheckTimer;
}

class EnginePower : public testing::Test {
 protected:
  void Start(bool lowCpu = false) {
    EngineOptions options;
    options.width = 320;
    options.height = 240;
    options.lowCpu = lowCpu;
    engine_ = std::make_unique<Engine>(options, 7u);
    ASSERT_TRUE(engine_->LayOut(Monitors()));
    window_ = CreateEngineWindow(GetModuleHandleW(nullptr), *engine_);
    ASSERT_NE(window_, nullptr);
    loop_ = std::make_unique<ShowLoop>(*engine_, lowCpu);
    ConnectShowLoop(window_, *loop_);
  }

  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    MSG msg;  // the quit message the window leaves
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    loop_.reset();
    engine_.reset();
  }

  // Runs the loop until a frame more than `frames` has been drawn.
  bool DrawnBeyond(std::uint64_t frames) {
    return WaitFor(5000, [&] { return loop_->Pump(20) && engine_->Frames() > frames; });
  }
  // Runs the loop for `milliseconds`; false if the show ended.
  bool PumpFor(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end) {
      if (!loop_->Pump(20)) return false;
    }
    return true;
  }
  // Runs the loop until the show ends.
  bool Ends() {
    return WaitFor(6000, [&] { return !loop_->Pump(20); });
  }

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ShowLoop> loop_;
  HWND window_ = nullptr;
};

// What each report does to the frames and the story's clock is the schedule's, pinned by its
// native tests with made-up times; here each report, as the window gets it, must reach it.
TEST_F(EnginePower, EachReportReachesTheSchedule) {
  struct Step {
    const char* name;
    void (*report)(HWND window);
    bool drawing;
    bool lowRate;  // at the low CPU rate while drawing
  };
  const Step steps[] = {
      {"battery saver on", [](HWND w) { SendSetting(w, kPowerSavingStatus, 1); }, true, true},
      {"displays off", [](HWND w) { SendDisplayState(w, 0); }, false, true},
      {"dimmed", [](HWND w) { SendDisplayState(w, 2); }, true, true},
      {"battery saver off", [](HWND w) { SendSetting(w, kPowerSavingStatus, 0); }, true, false},
      {"displays off again", [](HWND w) { SendDisplayState(w, 0); }, false, false},
      {"a display state of no known value", [](HWND w) { SendDisplayState(w, 3); }, true, false},
      {"the benchmark's displays off", [](HWND w) { PostBenchDisplayState(w, 0); }, false, false},
      {"the benchmark's displays on", [](HWND w) { PostBenchDisplayState(w, 1); }, true, false},
      {"suspend", [](HWND w) { SendPower(w, PBT_APMSUSPEND); }, false, false},
      {"automatic resume", [](HWND w) { SendPower(w, PBT_APMRESUMEAUTOMATIC); }, true, false},
      {"suspend again", [](HWND w) { SendPower(w, PBT_APMSUSPEND); }, false, false},
      {"resume by the user", [](HWND w) { SendPower(w, PBT_APMRESUMESUSPEND); }, true, false},
      {"a report the show does not follow", [](HWND w) { SendPower(w, PBT_APMPOWERSTATUSCHANGE); },
       true, false},
  };
  ASSERT_NO_FATAL_FAILURE(Start());
  const double setting = TargetFrameRate(false, DisplayRefreshRate());
  ASSERT_NE(setting, kLowCpuFrameRate) << "the display's rate must differ from the low CPU rate";
  ASSERT_EQ(loop_->Schedule().FrameRate(), setting);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.report(window_);
    ASSERT_TRUE(loop_->Pump(0));  // a posted report arrives here
    EXPECT_EQ(loop_->Schedule().Drawing(), step.drawing);
    EXPECT_EQ(loop_->Schedule().FrameRate(),
              step.drawing ? (step.lowRate ? kLowCpuFrameRate : setting) : 0.0);
  }
}

// The loop follows the schedule: no frame while the displays are off or the machine sleeps, and
// one at once when they are back.
TEST_F(EnginePower, NoFrameWhileNobodySeesThemAndOneAtOnceAfter) {
  struct Pause {
    const char* name;
    void (*begin)(HWND window);
    void (*end)(HWND window);
  };
  const Pause pauses[] = {
      {"displays off", [](HWND w) { SendDisplayState(w, 0); },
       [](HWND w) { SendDisplayState(w, 2); }},
      {"sleep", [](HWND w) { SendPower(w, PBT_APMSUSPEND); },
       [](HWND w) { SendPower(w, PBT_APMRESUMEAUTOMATIC); }},
  };
  for (const Pause& pause : pauses) {
    SCOPED_TRACE(pause.name);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(DrawnBeyond(0));
    ASSERT_TRUE(DisplayCheckTicks(window_));

    pause.begin(window_);
    ASSERT_TRUE(loop_->Pump(0));
    const std::uint64_t framesWhenPaused = engine_->Frames();
    ASSERT_TRUE(PumpFor(600));
    EXPECT_EQ(engine_->Frames(), framesWhenPaused) << "frames drawn for no one";
    EXPECT_FALSE(DisplayCheckTicks(window_)) << "the display check ticks while nothing is drawn";

    pause.end(window_);
    ASSERT_TRUE(loop_->Pump(0));
    EXPECT_EQ(engine_->Frames(), framesWhenPaused + 1) << "no frame at once when seen again";
    EXPECT_TRUE(DisplayCheckTicks(window_));
    TearDown();
  }
}

struct PowerState {
  const char* name;
  std::function<void(HWND)> enter;
};

struct Input {
  const char* name;
  std::function<void(HWND)> give;
};

TEST_F(EnginePower, InputEndsTheShowInEveryPowerState) {
  const PowerState states[] = {
      {"drawing", [](HWND) {}},
      {"displays off", [](HWND w) { SendDisplayState(w, 0); }},
      {"dimmed", [](HWND w) { SendDisplayState(w, 2); }},
      {"battery saver", [](HWND w) { SendSetting(w, kPowerSavingStatus, 1); }},
      {"displays off after a sleep",
       [](HWND w) {
         SendPower(w, PBT_APMSUSPEND);
         SendPower(w, PBT_APMRESUMEAUTOMATIC);
         SendDisplayState(w, 0);
       }},
  };
  const Input inputs[] = {
      {"key", [](HWND w) { SendMessageW(w, WM_KEYDOWN, VK_SPACE, 0); }},
      {"click", [](HWND w) { SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }},
      {"pointer moved by hand",
       [](HWND w) {
         SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
         SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(110, 104));
         SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(150, 130));
       }},
  };
  for (const PowerState& state : states) {
    for (const Input& input : inputs) {
      SCOPED_TRACE(testing::Message() << state.name << ", " << input.name);
      ASSERT_NO_FATAL_FAILURE(Start());
      ASSERT_TRUE(DrawnBeyond(0));
      state.enter(window_);
      ASSERT_TRUE(loop_->Pump(0));
      input.give(window_);
      EXPECT_TRUE(Ends());
      EXPECT_FALSE(IsWindow(window_));
      TearDown();
    }
  }
}

// A move of the pointer is taken for the user's once the system has answered the engine's
// round trips and no display change explains it: that must happen with the displays off too,
// while the display check does not tick.
TEST_F(EnginePower, ALoneJumpWhileTheDisplaysAreOffStillEndsTheShow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(DrawnBeyond(0));
  SendDisplayState(window_, 0);
  SendMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  ASSERT_TRUE(PumpFor(400));
  SendMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
  EXPECT_TRUE(Ends()) << "a lone jump never ended the show";
}

}  // namespace
}  // namespace ulvo
