// A monitor's back buffer and the fonts sized for it; the tiles a frame scales and shows again.
#include "engine/shell/monitor_output_win.h"

#include <algorithm>

#include <xmmintrin.h>

#include "common/dib_win.h"
#include "engine/shell/overlay_win.h"
#include "engine/show/overlay.h"

namespace ulvo {
namespace {

// What a copy to the window costs before its first pixel, in pixels copied: a rectangle more
// pays when the pixels it spares are more than this. Measured under Wine: about 0.5 us a call
// against 0.5 ns a pixel. (A clip region of many rectangles costs far more to make.)
constexpr int kCopyCallPixels = 1000;
// The most rectangles a text is clipped to: a region of many costs more to make than scaling a
// little more of the picture again.
constexpr std::size_t kMostTextClipRects = 256;

halvorine::win::UniqueFont MakeFont(int height, int weight, bool antialias) {
  return halvorine::win::UniqueFont(CreateFontW(
      -height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
      CLIP_DEFAULT_PRECIS, antialias ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY,
      VARIABLE_PITCH | FF_SWISS, L"Tahoma"));
}

}  // namespace

MonitorOutput::MonitorOutput(const Rect& place, int frameWidth, int frameHeight, int bands,
                             bool antialias)
    : place_(place),
      scaler_(frameWidth, frameHeight, place.width, place.height, bands),
      captionFont_(MakeFont(CaptionTextHeight(place.height), FW_SEMIBOLD, antialias)),
      answerFont_(MakeFont(AnswerTextHeight(place.height), FW_BOLD, antialias)),
      counterFont_(MakeFont(CounterTextHeight(place.height), FW_BOLD, antialias)) {
  const BITMAPINFO info = halvorine::win::TopDownBitmapInfo(place.width, place.height);
  dc_.reset(CreateCompatibleDC(nullptr));
  void* bits = nullptr;
  bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  bits_ = static_cast<Pixel*>(bits);
  if (dc_ && bitmap_) selection_.emplace(dc_.get(), bitmap_.get());
  damage_ = DamageMask(place.width, (place.height + kOutputDamageTile - 1) / kOutputDamageTile,
                       kOutputDamageTile);
  direct_ = place.width == frameWidth && place.height == frameHeight;
  shrunk_ = !direct_ && place.width <= frameWidth && place.height <= frameHeight;
  if (direct_ || shrunk_) {
    underTexts_ = DamageMask(damage_.Width(), damage_.Rows(), kOutputDamageTile);
  }
  if (direct_) fromFrame_ = underTexts_;
  if (shrunk_) changedPixels_ = DamageMask(place.width, place.height, 1);
}

void MonitorOutput::MarkText(const TextBox& reach, DamageMask& tiles) {
  if (reach.right <= reach.left || reach.bottom <= reach.top) return;
  for (int row = reach.top / kOutputDamageTile; row <= (reach.bottom - 1) / kOutputDamageTile;
       ++row) {
    if (row < tiles.Rows()) tiles.Mark(row, reach.left, reach.right);
  }
}

void MonitorOutput::Plan(const DamageMask& sceneDamage, const OverlayTexts& texts, bool whole) {
  // A text is measured again only when it reads otherwise.
  for (int i = 0; i < texts.count; ++i) {
    const OverlayText& text = texts.texts[static_cast<std::size_t>(i)];
    Measured& measured = measured_[static_cast<std::size_t>(text.role)];
    if (measured.text != text.text || measured.reach.right == measured.reach.left) {
      measured.text = text.text;
      measured.reach = MeasureTextReach(*this, text);
    }
    reaches_[static_cast<std::size_t>(i)] = measured.reach;
  }
  // Whether the last frame drew this text the same, in the same place.
  auto drawnLast = [&](const OverlayText& text, const TextBox& reach) {
    for (int k = 0; k < lastTexts_.count; ++k) {
      if (lastTexts_.texts[static_cast<std::size_t>(k)] == text &&
          lastReaches_[static_cast<std::size_t>(k)] == reach) {
        return true;
      }
    }
    return false;
  };
  whole_ = whole_ || whole;
  if (whole_) {
    damage_.SetAll();
  } else {
    damage_.Clear();
    if (shrunk_) {
      changedPixels_.Clear();
      scaler_.MapDamage(sceneDamage, changedPixels_);
      // Everything the changes are scaled in is shown, and texts are drawn again over it.
      changedRects_.clear();
      ForEachChangedRect(changedPixels_, 0, changedPixels_.Rows(), mergedChanges_,
                         [&](int top, int bottom, int left, int right) {
                           changedRects_.push_back({left, top, right, bottom});
                           for (int row = top / kOutputDamageTile; row * kOutputDamageTile < bottom;
                                ++row) {
                             damage_.Mark(row, left, right);
                           }
                         });
    } else {
      scaler_.MapDamage(sceneDamage, damage_);
    }
    // The picture is scaled again under a text that is gone or drawn otherwise, and under a new
    // or changed one, which is drawn whole.
    for (int k = 0; k < lastTexts_.count; ++k) {
      const auto last = static_cast<std::size_t>(k);
      bool kept = false;
      for (int i = 0; i < texts.count && !kept; ++i) {
        const auto now = static_cast<std::size_t>(i);
        kept = texts.texts[now] == lastTexts_.texts[last] && reaches_[now] == lastReaches_[last];
      }
      if (!kept) MarkText(lastReaches_[last], damage_);
    }
    for (int i = 0; i < texts.count; ++i) {
      const auto now = static_cast<std::size_t>(i);
      if (!drawnLast(texts.texts[now], reaches_[now])) MarkText(reaches_[now], damage_);
    }
    // What is scaled is exactly what is planned, so that the texts are drawn again over all of
    // it. A shrunk frame's changes are scaled in rectangles of their own instead of runs.
    if (!shrunk_) {
      const int gap = scaler_.RunGap(kOutputDamageTile);
      for (int row = 0; row < damage_.Rows(); ++row) damage_.JoinRuns(row, gap);
    }
  }
  // Each text is drawn again wherever the picture under it is scaled again; the same text over
  // the same picture needs nothing. A text over many small changes (stars under a long caption)
  // would be clipped to too many rectangles: their neighbours are scaled again with them, ever
  // more, until few rectangles cover them. That adds to the tiles the other texts are clipped to,
  // so the clips are made again once all have grown.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < texts.count; ++i) {
      const auto now = static_cast<std::size_t>(i);
      const TextBox& reach = reaches_[now];
      std::vector<RECT>& clip = textClips_[now];
      clip.clear();
      textWhole_[now] = whole_ || !drawnLast(texts.texts[now], reach);
      if (textWhole_[now] || reach.right <= reach.left || reach.bottom <= reach.top) continue;
      const int firstRow = reach.top / kOutputDamageTile;
      const int endRow = (reach.bottom - 1) / kOutputDamageTile + 1;
      const int firstColumn = reach.left / kOutputDamageTile;
      const int endColumn = (reach.right - 1) / kOutputDamageTile + 1;
      PlannedRects(firstRow, endRow, firstColumn, endColumn, 0, clip);
      if (round > 0) continue;
      for (int join = 2; clip.size() > kMostTextClipRects; join *= 4) {
        clip.clear();
        PlannedRects(firstRow, endRow, firstColumn, endColumn, join, clip);
      }
      for (const RECT& r : clip) {
        for (int row = r.top / kOutputDamageTile; row * kOutputDamageTile < r.bottom; ++row) {
          damage_.Mark(row, r.left, r.right);
        }
      }
    }
  }
  for (int i = 0; i < texts.count; ++i) {
    const auto now = static_cast<std::size_t>(i);
    textRegions_[now].reset();
    if (textWhole_[now] || textClips_[now].empty()) continue;
    textRegions_[now] = RegionOf(textClips_[now]);
    if (!textRegions_[now]) {
      // Nothing else can be exact: everything, texts whole.
      whole_ = true;
      damage_.SetAll();
      textWhole_.fill(true);
      break;
    }
  }
  if (direct_ || (shrunk_ && !whole_)) {
    // Under this frame's texts and the last one's, the buffer is kept as shown; elsewhere the
    // frame itself is (shown from where it is, or scaled where it changed). A whole frame of this
    // output's size is shown from where it is too: only the tiles under its texts go into the
    // buffer, which is never filled whole.
    underTexts_.Clear();
    for (int i = 0; i < texts.count; ++i) {
      MarkText(reaches_[static_cast<std::size_t>(i)], underTexts_);
    }
    for (int k = 0; k < lastTexts_.count && !whole_; ++k) {
      MarkText(lastReaches_[static_cast<std::size_t>(k)], underTexts_);
    }
    for (int row = 0; row < damage_.Rows(); ++row) {
      const std::uint64_t* planned = damage_.Row(row);
      std::uint64_t* underTexts = underTexts_.Row(row);
      for (int w = 0; w < damage_.Words(); ++w) underTexts[w] &= planned[w];
      if (!direct_) continue;
      std::uint64_t* rest = fromFrame_.Row(row);
      for (int w = 0; w < damage_.Words(); ++w) rest[w] = planned[w] & ~underTexts[w];
    }
  }
  lastTexts_ = texts;
  std::copy(reaches_.begin(), reaches_.end(), lastReaches_.begin());
}

void MonitorOutput::Scale(const Canvas& frame, int top, int bottom, int band) {
  const Pixel* source = frame.Pixels().data();
  if (!(direct_ || shrunk_) || (whole_ && shrunk_)) {
    scaler_.ScaleDamaged(source, bits_, damage_, top, bottom, band);
    return;
  }
  // Under the texts whole tiles, as the texts are drawn again over all of them. Elsewhere a
  // monitor of the frame's size shows the frame itself, and a shrunk frame's changes are scaled in
  // their rectangles: the rest of the planned tiles is as it was.
  scaler_.ScaleDamaged(source, bits_, underTexts_, top, bottom, band);
  if (!shrunk_) return;
  for (const RECT& r : changedRects_) {
    if (r.bottom > top && r.top < bottom) {
      scaler_.ScaleRect(source, bits_, std::max<int>(r.top, top), std::min<int>(r.bottom, bottom),
                        r.left, r.right, band);
    }
  }
}

void MonitorOutput::DrawTexts(const OverlayTexts& texts) const {
  SetBkMode(dc_.get(), TRANSPARENT);
  for (int i = 0; i < texts.count; ++i) {
    const auto now = static_cast<std::size_t>(i);
    if (textWhole_[now]) {
      DrawOverlayText(*this, texts.texts[now], reaches_[now], nullptr);
    } else if (textRegions_[now]) {
      DrawOverlayText(*this, texts.texts[now], reaches_[now], textRegions_[now].get());
    }
  }
}

halvorine::win::UniqueRegion MonitorOutput::RegionOf(const std::vector<RECT>& rects) {
  regionData_.resize(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(regionData_.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  data->rdh.rcBound = {0, 0, place_.width, place_.height};
  std::copy(rects.begin(), rects.end(), reinterpret_cast<RECT*>(data->Buffer));
  return halvorine::win::UniqueRegion(
      ExtCreateRegion(nullptr, static_cast<DWORD>(regionData_.size()), data));
}

long long MonitorOutput::PlannedPixels() const {
  if (whole_) return static_cast<long long>(place_.width) * place_.height;
  long long pixels = 0;
  for (int row = 0; row < damage_.Rows(); ++row) {
    const int height = std::min(kOutputDamageTile, place_.height - row * kOutputDamageTile);
    damage_.ForEachRun(row, [&](int first, int end) {
      pixels += static_cast<long long>(height) *
                (std::min(end * kOutputDamageTile, place_.width) - first * kOutputDamageTile);
    });
  }
  return pixels;
}

void MonitorOutput::RectsOf(const DamageMask& tiles, int firstRow, int endRow, int left, int right,
                            int joinTiles, std::vector<RECT>& rects) {
  openRects_.clear();
  for (int row = std::max(firstRow, 0); row < std::min(endRow, tiles.Rows()); ++row) {
    const int top = row * kOutputDamageTile;
    const int bottom = std::min(top + kOutputDamageTile, place_.height);
    nextOpen_.clear();
    std::size_t above = 0;
    auto add = [&](int first, int end) {
      const RECT run{first * kOutputDamageTile, top,
                     std::min(end * kOutputDamageTile, place_.width), bottom};
      while (above < openRects_.size() &&
             rects[static_cast<std::size_t>(openRects_[above])].left < run.left) {
        ++above;
      }
      if (above < openRects_.size()) {
        RECT& open = rects[static_cast<std::size_t>(openRects_[above])];
        if (open.left == run.left && open.right == run.right) {
          open.bottom = bottom;
          nextOpen_.push_back(openRects_[above]);
          return;
        }
      }
      nextOpen_.push_back(static_cast<int>(rects.size()));
      rects.push_back(run);
    };
    int first = -1;
    int end = -1;
    tiles.ForEachRun(row, [&](int runFirst, int runEnd) {
      runFirst = std::max(runFirst, left);
      runEnd = std::min(runEnd, right);
      if (runEnd <= runFirst) return;
      if (first >= 0 && runFirst - end <= joinTiles) {
        end = runEnd;
        return;
      }
      if (first >= 0) add(first, end);
      first = runFirst;
      end = runEnd;
    });
    if (first >= 0) add(first, end);
    openRects_.swap(nextOpen_);
  }
}

void MonitorOutput::Show(HDC window, const Canvas& frame) {
  const RECT all{0, 0, place_.width, place_.height};
  if (!bufferStale_) {
    ShowFromBuffer(window, all);
    return;
  }
  ShowFromFrame(window, frame, all);
  ShowTexts(window);
}

void MonitorOutput::ShowFromBuffer(HDC window, const RECT& r) const {
  BitBlt(window, place_.left + r.left, place_.top + r.top, r.right - r.left, r.bottom - r.top,
         dc_.get(), r.left, r.top, SRCCOPY);
}

void MonitorOutput::AskForPixels(const Canvas& frame, const RECT& r) {
  constexpr int kLinePixels = 64 / sizeof(Pixel);
  for (int y = r.top; y < r.bottom; ++y) {
    const Pixel* row = frame.Pixels().data() + static_cast<std::size_t>(y) * frame.Width();
    for (int x = r.left; x < r.right; x += kLinePixels) {
      _mm_prefetch(reinterpret_cast<const char*>(row + x), _MM_HINT_T0);
    }
  }
}

void MonitorOutput::ShowFromFrame(HDC window, const Canvas& frame, const RECT& r) const {
  // A top-down picture of just the rectangle's rows, so no source row needs counting from
  // either end.
  const int height = r.bottom - r.top;
  const BITMAPINFO info = halvorine::win::TopDownBitmapInfo(frame.Width(), height);
  SetDIBitsToDevice(window, place_.left + r.left, place_.top + r.top,
                    static_cast<DWORD>(r.right - r.left), static_cast<DWORD>(height), r.left, 0, 0,
                    static_cast<UINT>(height),
                    frame.Pixels().data() + static_cast<std::size_t>(r.top) * frame.Width(), &info,
                    DIB_RGB_COLORS);
}

std::array<RECT, 3> MonitorOutput::TextTiles() const {
  std::array<RECT, 3> tiles{};
  for (int k = 0; k < lastTexts_.count; ++k) {
    const TextBox& reach = lastReaches_[static_cast<std::size_t>(k)];
    if (reach.right <= reach.left || reach.bottom <= reach.top) continue;
    tiles[static_cast<std::size_t>(k)] = {
        std::max(reach.left / kOutputDamageTile * kOutputDamageTile, 0),
        std::max(reach.top / kOutputDamageTile * kOutputDamageTile, 0),
        std::min(((reach.right - 1) / kOutputDamageTile + 1) * kOutputDamageTile, place_.width),
        std::min(((reach.bottom - 1) / kOutputDamageTile + 1) * kOutputDamageTile, place_.height)};
  }
  return tiles;
}

void MonitorOutput::ShowTexts(HDC window) const {
  // Whole tiles, as they were copied; only this frame's texts, as the buffer is stale elsewhere.
  for (const RECT& tiles : TextTiles()) {
    if (tiles.bottom > tiles.top && tiles.right > tiles.left) ShowFromBuffer(window, tiles);
  }
}

void MonitorOutput::ShowPlanned(HDC window, const Canvas& frame) {
  if (whole_) {
    // Everything was scaled into the buffer; on a monitor of the frame's size, only the tiles
    // under the texts.
    whole_ = false;
    bufferStale_ = direct_;
    Show(window, frame);
    return;
  }
  // The tiles as rectangles, runs closer than a copy's own cost joined; past the cost of one
  // copy of everything, everything. A monitor of the frame's size shows the tiles not under a
  // text from the frame, and leaves the rest of its buffer stale.
  bufferStale_ = bufferStale_ || direct_;
  const DamageMask& shown = direct_ ? fromFrame_ : damage_;
  const int join = kCopyCallPixels / (kOutputDamageTile * kOutputDamageTile);
  rects_.clear();
  RectsOf(shown, 0, shown.Rows(), 0, shown.Tiles(), join, rects_);
  long long cost = 0;
  for (const RECT& r : rects_) {
    cost += kCopyCallPixels + static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  }
  if (cost >= static_cast<long long>(place_.width) * place_.height + kCopyCallPixels) {
    Show(window, frame);
    return;
  }
  if (!direct_) {
    for (const RECT& r : rects_) ShowFromBuffer(window, r);
    return;
  }
  // The frame's pixels lie scattered and far out of the caches: those of the next rectangle are
  // asked for while the system copies this one's.
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    if (i + 1 < rects_.size()) AskForPixels(frame, rects_[i + 1]);
    ShowFromFrame(window, frame, rects_[i]);
  }
  // A rectangle joined across a text's tiles that were not planned showed the frame there, without
  // the text: those parts again from the buffer, which holds the text over the same picture.
  const std::array<RECT, 3> textTiles = TextTiles();
  for (const RECT& r : rects_) {
    for (const RECT& tiles : textTiles) {
      RECT both{};
      if (IntersectRect(&both, &r, &tiles)) ShowFromBuffer(window, both);
    }
  }
  rects_.clear();
  RectsOf(underTexts_, 0, underTexts_.Rows(), 0, underTexts_.Tiles(), join, rects_);
  for (const RECT& r : rects_) ShowFromBuffer(window, r);
}

}  // namespace ulvo
