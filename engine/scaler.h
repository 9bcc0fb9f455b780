// Scaling the rendered frame to a monitor's size with a tent filter: bilinear when enlarging,
// a weighted average of the covered pixels when shrinking.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/raster.h"

namespace ulvo {

class Scaler {
 public:
  // Works out every weight once; `bands` is how many bands may be scaled at the same time.
  Scaler(int sourceWidth, int sourceHeight, int destWidth, int destHeight, int bands = 1);

  int SourceWidth() const { return sourceWidth_; }
  int SourceHeight() const { return sourceHeight_; }
  int DestWidth() const { return static_cast<int>(columns_.starts.size()) - 1; }
  int DestHeight() const { return static_cast<int>(rows_.starts.size()) - 1; }

  // Writes destination rows top to bottom (exclusive). `source` holds SourceWidth() pixels a
  // row, `dest` DestWidth(). Bands drawn at the same time must pass different `band` numbers,
  // below the count given to the constructor; the result does not depend on the band.
  void ScaleRows(const Pixel* source, Pixel* dest, int top, int bottom, int band);

 private:
  struct Tap {
    int index;
    std::uint32_t weight;  // the weights of one destination pixel add up to kWeightOne
  };
  struct Taps {
    std::vector<int> starts;  // destination i uses taps[starts[i]] to taps[starts[i + 1]]
    std::vector<Tap> taps;
  };
  static constexpr std::uint32_t kWeightOne = 256;
  static Taps MakeTaps(int sourceSize, int destSize);

  int sourceWidth_;
  int sourceHeight_;
  Taps columns_;
  Taps rows_;
  // Per band, one source row filtered vertically: red and blue in 16-bit halves, green apart.
  std::vector<std::vector<std::uint32_t>> redBlue_;
  std::vector<std::vector<std::uint32_t>> green_;
};

}  // namespace ulvo
