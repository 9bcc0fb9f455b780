// Composing a frame: the still parts as they were composed once, with what moves drawn over them
// and composed again where it passes between them; the trails over that.
#include <algorithm>
#include <bit>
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

// The stars' light over one band. Where neither layer lies over the sky and nothing is composed
// again from the sky up, the frame is the sky: the light goes straight into it. Elsewhere it goes
// into the sky (which, where no layer lies, is the still parts' own pixel), noting what each star
// covered, so that those pixels can be composed again and the sky put back as it was. Each pixel
// takes one way or the other, always the same, so several stars on one pixel add up in the same
// order either way.
template <typename Composed, typename Mark>
class Starlight {
 public:
  struct Covered {
    int x;
    int y;
    Pixel sky;
  };

  // `pixels`: about how many pixels the band's stars light, so that the list grows at most once.
  // mark(x, y, count) notes that the frame changed pixels x to x + count of row y.
  Starlight(Sky& sky, Canvas& frame, const Layer& back, const Layer& front,
            const Composed& composed, int top, int bottom, std::size_t pixels, Mark& mark)
      : sky_(sky),
        frame_(frame.Pixels().data()),
        width_(static_cast<std::size_t>(frame.Width())),
        rows_(frame, top, bottom),
        back_(back),
        front_(front),
        composed_(composed),
        mark_(mark) {
    covered_.reserve(pixels / 4 + 64);
  }
  Starlight(const Starlight&) = delete;
  Starlight& operator=(const Starlight&) = delete;
  ~Starlight() {
    // Last first, so a pixel that several stars lit gets its first value back.
    for (auto it = covered_.rbegin(); it != covered_.rend(); ++it) {
      sky_.At(it->x, it->y) = it->sky;
    }
  }

  int Left() const { return rows_.Left(); }
  int Top() const { return rows_.Top(); }
  int Right() const { return rows_.Right(); }
  int Bottom() const { return rows_.Bottom(); }
  // A star's light on one pixel: what Canvas::Add does, with the channels in the lanes of one
  // register, so the same to the bit. Every star lights several pixels each frame.
  [[gnu::always_inline]] void Add(int x, int y, Rgb color) {
    if (!rows_.Contains(x, y)) return;
    const std::size_t at = static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x);
    if (!composed_.Holds(x, y) && back_.Bare(x, y) && front_.Bare(x, y)) {
      mark_(x, y, 1);
      frame_[at] = AddLight(frame_[at], ColourLanes(color));
      return;
    }
    Pixel& sky = sky_.At(x, y);
    covered_.push_back({x, y, sky});
    sky = AddLight(sky, ColourLanes(color));
  }
  // A point of light, as AddPoint spreads it. Antialiased, it lights the four pixels around it:
  // where all four lie in the band's rows over the bare sky, found together, each added as Add
  // adds it.
  void Point(Vec2 at, Rgb color, bool antialias) {
    if (!antialias) {
      AddPoint(*this, at, color, false);
      return;
    }
    if (!PointNear(*this, at)) return;
    const PointSpread spread = SpreadOf(at);
    const int x = spread.x;
    const int y = spread.y;
    const bool inside =
        x >= 0 && x + 1 < static_cast<int>(width_) && y >= Top() && y + 1 < Bottom();
    if (!inside || composed_.Near(y, y + 2) || !back_.BareBlock(x, y, 2, 2) ||
        !front_.BareBlock(x, y, 2, 2)) {
      for (int k = 0; k < 4; ++k) Add(x + (k & 1), y + (k >> 1), color * spread.shares[k]);
      return;
    }
    const __m128 lanes = ColourLanes(color);
    Pixel* row = frame_ + static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x);
    for (int k = 0; k < 4; ++k) {
      Pixel& pixel = row[(k >> 1) * width_ + (k & 1)];
      pixel = AddLight(pixel, _mm_mul_ps(lanes, _mm_set1_ps(spread.shares[k])));
    }
    mark_(x, y, 2);
    mark_(x, y + 1, 2);
  }
  // The pixels lit in the sky, to be composed again.
  const std::vector<Covered>& CoveredPixels() const { return covered_; }

 private:
  // Blue, green, red, as a Pixel lays out its bytes; the top one stays 0.
  static __m128 ColourLanes(Rgb color) { return _mm_setr_ps(color.b, color.g, color.r, 0); }
  static Pixel AddLight(Pixel pixel, __m128 color) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i levels = _mm_unpacklo_epi16(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero), zero);
    __m128 v = _mm_add_ps(_mm_cvtepi32_ps(levels), color);
    // Clamped first, then rounded: 0 and 255 round to themselves, as ClampByte gives them.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i bytes = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
    return static_cast<Pixel>(
        _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, bytes), zero)));
  }

  Sky& sky_;
  Pixel* frame_;
  std::size_t width_;
  CanvasRows rows_;
  const Layer& back_;
  const Layer& front_;
  const Composed& composed_;
  Mark& mark_;
  std::vector<Covered> covered_;
};

// Copies the pixels from to end into out, which lies apart from them. Most spans are a star's
// few pixels, too short for a library call: up to 8 in two loads that may overlap.
void CopyPixels(const Pixel* from, const Pixel* end, Pixel* out) {
  const auto count = end - from;
  if (count > 8) {
    std::copy(from, end, out);
  } else if (count >= 4) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 4), tail);
  } else if (count >= 2) {
    const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), head);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + count - 2), tail);
  } else if (count == 1) {
    *out = *from;
  }
}

// Sorts spans and joins those that overlap or touch.
template <typename Span>
void JoinSpans(std::vector<Span>& spans) {
  if (spans.size() < 2) return;
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.left < b.left; });
  std::size_t kept = 0;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].left <= spans[kept].right) {
      spans[kept].right = std::max(spans[kept].right, spans[i].right);
    } else {
      spans[++kept] = spans[i];
    }
  }
  spans.resize(kept + 1);
}

}  // namespace

void Scene::ApplyTrails(int top, int bottom) {
  // Each channel keeps the brighter of the new frame and the fading old one: moving lights
  // leave tails, while still parts stay exactly as drawn. Four pixels at a time; the unused top
  // bytes stay 0 in both pictures. Only in trail tiles where the frame changed or the trails
  // still fade: elsewhere they equal the frame, which stayed as it was. The damage becomes
  // where the trails changed, to the pixel: they are what is shown.
  const int width = Width();
  Pixel* trail = trails_.Pixels().data();
  const Pixel* fresh = frame_.Pixels().data();
  const __m128i keep = _mm_set1_epi16(static_cast<short>(kTrailKeep));
  const __m128i zero = _mm_setzero_si128();
  static_assert(kTrailTile == 8);
  // Four pixels from `at`: the trails laid there, the pixels that changed (a bit each), and where
  // the trails differ from the frame after.
  struct Four {
    unsigned changed;
    __m128i differ;
  };
  auto layFour = [&](std::size_t at) {
    auto* place = reinterpret_cast<__m128i*>(trail + at);
    const __m128i old = _mm_loadu_si128(place);
    // Each byte in the high half of a 16-bit lane: the high half of its product with the keep is
    // (value * keep) >> 8, in one multiply.
    const __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, old), keep);
    const __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, old), keep);
    const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh + at));
    const __m128i kept = _mm_max_epu8(_mm_packus_epi16(low, high), now);
    _mm_storeu_si128(place, kept);
    const auto same =
        static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(kept, old))));
    return Four{~same & 0xFu, _mm_xor_si128(kept, now)};
  };
  // The same one pixel at a time, for a row's last tile when it is not whole.
  auto fadeChannel = [](unsigned value) { return (value * kTrailKeep) >> 8; };
  auto layPartTile = [&](std::size_t at, int count, std::uint64_t* changed, std::uint64_t* fading,
                         int tile) {
    bool differs = false;
    for (int k = 0; k < count; ++k) {
      const Pixel old = trail[at + k];
      const Pixel now = fresh[at + k];
      Pixel kept = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        kept |= std::max(fadeChannel(old >> shift & 0xFFu), now >> shift & 0xFFu) << shift;
      }
      trail[at + k] = kept;
      const int x = tile * kTrailTile + k;
      if (kept != old) changed[x >> 6] |= std::uint64_t{1} << (x & 63);
      differs = differs || kept != now;
    }
    if (differs) fading[tile >> 6] |= std::uint64_t{1} << (tile & 63);
  };
  const int wholeTiles = width / kTrailTile;
  std::vector<std::uint64_t> tiles(static_cast<std::size_t>(fading_.Words()));
  std::vector<std::pair<int, int>> runs;
  for (int y = top; y < bottom; ++y) {
    std::uint64_t* changed = damage_.Row(y);
    std::uint64_t* fading = fading_.Row(y);
    std::copy(fading, fading + fading_.Words(), tiles.begin());
    // Each byte of the damage is a trail tile's eight pixels: its bits folded onto the byte's
    // lowest, and those gathered, give the word's eight tiles.
    for (int w = 0; w < damage_.Words(); ++w) {
      std::uint64_t word = changed[w];
      if (word == 0) continue;
      word |= word >> 4;
      word |= word >> 2;
      word |= word >> 1;
      const auto eight =
          static_cast<std::uint64_t>(((word & 0x0101010101010101u) * 0x0102040810204080u) >> 56);
      tiles[static_cast<std::size_t>(w >> 3)] |= eight << (8 * (w & 7));
    }
    damage_.ClearRow(y);
    fading_.ClearRow(y);
    const std::size_t row = static_cast<std::size_t>(y) * width;
    // The tiles lie scattered (a star here and there) and the pictures are far larger than the
    // caches: all of a row's are asked for first, so the memory fetches them side by side.
    runs.clear();
    ForEachRunOf(tiles.data(), fading_.Tiles(), [&](int first, int end) {
      runs.push_back({first, end});
      for (int left = first * kTrailTile; left < end * kTrailTile; left += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(trail + row + left), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(fresh + row + left), _MM_HINT_T0);
      }
    });
    for (const auto& [first, end] : runs) {
      // Whole tiles, their changes gathered a word of the damage (eight tiles) at a time and
      // their fading a word of tiles at a time.
      const int whole = std::min(end, wholeTiles);
      int tile = first;
      while (tile < whole) {
        const int wordEnd = std::min(whole, (tile / 8 + 1) * 8);
        std::uint64_t changes = 0;
        std::uint64_t fades = 0;
        for (; tile < wordEnd; ++tile) {
          const std::size_t at = row + static_cast<std::size_t>(tile) * kTrailTile;
          const Four a = layFour(at);
          const Four b = layFour(at + 4);
          const int shift = (tile & 7) * kTrailTile;
          changes |= std::uint64_t{a.changed | b.changed << 4} << shift;
          const bool differs =
              _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a.differ, b.differ), zero)) != 0xFFFF;
          fades |= std::uint64_t{differs} << (tile & 63);
        }
        changed[(tile - 1) >> 3] |= changes;
        fading[(tile - 1) >> 6] |= fades;
      }
      if (end > wholeTiles) {
        const std::size_t at = row + static_cast<std::size_t>(wholeTiles) * kTrailTile;
        layPartTile(at, width - wholeTiles * kTrailTile, changed, fading, wholeTiles);
      }
    }
    // Nothing was shown of a row before its first frame.
    if (rowDrawn_[static_cast<std::size_t>(y)] == 0) damage_.MarkTiles(y, 0, width);
  }
}

const Canvas& Scene::Render(const StoryMoment& moment) {
  RenderRows(moment, 0, Height());
  return Frame();
}

const Canvas& Scene::Render(double seconds) { return Render(MomentAt(seconds, options_.salt)); }

Scene::Composed Scene::CapsuleBehind(const CanvasRows& rows, const CapsuleParts& parts,
                                     const CapsulePose& pose) const {
  Composed composed;
  if (!pose.behind || parts.shown <= 0) return composed;
  const float reach = CapsuleSizeAt(pose).reach;
  const Bounds box = ClipBounds(rows, pose.center.x - reach, pose.center.y - reach,
                                pose.center.x + reach, pose.center.y + reach);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return composed;
  composed.first = box.y0;
  composed.rows.resize(static_cast<std::size_t>(box.y1 - box.y0), Span{0, 0});
  // Each row from the first to the last pixel the capsule may change there, widened as the marks
  // are.
  for (int y = box.y0; y < box.y1; ++y) {
    const RowColumns columns =
        ColumnsOf(CapsuleRowSpan(parts, static_cast<float>(y) + 0.5f), box.x0, box.x1);
    if (columns.first < columns.end) {
      composed.rows[static_cast<std::size_t>(y - box.y0)] = {columns.first, columns.end};
    }
  }
  return composed;
}

void Scene::DrawCapsuleBehind(CanvasRows& rows, const CapsuleParts& parts,
                              const CapsulePose& pose, const Composed& composed) {
  if (composed.rows.empty()) return;
  // It flies between the far half of the orbit and the machine: where it shines, the frame is
  // composed again from the starlit sky up.
  const int first = composed.first;
  const int end = first + static_cast<int>(composed.rows.size());
  for (int y = first; y < end; ++y) {
    const Span& span = composed.rows[static_cast<std::size_t>(y - first)];
    if (span.left >= span.right) continue;
    drawnOver_[static_cast<std::size_t>(y)].push_back(span);
    sky_.CopyRow(y, span.left, span.right, rows.Row(y) + span.left);
    backLayer_.DrawOnto(CanvasRows(frame_, y, y + 1), span.left, span.right);
  }
  CanvasRows capsuleRows(frame_, first, end);
  DrawCapsule(capsuleRows, parts, pose);
  for (int y = first; y < end; ++y) {
    const Span& span = composed.rows[static_cast<std::size_t>(y - first)];
    if (span.left < span.right) {
      frontLayer_.DrawOnto(CanvasRows(frame_, y, y + 1), span.left, span.right);
    }
  }
}

void Scene::RenderRows(const StoryMoment& moment, int top, int bottom) {
  const double seconds = moment.seconds;
  CanvasRows rows(frame_, top, bottom);
  top = rows.Top();
  bottom = rows.Bottom();
  RestoreStillRows(top, bottom);
  const CapsulePose pose = CapsuleAt(seconds);
  const CapsuleParts capsule = CapsulePartsAt(moment, pose);
  {
    // The stars lie between the sky and the orbit: under each, the layers are laid again.
    const Composed behind = CapsuleBehind(rows, capsule, pose);
    // Each star lights its pixel, or four when antialiased; a tenth of them a cross as well.
    const std::size_t starPixels = StarsIn(top, bottom) * (options_.antialias ? 6 : 2);
    auto markDrawn = [&](int x, int y, int count) {
      // A star's pixels often lie side by side: one span for them.
      std::vector<Span>& spans = drawnOver_[static_cast<std::size_t>(y)];
      if (!spans.empty() && x <= spans.back().right && x + count >= spans.back().left) {
        spans.back().left = std::min(spans.back().left, x);
        spans.back().right = std::max(spans.back().right, x + count);
      } else {
        spans.push_back({x, x + count});
      }
    };
    Starlight light(sky_, frame_, backLayer_, frontLayer_, behind, top, bottom, starPixels,
                    markDrawn);
    const bool antialias = options_.antialias;
    ForEachStarPoint(seconds, top, bottom,
                     [&](Vec2 at, Rgb color) { light.Point(at, color, antialias); });
    for (const auto& c : light.CoveredPixels()) {
      rows.Row(c.y)[c.x] =
          frontLayer_.Over(c.x, c.y, backLayer_.Over(c.x, c.y, sky_.At(c.x, c.y)));
      markDrawn(c.x, c.y, 1);
    }
    DrawCapsuleBehind(rows, capsule, pose, behind);
  }
  MarkClockHands(rows, seconds);
  DrawClockHands(rows, seconds);
  if (!pose.behind) {
    if (capsule.shown > 0) {
      const float reach = CapsuleSizeAt(pose).reach;
      MarkDrawnRows(rows, pose.center.y - reach, pose.center.y + reach,
                    [&](float y) { return CapsuleRowSpan(capsule, y); });
    }
    DrawCapsule(rows, capsule, pose);
  }
  MarkTravelFlash(rows, moment.travel, pose);
  DrawTravelFlash(rows, moment.travel, pose);
  FindChanges(top, bottom);
  if (options_.blur) ApplyTrails(top, bottom);
  std::fill(rowDrawn_.begin() + top, rowDrawn_.begin() + bottom, 1);
}

void Scene::RestoreStillRows(int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    const auto row = static_cast<std::size_t>(y);
    const Pixel* still = still_.Pixels().data() + row * Width();
    Pixel* frame = frame_.Pixels().data() + row * Width();
    // What the last frame drew there is kept, to find what this one changes.
    std::vector<Span>& last = lastDrawnOver_[row];
    last.swap(drawnOver_[row]);
    drawnOver_[row].clear();
    JoinSpans(last);
    std::vector<Pixel>& kept = lastPixels_[row];
    kept.clear();
    // Before its first frame a row holds nothing worth keeping, and all of it changes.
    if (rowDrawn_[row] == 0) {
      last.clear();
      std::copy(still, still + Width(), frame);
      continue;
    }
    for (const Span& span : last) {
      if (ComparesFrames() && span.right - span.left > 8) {
        kept.insert(kept.end(), frame + span.left, frame + span.right);
      } else if (ComparesFrames()) {
        const std::size_t at = kept.size();
        kept.resize(at + static_cast<std::size_t>(span.right - span.left));
        CopyPixels(frame + span.left, frame + span.right, kept.data() + at);
      }
      CopyPixels(still + span.left, still + span.right, frame + span.left);
    }
  }
}

void Scene::FindChanges(int top, int bottom) {
  // Where the last frame drew, the frame is held against its pixels, kept before they were put
  // back; where only this one drew, against the still parts. Four pixels at a time.
  for (int y = top; y < bottom; ++y) {
    const auto row = static_cast<std::size_t>(y);
    damage_.ClearRow(y);
    std::vector<Span>& drawn = drawnOver_[row];
    JoinSpans(drawn);
    // Nothing was shown of a row before its first frame.
    if (rowDrawn_[row] == 0) {
      damage_.MarkTiles(y, 0, Width());
      continue;
    }
    const std::vector<Span>& last = lastDrawnOver_[row];
    if (!ComparesFrames()) {
      for (const Span& span : last) damage_.Mark(y, span.left, span.right);
      for (const Span& span : drawn) damage_.Mark(y, span.left, span.right);
      continue;
    }
    const Pixel* still = still_.Pixels().data() + row * Width();
    const Pixel* frame = frame_.Pixels().data() + row * Width();
    std::uint64_t* bits = damage_.Row(y);
    auto compare = [&](int left, int right, const Pixel* before) {
      int x = left;
      for (; x + 4 <= right; x += 4) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + x));
        const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + x - left));
        const auto same =
            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now, was))));
        const std::uint64_t changed = ~same & 0xFu;
        if (changed == 0) continue;
        bits[x >> 6] |= changed << (x & 63);
        if ((x & 63) > 60) bits[(x >> 6) + 1] |= changed >> (64 - (x & 63));
      }
      for (; x < right; ++x) {
        if (frame[x] != before[x - left]) bits[x >> 6] |= std::uint64_t{1} << (x & 63);
      }
    };
    const Pixel* kept = lastPixels_[row].data();
    for (const Span& span : last) {
      compare(span.left, span.right, kept);
      kept += span.right - span.left;
    }
    // This frame's spans less the last frame's, both sorted and apart.
    std::size_t next = 0;
    for (const Span& span : drawn) {
      int from = span.left;
      while (from < span.right) {
        while (next < last.size() && last[next].right <= from) ++next;
        const int to = next < last.size() ? std::min(span.right, last[next].left) : span.right;
        if (to > from) compare(from, to, still + from);
        if (next >= last.size() || last[next].left >= span.right) break;
        from = last[next].right;
      }
    }
  }
}

}  // namespace ulvo
