// One monitor's picture: the frame scaled to the place it fills there, with the texts on top.
#pragma once

#include <windows.h>

#include <optional>

#include "common/win_handles.h"
#include "engine/picture/canvas.h"
#include "engine/picture/scaler.h"
#include "engine/show/frame_layout.h"

namespace ulvo {

// A DIB section with a memory DC, so the texts are drawn at the monitor's own resolution.
class MonitorOutput {
 public:
  MonitorOutput(const Rect& place, int frameWidth, int frameHeight, int bands, bool antialias);
  MonitorOutput(const MonitorOutput&) = delete;
  MonitorOutput& operator=(const MonitorOutput&) = delete;

  bool Valid() const { return selection_.has_value() && bits_ != nullptr; }
  const Rect& Place() const { return place_; }
  HDC Dc() const { return dc_.get(); }
  HFONT CaptionFont() const { return captionFont_.get(); }
  HFONT AnswerFont() const { return answerFont_.get(); }
  HFONT CounterFont() const { return counterFont_.get(); }

  // Rows top to bottom (exclusive) of this output, drawn as band `band`; GDI must be done with
  // the bits (GdiFlush).
  void Scale(const Canvas& frame, int top, int bottom, int band) {
    scaler_.ScaleRows(frame.Pixels().data(), bits_, top, bottom, band);
  }

  void Show(HDC window) const {
    BitBlt(window, place_.left, place_.top, place_.width, place_.height, dc_.get(), 0, 0, SRCCOPY);
  }

 private:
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
};

}  // namespace ulvo
