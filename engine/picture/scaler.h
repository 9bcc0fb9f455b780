// Scaling the rendered frame to a monitor's size with a tent filter: bilinear when enlarging,
// a weighted average of the covered pixels when shrinking.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/picture/damage.h"
#include "engine/show/colour.h"

namespace ulvo {

class Scaler {
 public:
  // Works out every weight once; `bands` is how many bands may be scaled at the same time.
  Scaler(int sourceWidth, int sourceHeight, int destWidth, int destHeight, int bands = 1);

  int SourceWidth() const { return sourceWidth_; }
  int SourceHeight() const { return sourceHeight_; }
  int DestWidth() const { return columns_.size; }
  int DestHeight() const { return rows_.size; }

  // Writes destination rows top to bottom (exclusive). `source` holds SourceWidth() pixels a
  // row, `dest` DestWidth(). Bands drawn at the same time must pass different `band` numbers,
  // below the count given to the constructor; the result does not depend on the band.
  void ScaleRows(const Pixel* source, Pixel* dest, int top, int bottom, int band);
  // The same for columns left to right (exclusive) of those rows only: each pixel written is the
  // one ScaleRows writes there, to the bit, and no other pixel is touched.
  void ScaleRect(const Pixel* source, Pixel* dest, int top, int bottom, int left, int right,
                 int band);
  // Rows top to bottom of `dest` where `damage` (tile rows of the destination) marks them, and
  // no other pixel.
  void ScaleDamaged(const Pixel* source, Pixel* dest, const DamageMask& damage, int top, int bottom,
                    int band);

  // Tiles this many apart (of `tileWidth` pixels) cost less to scale as one run than as two.
  int RunGap(int tileWidth) const;

  // Marks in `dest` (tile rows of the destination, square tiles) every tile with a pixel that
  // reads a source pixel `source` (a row of tiles per source row) marks: what a change there can
  // reach through the filter.
  void MapDamage(const DamageMask& source, DamageMask& dest);

 private:
  // The source pixels each destination pixel along one axis blends: `taps` of them each, the
  // same count for all (unused ones weigh 0), with weights that add up to kWeightOne.
  struct Axis {
    int size = 0;
    int taps = 0;
    std::vector<int> index;
    std::vector<std::uint16_t> weight;
    // With four taps (shrinking by up to two): per destination pixel, whether its taps are four
    // source pixels side by side (a weightless one aside), and its four weights each repeated
    // for the four channels, so that one load brings them all.
    std::vector<unsigned char> sideBySide;
    std::vector<std::uint16_t> spread;
    // With two taps (enlarging): whether every destination pixel reads a source pixel and the
    // next, or one alone (the next weighing nothing), and each pixel's two weights in one word.
    bool pairs = false;
    std::vector<std::uint32_t> pairWeight;
  };
  // Per band: source rows filtered across, by source row modulo rows_.taps, which destination
  // rows in order reuse; 4 channels of 15 bits a pixel.
  struct BandRows {
    std::vector<std::uint16_t> filtered;
    std::vector<int> source;                 // the source row in each slot, -1 for none
    std::vector<const std::uint16_t*> used;  // the slots of one destination row's taps
    std::vector<std::uint16_t> doubled;      // one row blended down, for the doubling loop
    std::vector<std::uint16_t> paired;       // a source row's pixels beside their next, PairUp's
  };
  static constexpr std::uint32_t kWeightOne = 256;
  // `sideBySideLoads`: the axis read along source rows, where four taps side by side are one load.
  static Axis MakeAxis(int sourceSize, int destSize, int tapMultiple, bool sideBySideLoads);
  std::size_t FilteredStride() const;
  void FilterAcross(const Pixel* row, std::uint16_t* out, int left, int right,
                    std::uint16_t* paired) const;
  // Source pixels first to end (exclusive) of a row, each in 16-bit channels beside the next
  // pixel's (the last beside itself): 8 channels a pixel, as a pair of taps multiplies them.
  void PairUp(const Pixel* row, std::uint16_t* paired, int first, int end) const;
  template <typename Pixel16>
  void StoreFiltered(const Pixel16& pixel, std::uint16_t* out, int left, int right) const;
  void MixDown(const std::uint16_t* const* rows, int y, Pixel* out, int left, int right) const;
  void DoubleRow(const Pixel* source, int y, std::uint16_t* down, Pixel* out, int left,
                 int right) const;
  // The source pixels destination pixels first to end (exclusive) read along the axis.
  static void Footprint(const Axis& axis, int first, int end, int& low, int& high);

  int sourceWidth_;
  int sourceHeight_;
  Axis columns_;  // taps in pairs, as the processor multiplies and adds them
  Axis rows_;     // the same
  // Exactly twice the size both ways (a 1920x1080 frame on a 3840x2160 monitor): the weights
  // are fixed, so a faster loop gives the same picture.
  bool doubling_ = false;
  std::vector<BandRows> bands_;
  std::vector<std::uint64_t> mergedDamage_;  // MapDamage's source rows of one tile row, merged
  // MapDamage's destination tile columns, first and last, that read each source tile.
  std::vector<std::pair<int, int>> readers_;
  int footprintTile_ = 0;
  int footprintSourceTile_ = 0;
};

}  // namespace ulvo
