// The show: the scene drawn once a frame, scaled onto every monitor, with texts and chimes; the
// texts, the chimes and what ends the show are decided by the portable pieces it holds.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/picture/scene.h"
#include "engine/shell/band_pool_win.h"
#include "engine/shell/clock_win.h"
#include "engine/shell/monitor_output_win.h"
#include "engine/shell/run_stats_win.h"
#include "engine/shell/sound_win.h"
#include "engine/show/chime_cues.h"
#include "engine/show/engine_args.h"
#include "engine/show/frame_layout.h"
#include "engine/show/pacing.h"
#include "engine/show/pointer_rule.h"

namespace ulvo {

class Engine {
 public:
  Engine(const EngineOptions& options, std::uint32_t salt);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Lays the show out over these monitors (screen coordinates). The scene is kept while its size
  // stays the same. False when the buffers cannot be made; the show then has no outputs.
  bool LayOut(const std::vector<Rect>& monitors);
  const ScreenLayout& Layout() const { return layout_; }

  // When the monitors differ from those laid out, lays the show out again over them and tells the
  // pointer rule that the pointer may have moved with them. True if they differed. A failed layout
  // ends the show. Where the window goes is the window's business.
  bool FollowDisplay(const std::vector<Rect>& monitors);

  void SetWindow(HWND window) { window_ = window; }
  HWND Window() const { return window_; }
  std::uint64_t Frames() const { return frames_; }
  // Where the frames' time went, for benchmarks.
  const FrameStageSeconds& Stages() const { return stages_; }

  // Draws the frame `seconds` after the start on every monitor. Scales and shows only what
  // changed since the frame before, unless RedrawAll was called since.
  void Frame(double seconds);
  // Everything: black wherever no frame is shown, then the frames. The next frame is shown whole.
  void Present(HDC dc);
  // The next frame is scaled and shown whole: for when what the screen holds is not known (the
  // displays come back on, the system resumes).
  void RedrawAll() { redrawAll_ = true; }
  // For tests: frames are shown on `dc` (in window coordinates) instead of the window, and with
  // `always` every frame is drawn and shown whole, as a reference.
  void ShowOnForTests(HDC dc, bool always) {
    testDc_ = dc;
    alwaysWhole_ = always;
  }

  // The pointer at (x, y) in screen coordinates, at `tick` milliseconds: ends the show when the
  // pointer rule takes the move for the user's.
  void OnMouseMove(int x, int y, unsigned long long tick);
  // Ends the show for a lone move that the display did not explain in time.
  void ConfirmLoneMove(unsigned long long tick);
  bool AwaitsLoneMoveConfirmation() const { return pointer_.AwaitsDisplayChange(); }
  // Ends the show: the window goes, and the program exits with `exitCode`.
  void End(int exitCode = 0);
  int ExitCode() const { return exitCode_; }

 private:
  EngineOptions options_;
  std::uint32_t salt_;
  std::vector<Rect> monitors_;  // as last laid out
  ScreenLayout layout_;
  BandPool pool_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<MonitorOutput>> outputs_;
  ChimePlayer chimes_;
  ChimeCues chimeCues_;
  RateMeter meter_{0};
  HWND window_ = nullptr;
  std::uint64_t frames_ = 0;
  Clock stageClock_;
  FrameStageSeconds stages_;
  PointerRule pointer_;
  int exitCode_ = 0;
  bool redrawAll_ = true;
  bool alwaysWhole_ = false;
  HDC testDc_ = nullptr;
};

}  // namespace ulvo
