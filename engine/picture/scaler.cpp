// The filter's weights in fixed point, and the two passes in SSE2: across each source row once
// into 16-bit channels, then down those rows straight into the destination row, so each
// destination pixel is written once.
#include "engine/picture/scaler.h"

#include <algorithm>
#include <cmath>

#if !defined(__SSE2__)
#error "the scaler needs SSE2 (x86-64, or -msse2 for 32-bit x86)"
#endif
#include <emmintrin.h>

namespace ulvo {
namespace {

constexpr int kChannels = 4;  // blue, green, red and the unused byte, as in a Pixel

// Pads a destination pixel's taps to `taps` of them, repeating the last with weight 0.
void PadTaps(std::vector<int>& index, std::vector<std::uint16_t>& weight, int taps) {
  while (static_cast<int>(index.size()) < taps) {
    index.push_back(index.back());
    weight.push_back(0);
  }
}

}  // namespace

Scaler::Scaler(int sourceWidth, int sourceHeight, int destWidth, int destHeight, int bands)
    : sourceWidth_(std::max(sourceWidth, 0)),
      sourceHeight_(std::max(sourceHeight, 0)),
      columns_(MakeAxis(sourceWidth_, std::max(destWidth, 0), 2, true)),
      rows_(MakeAxis(sourceHeight_, std::max(destHeight, 0), 2, false)) {
  doubling_ = sourceWidth_ > 0 && sourceHeight_ > 0 && columns_.size == 2 * sourceWidth_ &&
              rows_.size == 2 * sourceHeight_;
  BandRows rows;
  if (doubling_) {
    // One pixel of margin each side for the neighbours, and room for the last pair of pixels
    // to read past an odd width.
    rows.doubled.assign(static_cast<std::size_t>(sourceWidth_ + 4) * kChannels, 0);
  } else {
    rows.filtered.assign(FilteredStride() * static_cast<std::size_t>(rows_.taps), 0);
    rows.source.assign(static_cast<std::size_t>(rows_.taps), -1);
    rows.used.assign(static_cast<std::size_t>(rows_.taps), nullptr);
    if (columns_.pairs) rows.paired.assign(static_cast<std::size_t>(sourceWidth_) * 8, 0);
  }
  bands_.assign(static_cast<std::size_t>(std::max(bands, 1)), rows);
}

// A filtered row, with room for the mixing loop to read one pixel past its end.
std::size_t Scaler::FilteredStride() const {
  return static_cast<std::size_t>(columns_.size + 2) * kChannels;
}

Scaler::Axis Scaler::MakeAxis(int sourceSize, int destSize, int tapMultiple, bool sideBySideLoads) {
  Axis axis;
  axis.size = destSize;
  if (sourceSize <= 0 || destSize <= 0) return axis;
  const double scale = static_cast<double>(destSize) / sourceSize;
  // Enlarging, each output pixel blends its two nearest; shrinking, the tent widens to cover
  // every source pixel that falls under it, so nothing is skipped.
  const double support = scale >= 1 ? 1.0 : 1.0 / scale;
  std::vector<std::vector<int>> indices(static_cast<std::size_t>(destSize));
  std::vector<std::vector<std::uint16_t>> weights(static_cast<std::size_t>(destSize));
  for (int d = 0; d < destSize; ++d) {
    const double center = (d + 0.5) / scale - 0.5;  // in source pixels, 0 at the first's centre
    std::vector<int>& index = indices[static_cast<std::size_t>(d)];
    std::vector<double> exact;
    double total = 0;
    for (int i = static_cast<int>(std::ceil(center - support));
         i <= static_cast<int>(std::floor(center + support)); ++i) {
      const double w = 1 - std::abs(i - center) / support;
      if (w <= 0) continue;
      // Past the edges the edge pixel repeats.
      const int clamped = std::clamp(i, 0, sourceSize - 1);
      if (!index.empty() && index.back() == clamped) {
        exact.back() += w;
      } else {
        index.push_back(clamped);
        exact.push_back(w);
      }
      total += w;
    }
    // Rounded to fixed point with the remainder on the heaviest tap: a flat colour stays exact.
    std::vector<std::uint16_t>& weight = weights[static_cast<std::size_t>(d)];
    std::uint32_t sum = 0;
    std::size_t heaviest = 0;
    for (std::size_t k = 0; k < exact.size(); ++k) {
      weight.push_back(static_cast<std::uint16_t>(std::lround(exact[k] / total * kWeightOne)));
      sum += weight.back();
      if (exact[k] > exact[heaviest]) heaviest = k;
    }
    weight[heaviest] = static_cast<std::uint16_t>(weight[heaviest] + kWeightOne - sum);
    axis.taps = std::max(axis.taps, static_cast<int>(index.size()));
  }
  axis.taps = (axis.taps + tapMultiple - 1) / tapMultiple * tapMultiple;
  // Every pixel gets the same number of taps, so the inner loops have a fixed length.
  for (int d = 0; d < destSize; ++d) {
    std::vector<int>& index = indices[static_cast<std::size_t>(d)];
    std::vector<std::uint16_t>& weight = weights[static_cast<std::size_t>(d)];
    PadTaps(index, weight, axis.taps);
    axis.index.insert(axis.index.end(), index.begin(), index.end());
    axis.weight.insert(axis.weight.end(), weight.begin(), weight.end());
    if (axis.taps == 2) {
      axis.pairWeight.push_back(weight[0] | std::uint32_t{weight[1]} << 16);
      axis.pairs = (d == 0 || axis.pairs) && (index[1] == index[0] + 1 || weight[1] == 0);
    }
    if (!sideBySideLoads || axis.taps != 4) continue;
    bool sideBySide = index[0] + 3 < sourceSize;
    for (int t = 0; t < 4; ++t) {
      sideBySide = sideBySide && (weight[static_cast<std::size_t>(t)] == 0 ||
                                  index[static_cast<std::size_t>(t)] == index[0] + t);
      axis.spread.insert(axis.spread.end(), kChannels, weight[static_cast<std::size_t>(t)]);
    }
    axis.sideBySide.push_back(sideBySide ? 1 : 0);
  }
  return axis;
}

// One source row filtered across: per channel the weighted sum halved, at most 255 * 256 / 2,
// so the mixing down can multiply it as a signed 16-bit number. Each pair of taps is one
// multiply-add of 16-bit channels into 32-bit sums.
void Scaler::FilterAcross(const Pixel* row, std::uint16_t* out, int left, int right,
                          std::uint16_t* paired) const {
  const int taps = columns_.taps;
  const int* index = columns_.index.data();
  const std::uint16_t* weight = columns_.weight.data();
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi32(1);
  auto pixel = [&](int x) {
    const int* at = index + static_cast<std::size_t>(x) * taps;
    const std::uint16_t* w = weight + static_cast<std::size_t>(x) * taps;
    __m128i sum = one;
    for (int t = 0; t < taps; t += 2) {
      const __m128i a = _mm_cvtsi32_si128(static_cast<int>(row[at[t]]));
      const __m128i b = _mm_cvtsi32_si128(static_cast<int>(row[at[t + 1]]));
      // The two pixels' channels side by side in 16 bits: a0 b0 a1 b1 a2 b2 a3 b3.
      const __m128i pair = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
      const __m128i weights =
          _mm_set1_epi32(static_cast<int>(w[t] | std::uint32_t{w[t + 1]} << 16));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(pair, weights));
    }
    return _mm_srai_epi32(sum, 1);
  };
  // Enlarging, the common case: two taps, nearly always side by side, so one load brings both.
  auto pairOfPixel = [&](int x) {
    const int* at = index + static_cast<std::size_t>(x) * 2;
    const std::uint16_t* w = weight + static_cast<std::size_t>(x) * 2;
    __m128i a;
    __m128i b;
    if (at[1] == at[0] + 1) {
      a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[0]));
      b = _mm_srli_si128(a, 4);
    } else {
      a = _mm_cvtsi32_si128(static_cast<int>(row[at[0]]));
      b = _mm_cvtsi32_si128(static_cast<int>(row[at[1]]));
    }
    const __m128i pair = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
    const __m128i weights = _mm_set1_epi32(static_cast<int>(w[0] | std::uint32_t{w[1]} << 16));
    return _mm_srai_epi32(_mm_add_epi32(one, _mm_madd_epi16(pair, weights)), 1);
  };
  // Shrinking by up to two: four taps, nearly always side by side, so one load brings them. A
  // weight is at most 256 and they add up to 256, so each product and the sum fit 16 bits.
  const unsigned char* sideBySide = columns_.sideBySide.data();
  const std::uint16_t* spread = columns_.spread.data();
  auto fourOfPixel = [&](int x) {
    if (sideBySide[x] == 0) return pixel(x);
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + index[x * 4]));
    const auto* w = reinterpret_cast<const __m128i*>(spread + static_cast<std::size_t>(x) * 16);
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(four, zero), _mm_loadu_si128(w)),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(four, zero), _mm_loadu_si128(w + 1)));
    // Rounded half, (sum + 1) / 2, widened to 32 bits as pixel(x) gives it.
    const __m128i half = _mm_avg_epu16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), zero);
    return _mm_unpacklo_epi16(half, zero);
  };
  // Most destination pixels share their pair of source pixels with a neighbour: each source
  // pixel is paired with the next once, and each destination pixel is one multiply-add of them.
  const std::uint32_t* pairWeight = columns_.pairWeight.data();
  auto ofPair = [&](int x) {
    const __m128i pair = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(paired + static_cast<std::size_t>(index[x * 2]) * 8));
    const __m128i weights = _mm_set1_epi32(static_cast<int>(pairWeight[x]));
    return _mm_srai_epi32(_mm_add_epi32(one, _mm_madd_epi16(pair, weights)), 1);
  };
  if (taps == 2 && columns_.pairs && paired != nullptr) {
    // The source pixels the destination ones read: the first tap's index only grows.
    PairUp(row, paired, index[left * 2], index[(right - 1) * 2] + 1);
    StoreFiltered(ofPair, out, left, right);
  } else if (taps == 2) {
    StoreFiltered(pairOfPixel, out, left, right);
  } else if (taps == 4) {
    StoreFiltered(fourOfPixel, out, left, right);
  } else {
    StoreFiltered(pixel, out, left, right);
  }
}

void Scaler::PairUp(const Pixel* row, std::uint16_t* paired, int first, int end) const {
  const int last = sourceWidth_ - 1;
  const __m128i zero = _mm_setzero_si128();
  auto at = [paired](int i) {
    return reinterpret_cast<__m128i*>(paired + static_cast<std::size_t>(i) * 8);
  };
  int i = first;
  // Four at a time while the next four are there to read: the bytes of each pixel and the next
  // interleaved, then widened.
  for (; i + 4 <= end && i + 4 <= last; i += 4) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 1));
    const __m128i low = _mm_unpacklo_epi8(here, next);
    const __m128i high = _mm_unpackhi_epi8(here, next);
    _mm_storeu_si128(at(i), _mm_unpacklo_epi8(low, zero));
    _mm_storeu_si128(at(i + 1), _mm_unpackhi_epi8(low, zero));
    _mm_storeu_si128(at(i + 2), _mm_unpacklo_epi8(high, zero));
    _mm_storeu_si128(at(i + 3), _mm_unpackhi_epi8(high, zero));
  }
  for (; i < end; ++i) {
    const __m128i a = _mm_cvtsi32_si128(static_cast<int>(row[i]));
    const __m128i b = _mm_cvtsi32_si128(static_cast<int>(row[std::min(i + 1, last)]));
    _mm_storeu_si128(at(i), _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero));
  }
}

// Stores the filtered row made one pixel at a time by pixel(x), as 32-bit sums of 4 channels.
template <typename Pixel16>
void Scaler::StoreFiltered(const Pixel16& pixel, std::uint16_t* out, int left, int right) const {
  const int width = right;
  int x = left;
  for (; x + 2 <= width; x += 2) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * kChannels),
                     _mm_packs_epi32(pixel(x), pixel(x + 1)));
  }
  if (x < width) {
    const __m128i last = pixel(x);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x * kChannels), _mm_packs_epi32(last, last));
  }
}

// Stores pixels left to width (exclusive) of a row, made two at a time by two(x) as 8 16-bit
// channels.
template <typename Two>
void StoreRow(const Two& two, int left, int width, Pixel* out) {
  int x = left;
  for (; x + 4 <= width; x += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(two(x), two(x + 2)));
  }
  for (; x < width; x += 2) {
    const __m128i pixels = _mm_packus_epi16(two(x), two(x));
    if (x + 1 < width) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), pixels);
    } else {
      out[x] = static_cast<Pixel>(_mm_cvtsi128_si32(pixels));
    }
  }
}

// Destination row y mixed down its filtered source rows, two pixels a step: the sums weigh
// 256 * 256 / 2 per level.
void Scaler::MixDown(const std::uint16_t* const* rows, int y, Pixel* out, int left,
                     int right) const {
  const int taps = rows_.taps;
  const std::uint16_t* weight = &rows_.weight[static_cast<std::size_t>(y) * taps];
  const __m128i half = _mm_set1_epi32(1 << 14);
  auto pairWeights = [&](int t) {
    return _mm_set1_epi32(static_cast<int>(weight[t] | std::uint32_t{weight[t + 1]} << 16));
  };
  auto mix = [&](__m128i& low, __m128i& high, const std::uint16_t* first,
                 const std::uint16_t* second, __m128i weights, int x) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + x * kChannels));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + x * kChannels));
    low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights));
    high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights));
  };
  auto finish = [](__m128i low, __m128i high) {
    return _mm_packs_epi32(_mm_srai_epi32(low, 15), _mm_srai_epi32(high, 15));
  };
  const int width = right;
  if (taps == 2) {  // enlarging, the common case: one pair, its weights held for the row
    const __m128i weights = pairWeights(0);
    const std::uint16_t* first = rows[0];
    const std::uint16_t* second = rows[1];
    StoreRow(
        [&](int x) {
          __m128i low = half;
          __m128i high = half;
          mix(low, high, first, second, weights, x);
          return finish(low, high);
        },
        left, width, out);
    return;
  }
  StoreRow(
      [&](int x) {
        __m128i low = half;
        __m128i high = half;
        for (int t = 0; t < taps; t += 2) mix(low, high, rows[t], rows[t + 1], pairWeights(t), x);
        return finish(low, high);
      },
      left, width, out);
}

// Twice the size both ways: every destination pixel weighs its nearest source pixel 3/4 and the
// next one out 1/4 along each axis, the edge pixel standing in past the edges. Down first into
// 3 * near + far, then across (3 * that + its neighbour + 8) / 16: the rounding of the general
// path at these weights, to the bit. Destination columns left to right (exclusive), both even.
void Scaler::DoubleRow(const Pixel* source, int y, std::uint16_t* down, Pixel* out, int left,
                       int right) const {
  const int width = sourceWidth_;
  const int nearRow = y / 2;
  const int farRow =
      y % 2 == 0 ? std::max(nearRow - 1, 0) : std::min(nearRow + 1, sourceHeight_ - 1);
  const Pixel* nearPixels = source + static_cast<std::size_t>(nearRow) * width;
  const Pixel* farPixels = source + static_cast<std::size_t>(farRow) * width;
  const __m128i zero = _mm_setzero_si128();
  // The source columns written, and their neighbours either side.
  const int first = left / 2;
  const int end = right / 2;
  const int downFirst = std::max(first - 1, 0);
  const int downEnd = std::min(end + 1, width);
  // Source pixel i goes to down[i + 1], so that its neighbours -1 and width have a place.
  std::uint16_t* row = down + kChannels;
  int x = downFirst;
  for (; x + 4 <= downEnd; x += 4) {
    const __m128i nearFour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nearPixels + x));
    const __m128i farFour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(farPixels + x));
    for (int half = 0; half < 2; ++half) {
      const __m128i n =
          half == 0 ? _mm_unpacklo_epi8(nearFour, zero) : _mm_unpackhi_epi8(nearFour, zero);
      const __m128i f =
          half == 0 ? _mm_unpacklo_epi8(farFour, zero) : _mm_unpackhi_epi8(farFour, zero);
      const __m128i sum = _mm_add_epi16(_mm_add_epi16(n, n), _mm_add_epi16(n, f));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + (x + 2 * half) * kChannels), sum);
    }
  }
  for (; x < downEnd; ++x) {
    for (int c = 0; c < kChannels; ++c) {
      row[x * kChannels + c] = static_cast<std::uint16_t>(3 * (nearPixels[x] >> (8 * c) & 0xFFu) +
                                                          (farPixels[x] >> (8 * c) & 0xFFu));
    }
  }
  if (downFirst == 0) std::copy(row, row + kChannels, down);
  if (downEnd == width) {
    std::copy(row + (width - 1) * kChannels, row + width * kChannels, row + width * kChannels);
  }

  const __m128i eight = _mm_set1_epi16(8);
  for (int i = first; i < end; i += 2) {
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + i * kChannels));
    const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * kChannels));
    const __m128i after =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (i + 1) * kChannels));
    const __m128i centre3 =
        _mm_add_epi16(_mm_add_epi16(centre, centre), _mm_add_epi16(centre, eight));
    const __m128i even = _mm_srli_epi16(_mm_add_epi16(centre3, before), 4);
    const __m128i odd = _mm_srli_epi16(_mm_add_epi16(centre3, after), 4);
    const __m128i pair = _mm_unpacklo_epi64(even, odd);  // pixels 2i and 2i + 1
    if (i + 1 < end) {
      const __m128i second = _mm_unpackhi_epi64(even, odd);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packus_epi16(pair, second));
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packus_epi16(pair, pair));
    }
  }
}

void Scaler::ScaleRows(const Pixel* source, Pixel* dest, int top, int bottom, int band) {
  ScaleRect(source, dest, top, bottom, 0, columns_.size, band);
}

void Scaler::ScaleRect(const Pixel* source, Pixel* dest, int top, int bottom, int left, int right,
                       int band) {
  const int width = columns_.size;
  top = std::max(top, 0);
  bottom = std::min(bottom, rows_.size);
  left = std::max(left, 0);
  right = std::min(right, width);
  if (bottom <= top || right <= left) return;
  auto at = [&](Pixel* pixels, int y) { return pixels + static_cast<std::size_t>(y) * width; };
  if (columns_.taps == 0 || rows_.taps == 0) {  // nothing to scale from
    for (int y = top; y < bottom; ++y) std::fill(at(dest, y) + left, at(dest, y) + right, 0u);
    return;
  }
  if (sourceWidth_ == width && sourceHeight_ == rows_.size) {  // the same size: a copy
    for (int y = top; y < bottom; ++y) {
      const Pixel* row = source + static_cast<std::size_t>(y) * width;
      std::copy(row + left, row + right, at(dest, y) + left);
    }
    return;
  }
  BandRows& rows = bands_[static_cast<std::size_t>(band)];
  if (doubling_) {
    // Whole source columns: an odd edge takes in its pair, which gets what a full row gives it.
    left &= ~1;
    right += right & 1;
    for (int y = top; y < bottom; ++y) {
      DoubleRow(source, y, rows.doubled.data(), at(dest, y), left, right);
    }
    return;
  }
  // The source changes between calls: nothing filtered earlier is still good.
  std::fill(rows.source.begin(), rows.source.end(), -1);
  const int taps = rows_.taps;
  // Taps are few and mostly a power of two: a mask, not a division, finds a row's slot.
  const bool powerOfTwo = (taps & (taps - 1)) == 0;
  for (int y = top; y < bottom; ++y) {
    const int* index = &rows_.index[static_cast<std::size_t>(y) * taps];
    // A destination row's taps are consecutive source rows, so they never share a slot.
    for (int t = 0; t < taps; ++t) {
      const auto slot =
          static_cast<std::size_t>(powerOfTwo ? index[t] & (taps - 1) : index[t] % taps);
      std::uint16_t* filtered = rows.filtered.data() + slot * FilteredStride();
      if (rows.source[slot] != index[t]) {
        FilterAcross(source + static_cast<std::size_t>(index[t]) * sourceWidth_, filtered, left,
                     right, rows.paired.empty() ? nullptr : rows.paired.data());
        rows.source[slot] = index[t];
      }
      rows.used[static_cast<std::size_t>(t)] = filtered;
    }
    MixDown(rows.used.data(), y, at(dest, y), left, right);
  }
}

void Scaler::ScaleDamaged(const Pixel* source, Pixel* dest, const DamageMask& damage, int top,
                          int bottom, int band) {
  const int tile = damage.TileWidth();
  top = std::max(top, 0);
  bottom = std::min(bottom, rows_.size);
  for (int y = top; y < bottom;) {
    const int tileRow = y / tile;
    const int end = std::min(bottom, (tileRow + 1) * tile);
    if (tileRow < damage.Rows()) {
      damage.ForEachRun(tileRow, [&](int first, int last) {
        ScaleRect(source, dest, y, end, first * tile, last * tile, band);
      });
    }
    y = end;
  }
}

int Scaler::RunGap(int tileWidth) const {
  // Each run filters its source rows anew: runs a few pixels apart cost less as one. Shrinking,
  // a run filters more source rows than it has, but only across its own columns: short runs
  // cost no more a pixel than long ones (measured natively: a 4K frame's changes onto 2560x1440
  // scale in 7.5-8 ms a frame in runs joined across gaps of 1 to 3 tiles, 24 ms as whole rows).
  return std::max(24 / std::max(tileWidth, 1), 1);
}

void Scaler::Footprint(const Axis& axis, int first, int end, int& low, int& high) {
  const auto begin = axis.index.begin() + static_cast<std::ptrdiff_t>(first) * axis.taps;
  const auto stop = axis.index.begin() + static_cast<std::ptrdiff_t>(end) * axis.taps;
  const auto [lowest, highest] = std::minmax_element(begin, stop);
  low = *lowest;
  high = *highest;
}

void Scaler::MapDamage(const DamageMask& source, DamageMask& dest) {
  if (columns_.taps == 0 || rows_.taps == 0 || source.Rows() < sourceHeight_) return;
  const int tile = dest.TileWidth();
  const int sourceTile = source.TileWidth();
  // Per source tile, the first and last destination tile columns that read it, worked out once
  // for these tile sizes. Both grow with the source tile, so a run of source tiles reaches
  // exactly the columns from its first tile's first to its last tile's last.
  if (footprintTile_ != tile || footprintSourceTile_ != sourceTile) {
    readers_.assign(static_cast<std::size_t>(source.Tiles()), {dest.Tiles(), -1});
    int column = 0;
    for (int left = 0; left < columns_.size; left += tile, ++column) {
      int low = 0;
      int high = 0;
      Footprint(columns_, left, std::min(left + tile, columns_.size), low, high);
      for (int t = low / sourceTile; t <= high / sourceTile && t < source.Tiles(); ++t) {
        auto& [first, last] = readers_[static_cast<std::size_t>(t)];
        first = std::min(first, column);
        last = std::max(last, column);
      }
    }
    footprintTile_ = tile;
    footprintSourceTile_ = sourceTile;
  }
  std::vector<std::uint64_t>& merged = mergedDamage_;
  merged.resize(static_cast<std::size_t>(source.Words()));
  // The source rows read by a tile row, merged; the merged rows of a tile row below reuse the
  // last one when they are the same.
  for (int tileRow = 0; tileRow < dest.Rows(); ++tileRow) {
    const int top = tileRow * tile;
    const int bottom = std::min(top + tile, rows_.size);
    if (bottom <= top) break;
    int low = 0;
    int high = 0;
    Footprint(rows_, top, bottom, low, high);
    std::fill(merged.begin(), merged.end(), 0u);
    bool any = false;
    for (int y = low; y <= high; ++y) {
      if (!source.Any(y)) continue;
      const std::uint64_t* bits = source.Row(y);
      for (std::size_t w = 0; w < merged.size(); ++w) merged[w] |= bits[w];
      any = true;
    }
    if (!any) continue;
    ForEachRunOf(merged.data(), source.Tiles(), [&](int first, int end) {
      const int from = readers_[static_cast<std::size_t>(first)].first;
      const int to = readers_[static_cast<std::size_t>(end - 1)].second;
      if (from <= to) dest.MarkTiles(tileRow, from, to + 1);
    });
  }
}

}  // namespace ulvo
