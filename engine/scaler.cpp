// The filter's weights in fixed point, and the two passes: down the columns, then along a row.
#include "engine/scaler.h"

#include <algorithm>
#include <cmath>

namespace ulvo {

Scaler::Scaler(int sourceWidth, int sourceHeight, int destWidth, int destHeight, int bands)
    : sourceWidth_(std::max(sourceWidth, 0)),
      sourceHeight_(std::max(sourceHeight, 0)),
      columns_(MakeTaps(sourceWidth_, std::max(destWidth, 0))),
      rows_(MakeTaps(sourceHeight_, std::max(destHeight, 0))),
      redBlue_(static_cast<std::size_t>(std::max(bands, 1)),
               std::vector<std::uint32_t>(static_cast<std::size_t>(sourceWidth_))),
      green_(redBlue_) {}

Scaler::Taps Scaler::MakeTaps(int sourceSize, int destSize) {
  Taps result;
  result.starts.reserve(static_cast<std::size_t>(destSize) + 1);
  result.starts.push_back(0);
  if (sourceSize <= 0) {
    result.starts.assign(static_cast<std::size_t>(destSize) + 1, 0);
    return result;
  }
  const double scale = static_cast<double>(destSize) / sourceSize;
  // Enlarging, each output pixel blends its two nearest; shrinking, the tent widens to cover
  // every source pixel that falls under it, so nothing is skipped.
  const double support = scale >= 1 ? 1.0 : 1.0 / scale;
  std::vector<double> weights;
  std::vector<int> indices;
  for (int d = 0; d < destSize; ++d) {
    const double center = (d + 0.5) / scale - 0.5;  // in source pixels, 0 at the first's centre
    weights.clear();
    indices.clear();
    double total = 0;
    for (int i = static_cast<int>(std::ceil(center - support));
         i <= static_cast<int>(std::floor(center + support)); ++i) {
      const double w = 1 - std::abs(i - center) / support;
      if (w <= 0) continue;
      // Past the edges the edge pixel repeats.
      const int index = std::clamp(i, 0, sourceSize - 1);
      if (!indices.empty() && indices.back() == index) {
        weights.back() += w;
      } else {
        indices.push_back(index);
        weights.push_back(w);
      }
      total += w;
    }
    // Rounded to fixed point with the remainder on the heaviest tap: a flat colour stays exact.
    std::uint32_t sum = 0;
    std::size_t heaviest = 0;
    const std::size_t first = result.taps.size();
    for (std::size_t k = 0; k < indices.size(); ++k) {
      const auto weight = static_cast<std::uint32_t>(std::lround(weights[k] / total * kWeightOne));
      result.taps.push_back({indices[k], weight});
      sum += weight;
      if (weights[k] > weights[heaviest]) heaviest = k;
    }
    result.taps[first + heaviest].weight += kWeightOne - sum;
    result.taps.erase(std::remove_if(result.taps.begin() + static_cast<std::ptrdiff_t>(first),
                                     result.taps.end(), [](const Tap& t) { return t.weight == 0; }),
                      result.taps.end());
    result.starts.push_back(static_cast<int>(result.taps.size()));
  }
  return result;
}

void Scaler::ScaleRows(const Pixel* source, Pixel* dest, int top, int bottom, int band) {
  std::uint32_t* redBlue = redBlue_[static_cast<std::size_t>(band)].data();
  std::uint32_t* green = green_[static_cast<std::size_t>(band)].data();
  const int width = sourceWidth_;
  const int destWidth = DestWidth();
  top = std::max(top, 0);
  bottom = std::min(bottom, DestHeight());
  if (width == destWidth && sourceHeight_ == DestHeight()) {  // the same size: a copy
    if (bottom > top) {
      std::copy(source + static_cast<std::size_t>(top) * width,
                source + static_cast<std::size_t>(bottom) * width,
                dest + static_cast<std::size_t>(top) * width);
    }
    return;
  }
  for (int y = top; y < bottom; ++y) {
    // Down: with weights adding up to 256, each 8-bit channel times its weight stays within its
    // 16-bit half, so red and blue are filtered together.
    std::fill(redBlue, redBlue + width, 0u);
    std::fill(green, green + width, 0u);
    for (int t = rows_.starts[y]; t < rows_.starts[y + 1]; ++t) {
      const Tap tap = rows_.taps[static_cast<std::size_t>(t)];
      const Pixel* row = source + static_cast<std::size_t>(tap.index) * width;
      for (int x = 0; x < width; ++x) {
        redBlue[x] += (row[x] & 0xFF00FFu) * tap.weight;
        green[x] += (row[x] >> 8 & 0xFFu) * tap.weight;
      }
    }
    // Across: the sums reach 255 * 256 * 256, then one rounding back to 8 bits.
    Pixel* out = dest + static_cast<std::size_t>(y) * destWidth;
    for (int x = 0; x < destWidth; ++x) {
      std::uint32_t r = 1u << 15;
      std::uint32_t g = 1u << 15;
      std::uint32_t b = 1u << 15;
      for (int t = columns_.starts[x]; t < columns_.starts[x + 1]; ++t) {
        const Tap tap = columns_.taps[static_cast<std::size_t>(t)];
        const std::uint32_t rb = redBlue[tap.index];
        r += (rb >> 16) * tap.weight;
        b += (rb & 0xFFFFu) * tap.weight;
        g += green[tap.index] * tap.weight;
      }
      out[x] = (r >> 16) << 16 | (g >> 16) << 8 | (b >> 16);
    }
  }
}

}  // namespace ulvo
