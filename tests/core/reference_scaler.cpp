// The reference scaler: weights in fixed point from the filter's definition, and the two passes:
// along each source row once, down the columns of the filtered rows.
#include "tests/core/reference_scaler.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ulvo {

ReferenceScaler::ReferenceScaler(int sourceWidth, int sourceHeight, int destWidth, int destHeight,
                                 int bands)
    : sourceWidth_(std::max(sourceWidth, 0)),
      sourceHeight_(std::max(sourceHeight, 0)),
      columns_(MakeAxis(sourceWidth_, std::max(destWidth, 0))),
      rows_(MakeAxis(sourceHeight_, std::max(destHeight, 0))) {
  FilteredRow empty;
  for (auto* channel : {&empty.red, &empty.green, &empty.blue}) {
    channel->resize(static_cast<std::size_t>(columns_.size));
  }
  cache_.assign(static_cast<std::size_t>(std::max(bands, 1)),
                std::vector<FilteredRow>(static_cast<std::size_t>(std::max(rows_.taps, 1)), empty));
  used_.assign(cache_.size(),
               std::vector<const FilteredRow*>(static_cast<std::size_t>(rows_.taps), nullptr));
}

// The weights straight from the filter's definition, worked out apart from the engine's code so
// that a fault there shows as a difference. In source pixels, where pixel s spans [s, s + 1):
// destination pixel d has its centre at (d + 1/2) * sourceSize / destSize, and weighs each source
// pixel by a tent at that centre, of radius one pixel when enlarging and one destination pixel
// when shrinking; pixels past the edges are the edge pixel again. The weights, normalised, are
// rounded to 256ths, and whatever rounding leaves over goes to the first of the heaviest.
ReferenceScaler::Axis ReferenceScaler::MakeAxis(int sourceSize, int destSize) {
  Axis axis;
  axis.size = destSize;
  if (sourceSize <= 0 || destSize <= 0) return axis;
  const double radius = std::max(1.0, static_cast<double>(sourceSize) / destSize);
  std::vector<std::map<int, double>> tents(static_cast<std::size_t>(destSize));
  for (int d = 0; d < destSize; ++d) {
    const double centre = (d + 0.5) * sourceSize / destSize;
    std::map<int, double>& tent = tents[static_cast<std::size_t>(d)];
    // Every pixel whose centre can lie under the tent, with one to spare on each side.
    const int first = static_cast<int>(std::floor(centre - radius)) - 1;
    const int last = static_cast<int>(std::ceil(centre + radius)) + 1;
    for (int s = first; s <= last; ++s) {
      const double height = 1 - std::abs(s + 0.5 - centre) / radius;
      if (height > 0) tent[std::clamp(s, 0, sourceSize - 1)] += height;
    }
    axis.taps = std::max(axis.taps, static_cast<int>(tent.size()));
  }
  for (const std::map<int, double>& tent : tents) {
    double total = 0;
    for (const auto& [source, height] : tent) total += height;
    std::vector<int> index;
    std::vector<std::uint32_t> weight;
    std::uint32_t sum = 0;
    double heaviest = 0;
    std::size_t heaviestAt = 0;
    for (const auto& [source, height] : tent) {
      if (height > heaviest) {
        heaviest = height;
        heaviestAt = index.size();
      }
      index.push_back(source);
      weight.push_back(static_cast<std::uint32_t>(std::lround(height / total * kWeightOne)));
      sum += weight.back();
    }
    weight[heaviestAt] += kWeightOne - sum;
    // Unused taps repeat the last pixel with no weight, so every pixel has as many.
    const int lastSource = index.back();
    index.resize(static_cast<std::size_t>(axis.taps), lastSource);
    weight.resize(static_cast<std::size_t>(axis.taps), 0);
    axis.index.insert(axis.index.end(), index.begin(), index.end());
    axis.weight.insert(axis.weight.end(), weight.begin(), weight.end());
  }
  return axis;
}

void ReferenceScaler::FilterAcross(const Pixel* row, FilteredRow& out) const {
  // An 8-bit channel times weights that add up to 256 stays within 16 bits.
  const int taps = columns_.taps;
  const int* index = columns_.index.data();
  const std::uint32_t* weight = columns_.weight.data();
  std::uint16_t* red = out.red.data();
  std::uint16_t* green = out.green.data();
  std::uint16_t* blue = out.blue.data();
  if (taps == 2) {  // enlarging: the common case, unrolled
    for (int x = 0; x < columns_.size; ++x, index += 2, weight += 2) {
      const Pixel a = row[index[0]];
      const Pixel b = row[index[1]];
      red[x] =
          static_cast<std::uint16_t>((a >> 16 & 0xFFu) * weight[0] + (b >> 16 & 0xFFu) * weight[1]);
      green[x] =
          static_cast<std::uint16_t>((a >> 8 & 0xFFu) * weight[0] + (b >> 8 & 0xFFu) * weight[1]);
      blue[x] = static_cast<std::uint16_t>((a & 0xFFu) * weight[0] + (b & 0xFFu) * weight[1]);
    }
    return;
  }
  for (int x = 0; x < columns_.size; ++x, index += taps, weight += taps) {
    std::uint32_t r = 0;
    std::uint32_t g = 0;
    std::uint32_t b = 0;
    for (int t = 0; t < taps; ++t) {
      const Pixel p = row[index[t]];
      r += (p >> 16 & 0xFFu) * weight[t];
      g += (p >> 8 & 0xFFu) * weight[t];
      b += (p & 0xFFu) * weight[t];
    }
    red[x] = static_cast<std::uint16_t>(r);
    green[x] = static_cast<std::uint16_t>(g);
    blue[x] = static_cast<std::uint16_t>(b);
  }
}

namespace {

// Two filtered rows mixed with weights below 256 that add up to 256, back to 8-bit pixels. In
// 16-bit lanes, which vectorise well: each product keeps its high half, which loses less than
// a 128th of a level before the final rounding.
void MixTwoRows(const std::uint16_t* const first[3], const std::uint16_t* const second[3],
                std::uint32_t firstWeight, std::uint32_t secondWeight, Pixel* out, int width) {
  const auto w0 = static_cast<std::uint16_t>(firstWeight << 8);
  const auto w1 = static_cast<std::uint16_t>(secondWeight << 8);
  auto mix = [w0, w1](std::uint16_t a, std::uint16_t b) {
    return static_cast<std::uint16_t>(((static_cast<std::uint32_t>(a) * w0) >> 16) +
                                      ((static_cast<std::uint32_t>(b) * w1) >> 16) + 128) >>
           8;
  };
  const std::uint16_t* r0 = first[0];
  const std::uint16_t* g0 = first[1];
  const std::uint16_t* b0 = first[2];
  const std::uint16_t* r1 = second[0];
  const std::uint16_t* g1 = second[1];
  const std::uint16_t* b1 = second[2];
  for (int x = 0; x < width; ++x) {
    out[x] = static_cast<Pixel>(mix(r0[x], r1[x])) << 16 |
             static_cast<Pixel>(mix(g0[x], g1[x])) << 8 | static_cast<Pixel>(mix(b0[x], b1[x]));
  }
}

}  // namespace

void ReferenceScaler::ScaleRows(const Pixel* source, Pixel* dest, int top, int bottom, int band) {
  const int width = columns_.size;
  top = std::max(top, 0);
  bottom = std::min(bottom, rows_.size);
  if (bottom <= top) return;
  if (columns_.taps == 0 || rows_.taps == 0) {  // nothing to scale from
    std::fill(dest + static_cast<std::size_t>(top) * width,
              dest + static_cast<std::size_t>(bottom) * width, 0u);
    return;
  }
  if (sourceWidth_ == width && sourceHeight_ == rows_.size) {  // the same size: a copy
    std::copy(source + static_cast<std::size_t>(top) * width,
              source + static_cast<std::size_t>(bottom) * width,
              dest + static_cast<std::size_t>(top) * width);
    return;
  }
  // The source changes between calls: nothing filtered earlier is still good.
  std::vector<FilteredRow>& cache = cache_[static_cast<std::size_t>(band)];
  for (FilteredRow& row : cache) row.source = -1;
  const int taps = rows_.taps;
  std::vector<const FilteredRow*>& used = used_[static_cast<std::size_t>(band)];
  for (int y = top; y < bottom; ++y) {
    const int* index = &rows_.index[static_cast<std::size_t>(y) * taps];
    const std::uint32_t* weight = &rows_.weight[static_cast<std::size_t>(y) * taps];
    // A destination row's taps are consecutive source rows, so they never share a slot.
    for (int t = 0; t < taps; ++t) {
      FilteredRow& row = cache[static_cast<std::size_t>(index[t] % taps)];
      if (row.source != index[t]) {
        FilterAcross(source + static_cast<std::size_t>(index[t]) * sourceWidth_, row);
        row.source = index[t];
      }
      used[static_cast<std::size_t>(t)] = &row;
    }
    // Down the columns: the sums reach 255 * 256 * 256, then one rounding back to 8 bits.
    Pixel* out = dest + static_cast<std::size_t>(y) * width;
    if (taps == 2 && weight[0] < kWeightOne && weight[1] < kWeightOne) {
      const std::uint16_t* const first[3] = {used[0]->red.data(), used[0]->green.data(),
                                             used[0]->blue.data()};
      const std::uint16_t* const second[3] = {used[1]->red.data(), used[1]->green.data(),
                                              used[1]->blue.data()};
      MixTwoRows(first, second, weight[0], weight[1], out, width);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      std::uint32_t r = 0x8000u;
      std::uint32_t g = 0x8000u;
      std::uint32_t b = 0x8000u;
      for (int t = 0; t < taps; ++t) {
        const FilteredRow* row = used[static_cast<std::size_t>(t)];
        r += row->red[x] * weight[t];
        g += row->green[x] * weight[t];
        b += row->blue[x] * weight[t];
      }
      out[x] = (r >> 16) << 16 | (g >> 16) << 8 | (b >> 16);
    }
  }
}

}  // namespace ulvo
