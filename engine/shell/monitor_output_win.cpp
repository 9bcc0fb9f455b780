// A monitor's back buffer and the fonts sized for it.
#include "engine/shell/monitor_output_win.h"

#include "engine/show/overlay.h"

namespace ulvo {
namespace {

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
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = place.width;
  info.bmiHeader.biHeight = -place.height;  // top-down, as the scene lays out its rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_.reset(CreateCompatibleDC(nullptr));
  void* bits = nullptr;
  bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  bits_ = static_cast<Pixel*>(bits);
  if (dc_ && bitmap_) selection_.emplace(dc_.get(), bitmap_.get());
}

}  // namespace ulvo
