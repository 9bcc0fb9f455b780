// The show: the scene drawn once a frame, scaled onto every monitor, with texts and chimes; the
// texts, the chimes and what ends the show are decided by the portable pieces it holds.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/contract/engine_args.h"
#include "engine/picture/scene.h"
#include "engine/shell/band_pool_win.h"
#include "engine/shell/clock_win.h"
#include "engine/shell/monitor_output_win.h"
#include "engine/shell/sound_win.h"
#include "engine/show/band_budget.h"
#include "engine/show/chime_cues.h"
#include "engine/show/frame_layout.h"
#include "engine/show/pacing.h"
#include "engine/show/pointer_rule.h"

namespace ulvo {

// A round trip to the desktop window's thread takes milliseconds, up to a second or two on a very
// busy machine; one out longer than this may have been lost, and another is started beside it.
inline constexpr ULONGLONG kDisplayRoundTripOverdueMs = 1000;
// A desktop window's thread that has answered nothing for this long is taken for hung (Wine's has
// been seen to stop answering for good after a display change): what has been seen decides, as
// when nobody can be asked, so the pointer still ends the show.
inline constexpr ULONGLONG kDisplayUnansweredMs = 10000;

// The stages of a frame, in the order it draws them; Between is the time outside them.
enum class FrameStage { Between, Render, Scale, Texts, Show };
// Told as each stage ends, by a frame that has one: where the frames' time goes is measured beside
// the drawing, by the benchmark's build alone.
class FrameStageWatch {
 public:
  virtual void StageEnded(FrameStage stage) = 0;
  // Of a monitor of `monitorPixels`, a frame scales and shows `pixels` again.
  virtual void Redrawn(double pixels, double monitorPixels) = 0;

 protected:
  ~FrameStageWatch() = default;
};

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

  std::uint64_t Frames() const { return frames_; }
  void WatchStages(FrameStageWatch* watch) { stageWatch_ = watch; }

  // Draws the frame `seconds` after the start on every monitor, and shows it in `window` unless
  // that is nullptr. Scales and shows only what changed since the frame shown before, unless
  // RedrawAll was called since or the window could not be drawn on last time. At
  // `framesPerSecond`, in as few bands as draw it well in time.
  void Frame(double seconds, HWND window, double framesPerSecond = kDefaultFrameRate);
  // Shows the frame drawn last on `dc` (in window coordinates): what Frame planned to show.
  void ShowFrame(HDC dc);
  // Everything of a window's client area `client`: black wherever no frame is shown, then the
  // frames. The next frame is shown whole.
  void Present(HDC dc, const RECT& client);
  // The next frame is scaled and shown whole: for when what the screen holds is not known (the
  // displays come back on, the system resumes).
  void RedrawAll() { redrawAll_ = true; }

  // The pointer seen at (x, y) in screen coordinates. A move beyond the tolerance waits for the
  // system to catch up with the display: while WantsDisplayRoundTrip is true, the window asks for
  // a round trip, says it started, and says when it came back after comparing the monitors again.
  // The answer that leaves the move unexplained ends the show.
  void OnMouseMove(int x, int y) { pointer_.Moved(x, y); }
  // Round trips are told apart by tickets. One out longer than kDisplayRoundTripOverdueMs at `now`
  // (GetTickCount64) may have been lost: another is wanted.
  bool WantsDisplayRoundTrip(ULONGLONG now);
  unsigned NextDisplayRoundTrip() const { return pointer_.NextTicket(); }
  void DisplayRoundTripStarted(ULONGLONG now) {
    pointer_.RoundTripStarted();
    roundTripSince_ = now;
    if (unansweredSince_ == 0) unansweredSince_ = now;
  }
  bool DisplayUnanswered(ULONGLONG now) const {
    return unansweredSince_ != 0 && now - unansweredSince_ > kDisplayUnansweredMs;
  }
  void DisplayRoundTripReturned(unsigned ticket);
  void DisplayCannotBeAsked();
  // Ends the show, with the exit code of the program; the first end counts, and why it ends goes
  // to the diagnostics, so that a show that ended by itself can be told from one a user ended.
  void End(const wchar_t* why, int exitCode = 0);
  // Once the show has ended, the exit code it ended with.
  const std::optional<int>& Ended() const { return ended_; }

 private:
  EngineOptions options_;
  std::uint32_t salt_;
  std::vector<Rect> monitors_;  // as last laid out
  ScreenLayout layout_;
  BandPool pool_;
  BandBudget bands_;
  Clock clock_;
  // This frame's parts drawn in bands: how long they took, and how long they kept the bands busy.
  double sharedSeconds_ = 0;
  double bandSeconds_ = 0;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<MonitorOutput>> outputs_;
  ChimePlayer chimes_;
  ChimeCues chimeCues_;
  RateMeter meter_{0};
  std::uint64_t frames_ = 0;
  FrameStageWatch* stageWatch_ = nullptr;
  PointerRule pointer_;
  ULONGLONG roundTripSince_ = 0;   // when the latest round trip started
  ULONGLONG unansweredSince_ = 0;  // when the first round trip since the last answer started
  std::optional<int> ended_;
  bool redrawAll_ = true;

  void DrawFrame(double seconds, HWND window);
  // Rows 0 to `height` drawn by work(top, bottom, band) in this frame's bands, `aside` first.
  template <typename Work, typename Aside>
  void InBands(int height, Work& work, Aside& aside) {
    const double start = clock_.Now();
    bandSeconds_ += pool_.RunRows(height, bands_.Bands(), work, aside);
    sharedSeconds_ += clock_.Now() - start;
  }
  template <typename Work>
  void InBands(int height, Work& work) {
    auto nothing = [] {};
    InBands(height, work, nothing);
  }
  void StageEnded(FrameStage stage) {
    if (stageWatch_ != nullptr) stageWatch_->StageEnded(stage);
  }
};

}  // namespace ulvo
