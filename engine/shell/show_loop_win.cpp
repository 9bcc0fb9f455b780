// The loop waits for messages until the schedule's next frame is due, and only for messages while
// nothing is drawn.
#include "engine/shell/show_loop_win.h"

#include <algorithm>
// After windows.h, which defines their types.
#include <mmsystem.h>

#include "engine/shell/display_win.h"
#include "engine/shell/run_stats_win.h"

namespace ulvo {

ShowLoop::ShowLoop(Engine& engine, bool lowCpu)
    : engine_(engine), schedule_(lowCpu, DisplayRefreshRate(), clock_.Now()) {}

void ShowLoop::Attach(HWND window) {
  window_ = window;
  notifications_.reset();
  if (window != nullptr) notifications_ = std::make_unique<PowerNotifications>(window);
}

void ShowLoop::OnPower(const PowerEvent& event) {
  schedule_.Apply(event, clock_.Now());
  // Displays that come back on, or a system that resumes, may have lost what was shown.
  engine_.RedrawAll();
  if (running_) KeepFineTimer(schedule_.Drawing());
}

// Millisecond timer resolution for the sleeps between frames; it costs the whole system power,
// so only while frames are drawn.
void ShowLoop::KeepFineTimer(bool wanted) {
  if (wanted == fineTimer_) return;
  if (wanted) {
    timeBeginPeriod(1);
  } else {
    timeEndPeriod(1);
  }
  fineTimer_ = wanted;
}

bool ShowLoop::Pump(DWORD maxWaitMilliseconds) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      engine_.End(L"the program was told to quit", static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (engine_.Ended()) return false;
  const double now = clock_.Now();
  if (schedule_.Due(now)) {
    engine_.Frame(schedule_.StoryAt(now), window_, schedule_.FrameRate());
    schedule_.FrameDone(now);
    // The first frame also loads fonts and sets up the display: count from its end.
    lastFrame_ = schedule_.ShownAt(clock_.Now());
    if (firstFrame_ < 0) {
      firstFrame_ = lastFrame_;
      sinceStart_ = SecondsSinceProcessStart();
    }
  }
  // While nothing is drawn this waits for messages alone (kNoFrameDue is INFINITE).
  const DWORD wait =
      std::min<DWORD>(schedule_.MillisecondsUntilDue(clock_.Now()), maxWaitMilliseconds);
  if (wait > 0) MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  return true;
}

int ShowLoop::Run() {
  running_ = true;
  KeepFineTimer(schedule_.Drawing());
  while (Pump(INFINITE)) {
  }
  KeepFineTimer(false);
  running_ = false;
  // Up to the last frame: closing a window can take long on some systems, and is no frame.
  WriteStats(engine_.Frames() > 0 ? engine_.Frames() - 1 : 0, lastFrame_ - firstFrame_,
             sinceStart_);
  return engine_.Ended().value_or(0);
}

static_assert(kNoFrameDue == INFINITE);

}  // namespace ulvo
