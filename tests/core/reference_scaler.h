// The picture the engine's scaler must match: plain C++, one channel at a time, with a cache of
// filtered rows per band, and weights of its own worked out from the filter's definition.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/show/colour.h"

namespace ulvo {

class ReferenceScaler {
 public:
  // Works out every weight once; `bands` is how many bands may be scaled at the same time.
  ReferenceScaler(int sourceWidth, int sourceHeight, int destWidth, int destHeight, int bands = 1);

  int SourceWidth() const { return sourceWidth_; }
  int SourceHeight() const { return sourceHeight_; }
  int DestWidth() const { return columns_.size; }
  int DestHeight() const { return rows_.size; }

  // Writes destination rows top to bottom (exclusive). `source` holds SourceWidth() pixels a
  // row, `dest` DestWidth(). Bands drawn at the same time must pass different `band` numbers,
  // below the count given to the constructor; the result does not depend on the band.
  void ScaleRows(const Pixel* source, Pixel* dest, int top, int bottom, int band);

 private:
  // The source pixels each destination pixel along one axis blends: `taps` of them each, the
  // same count for all (unused ones weigh 0), with weights that add up to kWeightOne.
  struct Axis {
    int size = 0;
    int taps = 0;
    std::vector<int> index;
    std::vector<std::uint32_t> weight;
  };
  // One source row filtered across, each channel times 256 (the weights' sum) in 16 bits.
  struct FilteredRow {
    int source = -1;
    std::vector<std::uint16_t> red;
    std::vector<std::uint16_t> green;
    std::vector<std::uint16_t> blue;
  };
  static constexpr std::uint32_t kWeightOne = 256;
  static Axis MakeAxis(int sourceSize, int destSize);
  void FilterAcross(const Pixel* row, FilteredRow& out) const;

  int sourceWidth_;
  int sourceHeight_;
  Axis columns_;
  Axis rows_;
  // Per band, the source rows filtered so far, by source row modulo rows_.taps: destination
  // rows in order reuse them.
  std::vector<std::vector<FilteredRow>> cache_;
  std::vector<std::vector<const FilteredRow*>> used_;  // per band, the rows of one output row
};

}  // namespace ulvo
