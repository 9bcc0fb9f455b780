// Composing a frame: the still parts as they were composed once, with what moves drawn over them
// and composed again where it passes between them; the trails over that.
#include <algorithm>
#include <vector>

#include "engine/picture/scene.h"

#if !defined(__SSE2__)
#error "the scene needs SSE2 (x86-64, or -msse2 for 32-bit x86)"
#endif
#include <emmintrin.h>

namespace ulvo {
namespace {

// What a trail keeps of its light from one frame to the next, in 256ths.
constexpr unsigned kTrailKeep = 232;

// The sky of one band with the stars added to it, and what each star covered, so that the pixels
// under the stars can be composed again and the sky put back as it was.
class StarlitSky {
 public:
  struct Covered {
    int x;
    int y;
    Pixel sky;
  };

  StarlitSky(Canvas& sky, int top, int bottom) : sky_(sky), rows_(sky, top, bottom) {
    covered_.reserve(1024);
  }
  StarlitSky(const StarlitSky&) = delete;
  StarlitSky& operator=(const StarlitSky&) = delete;
  ~StarlitSky() {
    // Last first, so a pixel that several stars lit gets its first value back.
    for (auto it = covered_.rbegin(); it != covered_.rend(); ++it) {
      sky_.Pixels()[static_cast<std::size_t>(it->y) * sky_.Width() + it->x] = it->sky;
    }
  }

  int Left() const { return rows_.Left(); }
  int Top() const { return rows_.Top(); }
  int Right() const { return rows_.Right(); }
  int Bottom() const { return rows_.Bottom(); }
  void Add(int x, int y, Rgb color) {
    if (!rows_.Contains(x, y)) return;
    covered_.push_back({x, y, sky_.At(x, y)});
    rows_.Add(x, y, color);
  }
  const std::vector<Covered>& CoveredPixels() const { return covered_; }

 private:
  Canvas& sky_;
  CanvasRows rows_;
  std::vector<Covered> covered_;
};

}  // namespace

void Scene::ApplyTrails(int top, int bottom) {
  // Each channel keeps the brighter of the new frame and the fading old one: moving lights
  // leave tails, while still parts stay exactly as drawn. Byte by byte, sixteen at a time; the
  // unused top bytes stay 0 in both pictures. Only in tiles where the frame changed or the
  // trails still fade: elsewhere they equal the frame, which stayed as it was.
  const int width = Width();
  auto* trail = reinterpret_cast<unsigned char*>(trails_.Pixels().data());
  const auto* fresh = reinterpret_cast<const unsigned char*>(frame_.Pixels().data());
  auto fade = [](unsigned value) { return static_cast<unsigned char>((value * kTrailKeep) >> 8); };
  const __m128i keep = _mm_set1_epi16(static_cast<short>(kTrailKeep));
  const __m128i zero = _mm_setzero_si128();
  // Bytes begin to end of both pictures; true if the trails differ from the frame there after.
  auto apply = [&](std::size_t i, std::size_t end) {
    __m128i differ = zero;
    for (; i + 16 <= end; i += 16) {
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(trail + i));
      const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(old, zero), keep), 8);
      const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(old, zero), keep), 8);
      const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh + i));
      const __m128i kept = _mm_max_epu8(_mm_packus_epi16(low, high), now);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(trail + i), kept);
      differ = _mm_or_si128(differ, _mm_xor_si128(kept, now));
    }
    bool fading = _mm_movemask_epi8(_mm_cmpeq_epi8(differ, zero)) != 0xFFFF;
    for (; i < end; ++i) {
      trail[i] = std::max(fade(trail[i]), fresh[i]);
      fading = fading || trail[i] != fresh[i];
    }
    return fading;
  };
  const int words = damage_.Words();
  for (int y = top; y < bottom; ++y) {
    std::uint64_t* changed = damage_.Row(y);
    std::uint64_t* fading = fading_.Row(y);
    for (int w = 0; w < words; ++w) {
      changed[w] |= fading[w];
      fading[w] = 0;
    }
    const std::size_t row = static_cast<std::size_t>(y) * width;
    damage_.ForEachRun(y, [&](int first, int end) {
      for (int tile = first; tile < end; ++tile) {
        const int left = tile * kSceneDamageTile;
        const int right = std::min(left + kSceneDamageTile, width);
        if (apply((row + left) * sizeof(Pixel), (row + right) * sizeof(Pixel))) {
          fading_.MarkTiles(y, tile, tile + 1);
        }
      }
    });
  }
}

const Canvas& Scene::Render(const StoryMoment& moment) {
  RenderRows(moment, 0, Height());
  return Frame();
}

const Canvas& Scene::Render(double seconds) { return Render(MomentAt(seconds, options_.salt)); }

void Scene::DrawCapsuleBehind(CanvasRows& rows, const StoryMoment& moment,
                              const CapsulePose& pose) {
  if (moment.travel.visibility <= 0) return;
  // It flies between the far half of the orbit and the machine: where it shines, the frame is
  // composed again from the starlit sky up.
  const float reach = CapsuleSizeAt(pose).reach;
  const Bounds box = ClipBounds(rows, pose.center.x - reach, pose.center.y - reach,
                                pose.center.x + reach, pose.center.y + reach);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return;
  MarkDrawnAround(rows, pose.center, reach);
  for (int y = box.y0; y < box.y1; ++y) {
    const Pixel* sky = background_.Pixels().data() + static_cast<std::size_t>(y) * Width();
    std::copy(sky + box.x0, sky + box.x1, rows.Row(y) + box.x0);
  }
  CanvasRows boxRows(frame_, box.y0, box.y1);
  backLayer_.DrawOnto(boxRows, box.x0, box.x1);
  DrawCapsule(boxRows, moment, pose);
  frontLayer_.DrawOnto(boxRows, box.x0, box.x1);
}

void Scene::RenderRows(const StoryMoment& moment, int top, int bottom) {
  const double seconds = moment.seconds;
  CanvasRows rows(frame_, top, bottom);
  top = rows.Top();
  bottom = rows.Bottom();
  RestoreStillRows(top, bottom);
  const CapsulePose pose = CapsuleAt(seconds);
  {
    // The stars lie between the sky and the orbit: under each, the layers are laid again.
    StarlitSky sky(background_, top, bottom);
    DrawStars(sky, seconds);
    for (const StarlitSky::Covered& c : sky.CoveredPixels()) {
      rows.Row(c.y)[c.x] =
          frontLayer_.Over(c.x, c.y, backLayer_.Over(c.x, c.y, background_.At(c.x, c.y)));
      // A star's pixels often lie side by side: one span for them.
      std::vector<Span>& spans = drawnOver_[static_cast<std::size_t>(c.y)];
      if (!spans.empty() && spans.back().right == c.x) {
        spans.back().right = c.x + 1;
      } else if (spans.empty() || c.x < spans.back().left || c.x >= spans.back().right) {
        spans.push_back({c.x, c.x + 1});
      }
    }
    if (pose.behind) DrawCapsuleBehind(rows, moment, pose);
  }
  // The minute hand, the longest part, with its width and the edge pixels.
  MarkDrawnAround(rows, geometry_.center, 0.7f * geometry_.coreRadius + 3);
  DrawClockHands(rows, seconds);
  if (!pose.behind) {
    if (moment.travel.visibility > 0) MarkDrawnAround(rows, pose.center, CapsuleSizeAt(pose).reach);
    DrawCapsule(rows, moment, pose);
  }
  for (float progress : {moment.travel.departFlash, moment.travel.arriveFlash}) {
    if (progress >= 0) MarkDrawnAround(rows, pose.center, FlashAt(progress, pose).reach);
  }
  DrawTravelFlash(rows, moment.travel, pose);
  // What changed: where the last frame drew (put back above) and where this one drew.
  for (int y = top; y < bottom; ++y) {
    for (const Span& span : drawnOver_[static_cast<std::size_t>(y)]) {
      damage_.Mark(y, span.left, span.right);
    }
  }
  if (options_.blur) ApplyTrails(top, bottom);
}

void Scene::RestoreStillRows(int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    const auto row = static_cast<std::size_t>(y);
    const Pixel* still = still_.Pixels().data() + row * Width();
    Pixel* frame = frame_.Pixels().data() + row * Width();
    damage_.ClearRow(y);
    for (const Span& span : drawnOver_[row]) {
      std::copy(still + span.left, still + span.right, frame + span.left);
      damage_.Mark(y, span.left, span.right);
    }
    drawnOver_[row].clear();
  }
}

void Scene::MarkDrawn(const CanvasRows& rows, float left, float top, float right, float bottom) {
  const Bounds box = ClipBounds(rows, left, top, right, bottom);
  if (box.x0 >= box.x1) return;
  for (int y = box.y0; y < box.y1; ++y) {
    drawnOver_[static_cast<std::size_t>(y)].push_back({box.x0, box.x1});
  }
}

}  // namespace ulvo
