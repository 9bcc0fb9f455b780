// Layers: paint with transparency, kept premultiplied, laid over the frame's rows.
#include "engine/picture/canvas.h"

#if !defined(__SSE2__)
#error "the layers need SSE2 (x86-64, or -msse2 for 32-bit x86)"
#endif
#include <emmintrin.h>

namespace ulvo {

// Each row starts with an empty span, begin at the width and end at 0, so the first visible pixel
// sets both through a plain min and max. A row's paint stays empty until its LayerRows goes. The
// word count rounds up: a width of 65 takes two words a row.
Layer::Layer(int left, int top, int width, int height)
    : left_(left),
      top_(top),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      rowBegin_(static_cast<std::size_t>(height_), width_),
      rowEnd_(static_cast<std::size_t>(height_), 0),
      paint_(static_cast<std::size_t>(height_)),
      words_((static_cast<std::size_t>(width_) + 63) / 64),
      visible_(words_ * static_cast<std::size_t>(height_), 0) {}

// Source-over on premultiplied paint: opacity 0.5 over paint of alpha 0.5 gives 0.5 + 0.5 * 0.5 =
// 0.75. The caller has already dropped opacities of 0 or less and pixels outside the layer.
void Layer::Blend(Premultiplied& p, std::size_t row, std::size_t column, Rgb color, float alpha) {
  alpha = std::min(alpha, 1.0f);
  const float keep = 1 - alpha;
  p = {color.r * alpha + p.r * keep, color.g * alpha + p.g * keep, color.b * alpha + p.b * keep,
       alpha + p.a * keep};
  // Coverage only grows, so a pixel once visible stays so.
  if (p.a >= kInvisible) {
    const int x = static_cast<int>(column);
    rowBegin_[row] = std::min(rowBegin_[row], x);
    rowEnd_[row] = std::max(rowEnd_[row], x + 1);
    visible_[row * words_ + column / 64] |= std::uint64_t{1} << (column % 64);
  }
}

// The band is clipped to the layer, and its bottom never lies above its top, so the paint's size
// cannot go negative: rows 0 to 10 of a layer that starts at 20 give the empty band 20 to 20.
LayerRows::LayerRows(Layer& layer, int top, int bottom)
    : layer_(layer),
      top_(std::max(top, layer.Top())),
      bottom_(std::max(std::min(bottom, layer.Bottom()), top_)),
      paint_(static_cast<std::size_t>(bottom_ - top_) * static_cast<std::size_t>(layer.Width()),
             Layer::Premultiplied{0, 0, 0, 0}) {}

// Blend has already set the spans and visible bits, but the layer's own paint is filled only here.
// The band must therefore be gone before DrawOnto or Over reads its rows.
LayerRows::~LayerRows() {
  const auto width = static_cast<std::size_t>(layer_.Width());
  for (int y = top_; y < bottom_; ++y) {
    const auto row = static_cast<std::size_t>(y - layer_.Top());
    const int begin = layer_.rowBegin_[row];
    const int end = layer_.rowEnd_[row];
    // A bare row still has begin at the width and end at 0, which would make a reversed range
    // below.
    if (begin >= end) continue;
    const auto first = paint_.begin() + static_cast<std::ptrdiff_t>(
                                            static_cast<std::size_t>(y - top_) * width);
    // Element 0 is now column `begin`, so readers subtract rowBegin_ from their column.
    layer_.paint_[row].assign(first + begin, first + end);
  }
}

// Composite, with the channels in the lanes of one register: the same operations, so the same
// result to the bit, in half the time.
Pixel Layer::CompositeInLanes(const Premultiplied& src, Pixel under) {
  static_assert(sizeof(Premultiplied) == 4 * sizeof(float));
  const __m128 paint = _mm_loadu_ps(&src.r);
  // Blue, green, red and alpha, as a Pixel lays out its bytes.
  const __m128 bgra = _mm_shuffle_ps(paint, paint, _MM_SHUFFLE(3, 0, 1, 2));
  // 0xFF copies the alpha lane into all four lanes.
  const __m128 keep = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_shuffle_ps(paint, paint, 0xFF));
  const __m128i zero = _mm_setzero_si128();
  const __m128i levels =
      _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(under)), zero), zero);
  __m128 v = _mm_add_ps(bgra, _mm_mul_ps(_mm_cvtepi32_ps(levels), keep));
  // Clamped first, then rounded: 0 and 255 round to themselves, as ClampByte gives them.
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  // Truncation after adding a half rounds to nearest: 127.5 becomes 128, while 255.5 still gives
  // 255.
  const __m128i bytes = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), zero);
  return static_cast<Pixel>(_mm_cvtsi128_si32(packed)) & 0xFFFFFFu;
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
    // With the layer at 100, a span of 5 to 20 and columns 0 to 110, this draws 105 to 110,
    // starting at paint element 0.
    const int x0 = std::max(left_ + rowBegin_[row], left);
    const int x1 = std::min(left_ + rowEnd_[row], right);
    if (x0 >= x1) continue;
    const Premultiplied* src = &paint_[row][static_cast<std::size_t>(x0 - left_ - rowBegin_[row])];
    Pixel* dst = rows.Row(y) + x0;
    for (int x = x0; x < x1; ++x, ++src, ++dst) {
      // A span can hold gaps between visible pixels; this is the threshold that sets the visible
      // bits, so drawing agrees with Bare.
      if (src->a >= kInvisible) *dst = CompositeInLanes(*src, *dst);
    }
  }
}

}  // namespace ulvo
