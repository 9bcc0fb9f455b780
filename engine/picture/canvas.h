// The pictures drawn into: the opaque frame, layers with transparency, and bands of their rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/show/colour.h"

namespace ulvo {

// An opaque picture the size of the frame.
class Canvas {
 public:
  Canvas(int width, int height, Pixel fill = 0)
      : width_(std::max(width, 0)),
        height_(std::max(height, 0)),
        pixels_(static_cast<std::size_t>(width_) * height_, fill) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Left() const { return 0; }
  int Top() const { return 0; }
  int Right() const { return width_; }
  int Bottom() const { return height_; }
  std::vector<Pixel>& Pixels() { return pixels_; }
  const std::vector<Pixel>& Pixels() const { return pixels_; }
  Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Paints `color` over the pixel with opacity `alpha` (0 to 1).
  void Blend(int x, int y, Rgb color, float alpha) {
    if (alpha <= 0 || !Contains(x, y)) return;
    Pixel& p = pixels_[Index(x, y)];
    p = Pack(Mix(Unpack(p), color, std::min(alpha, 1.0f)));
  }
  // Adds light, saturating at white.
  void Add(int x, int y, Rgb color) {
    if (!Contains(x, y)) return;
    Pixel& p = pixels_[Index(x, y)];
    p = Pack(Unpack(p) + color);
  }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};

// A band of a canvas's rows. Drawing through it touches those rows only, so the bands of one
// frame can be drawn at the same time on different threads.
class CanvasRows {
 public:
  CanvasRows(Canvas& canvas, int top, int bottom)
      : canvas_(canvas),
        top_(std::clamp(top, 0, canvas.Height())),
        bottom_(std::clamp(bottom, top_, canvas.Height())) {}

  int Width() const { return canvas_.Width(); }
  int Left() const { return 0; }
  int Top() const { return top_; }
  int Right() const { return canvas_.Width(); }
  int Bottom() const { return bottom_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= top_ && x < Right() && y < bottom_; }
  Pixel* Row(int y) { return canvas_.Pixels().data() + static_cast<std::size_t>(y) * Width(); }

  void Blend(int x, int y, Rgb color, float alpha) {
    if (Contains(x, y)) canvas_.Blend(x, y, color, alpha);
  }
  void Add(int x, int y, Rgb color) {
    if (Contains(x, y)) canvas_.Add(x, y, color);
  }

 private:
  Canvas& canvas_;
  int top_;
  int bottom_;
};

// The sky under the still parts. Where no layer lies over it the still parts are the sky itself:
// only the rest is kept here, per row from the first to the last column a layer covers, and the
// sky's other pixels are the still canvas's.
class Sky {
 public:
  explicit Sky(Canvas& still) : still_(still), rows_(static_cast<std::size_t>(still.Height())) {}
  // It reads its still canvas's pixels: a copy would read the first one's.
  Sky(const Sky&) = delete;
  Sky& operator=(const Sky&) = delete;

  // Keeps columns left to right (exclusive) of row y as the still canvas holds them now: before
  // the layers are laid over it.
  void Keep(int y, int left, int right) {
    Row& row = rows_[static_cast<std::size_t>(y)];
    left = std::clamp(left, 0, still_.Width());
    right = std::clamp(right, left, still_.Width());
    const Pixel* from = still_.Pixels().data() + static_cast<std::size_t>(y) * still_.Width();
    row.left = left;
    row.pixels.assign(from + left, from + right);
  }
  // The sky's pixel at x, y.
  [[gnu::always_inline]] Pixel& At(int x, int y) {
    Row& row = rows_[static_cast<std::size_t>(y)];
    const auto column = static_cast<std::size_t>(x - row.left);
    if (column < row.pixels.size()) return row.pixels[column];
    return still_.Pixels()[static_cast<std::size_t>(y) * still_.Width() + x];
  }
  Pixel At(int x, int y) const {
    const Row& row = rows_[static_cast<std::size_t>(y)];
    const auto column = static_cast<std::size_t>(x - row.left);
    return column < row.pixels.size() ? row.pixels[column] : still_.At(x, y);
  }
  // Columns left to right (exclusive) of row y, copied to `out` on.
  void CopyRow(int y, int left, int right, Pixel* out) const {
    const Row& row = rows_[static_cast<std::size_t>(y)];
    const Pixel* still = still_.Pixels().data() + static_cast<std::size_t>(y) * still_.Width();
    const int keptLeft = std::clamp(row.left, left, right);
    const int keptRight =
        std::clamp(row.left + static_cast<int>(row.pixels.size()), keptLeft, right);
    std::copy(still + left, still + keptLeft, out);
    if (keptLeft < keptRight) {
      std::copy(row.pixels.begin() + (keptLeft - row.left),
                row.pixels.begin() + (keptRight - row.left), out + (keptLeft - left));
    }
    std::copy(still + keptRight, still + right, out + (keptRight - left));
  }

 private:
  struct Row {
    int left = 0;
    std::vector<Pixel> pixels;
  };
  Canvas& still_;
  std::vector<Row> rows_;
};

// A part of the frame with transparency, painted once (through LayerRows) and laid over each
// frame. Each row keeps its paint from the first to the last visible pixel only: most of a
// layer's box is bare, and at four floats a pixel the whole box would cost more than the frame.
class Layer {
 public:
  Layer(int left, int top, int width, int height);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Right() const { return left_ + width_; }
  int Bottom() const { return top_ + height_; }
  bool Contains(int x, int y) const {
    return x >= left_ && y >= top_ && x < left_ + width_ && y < top_ + height_;
  }
  struct Columns {
    int left;
    int right;  // exclusive
  };
  // The columns of row y (in frame coordinates) from its first to its last visible pixel of
  // paint. Where the row is bare, none, left past right as far as can be, so that the columns of
  // several layers join with a plain min and max. Known once the row is painted.
  Columns VisibleColumns(int y) const {
    const auto row = static_cast<std::size_t>(y - top_);
    if (y < top_ || y >= top_ + height_ || rowBegin_[row] >= rowEnd_[row]) {
      return {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    }
    return {left_ + rowBegin_[row], left_ + rowEnd_[row]};
  }
  // Lays the layer over the canvas, or over the band's rows of it, or over columns left to right
  // (exclusive) of those rows.
  void DrawOnto(Canvas& canvas) const;
  void DrawOnto(CanvasRows rows) const;
  void DrawOnto(CanvasRows rows, int left, int right) const;
  // Whether the layer leaves the pixel at x, y as it lies under it.
  [[gnu::always_inline]] bool Bare(int x, int y) const {
    if (!Contains(x, y)) return true;
    const auto column = static_cast<std::size_t>(x - left_);
    const auto row = static_cast<std::size_t>(y - top_);
    return (visible_[row * words_ + column / 64] >> (column % 64) & 1u) == 0;
  }
  // Whether the layer leaves every pixel of the block width by height from x, y as it lies under
  // it.
  bool BareBlock(int x, int y, int width, int height) const {
    if (x + width <= left_ || y + height <= top_ || x >= left_ + width_ || y >= top_ + height_) {
      return true;
    }
    for (int row = y; row < y + height; ++row) {
      for (int column = x; column < x + width; ++column) {
        if (!Bare(column, row)) return false;
      }
    }
    return true;
  }
  // The pixel at x, y of a canvas that holds `under` there, once the layer lies over it.
  Pixel Over(int x, int y, Pixel under) const {
    // Most of a layer's box is bare: its bit spares a load from the far larger paint.
    if (Bare(x, y)) return under;
    const auto row = static_cast<std::size_t>(y - top_);
    return Composite(paint_[row][static_cast<std::size_t>(x - left_ - rowBegin_[row])], under);
  }

 private:
  friend class LayerRows;
  struct Premultiplied {
    float r, g, b, a;
  };
  static Pixel CompositeInLanes(const Premultiplied& src, Pixel under);
  static Pixel Composite(const Premultiplied& src, Pixel under) {
    const Rgb below = Unpack(under);
    const float keep = 1 - src.a;
    return Pack({src.r + below.r * keep, src.g + below.g * keep, src.b + below.b * keep});
  }
  // Paint this faint changes no byte of what lies under it: less than half a level.
  static constexpr float kInvisible = 0.5f / 255;
  // Paints `color` over `p` with opacity `alpha` (0 to 1), transparency accumulating; notes the
  // pixel at row, column (from the layer's corner) as visible once it is.
  void Blend(Premultiplied& p, std::size_t row, std::size_t column, Rgb color, float alpha);
  int left_;
  int top_;
  int width_;
  int height_;
  // Per row, the columns (from the layer's left) between the first and last visible paint, and
  // the paint of those columns.
  std::vector<int> rowBegin_;
  std::vector<int> rowEnd_;
  std::vector<std::vector<Premultiplied>> paint_;
  // A bit a pixel, set where the paint is visible; each row in words of its own, so that bands
  // of rows are painted at the same time.
  std::size_t words_;
  std::vector<std::uint64_t> visible_;
};

// A band of a layer's rows being painted, in frame coordinates: like CanvasRows, for painting a
// layer in bands. The paint gathers in the band's whole width and is kept in the layer, each row
// from its first to its last visible pixel, when the band goes. Each row of a layer is painted
// through one LayerRows: a row's paint outside its visible span is not kept to go on from.
class LayerRows {
 public:
  LayerRows(Layer& layer, int top, int bottom);
  ~LayerRows();
  LayerRows(const LayerRows&) = delete;
  LayerRows& operator=(const LayerRows&) = delete;

  int Left() const { return layer_.Left(); }
  int Top() const { return top_; }
  int Right() const { return layer_.Right(); }
  int Bottom() const { return bottom_; }
  bool Contains(int x, int y) const { return y >= top_ && y < bottom_ && layer_.Contains(x, y); }
  void Blend(int x, int y, Rgb color, float alpha) {
    if (alpha <= 0 || !Contains(x, y)) return;
    const auto row = static_cast<std::size_t>(y - layer_.Top());
    const auto column = static_cast<std::size_t>(x - layer_.Left());
    const auto at = static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(layer_.Width());
    layer_.Blend(paint_[at + column], row, column, color, alpha);
  }

 private:
  Layer& layer_;
  int top_;
  int bottom_;
  std::vector<Layer::Premultiplied> paint_;
};

}  // namespace ulvo
