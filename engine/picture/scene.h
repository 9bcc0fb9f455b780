// The animated picture: a starfield, the orbital machine of time and the capsule on its orbit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/picture/canvas.h"
#include "engine/picture/damage.h"
#include "engine/picture/shapes.h"
#include "engine/picture/vec2.h"
#include "engine/show/colour.h"
#include "engine/show/story.h"

namespace ulvo {

struct SceneOptions {
  int width = 0;
  int height = 0;
  bool antialias = false;  // smooth edges instead of whole pixels
  bool blur = false;       // moving things leave fading trails
  std::uint32_t salt = 0;  // the stars' places and the capsule's answers
  // The damage to the pixel, by holding each frame against the last where either drew: worth its
  // cost when the frame is enlarged, as every damaged pixel is then many to scale and show. Else
  // it is where either frame drew. With blur it is always to the pixel: where the trails changed.
  bool exactDamage = true;
};

struct CapsulePose {
  Vec2 center;
  Vec2 forward;  // unit vector along the direction of flight
  float scale = 1;
  bool behind = false;  // on the far half of the orbit, hidden by the machine
};

class Scene {
 public:
  // The still parts (sky, machine, orbit) are painted once: at once, or in bands by the caller.
  enum class Paint { Now, InBands };
  explicit Scene(const SceneOptions& options, Paint paint = Paint::Now);

  // With Paint::InBands, paints rows top to bottom (exclusive) of the still parts. Bands may be
  // painted at the same time; all of the frame's rows must be painted before the first Render.
  void PaintStillRows(int top, int bottom);

  // Draws the story's moment. With blur the result depends on the frames drawn before it.
  const Canvas& Render(const StoryMoment& moment);
  // The moment `seconds` after the start, its answers told with the scene's salt.
  const Canvas& Render(double seconds);
  // Draws only rows top to bottom (exclusive) of the moment into Frame(). Bands that together
  // cover the frame give the same picture as Render, whether drawn in turn or at the same time.
  void RenderRows(const StoryMoment& moment, int top, int bottom);
  // The picture the last Render or RenderRows drew.
  const Canvas& Frame() const { return options_.blur ? trails_ : frame_; }
  // Per row of Frame(), a bit a pixel, where it may differ from the picture the frame before it
  // left there (with exactDamage or blur, only where it does): every pixel of the first frame.
  // Set by RenderRows for its rows.
  const DamageMask& Damage() const { return damage_; }

  CapsulePose CapsuleAt(double seconds) const;
  int Width() const { return frame_.Width(); }
  int Height() const { return frame_.Height(); }

 private:
  // Columns left to right (exclusive) of a row.
  struct Span {
    int left;
    int right;
  };
  struct Geometry {
    Vec2 center;
    float unit = 1;  // the size every part is measured in
    float coreRadius = 1;
    float orbitA = 1;  // semi-axes of the orbit before its tilt
    float orbitB = 1;
    float tiltCos = 1;
    float tiltSin = 0;
    Bounds orbitBox;
    Bounds coreBox;
  };
  struct Star {
    float x;
    float y;
    float depth;  // near stars drift faster and shine brighter
    float brightness;
    float twinkle;
    Rgb tint;
    double twinklePeriod;  // seconds, 2 pi / (1.3 + twinkle)
  };
  // A star's place across the frame and its twinkle (0.5 to 1) at a moment.
  struct StarLight {
    float x;
    float twinkle;
  };

  // The capsule's size at a pose, and how far from its centre its light reaches.
  struct CapsuleSize {
    float halfLength;
    float radius;
    float reach;
  };

  // A glow of the scene: its centre, radius and light, and how far it changes any pixel.
  struct Glow {
    Vec2 center;
    float radius = 0;
    Rgb color;
    float lit = 0;
  };
  // What the capsule is drawn of at a moment: its halo, its exhaust's glow and its hull, the
  // segment tail to nose widened by `radius`, all at the opacity `shown`.
  struct CapsuleParts {
    Glow halo;
    Glow exhaust;
    Vec2 tail;
    Vec2 nose;
    float radius = 0;
    float halfLength = 0;
    float shown = 0;
  };
  // The clock's hands, strokes from the centre, and the pin over them.
  struct Hand {
    Vec2 from;
    Vec2 to;
    float halfWidth = 0;
  };
  struct ClockHands {
    Hand hour;
    Hand minute;
    float pin = 0;  // its radius
  };

  // A flash of the capsule's travel, `progress` (0 to 1) through.
  struct Flash {
    float ring;   // radius of the ring
    float width;  // of the ring, each side
    float glow;   // radius of the glow at its centre
    float reach;  // how far from the centre it lights anything
    Rgb light;    // of the glow
  };

  // Whether the frame is held against the last one to find its damage. Not with blur: the
  // trails find theirs to the pixel, and laying them on every tile either frame drew costs less
  // than first finding which of those changed.
  bool ComparesFrames() const { return options_.exactDamage && !options_.blur; }
  static Geometry MakeGeometry(int width, int height);
  Flash FlashAt(float progress, const CapsulePose& pose) const;
  CapsuleSize CapsuleSizeAt(const CapsulePose& pose) const;
  CapsuleParts CapsulePartsAt(const StoryMoment& moment, const CapsulePose& pose) const;
  // On the row through y, the x of the pixel centres whose pixels the capsule may change, as
  // FillShapeWithin takes a span: within its glows' lit radius or by its hull.
  static RowSpan CapsuleRowSpan(const CapsuleParts& parts, float y);
  ClockHands ClockHandsAt(double seconds) const;
  Vec2 OrbitPoint(float angle) const;
  Vec2 ToOrbitPlane(Vec2 p) const;
  // Paints rows top to bottom (exclusive) of the sky, without stars, into `target`.
  void PaintSky(Canvas& target, int top, int bottom) const;
  void PaintOrbit(LayerRows& layer, bool front) const;
  void PaintCore(LayerRows& layer) const;
  static float ExhaustFlicker(double seconds);
  float StarDrift(double seconds) const;
  StarLight StarAt(const Star& star, float drift, double seconds) const;
  // The stars that light rows top to bottom (exclusive): each lights its own row and the next,
  // and the nearest ones a row either side as well.
  std::pair<std::vector<Star>::const_iterator, std::vector<Star>::const_iterator> StarsLighting(
      int top, int bottom) const {
    const auto first = std::lower_bound(stars_.begin(), stars_.end(), static_cast<float>(top) - 2,
                                        [](const Star& star, float y) { return star.y < y; });
    const auto last = std::lower_bound(first, stars_.end(), static_cast<float>(bottom) + 2,
                                       [](const Star& star, float y) { return star.y < y; });
    return {first, last};
  }
  // Calls light(at, colour) for each point of light of the stars that light rows top to bottom
  // (exclusive), in the order they add up.
  template <typename Light>
  void ForEachStarPoint(double seconds, int top, int bottom, const Light& light) const;
  template <typename Target>
  void DrawStars(Target& target, double seconds) const {
    ForEachStarPoint(seconds, target.Top(), target.Bottom(),
                     [&](Vec2 at, Rgb color) { AddPoint(target, at, color, options_.antialias); });
  }
  // How many stars light rows top to bottom (exclusive).
  std::size_t StarsIn(int top, int bottom) const;
  // Where the capsule, flying behind the machine, has the frame composed again from the sky up:
  // per row of the band from `first`, the columns (an empty span where none), and no rows unless
  // it is behind and shows.
  struct Composed {
    int first = 0;
    std::vector<Span> rows;
    // Whether any of rows top to bottom (exclusive) is composed again.
    bool Near(int top, int bottom) const {
      return !rows.empty() && bottom > first && top < first + static_cast<int>(rows.size());
    }
    bool Holds(int x, int y) const {
      const int row = y - first;
      if (row < 0 || row >= static_cast<int>(rows.size())) return false;
      const Span& span = rows[static_cast<std::size_t>(row)];
      return x >= span.left && x < span.right;
    }
  };
  Composed CapsuleBehind(const CanvasRows& rows, const CapsuleParts& parts,
                         const CapsulePose& pose) const;
  void DrawCapsuleBehind(CanvasRows& rows, const CapsuleParts& parts, const CapsulePose& pose,
                         const Composed& composed);
  // Rows top to bottom of the frame as the still parts have them, where the last frame drew.
  void RestoreStillRows(int top, int bottom);
  // Marks in the damage the pixels of rows top to bottom that differ from the last frame's.
  void FindChanges(int top, int bottom);
  // Notes that this frame draws on the rows of the band whose centres lie from top to bottom,
  // where `span(y)` (y a row's centre) holds the centres of the pixels a shape may cover, and a
  // pixel either side, as FillShapeWithin widens them: the next frame puts the still parts back
  // there. A shape marks the pixels it may cover, not its box: the capsule's halo lights a disc
  // of its box, a flash's ring a thin circle of it.
  template <typename SpanOfRow>
  void MarkDrawnRows(const CanvasRows& rows, float top, float bottom, const SpanOfRow& span);
  // What a margin the marks keep beyond the pixels a shape covers, for the rounding of the
  // arithmetic that draws it.
  static constexpr float kMarkMargin = 1.0f;
  void MarkClockHands(const CanvasRows& rows, double seconds);
  void MarkTravelFlash(const CanvasRows& rows, const Travel& travel, const CapsulePose& pose);
  void DrawClockHands(CanvasRows& rows, double seconds) const;
  void DrawCapsule(CanvasRows& rows, const CapsuleParts& parts, const CapsulePose& pose) const;
  void DrawTravelFlash(CanvasRows& rows, const Travel& travel, const CapsulePose& pose) const;
  void ApplyTrails(int top, int bottom);

  friend class SceneTesting;

  SceneOptions options_;
  Geometry geometry_;
  Layer backLayer_;   // the far half of the orbit
  Layer frontLayer_;  // the machine and the near half of the orbit
  // The sky and the two above, composed once: each frame starts as it, with what moves drawn
  // over it.
  Canvas still_;
  Sky sky_;  // under the layers, where they lie over it
  Canvas frame_;
  // Per row of the frame, the columns where the still parts are to be put back: where the last
  // frame drew over them, or the whole row before the first frame.
  std::vector<std::vector<Span>> drawnOver_;
  // The same of the frame before, joined, and its pixels there, one after another.
  std::vector<std::vector<Span>> lastDrawnOver_;
  std::vector<std::vector<Pixel>> lastPixels_;
  Canvas trails_;
  // Where the last frame changed (with blur, where its trails changed), and with blur the tiles
  // of kTrailTile pixels where the trails still fade: there they differ from the frame,
  // elsewhere they equal it, so only there can they change without it.
  static constexpr int kTrailTile = 8;
  DamageMask damage_;
  DamageMask fading_;
  std::vector<unsigned char> rowDrawn_;  // per row, whether a frame has drawn it
  std::vector<Star> stars_;              // from the top of the frame down
};

template <typename SpanOfRow>
void Scene::MarkDrawnRows(const CanvasRows& rows, float top, float bottom, const SpanOfRow& span) {
  const Bounds b = ClipBounds(rows, 0, top - 1, 0, bottom + 1);
  for (int y = b.y0; y < b.y1; ++y) {
    const RowColumns columns = ColumnsOf(span(static_cast<float>(y) + 0.5f), 0, Width());
    if (columns.first < columns.end) {
      drawnOver_[static_cast<std::size_t>(y)].push_back({columns.first, columns.end});
    }
  }
}

// Stars add light to whatever lies under them: the frame, or the sky alone.
template <typename Light>
void Scene::ForEachStarPoint(double seconds, int top, int bottom, const Light& lightPoint) const {
  const float drift = StarDrift(seconds);
  const auto [first, last] = StarsLighting(top, bottom);
  for (auto it = first; it != last; ++it) {
    const Star& star = *it;
    const StarLight at = StarAt(star, drift, seconds);
    const float x = at.x;
    const float twinkle = at.twinkle;
    const Rgb light = star.tint * (star.brightness * twinkle);
    lightPoint(Vec2{x, star.y}, light);
    // The nearest stars get a faint cross of light.
    if (star.depth >= 1.0f && star.brightness > 180) {
      const Rgb spill = light * 0.25f;
      for (const Vec2 offset : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}}) {
        lightPoint(Vec2{x, star.y} + offset, spill);
      }
    }
  }
}

}  // namespace ulvo
