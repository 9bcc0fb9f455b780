// The show's frame: render in bands, scale onto each monitor, add the texts, show; and the
// monitors followed as they change.
#include "engine/shell/engine_win.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/win_handles.h"
#include "engine/contract/ulvo_contract.h"
#include "engine/shell/diagnostics_win.h"
#include "engine/shell/overlay_win.h"
#include "engine/show/overlay.h"
#include "engine/show/story.h"

namespace ulvo {
namespace {

// Where the pointer is now, in screen coordinates, if the system says.
struct PointerPlace {
  bool known = false;
  POINT at{};
};

PointerPlace PointerNow() {
  PointerPlace place;
  place.known = GetCursorPos(&place.at) != FALSE;
  return place;
}

}  // namespace

Engine::Engine(const EngineOptions& options, std::uint32_t salt)
    : options_(options),
      salt_(salt),
      pool_(BandsForThisMachine()),
      bands_(pool_.Bands()),
      chimes_(options.sounds ? options.volume : 0) {}

bool Engine::LayOut(const std::vector<Rect>& monitors) {
  monitors_ = monitors;
  const ScreenLayout layout = LayOutScreens(monitors, options_.width, options_.height);
  pointer_.MonitorsAre(monitors, layout.window);
  // The old buffers go first, so the memory held never exceeds one layout's.
  outputs_.clear();
  if (scene_ && (scene_->Width() != layout.frameWidth || scene_->Height() != layout.frameHeight)) {
    scene_.reset();
  }
  layout_ = layout;
  if (layout.scenes.empty()) return false;
  if (!scene_) {
    // Holding each frame against the last pays where the frame is enlarged. With blur the trails'
    // own changes are the damage, found to the pixel as they are laid: holding the frames against
    // each other as well would only add work.
    const bool enlarged =
        std::any_of(layout.scenes.begin(), layout.scenes.end(),
                    [&](const Rect& place) { return place.width * 2 > layout.frameWidth * 3; });
    scene_ = std::make_unique<Scene>(
        SceneOptions{layout.frameWidth, layout.frameHeight, options_.antialias, options_.blur,
                     salt_, enlarged && !options_.blur},
        Scene::Paint::InBands);
    // The still parts take longer than a frame: on every core, so the first frame comes sooner.
    auto paint = [&](int top, int bottom, int) { scene_->PaintStillRows(top, bottom); };
    pool_.RunRows(scene_->Height(), paint);
  }
  for (const Rect& place : layout.scenes) {
    auto output = std::make_unique<MonitorOutput>(place, layout.frameWidth, layout.frameHeight,
                                                  pool_.Bands(), options_.antialias);
    if (!output->Valid()) {
      outputs_.clear();
      return false;
    }
    outputs_.push_back(std::move(output));
  }
  // Each monitor is shown while the next is scaled: those with next to nothing to scale first.
  std::stable_partition(outputs_.begin(), outputs_.end(),
                        [](const auto& output) { return output->ShownFromFrame(); });
  return true;
}

bool Engine::FollowDisplay(const std::vector<Rect>& monitors) {
  if (monitors == monitors_) return false;
  const Rect before = layout_.window;
  if (!LayOut(monitors)) {
    Report(L"cannot create the back buffers for a " + std::to_wstring(layout_.frameWidth) + L"x" +
           std::to_wstring(layout_.frameHeight) + L" frame after a display change");
    End(L"no display to show on", kExitStartFailed);
    return true;
  }
  // The pointer may have been moved by the change, not by the user: where it is now is where
  // later moves are measured from. The window covers the virtual screen, so its corner is the
  // screen's origin.
  const PointerPlace pointer = PointerNow();
  pointer_.DisplayChanged(pointer.known, pointer.at.x, pointer.at.y,
                          layout_.window.left - before.left, layout_.window.top - before.top);
  return true;
}

void Engine::Frame(double seconds, HWND window, double framesPerSecond) {
  if (!scene_ || outputs_.empty()) return;
  const double start = clock_.Now();
  sharedSeconds_ = 0;
  bandSeconds_ = 0;
  DrawFrame(seconds, window);
  const double alone = clock_.Now() - start - sharedSeconds_;
  bands_.FrameDrawn(framesPerSecond > 0 ? 1 / framesPerSecond : 0, alone, bandSeconds_);
}

void Engine::DrawFrame(double seconds, HWND window) {
  const StoryMoment moment = MomentAt(seconds, salt_);
  StageEnded(FrameStage::Between);
  // GDI may still be drawing into the bits.
  GdiFlush();
  auto render = [&](int top, int bottom, int) { scene_->RenderRows(moment, top, bottom); };
  InBands(scene_->Height(), render);
  StageEnded(FrameStage::Render);
  std::optional<halvorine::win::WindowDc> dc;
  if (window != nullptr) {
    dc.emplace(window);
    if (!*dc) dc.reset();
  }
  const bool whole = redrawAll_;
  // A monitor scaled is shown by this thread while the bands scale the next: both only read the
  // frame, and each writes its own monitor's pixels.
  MonitorOutput* unshown = nullptr;
  auto showUnshown = [&] {
    if (unshown != nullptr && dc) unshown->ShowPlanned(dc->get(), scene_->Frame());
    unshown = nullptr;
  };
  for (const auto& output : outputs_) {
    const Rect& place = output->Place();
    const OverlayTexts texts = ComposeTexts(
        place.width, place.height, {options_.showFps, options_.comments}, meter_.Rate(), moment);
    output->Plan(scene_->Damage(), texts, whole);
    if (stageWatch_ != nullptr) {
      stageWatch_->Redrawn(static_cast<double>(output->PlannedPixels()),
                           static_cast<double>(place.width) * place.height);
    }
    auto scale = [&](int top, int bottom, int band) {
      output->Scale(scene_->Frame(), top, bottom, band);
    };
    InBands(place.height, scale, showUnshown);
    StageEnded(FrameStage::Scale);
    output->DrawTexts(texts);
    StageEnded(FrameStage::Texts);
    unshown = output.get();
  }
  chimes_.Play(chimeCues_.Frame(moment));
  meter_.Frame(seconds);
  ++frames_;
  if (!dc) {
    // The window could not be drawn on: what this frame changed was never shown, so the next
    // frame shows everything.
    if (window != nullptr) redrawAll_ = true;
    return;
  }
  StageEnded(FrameStage::Between);
  showUnshown();
  redrawAll_ = false;
  StageEnded(FrameStage::Show);
}

void Engine::ShowFrame(HDC dc) {
  for (const auto& output : outputs_) output->ShowPlanned(dc, scene_->Frame());
  redrawAll_ = false;
}

void Engine::Present(HDC dc, const RECT& client) {
  const int saved = SaveDC(dc);
  for (const auto& output : outputs_) {
    const Rect& place = output->Place();
    ExcludeClipRect(dc, place.left, place.top, place.left + place.width, place.top + place.height);
  }
  PatBlt(dc, 0, 0, client.right, client.bottom, BLACKNESS);
  RestoreDC(dc, saved);
  for (const auto& output : outputs_) output->Show(dc, scene_->Frame());
  redrawAll_ = true;
}

void Engine::End(const wchar_t* why, int exitCode) {
  if (ended_) return;
  ended_ = exitCode;
  Report(std::wstring(L"the show ends: ") + why);
}

bool Engine::WantsDisplayRoundTrip(ULONGLONG now) {
  if (!pointer_.WantsRoundTrip() && now - roundTripSince_ > kDisplayRoundTripOverdueMs) {
    pointer_.RoundTripOverdue();
  }
  return pointer_.WantsRoundTrip();
}

void Engine::DisplayRoundTripReturned(unsigned ticket) {
  unansweredSince_ = 0;
  const PointerPlace pointer = PointerNow();
  if (pointer_.RoundTripReturned(ticket, pointer.known, pointer.at.x, pointer.at.y)) {
    End(L"the pointer moved, and not with the display");
  }
}

void Engine::DisplayCannotBeAsked() {
  const PointerPlace pointer = PointerNow();
  if (pointer_.CannotAsk(pointer.known, pointer.at.x, pointer.at.y)) {
    End(L"the pointer moved, and the system could not be asked whether the display moved it");
  }
}

}  // namespace ulvo
