// Where a picture changed since its last frame: per row of pixels or of tiles, one bit a tile of
// columns.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace ulvo {

// The scene's damage: per row of the frame, a bit a pixel, so that a star's change stays the few
// pixels it is once scaled onto a large monitor.
inline constexpr int kSceneDamageTile = 1;
// A monitor's damage: square tiles this large, each scaled whole. Small, so that a star's change
// scales little more than its own pixels; tiles are shown in larger rectangles (see ShowPlanned).
// Measured natively, a 4K frame's changes shrunk onto 2560x1440: tiles of 4 plan 13 % of that
// monitor and take 4.8 ms a frame, of 8 plan 24 % in 6.5 ms, of 16 plan 49 % in 11.7 ms.
inline constexpr int kOutputDamageTile = 4;

// Calls run(first, end) for each run of set bits among the first `count` bits of `bits` (bit i
// of word i / 64), left to right.
template <typename Run>
void ForEachRunOf(const std::uint64_t* bits, int count, const Run& run) {
  int t = 0;
  while (t < count) {
    const std::uint64_t word = bits[t >> 6] >> (t & 63);
    if (word == 0) {
      t = (t | 63) + 1;
      continue;
    }
    t += std::countr_zero(word);
    if (t >= count) break;
    const int first = t;
    // To the first clear bit, a word at a time.
    while (t < count) {
      const int ones = std::countr_one(bits[t >> 6] >> (t & 63));
      const int left = 64 - (t & 63);
      t += ones;
      if (ones < left) break;
    }
    t = std::min(t, count);
    run(first, t);
  }
}

class DamageMask {
 public:
  DamageMask() = default;
  // `rows` rows over a picture `width` pixels wide, in tiles `tileWidth` pixels wide; all clear.
  DamageMask(int width, int rows, int tileWidth)
      : width_(std::max(width, 0)),
        rows_(std::max(rows, 0)),
        tileWidth_(std::max(tileWidth, 1)),
        tiles_((width_ + tileWidth_ - 1) / tileWidth_),
        words_((tiles_ + 63) / 64),
        bits_(static_cast<std::size_t>(rows_) * words_, 0) {}

  int Width() const { return width_; }
  int Rows() const { return rows_; }
  int TileWidth() const { return tileWidth_; }
  int Tiles() const { return tiles_; }  // tiles a row
  int Words() const { return words_; }
  std::uint64_t* Row(int row) { return bits_.data() + static_cast<std::size_t>(row) * words_; }
  const std::uint64_t* Row(int row) const {
    return bits_.data() + static_cast<std::size_t>(row) * words_;
  }

  void ClearRow(int row) { std::fill(Row(row), Row(row) + words_, 0u); }
  void Clear() { std::fill(bits_.begin(), bits_.end(), 0u); }
  void SetAll() {
    for (int r = 0; r < rows_; ++r) MarkTiles(r, 0, tiles_);
  }
  // Marks the tiles that hold columns left to right (exclusive) of the row, clipped to it.
  void Mark(int row, int left, int right) {
    left = std::max(left, 0);
    right = std::min(right, width_);
    if (right <= left || row < 0 || row >= rows_) return;
    MarkTiles(row, left / tileWidth_, (right - 1) / tileWidth_ + 1);
  }
  // Marks tiles first to end (exclusive) of the row.
  void MarkTiles(int row, int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, tiles_);
    if (end <= first) return;
    std::uint64_t* bits = Row(row);
    const int firstWord = first >> 6;
    const int lastWord = (end - 1) >> 6;
    const std::uint64_t head = ~std::uint64_t{0} << (first & 63);
    const std::uint64_t tail = ~std::uint64_t{0} >> (63 - ((end - 1) & 63));
    if (firstWord == lastWord) {
      bits[firstWord] |= head & tail;
      return;
    }
    bits[firstWord] |= head;
    std::fill(bits + firstWord + 1, bits + lastWord, ~std::uint64_t{0});
    bits[lastWord] |= tail;
  }
  // Marks the tiles between runs of the row that are at most `gap` tiles apart.
  void JoinRuns(int row, int gap) {
    int last = -1;
    ForEachRun(row, [&](int first, int end) {
      if (last >= 0 && first - last <= gap) MarkTiles(row, last, first);
      last = end;
    });
  }
  bool Test(int row, int tile) const { return (Row(row)[tile >> 6] >> (tile & 63) & 1u) != 0; }
  // Whether any of tiles first to end (exclusive) of the row is marked.
  bool AnyIn(int row, int first, int end) const {
    first = std::max(first, 0);
    end = std::min(end, tiles_);
    if (end <= first) return false;
    const std::uint64_t* bits = Row(row);
    const int lastWord = (end - 1) >> 6;
    for (int w = first >> 6; w <= lastWord; ++w) {
      std::uint64_t word = bits[w];
      if (w == first >> 6) word &= ~std::uint64_t{0} << (first & 63);
      if (w == lastWord) word &= ~std::uint64_t{0} >> (63 - ((end - 1) & 63));
      if (word != 0) return true;
    }
    return false;
  }
  bool Any(int row) const {
    const std::uint64_t* bits = Row(row);
    return std::any_of(bits, bits + words_, [](std::uint64_t w) { return w != 0; });
  }
  // The tiles marked in all rows.
  long long Count() const {
    long long count = 0;
    for (std::uint64_t w : bits_) count += std::popcount(w);
    return count;
  }
  long long Size() const { return static_cast<long long>(rows_) * tiles_; }

  // Calls run(first, end) for each run of marked tiles of the row, left to right.
  template <typename Run>
  void ForEachRun(int row, const Run& run) const {
    ForEachRunOf(Row(row), tiles_, run);
  }

 private:
  int width_ = 0;
  int rows_ = 0;
  int tileWidth_ = 1;
  int tiles_ = 0;
  int words_ = 0;
  std::vector<std::uint64_t> bits_;
};

// A change marked a bit a pixel is scaled in rectangles that take in few other pixels: groups of
// this many rows (counted from the first row), their marks merged into runs, runs this many pixels
// apart joined. A rectangle filters its source rows once for all of its rows, so a group costs
// less than its rows one by one. Measured natively, a 4K frame's changes shrunk onto 2560x1440:
// 3.9-4.5 ms a frame, marks and rectangles included, against 5.6-6.2 ms in whole tiles of 4
// (groups of 2, 4 and 8 rows and joins of 4 to 32 pixels measured; 8 and 8 among the best).
inline constexpr int kChangeGroupRows = 8;
inline constexpr int kChangeJoinPixels = 8;

// Calls rect(top, bottom, left, right) (exclusive) for rectangles that together hold every pixel
// `pixels` marks (a bit a pixel, a row per pixel row) in rows top to bottom: each joined run of a
// group, from the first to the last of the group's rows it marks. Only those rows are read, so
// the rectangles of part of the rows lie within those of all of them. `merged` is room for a
// row's bits.
template <typename Rect>
void ForEachChangedRect(const DamageMask& pixels, int top, int bottom,
                        std::vector<std::uint64_t>& merged, const Rect& rect) {
  top = std::max(top, 0);
  bottom = std::min(bottom, pixels.Rows());
  merged.resize(static_cast<std::size_t>(pixels.Words()));
  for (int groupTop = top; groupTop < bottom;) {
    const int groupBottom = std::min(bottom, (groupTop / kChangeGroupRows + 1) * kChangeGroupRows);
    std::fill(merged.begin(), merged.end(), 0u);
    bool any = false;
    for (int y = groupTop; y < groupBottom; ++y) {
      if (!pixels.Any(y)) continue;
      const std::uint64_t* bits = pixels.Row(y);
      for (std::size_t w = 0; w < merged.size(); ++w) merged[w] |= bits[w];
      any = true;
    }
    int runFirst = -1;
    int runEnd = -1;
    auto emit = [&] {
      int first = groupBottom;
      int last = groupTop;
      for (int y = groupTop; y < groupBottom; ++y) {
        if (!pixels.AnyIn(y, runFirst, runEnd)) continue;
        first = std::min(first, y);
        last = y;
      }
      rect(first, last + 1, runFirst, runEnd);
    };
    if (any) {
      ForEachRunOf(merged.data(), pixels.Tiles(), [&](int first, int end) {
        if (runFirst >= 0 && first - runEnd <= kChangeJoinPixels) {
          runEnd = end;
          return;
        }
        if (runFirst >= 0) emit();
        runFirst = first;
        runEnd = end;
      });
      if (runFirst >= 0) emit();
    }
    groupTop = groupBottom;
  }
}

}  // namespace ulvo
