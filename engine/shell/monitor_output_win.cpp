// A monitor's back buffer and the fonts sized for it; the tiles a frame scales and shows again.
#include "engine/shell/monitor_output_win.h"

#include <algorithm>

#include "common/dib_win.h"
#include "engine/shell/overlay_win.h"
#include "engine/show/overlay.h"

namespace ulvo {
namespace {

// The most rectangles a frame is shown through; past them it is shown whole.
constexpr std::size_t kMostClipRects = 192;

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
  lastReaches_.reserve(3);
}

void MonitorOutput::MarkText(const TextBox& reach) {
  if (reach.right <= reach.left || reach.bottom <= reach.top) return;
  for (int row = reach.top / kOutputDamageTile; row <= (reach.bottom - 1) / kOutputDamageTile;
       ++row) {
    if (row < damage_.Rows()) damage_.Mark(row, reach.left, reach.right);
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
  whole_ = whole_ || whole;
  if (whole_) {
    damage_.SetAll();
  } else {
    damage_.Clear();
    scaler_.MapDamage(sceneDamage, damage_);
    // The last texts are scaled over, and this frame's drawn again over a fresh picture.
    for (const TextBox& reach : lastReaches_) MarkText(reach);
    for (int i = 0; i < texts.count; ++i) MarkText(reaches_[static_cast<std::size_t>(i)]);
  }
  lastReaches_.assign(reaches_.begin(), reaches_.begin() + texts.count);
}

void MonitorOutput::DrawTexts(const OverlayTexts& texts) const {
  DrawOverlayTexts(*this, texts, reaches_.data());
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

void MonitorOutput::ShowPlanned(HDC window) {
  if (whole_) {
    Show(window);
    whole_ = false;
    return;
  }
  // The tiles as rectangles: runs of a tile row, each joined to the one above when it spans the
  // same columns.
  rects_.clear();
  openRects_.clear();
  for (int row = 0; row < damage_.Rows(); ++row) {
    const int top = place_.top + row * kOutputDamageTile;
    const int bottom = place_.top + std::min((row + 1) * kOutputDamageTile, place_.height);
    nextOpen_.clear();
    std::size_t above = 0;
    damage_.ForEachRun(row, [&](int first, int end) {
      const int left = place_.left + first * kOutputDamageTile;
      const int right = place_.left + std::min(end * kOutputDamageTile, place_.width);
      while (above < openRects_.size() &&
             rects_[static_cast<std::size_t>(openRects_[above])].left < left) {
        ++above;
      }
      if (above < openRects_.size()) {
        RECT& open = rects_[static_cast<std::size_t>(openRects_[above])];
        if (open.left == left && open.right == right) {
          open.bottom = bottom;
          nextOpen_.push_back(openRects_[above]);
          return;
        }
      }
      nextOpen_.push_back(static_cast<int>(rects_.size()));
      rects_.push_back({left, top, right, bottom});
    });
    openRects_.swap(nextOpen_);
  }
  if (rects_.empty()) return;
  // A region of many rectangles costs more to make than copying all of them at once.
  if (rects_.size() > kMostClipRects) {
    Show(window);
    return;
  }
  if (rects_.size() == 1) {
    const RECT& r = rects_.front();
    BitBlt(window, r.left, r.top, r.right - r.left, r.bottom - r.top, dc_.get(),
           r.left - place_.left, r.top - place_.top, SRCCOPY);
    return;
  }
  // One copy through a clip region made of them.
  regionData_.resize(sizeof(RGNDATAHEADER) + rects_.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(regionData_.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects_.size());
  data->rdh.nRgnSize = static_cast<DWORD>(rects_.size() * sizeof(RECT));
  data->rdh.rcBound = {place_.left, place_.top, place_.left + place_.width,
                       place_.top + place_.height};
  std::copy(rects_.begin(), rects_.end(), reinterpret_cast<RECT*>(data->Buffer));
  const halvorine::win::Unique<halvorine::win::GdiObjectTraits<HRGN>> region(
      ExtCreateRegion(nullptr, static_cast<DWORD>(regionData_.size()), data));
  if (!region) {
    Show(window);
    return;
  }
  const int saved = SaveDC(window);
  SelectClipRgn(window, region.get());
  Show(window);
  RestoreDC(window, saved);
}

}  // namespace ulvo
