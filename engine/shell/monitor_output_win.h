// One monitor's picture: the frame scaled to the place it fills there, with the texts on top;
// only what changed is scaled and shown again. On a monitor of the frame's own size, only the
// tiles under a text are copied into the back buffer: the rest go to the window from the frame.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/win_handles.h"
#include "engine/picture/canvas.h"
#include "engine/picture/damage.h"
#include "engine/picture/scaler.h"
#include "engine/show/frame_layout.h"
#include "engine/show/overlay.h"

namespace ulvo {

// A DIB section with a memory DC, so the texts are drawn at the monitor's own resolution.
class MonitorOutput {
 public:
  MonitorOutput(const Rect& place, int frameWidth, int frameHeight, int bands, bool antialias);
  MonitorOutput(const MonitorOutput&) = delete;
  MonitorOutput& operator=(const MonitorOutput&) = delete;

  bool Valid() const { return selection_.has_value() && bits_ != nullptr; }
  const Rect& Place() const { return place_; }
  // The frame is shown from where it is: next to nothing to scale.
  bool ShownFromFrame() const { return direct_; }
  HDC Dc() const { return dc_.get(); }
  HFONT CaptionFont() const { return captionFont_.get(); }
  HFONT AnswerFont() const { return answerFont_.get(); }
  HFONT CounterFont() const { return counterFont_.get(); }

  // Works out which tiles this frame scales and shows: where the scene's damage reaches through
  // the filter, and where a text of the last frame is gone or drawn otherwise, and a new or
  // changed text. Everything when `whole`, and in the first frame. GDI must be done with the bits
  // (GdiFlush) before Scale.
  void Plan(const DamageMask& sceneDamage, const OverlayTexts& texts, bool whole);
  // Rows top to bottom (exclusive) of this output, drawn as band `band`, where the plan says.
  void Scale(const Canvas& frame, int top, int bottom, int band);
  // The texts the plan was made with, each drawn again where the plan scales its pixels again.
  void DrawTexts(const OverlayTexts& texts) const;
  // The pixels the plan scales and shows again.
  long long PlannedPixels() const;

  // Everything, or only the tiles the plan shows again. `frame` is the one last scaled.
  void Show(HDC window, const Canvas& frame);
  void ShowPlanned(HDC window, const Canvas& frame);

 private:
  // Marks in `tiles` those a text's reach covers.
  static void MarkText(const TextBox& reach, DamageMask& tiles);
  // The planned tiles of tile rows first to end (exclusive) and tile columns left to right
  // (exclusive) as rectangles in this output's pixels: runs of a row less than `joinTiles` apart
  // joined, and a run joined to the one above when it spans the same columns.
  halvorine::win::UniqueRegion RegionOf(const std::vector<RECT>& rects);
  void PlannedRects(int firstRow, int endRow, int left, int right, int joinTiles,
                    std::vector<RECT>& rects) {
    RectsOf(damage_, firstRow, endRow, left, right, joinTiles, rects);
  }
  // The same for any tiles of this output.
  void RectsOf(const DamageMask& tiles, int firstRow, int endRow, int left, int right,
               int joinTiles, std::vector<RECT>& rects);
  // A rectangle of this output (its own pixels) from its back buffer, or straight from the frame
  // of its own size.
  void ShowFromBuffer(HDC window, const RECT& r) const;
  // Asks the memory for the frame's pixels of `r`, to be shown next.
  static void AskForPixels(const Canvas& frame, const RECT& r);
  void ShowFromFrame(HDC window, const Canvas& frame, const RECT& r) const;
  // The tiles under the texts last planned, from the back buffer.
  void ShowTexts(HDC window) const;
  // The tiles each text last planned covers, in this output's pixels (empty for none).
  std::array<RECT, 3> TextTiles() const;

  Rect place_;  // in window coordinates
  Scaler scaler_;
  halvorine::win::UniqueFont captionFont_;
  halvorine::win::UniqueFont answerFont_;
  halvorine::win::UniqueFont counterFont_;
  halvorine::win::UniqueMemoryDc dc_;
  halvorine::win::UniqueBitmap bitmap_;
  // Declared last: the bitmap is put out of the DC before either is deleted.
  std::optional<halvorine::win::SelectedObject> selection_;
  Pixel* bits_ = nullptr;

  DamageMask damage_;  // per row of tiles, what this frame scales and shows
  bool whole_ = true;  // this frame shows everything
  // The frame is this output's size: it is shown from where it is, not copied first. Only the
  // planned tiles under a text of this frame or the last are copied into the back buffer (and
  // the text drawn there), a whole frame's as well: the rest of the buffer is stale, and its
  // memory untouched.
  bool direct_ = false;
  DamageMask underTexts_;
  DamageMask fromFrame_;  // the other planned tiles
  // The frame is larger than this output: where the frame's changes reach, a bit a pixel. A
  // star's change reaches a few pixels here, far fewer than the tiles that hold them.
  bool shrunk_ = false;
  DamageMask changedPixels_;
  std::vector<RECT> changedRects_;            // what they are scaled in
  std::vector<std::uint64_t> mergedChanges_;  // room for ForEachChangedRect
  bool bufferStale_ = false;
  // Each text as last measured, by role, and where the texts of the last frame reached.
  struct Measured {
    std::wstring text;
    TextBox reach;
  };
  std::array<Measured, 3> measured_;
  std::array<TextBox, 3> reaches_{};  // this frame's texts, in their order
  // Per text of this frame, where it is drawn again: all of its reach, or only these rectangles
  // of it, or (none of them) nowhere, as the picture under it is the last frame's.
  std::array<bool, 3> textWhole_{};
  std::array<std::vector<RECT>, 3> textClips_;
  std::array<halvorine::win::UniqueRegion, 3> textRegions_;  // of the clips
  std::vector<unsigned char> regionData_;
  OverlayTexts lastTexts_;  // as drawn last frame, with their reaches
  std::array<TextBox, 3> lastReaches_{};
  std::vector<RECT> rects_;     // ShowPlanned's, kept to spare allocations
  std::vector<int> openRects_;  // PlannedRects': those that reach the tile row above
  std::vector<int> nextOpen_;
};

}  // namespace ulvo
