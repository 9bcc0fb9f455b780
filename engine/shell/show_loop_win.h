// The engine's message loop: frames on the schedule, and sleep between them and while nobody can
// see them.
#pragma once

#include <windows.h>

#include <memory>

#include "engine/shell/clock_win.h"
#include "engine/shell/engine_win.h"
#include "engine/shell/power_win.h"
#include "engine/show/show_schedule.h"

namespace ulvo {

class ShowLoop {
 public:
  ShowLoop(Engine& engine, bool lowCpu);
  ShowLoop(const ShowLoop&) = delete;
  ShowLoop& operator=(const ShowLoop&) = delete;

  // Shows the frames in `window` and registers it for the power reports that the window then
  // hands to OnPower; nullptr, when the window goes, ends both.
  void Attach(HWND window);
  void OnPower(const PowerEvent& event);
  const ShowSchedule& Schedule() const { return schedule_; }

  // Handles the waiting messages, draws the frame that is due, then sleeps until the next one is
  // due or a message comes, at most `maxWaitMilliseconds` (INFINITE: no limit). False once the
  // show has ended.
  bool Pump(DWORD maxWaitMilliseconds);
  // Pumps until the show ends, writes the statistics, and gives the exit code.
  int Run();

 private:
  void KeepFineTimer(bool wanted);

  Engine& engine_;
  HWND window_ = nullptr;
  Clock clock_;
  ShowSchedule schedule_;
  std::unique_ptr<PowerNotifications> notifications_;
  double firstFrame_ = -1;  // drawing time at the end of the first frame
  double lastFrame_ = -1;
  double sinceStart_ = -1;
  bool running_ = false;
  bool fineTimer_ = false;
};

}  // namespace ulvo
