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

double SecondsSince(ULONGLONG tick) { return static_cast<double>(GetTickCount64() - tick) / 1000; }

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

struct DisplayReporter {
  const char* name;
  void (*report)(HWND window, DWORD state);
};
const DisplayReporter kDisplayReporters[] = {{"the system's report", SendDisplayState},
                                             {"the benchmark's message", PostBenchDisplayState}};

TEST_F(EnginePower, NothingRunsWhileTheDisplaysAreOffAndTheCurrentMomentComesBackAtOnce) {
  for (const DisplayReporter& reporter : kDisplayReporters) {
    SCOPED_TRACE(reporter.name);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(DrawnBeyond(0));
    ASSERT_TRUE(DisplayCheckTicks(window_));

    reporter.report(window_, 0);
    ASSERT_TRUE(loop_->Pump(0));
    const std::uint64_t framesWhenOff = engine_->Frames();
    const double momentWhenOff = loop_->LastStoryMomentForTests();
    const ULONGLONG offAt = GetTickCount64();
    ASSERT_TRUE(PumpFor(600));
    EXPECT_EQ(engine_->Frames(), framesWhenOff) << "frames drawn for no one";
    EXPECT_FALSE(DisplayCheckTicks(window_))
        << "the display check ticks while the displays are off";

    // Dimmed is still seen.
    reporter.report(window_, 2);
    const double secondsOff = SecondsSince(offAt);
    ASSERT_TRUE(loop_->Pump(0));
    EXPECT_EQ(engine_->Frames(), framesWhenOff + 1) << "no frame at once when a display is back";
    EXPECT_GE(loop_->LastStoryMomentForTests(), momentWhenOff + secondsOff - 0.02)
        << "the story did not run on while the displays were off";
    EXPECT_TRUE(DisplayCheckTicks(window_));
    TearDown();
  }
}

TEST_F(EnginePower, BatterySaverRunsAtTheLowCpuRateUntilItEnds) {
  for (const bool lowCpu : {false, true}) {
    SCOPED_TRACE(lowCpu ? "low cpu" : "full rate");
    ASSERT_NO_FATAL_FAILURE(Start(lowCpu));
    const double setting = TargetFrameRate(lowCpu, DisplayRefreshRate());
    EXPECT_EQ(loop_->Schedule().FrameRate(), setting);
    SendSetting(window_, kPowerSavingStatus, 1);
    EXPECT_EQ(loop_->Schedule().FrameRate(), kLowCpuFrameRate);
    SendSetting(window_, kPowerSavingStatus, 0);
    EXPECT_EQ(loop_->Schedule().FrameRate(), setting);
    TearDown();
  }
}

TEST_F(EnginePower, NoFrameMeasuresASleep) {
  for (const bool suspendNoticed : {true, false}) {
    SCOPED_TRACE(suspendNoticed ? "suspend and resume" : "resume alone");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(DrawnBeyond(0));
    const std::uint64_t frames = engine_->Frames();
    const double moment = loop_->LastStoryMomentForTests();
    if (suspendNoticed) SendMessageW(window_, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    // The machine sleeps: nothing runs, and the counter may run on.
    Sleep(1000);
    SendMessageW(window_, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    ASSERT_TRUE(loop_->Pump(0));
    EXPECT_EQ(engine_->Frames(), frames + 1);
    EXPECT_LT(loop_->LastStoryMomentForTests() - moment, 0.5) << "the story jumped over the sleep";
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
         SendMessageW(w, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
         SendMessageW(w, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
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

// A lone jump of the pointer is taken for the user's once the system has answered the engine's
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
