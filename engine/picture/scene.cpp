// Painting the scene's parts: the still ones once into a background and two layers, the moving
// ones when a frame asks for them.
#include "engine/picture/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/picture/fast_sine.h"
#include "engine/picture/glow.h"
#include "engine/picture/hull.h"
#include "engine/picture/shapes.h"

namespace ulvo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kOrbitSeconds = 9.0;
constexpr float kStartAngle = 0.35f;  // the capsule starts in front, to the right
constexpr float kTilt = -0.16f;       // radians
constexpr int kBeads = 24;
// The capsule's glows, in its radius.
constexpr float kHaloRadius = 3.2f;
constexpr float kExhaustRadius = 1.1f;
// Every periodic motion is reduced to its period in double before it becomes a float: a float
// of seconds moves in steps of 62.5 ms after a week. The exhaust flickers at 37 radians a second.
constexpr double kFlickerPeriod = 2 * std::numbers::pi / 37;
// The stars drift 0.012 of the width a second, times their depth (0.3, 0.6 or 1): after this
// each of them has crossed a whole number of widths (3, 6 and 10) and stands where it started.
constexpr double kStarDriftPeriod = 2500.0 / 3.0;

const Rgb kOrbitLine{150, 200, 255};
const Rgb kOrbitGlow{40, 90, 255};
const Rgb kBrass{196, 146, 72};
const Rgb kEngraving{52, 34, 14};
const Rgb kCoreHalo{90, 150, 255};
const Rgb kCapsuleHalo{50, 140, 255};
const Rgb kYesGlow{70, 255, 130};
const Rgb kNoGlow{255, 100, 60};

// A tiny deterministic generator: the same salt gives the same sky on every compiler.
class Random {
 public:
  explicit Random(std::uint32_t salt) : state_(salt * 2654435761U + 0x6d2b79f5U) {}
  float Next() {  // 0 to 1
    state_ += 0x6d2b79f5U;
    std::uint32_t z = state_;
    z = (z ^ (z >> 15)) * (z | 1U);
    z ^= z + (z ^ (z >> 7)) * (z | 61U);
    return static_cast<float>((z ^ (z >> 14)) >> 8) / 16777216.0f;
  }

 private:
  std::uint32_t state_;
};

// Smooth value noise, for the nebulae.
float Hash(int x, int y, std::uint32_t salt) {
  std::uint32_t h = salt ^ (static_cast<std::uint32_t>(x) * 374761393U) ^
                    (static_cast<std::uint32_t>(y) * 668265263U);
  h = (h ^ (h >> 13)) * 1274126177U;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Rounds down; for the sky's coordinates, which are far within int's range. Faster than
// std::floor where that is a library call.
int FloorInt(float v) {
  const int i = static_cast<int>(v);
  return static_cast<float>(i) > v ? i - 1 : i;
}

float ValueNoise(float x, float y, std::uint32_t salt) {
  const int ix = FloorInt(x);
  const int iy = FloorInt(y);
  const float fx = static_cast<float>(ix);
  const float fy = static_cast<float>(iy);
  const float tx = (x - fx) * (x - fx) * (3 - 2 * (x - fx));
  const float ty = (y - fy) * (y - fy) * (3 - 2 * (y - fy));
  const float top = Hash(ix, iy, salt) * (1 - tx) + Hash(ix + 1, iy, salt) * tx;
  const float bottom = Hash(ix, iy + 1, salt) * (1 - tx) + Hash(ix + 1, iy + 1, salt) * tx;
  return top * (1 - ty) + bottom * ty;
}

Bounds Union(const Bounds& a, const Bounds& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Layer LayerOver(const Bounds& b) { return Layer(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0); }

}  // namespace

Scene::Geometry Scene::MakeGeometry(int width, int height) {
  Geometry g;
  const float w = static_cast<float>(std::max(width, 1));
  const float h = static_cast<float>(std::max(height, 1));
  // Measured against a 4:3 picture that fits the frame, so wide and tall frames both work.
  g.unit = std::min(w * 0.75f, h);
  g.center = {w * 0.5f, h * 0.47f};
  g.coreRadius = 0.13f * g.unit;
  g.orbitA = 0.56f * g.unit;
  g.orbitB = 0.16f * g.unit;
  g.tiltCos = std::cos(kTilt);
  g.tiltSin = std::sin(kTilt);
  const float margin = 0.08f * g.unit + 2;
  const float extentX = std::hypot(g.orbitA * g.tiltCos, g.orbitB * g.tiltSin) + margin;
  const float extentY = std::hypot(g.orbitA * g.tiltSin, g.orbitB * g.tiltCos) + margin;
  auto box = [&](float rx, float ry) {
    return Bounds{static_cast<int>(std::floor(g.center.x - rx)),
                  static_cast<int>(std::floor(g.center.y - ry)),
                  static_cast<int>(std::ceil(g.center.x + rx)) + 1,
                  static_cast<int>(std::ceil(g.center.y + ry)) + 1};
  };
  g.orbitBox = box(extentX, extentY);
  const float coreReach = g.coreRadius * 1.7f + 2;
  g.coreBox = box(coreReach, coreReach);
  return g;
}

Scene::Scene(const SceneOptions& options, Paint paint)
    : options_(options),
      geometry_(MakeGeometry(options.width, options.height)),
      backLayer_(LayerOver(geometry_.orbitBox)),
      frontLayer_(LayerOver(Union(geometry_.orbitBox, geometry_.coreBox))),
      still_(options.width, options.height),
      sky_(still_),
      frame_(options.width, options.height),
      // Nothing of the still parts is in the frame yet: all of every row is to be put there.
      drawnOver_(static_cast<std::size_t>(frame_.Height()), {Span{0, frame_.Width()}}),
      lastDrawnOver_(drawnOver_.size()),
      lastPixels_(drawnOver_.size()),
      // Only blur keeps the fading copy of earlier frames.
      trails_(options.blur ? options.width : 0, options.blur ? options.height : 0),
      damage_(frame_.Width(), frame_.Height(), kSceneDamageTile),
      fading_(trails_.Width(), trails_.Height(), kTrailTile),
      rowDrawn_(static_cast<std::size_t>(frame_.Height()), 0) {
  if (paint == Paint::Now) PaintStillRows(0, Height());

  Random random(options.salt);
  const long long area = static_cast<long long>(Width()) * Height();
  const auto count = static_cast<std::size_t>(std::clamp(area / 1500, 0LL, 6000LL));
  stars_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Star star{};
    star.x = random.Next() * static_cast<float>(Width());
    star.y = random.Next() * static_cast<float>(Height());
    const float layer = random.Next();
    star.depth = layer < 0.6f ? 0.3f : layer < 0.9f ? 0.6f : 1.0f;
    star.brightness = (0.35f + 0.65f * random.Next()) * (0.4f + 0.6f * star.depth) * 255;
    star.twinkle = random.Next() * 2 * kPi;
    star.twinklePeriod = 2 * std::numbers::pi / static_cast<double>(1.3f + star.twinkle);
    const float hue = random.Next();
    star.tint = hue < 0.6f ? Rgb{1, 1, 1} : hue < 0.85f ? Rgb{0.75f, 0.85f, 1} : Rgb{1, 0.9f, 0.7f};
    stars_.push_back(star);
  }
  // A band of rows finds its own stars.
  std::stable_sort(stars_.begin(), stars_.end(),
                   [](const Star& a, const Star& b) { return a.y < b.y; });
}

float Scene::ExhaustFlicker(double seconds) {
  return 0.85f + 0.15f * std::sin(static_cast<float>(std::fmod(seconds, kFlickerPeriod)) * 37);
}

float Scene::StarDrift(double seconds) const {
  return 0.012f * static_cast<float>(Width()) *
         static_cast<float>(std::fmod(seconds, kStarDriftPeriod));
}

std::size_t Scene::StarsIn(int top, int bottom) const {
  const auto [first, last] = StarsLighting(top, bottom);
  return static_cast<std::size_t>(last - first);
}

Scene::StarLight Scene::StarAt(const Star& star, float drift, double seconds) const {
  const float w = static_cast<float>(Width());
  float x = std::fmod(star.x - drift * star.depth, w);
  if (x < 0) x += w;
  const double t = seconds - std::floor(seconds / star.twinklePeriod) * star.twinklePeriod;
  const float twinkle =
      0.75f + 0.25f * Sin(static_cast<float>(t) * (1.3f + star.twinkle) + star.twinkle * 5);
  return {x, twinkle};
}

Vec2 Scene::OrbitPoint(float angle) const {
  const Geometry& g = geometry_;
  const float x = g.orbitA * std::cos(angle);
  const float y = g.orbitB * std::sin(angle);
  return {g.center.x + x * g.tiltCos - y * g.tiltSin, g.center.y + x * g.tiltSin + y * g.tiltCos};
}

Vec2 Scene::ToOrbitPlane(Vec2 p) const {
  const Geometry& g = geometry_;
  const Vec2 d = p - g.center;
  return {d.x * g.tiltCos + d.y * g.tiltSin, -d.x * g.tiltSin + d.y * g.tiltCos};
}

CapsulePose Scene::CapsuleAt(double seconds) const {
  const Geometry& g = geometry_;
  const float angle =
      kStartAngle + static_cast<float>(std::fmod(seconds / kOrbitSeconds, 1.0)) * 2 * kPi;
  CapsulePose pose;
  pose.center = OrbitPoint(angle);
  // The derivative of the orbit point, tilted like the orbit.
  const float dx = -g.orbitA * std::sin(angle);
  const float dy = g.orbitB * std::cos(angle);
  const Vec2 tangent{dx * g.tiltCos - dy * g.tiltSin, dx * g.tiltSin + dy * g.tiltCos};
  pose.forward = tangent * (1 / std::max(Length(tangent), 1e-6f));
  pose.scale = 1 + 0.3f * std::sin(angle);
  pose.behind = std::sin(angle) < 0;
  return pose;
}

void Scene::PaintStillRows(int top, int bottom) {
  top = std::max(top, 0);
  bottom = std::min(bottom, Height());
  // A few rows at a time: a layer's paint is held in full width only while its rows are painted.
  constexpr int kRowsAtATime = 32;
  for (int y = top; y < bottom; y += kRowsAtATime) {
    const int end = std::min(y + kRowsAtATime, bottom);
    PaintSky(still_, y, end);
    {
      LayerRows back(backLayer_, y, end);
      PaintOrbit(back, false);
    }
    {
      LayerRows front(frontLayer_, y, end);
      // The machine first: the near half of the orbit passes in front of it.
      PaintCore(front);
      PaintOrbit(front, true);
    }
    // The sky is kept where a layer is to lie over it.
    for (int row = y; row < end; ++row) {
      const Layer::Columns back = backLayer_.VisibleColumns(row);
      const Layer::Columns front = frontLayer_.VisibleColumns(row);
      sky_.Keep(row, std::min(back.left, front.left), std::max(back.right, front.right));
    }
    backLayer_.DrawOnto(CanvasRows(still_, y, end));
    frontLayer_.DrawOnto(CanvasRows(still_, y, end));
  }
}

void Scene::PaintSky(Canvas& target, int top, int bottom) const {
  const int w = Width();
  const int h = Height();
  const float unit = geometry_.unit;
  const std::uint32_t salt = options_.salt;
  const Vec2 nebulaA{static_cast<float>(w) * 0.8f, static_cast<float>(h) * 0.22f};
  const Vec2 nebulaB{static_cast<float>(w) * 0.15f, static_cast<float>(h) * 0.8f};
  for (int y = top; y < bottom; ++y) {
    const float v = static_cast<float>(y) / static_cast<float>(std::max(h - 1, 1));
    const Rgb sky = Mix(Rgb{8, 10, 30}, Rgb{2, 2, 9}, v);
    for (int x = 0; x < w; ++x) {
      const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
      const float nx = p.x / unit * 4;
      const float ny = p.y / unit * 4;
      const float cloud = 0.55f * ValueNoise(nx, ny, salt) +
                          0.3f * ValueNoise(nx * 2.1f, ny * 2.1f, salt + 1) +
                          0.15f * ValueNoise(nx * 4.3f, ny * 4.3f, salt + 2);
      const Vec2 da = (p - nebulaA) * (1 / (0.45f * unit));
      const Vec2 db = (p - nebulaB) * (1 / (0.5f * unit));
      const float a = Exp(-Dot(da, da)) * cloud * cloud;
      const float b = Exp(-Dot(db, db)) * cloud * cloud;
      const Rgb color = sky + Rgb{70, 25, 90} * a + Rgb{20, 45, 95} * b;
      target.Blend(x, y, color, 1);
    }
  }
}

void Scene::PaintOrbit(LayerRows& layer, bool front) const {
  const Geometry& g = geometry_;
  const bool aa = options_.antialias;
  const float halfWidth = std::max(0.6f, 0.0028f * g.unit);
  const float glowWidth = 0.02f * g.unit;
  const float opacity = front ? 1.0f : 0.5f;
  const float a2 = g.orbitA * g.orbitA;
  const float b2 = g.orbitB * g.orbitB;
  const Bounds b = ClipBounds(layer, -1e6f, -1e6f, 1e6f, 1e6f);
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) {
      const Vec2 q = ToOrbitPlane({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      // The far half is the upper one: we look at the orbit from a little above its plane.
      if ((q.y >= 0) != front) continue;
      // Distance to the ellipse to first order: its implicit function over its gradient.
      const float f = q.x * q.x / a2 + q.y * q.y / b2 - 1;
      const Vec2 gradient{2 * q.x / a2, 2 * q.y / b2};
      const float d = std::abs(f) / std::max(Length(gradient), 1e-6f);
      const float glow = 0.4f * Exp(-(d * d) / (glowWidth * glowWidth));
      layer.Blend(x, y, kOrbitGlow, glow * opacity);
      layer.Blend(x, y, kOrbitLine, Coverage(d - halfWidth, aa) * opacity);
    }
  }
  // Beads mark the hours of the machine along the orbit.
  for (int i = 0; i < kBeads; ++i) {
    const float angle = 2 * kPi * static_cast<float>(i) / kBeads;
    if ((std::sin(angle) >= 0) != front) continue;
    const float radius = (0.006f + 0.002f * std::sin(angle)) * g.unit + 0.5f;
    FillDisc(layer, OrbitPoint(angle), radius, Rgb{210, 235, 255}, aa, opacity);
  }
}

void Scene::PaintCore(LayerRows& layer) const {
  const Geometry& g = geometry_;
  const bool aa = options_.antialias;
  const float radius = g.coreRadius;
  const Vec2 c = g.center;
  // A brass sphere lit from the upper left, with a blue rim light from behind.
  const float lx = -0.5f;
  const float ly = -0.62f;
  const float lz = 0.6f;
  const float hx = lx;
  const float hy = ly;
  const float hz = lz + 1;
  const float hLength = std::sqrt(hx * hx + hy * hy + hz * hz);
  const float reach = radius * 1.7f;
  const int y0 = std::max(static_cast<int>(c.y - reach), layer.Top());
  const int y1 = std::min(static_cast<int>(c.y + reach) + 1, layer.Bottom());
  for (int y = y0; y < y1; ++y) {
    for (int x = static_cast<int>(c.x - reach); x <= static_cast<int>(c.x + reach); ++x) {
      const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      const Vec2 d = (p - c) * (1 / radius);
      const float r = Length(d);
      // The halo outside; inside, the sphere covers it.
      if (r > 1) {
        const float out = (r - 1) / 0.3f;
        layer.Blend(x, y, kCoreHalo, 0.45f * Exp(-out * out));
      }
      const float cover = Coverage((r - 1) * radius, aa);
      if (cover <= 0) continue;
      const float rr = std::min(r, 1.0f);
      const float nx = rr > 0 ? d.x / r * rr : 0;
      const float ny = rr > 0 ? d.y / r * rr : 0;
      const float nz = std::sqrt(std::max(0.0f, 1 - rr * rr));
      const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
      const float specular =
          std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hLength), 40.0f);
      const float rim = (1 - nz) * (1 - nz) * (1 - nz);
      Rgb color = kBrass * (0.12f + 0.88f * diffuse) + Rgb{255, 245, 220} * (0.8f * specular) +
                  Rgb{80, 140, 255} * (0.9f * rim);
      layer.Blend(x, y, color, cover);
    }
  }
  // The face of the clock: a ring and twelve hour marks, engraved.
  FillShape(
      layer, c.x - radius, c.y - radius, c.x + radius, c.y + radius, aa,
      [&](Vec2 p) { return std::abs(Length(p - c) - 0.8f * radius) - 0.014f * radius - 0.3f; },
      [](Vec2, float) { return kEngraving; }, 0.75f);
  for (int i = 0; i < 12; ++i) {
    const float angle = 2 * kPi * static_cast<float>(i) / 12;
    const Vec2 dir{std::sin(angle), -std::cos(angle)};
    const float inner = i % 3 == 0 ? 0.6f : 0.66f;
    StrokeSegment(layer, c + dir * (inner * radius), c + dir * (0.74f * radius),
                  0.022f * radius + 0.3f, kEngraving, aa, 0.8f);
  }
}

Scene::ClockHands Scene::ClockHandsAt(double seconds) const {
  const Geometry& g = geometry_;
  const float radius = g.coreRadius;
  const Vec2 c = g.center;
  // The machine's clock runs fast: a minute hand turn every ten seconds.
  const float minute = static_cast<float>(std::fmod(seconds / 10.0, 1.0)) * 2 * kPi;
  const float hour = static_cast<float>(std::fmod(seconds / 120.0, 1.0)) * 2 * kPi;
  ClockHands hands;
  hands.hour = {c, c + Vec2{std::sin(hour), -std::cos(hour)} * (0.42f * radius),
                0.04f * radius + 0.3f};
  hands.minute = {c, c + Vec2{std::sin(minute), -std::cos(minute)} * (0.64f * radius),
                  0.025f * radius + 0.3f};
  hands.pin = 0.07f * radius + 0.5f;
  return hands;
}

void Scene::DrawClockHands(CanvasRows& rows, double seconds) const {
  const bool aa = options_.antialias;
  const ClockHands hands = ClockHandsAt(seconds);
  const Rgb hand{40, 26, 10};
  for (const Hand& h : {hands.hour, hands.minute}) {
    StrokeSegment(rows, h.from, h.to, h.halfWidth, hand, aa, 0.9f);
  }
  FillDisc(rows, geometry_.center, hands.pin, Rgb{240, 200, 120}, aa);
}

void Scene::MarkClockHands(const CanvasRows& rows, double seconds) {
  const ClockHands hands = ClockHandsAt(seconds);
  // A stroke or a disc covers the pixels whose centres lie less than half a pixel outside it.
  for (const Hand& h : {hands.hour, hands.minute}) {
    MarkDrawnRows(rows, std::min(h.from.y, h.to.y) - h.halfWidth - 1,
                  std::max(h.from.y, h.to.y) + h.halfWidth + 1, [&](float y) {
                    return SegmentRowSpan(h.from, h.to, h.halfWidth + 0.5f + kMarkMargin, y);
                  });
  }
  const Vec2 c = geometry_.center;
  const float pin = hands.pin + 0.5f + kMarkMargin;
  MarkDrawnRows(rows, c.y - pin, c.y + pin, [&](float y) { return DiscRowSpan(c, pin, y); });
}

Scene::CapsuleSize Scene::CapsuleSizeAt(const CapsulePose& pose) const {
  CapsuleSize size{};
  size.halfLength = 0.048f * geometry_.unit * pose.scale;
  size.radius = 0.02f * geometry_.unit * pose.scale + 0.5f;
  // The halo, the exhaust's glow behind the tail, and the hull.
  const float r = size.radius;
  size.reach =
      std::max({r * kHaloRadius * kGlowReach,
                size.halfLength + r * kExhaustRadius * (1 + kGlowReach), size.halfLength + r + 1}) +
      2;
  return size;
}

Scene::CapsuleParts Scene::CapsulePartsAt(const StoryMoment& moment,
                                          const CapsulePose& pose) const {
  const CapsuleSize size = CapsuleSizeAt(pose);
  CapsuleParts parts;
  parts.shown = moment.travel.visibility;
  parts.halfLength = size.halfLength;
  parts.radius = size.radius;
  parts.nose = pose.center + pose.forward * size.halfLength;
  parts.tail = pose.center - pose.forward * size.halfLength;
  const Answer answer = moment.answer;
  const Rgb halo = answer == Answer::Yes ? kYesGlow : answer == Answer::No ? kNoGlow : kCapsuleHalo;
  const float haloStrength = answer == Answer::None ? 0.35f : 0.35f + 0.5f * moment.answerOpacity;
  parts.halo = {pose.center, size.radius * kHaloRadius, halo * (haloStrength * parts.shown)};
  // The engine's exhaust flickers behind the tail.
  parts.exhaust = {parts.tail - pose.forward * (size.radius * kExhaustRadius),
                   size.radius * kExhaustRadius,
                   Rgb{255, 150, 60} * (ExhaustFlicker(moment.seconds) * parts.shown)};
  for (Glow* glow : {&parts.halo, &parts.exhaust}) {
    glow->lit = GlowLitRadius(glow->radius, glow->color);
  }
  return parts;
}

RowSpan Scene::CapsuleRowSpan(const CapsuleParts& parts, float y) {
  RowSpan span{1e30f, -1e30f};
  auto join = [&span](RowSpan part) {
    if (!(part.low <= part.high)) return;
    span.low = std::min(span.low, part.low);
    span.high = std::max(span.high, part.high);
  };
  for (const Glow& glow : {parts.halo, parts.exhaust}) {
    join(DiscRowSpan(glow.center, glow.lit + kMarkMargin, y));
  }
  // The hull, as FillShapeWithin takes it below.
  join(SegmentRowSpan(parts.tail, parts.nose, parts.radius + 1, y));
  return span;
}

void Scene::DrawCapsule(CanvasRows& rows, const CapsuleParts& parts,
                        const CapsulePose& pose) const {
  if (parts.shown <= 0) return;
  const bool aa = options_.antialias;
  for (const Glow& glow : {parts.halo, parts.exhaust}) {
    AddGlowFourAtATime(rows, glow.center, glow.radius, glow.color);
  }

  FillHullFourAtATime(rows, Hull{pose.center, pose.forward, parts.halfLength, parts.radius}, aa,
                      parts.shown);
}

Scene::Flash Scene::FlashAt(float progress, const CapsulePose& pose) const {
  const float radius = CapsuleSizeAt(pose).radius;
  Flash flash{};
  flash.ring = radius * (1.5f + 9 * progress);
  flash.width = radius * 0.3f * (1 - progress) + 0.6f;
  flash.glow = radius * 3 * (1 - progress) + 0.5f;
  flash.reach = std::max(flash.ring + flash.width + 1, flash.glow * kGlowReach) + 1;
  flash.light = Rgb{180, 230, 255} * (1 - progress);
  return flash;
}

void Scene::MarkTravelFlash(const CanvasRows& rows, const Travel& travel, const CapsulePose& pose) {
  for (float progress : {travel.departFlash, travel.arriveFlash}) {
    if (progress < 0) continue;
    const Flash flash = FlashAt(progress, pose);
    const Vec2 c = pose.center;
    const float glow = GlowLitRadius(flash.glow, flash.light) + kMarkMargin;
    MarkDrawnRows(rows, c.y - glow, c.y + glow, [&](float y) { return DiscRowSpan(c, glow, y); });
    // The ring covers the pixels whose centres lie less than half a pixel outside it: on a row
    // through its hole, an arc each side.
    const float outer = flash.ring + flash.width + 0.5f + kMarkMargin;
    const float inner = flash.ring - flash.width - 0.5f - kMarkMargin;
    for (const float side : {-1.0f, 1.0f}) {
      MarkDrawnRows(rows, c.y - outer, c.y + outer, [&](float y) {
        const RowSpan out = DiscRowSpan(c, outer, y);
        const RowSpan hole = DiscRowSpan(c, inner, y);
        if (!(hole.low <= hole.high)) return side < 0 ? out : RowSpan{1, 0};
        return side < 0 ? RowSpan{out.low, hole.low} : RowSpan{hole.high, out.high};
      });
    }
  }
}

void Scene::DrawTravelFlash(CanvasRows& rows, const Travel& travel, const CapsulePose& pose) const {
  for (float progress : {travel.departFlash, travel.arriveFlash}) {
    if (progress < 0) continue;
    const Flash flash = FlashAt(progress, pose);
    const float ring = flash.ring;
    const float width = flash.width;
    const float fade = 1 - progress;
    AddGlowFourAtATime(rows, pose.center, flash.glow, flash.light);
    FillShape(
        rows, pose.center.x - ring - width - 1, pose.center.y - ring - width - 1,
        pose.center.x + ring + width + 1, pose.center.y + ring + width + 1, options_.antialias,
        [&](Vec2 p) { return std::abs(Length(p - pose.center) - ring) - width; },
        [](Vec2, float) {
          return Rgb{200, 240, 255};
        },
        fade);
  }
}

}  // namespace ulvo
