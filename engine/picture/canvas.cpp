// Layers: paint with transparency, kept premultiplied, laid over the frame's rows.
#include "engine/picture/canvas.h"

namespace ulvo {

Layer::Layer(int left, int top, int width, int height)
    : left_(left),
      top_(top),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, Premultiplied{0, 0, 0, 0}),
      rowBegin_(static_cast<std::size_t>(height_), width_),
      rowEnd_(static_cast<std::size_t>(height_), 0) {}

void Layer::Blend(int x, int y, Rgb color, float alpha) {
  if (alpha <= 0 || !Contains(x, y)) return;
  alpha = std::min(alpha, 1.0f);
  Premultiplied& p = pixels_[static_cast<std::size_t>(y - top_) * width_ + (x - left_)];
  const float keep = 1 - alpha;
  p = {color.r * alpha + p.r * keep, color.g * alpha + p.g * keep, color.b * alpha + p.b * keep,
       alpha + p.a * keep};
  // Coverage only grows, so a pixel once visible stays so.
  if (p.a >= kInvisible) {
    const auto row = static_cast<std::size_t>(y - top_);
    rowBegin_[row] = std::min(rowBegin_[row], x - left_);
    rowEnd_[row] = std::max(rowEnd_[row], x - left_ + 1);
  }
}

void Layer::DrawOnto(Canvas& canvas) const { DrawOnto(CanvasRows(canvas, 0, canvas.Height())); }

void Layer::DrawOnto(CanvasRows rows) const { DrawOnto(rows, 0, rows.Width()); }

void Layer::DrawOnto(CanvasRows rows, int left, int right) const {
  left = std::max(left, 0);
  right = std::min(right, rows.Width());
  const int y0 = std::max(top_, rows.Top());
  const int y1 = std::min(top_ + height_, rows.Bottom());
  for (int y = y0; y < y1; ++y) {
    const auto row = static_cast<std::size_t>(y - top_);
    const int x0 = std::max(left_ + rowBegin_[row], left);
    const int x1 = std::min(left_ + rowEnd_[row], right);
    if (x0 >= x1) continue;
    const Premultiplied* src = &pixels_[row * width_ + (x0 - left_)];
    Pixel* dst = rows.Row(y) + x0;
    for (int x = x0; x < x1; ++x, ++src, ++dst) {
      if (src->a >= kInvisible) *dst = Composite(*src, *dst);
    }
  }
}

}  // namespace ulvo
