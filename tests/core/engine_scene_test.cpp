// The scene: any frame size renders safely, the capsule flies its orbit, trails only add light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/picture/scene.h"
#include "engine/show/band_rows.h"
#include "engine/show/story.h"

namespace ulvo {

// A frame composed the plain way, from the scene's own parts: the sky, the stars, the far orbit,
// the capsule while behind, the machine and near orbit, the hands, the capsule in front, the
// flashes, each over the last.
class SceneTesting {
 public:
  using StarLight = Scene::StarLight;
  static std::vector<Pixel> PaintersFrame(Scene& scene, const StoryMoment& moment) {
    Canvas frame(scene.Width(), scene.Height());
    scene.PaintSky(frame, 0, frame.Height());
    CanvasRows rows(frame, 0, frame.Height());
    scene.DrawStars(rows, moment.seconds);
    scene.backLayer_.DrawOnto(rows);
    const CapsulePose pose = scene.CapsuleAt(moment.seconds);
    const Scene::CapsuleParts capsule = scene.CapsulePartsAt(moment, pose);
    if (pose.behind) scene.DrawCapsule(rows, capsule, pose);
    scene.frontLayer_.DrawOnto(rows);
    scene.DrawClockHands(rows, moment.seconds);
    if (!pose.behind) scene.DrawCapsule(rows, capsule, pose);
    scene.DrawTravelFlash(rows, moment.travel, pose);
    return frame.Pixels();
  }
  // Each star's place across the frame and its twinkle at a moment.
  static std::vector<Scene::StarLight> Stars(const Scene& scene, double seconds) {
    std::vector<Scene::StarLight> lights;
    const float drift = scene.StarDrift(seconds);
    for (const Scene::Star& star : scene.stars_)
      lights.push_back(scene.StarAt(star, drift, seconds));
    return lights;
  }
  static float ExhaustFlicker(double seconds) { return Scene::ExhaustFlicker(seconds); }
  static const DamageMask& Fading(const Scene& scene) { return scene.fading_; }
  // The frame before the trails are laid over it.
  static const std::vector<Pixel>& FrameBeforeTrails(const Scene& scene) {
    return scene.frame_.Pixels();
  }
};

namespace {

int Brightest(const Canvas& canvas) {
  int best = 0;
  for (Pixel p : canvas.Pixels()) {
    best = std::max({best, static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                     static_cast<int>(p & 0xFF)});
  }
  return best;
}

Pixel PixelAt(const Canvas& canvas, Vec2 at) {
  return canvas.At(static_cast<int>(at.x), static_cast<int>(at.y));
}

// The capsule's hull is a bright, nearly neutral grey; the orbit line under it is blue.
bool LooksLikeHull(Pixel p) {
  const int r = p >> 16 & 0xFF;
  const int g = p >> 8 & 0xFF;
  const int b = p & 0xFF;
  return std::min({r, g, b}) > 140 && std::max({r, g, b}) - std::min({r, g, b}) < 60;
}

TEST(Scene, RendersAnyFrameSizeWithinItsBuffer) {
  struct Case {
    int width;
    int height;
  };
  const Case sizes[] = {{1, 1}, {2, 1}, {1, 3}, {7, 5}, {33, 17}, {17, 90}, {640, 480}, {480, 640}};
  for (const Case& size : sizes) {
    for (int flags = 0; flags < 4; ++flags) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " flags " << flags);
      Scene scene({size.width, size.height, (flags & 1) != 0, (flags & 2) != 0, 99});
      // Start, answer, leaving, away, coming back, and a long time later.
      for (double t : {0.0, 5.3, 13.1, 14.0, 15.4, 17.0, 86400.25}) {
        const Canvas& frame = scene.Render(t);
        ASSERT_EQ(frame.Width(), size.width);
        ASSERT_EQ(frame.Height(), size.height);
        ASSERT_EQ(frame.Pixels().size(), static_cast<std::size_t>(size.width) * size.height);
      }
      if (size.width >= 300) EXPECT_GT(Brightest(scene.Render(1.0)), 200);
    }
  }
}

TEST(Scene, SameSeedSameSkyOtherSeedOtherSky) {
  Scene a({320, 240, true, false, 5});
  Scene b({320, 240, true, false, 5});
  Scene c({320, 240, true, false, 6});
  // Copies: a scene hands out the same buffer for every frame.
  const std::vector<Pixel> first = a.Render(3.5).Pixels();
  EXPECT_EQ(first, b.Render(3.5).Pixels());
  EXPECT_NE(first, c.Render(3.5).Pixels());
  // Time moves the picture.
  EXPECT_NE(first, a.Render(3.6).Pixels());
}

TEST(Scene, WithoutBlurAFrameDoesNotDependOnEarlierOnes) {
  Scene fresh({200, 150, true, false, 1});
  Scene used({200, 150, true, false, 1});
  for (double t = 0; t < 1; t += 0.1) used.Render(t);
  EXPECT_EQ(fresh.Render(2.0).Pixels(), used.Render(2.0).Pixels());
}

TEST(Scene, CapsuleIsDrawnOnItsOrbitExceptWhileAway) {
  Scene scene({800, 600, true, false, 3});
  int seen = 0;
  int away = 0;
  for (double t = 0; t < 2 * kStoryCycleSeconds; t += 0.5) {
    const CapsulePose pose = scene.CapsuleAt(t);
    const float visibility = TravelAt(t).visibility;
    // Behind the machine it may be hidden; mid-fade it is neither here nor gone.
    if ((pose.behind && visibility > 0) || (visibility > 0 && visibility < 1)) continue;
    SCOPED_TRACE(t);
    const Pixel at = PixelAt(scene.Render(t), pose.center);
    if (visibility == 1) {
      EXPECT_TRUE(LooksLikeHull(at)) << std::hex << at;
      ++seen;
    } else {
      EXPECT_FALSE(LooksLikeHull(at)) << std::hex << at;
      ++away;
    }
  }
  EXPECT_GT(seen, 5);
  EXPECT_GT(away, 0);
}

TEST(Scene, CapsuleFollowsTheOrbitAndGrowsInFront) {
  Scene scene({800, 600, false, false, 3});
  float nearest = 1e9f;
  float farthest = 0;
  for (double t = 0; t < 9; t += 0.25) {
    SCOPED_TRACE(t);
    const CapsulePose pose = scene.CapsuleAt(t);
    EXPECT_NEAR(Length(pose.forward), 1.0f, 1e-4f);
    EXPECT_EQ(pose.behind, pose.scale < 1);
    EXPECT_GE(pose.center.x, 0);
    EXPECT_LT(pose.center.x, 800);
    EXPECT_GE(pose.center.y, 0);
    EXPECT_LT(pose.center.y, 600);
    // It moves along its heading.
    const CapsulePose next = scene.CapsuleAt(t + 0.01);
    EXPECT_GT(Dot(next.center - pose.center, pose.forward), 0);
    nearest = std::min(nearest, pose.scale);
    farthest = std::max(farthest, pose.scale);
  }
  EXPECT_LT(nearest, 0.8f);
  EXPECT_GT(farthest, 1.2f);
}

TEST(Scene, TrailsOnlyAddLightBehindMovingThings) {
  Scene plain({400, 300, true, false, 8});
  Scene blurred({400, 300, true, true, 8});
  const double start = 1.0;
  const int frames = 12;
  std::vector<Vec2> path;
  for (int i = 0; i < frames; ++i) {
    const double t = start + i / 60.0;
    plain.Render(t);
    blurred.Render(t);
    path.push_back(blurred.CapsuleAt(t).center);
  }
  const double end = start + frames / 60.0;
  const Canvas& now = plain.Render(end);
  const Canvas& trailed = blurred.Render(end);
  auto sum = [](Pixel p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF); };
  int brighter = 0;
  int alongPath = 0;
  for (int y = 0; y < now.Height(); ++y) {
    for (int x = 0; x < now.Width(); ++x) {
      const Pixel a = now.At(x, y);
      const Pixel b = trailed.At(x, y);
      for (int shift : {0, 8, 16}) ASSERT_GE(b >> shift & 0xFF, a >> shift & 0xFF) << x << "," << y;
      if (sum(b) < sum(a) + 30) continue;
      ++brighter;
      const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
      alongPath +=
          std::any_of(path.begin(), path.end(), [&](Vec2 c) { return Length(p - c) < 30; });
    }
  }
  // The capsule leaves a visible tail; little else moves fast enough to.
  EXPECT_GT(brighter, 20);
  EXPECT_GT(alongPath * 2, brighter);
}

// Each frame starts from the still parts composed once; the pixels that stars and the capsule
// behind the machine change are composed again. That must give the painter's picture to the bit,
// and the trails laid over it their fading light, sixteen bytes at a time or one.
TEST(Scene, FramesFromThePrecomposedStillPartsAreThePaintersPicture) {
  struct Case {
    int width;
    int height;
  };
  const Case sizes[] = {{7, 5}, {317, 239}, {641, 361}, {150, 450}, {700, 130}};
  std::vector<double> times;
  // Round the orbit, in front and behind, plus the answer, leaving, away and coming back.
  for (double t = 0; t < 9; t += 0.43) times.push_back(t);
  for (double t : {12.9, 13.3, 14.0, 15.2, 15.6, 86400.25}) times.push_back(t);
  for (const Case& size : sizes) {
    for (int flags = 0; flags < 4; ++flags) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " flags " << flags);
      Scene scene({size.width, size.height, (flags & 1) != 0, (flags & 2) != 0, 1234});
      for (double t : times) {
        SCOPED_TRACE(t);
        const StoryMoment moment = MomentAt(t, 1234);
        const std::vector<Pixel> before = scene.Frame().Pixels();
        scene.Render(moment);
        const std::vector<Pixel>& fresh = SceneTesting::FrameBeforeTrails(scene);
        ASSERT_EQ(fresh, SceneTesting::PaintersFrame(scene, moment));
        if ((flags & 2) == 0) continue;
        // Trails: each channel the brighter of the new frame and 232/256 of the last trail.
        std::vector<Pixel> trails(fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
          for (int shift = 0; shift < 32; shift += 8) {
            const Pixel faded = ((before[i] >> shift & 0xFF) * 232) >> 8;
            trails[i] |= std::max(faded, fresh[i] >> shift & 0xFF) << shift;
          }
        }
        ASSERT_EQ(scene.Frame().Pixels(), trails);
      }
    }
  }
}

// A kiosk shows the scene for weeks: frames 1/60 s apart must move as evenly as in the first
// minute, not in steps of a float of seconds (62.5 ms after a week, 2 s after a year).
TEST(Scene, MotionStaysEvenAfterWeeksOfRunning) {
  const Scene scene({1920, 1080, true, false, 42});
  constexpr int kFrames = 60;
  const auto at = [](double start, int frame) { return start + frame / 60.0; };
  // Per frame: each star's step leftwards, and the mean change of the stars' twinkle.
  struct Motion {
    std::vector<std::vector<float>> steps;
    std::vector<double> twinkleChange;
  };
  const auto motionFrom = [&](double start) {
    Motion motion;
    std::vector<SceneTesting::StarLight> last = SceneTesting::Stars(scene, at(start, 0));
    for (int frame = 1; frame <= kFrames; ++frame) {
      const std::vector<SceneTesting::StarLight> now = SceneTesting::Stars(scene, at(start, frame));
      std::vector<float> steps;
      double change = 0;
      for (std::size_t i = 0; i < now.size(); ++i) {
        float step = last[i].x - now[i].x;
        if (step < 0) step += static_cast<float>(scene.Width());  // wrapped round
        steps.push_back(step);
        change += std::abs(now[i].twinkle - last[i].twinkle);
      }
      motion.steps.push_back(steps);
      motion.twinkleChange.push_back(change / static_cast<double>(now.size()));
      last = now;
    }
    return motion;
  };
  const Motion first = motionFrom(60);
  ASSERT_FALSE(first.steps[0].empty());
  double firstTwinkleChange = 0;
  for (double change : first.twinkleChange) firstTwinkleChange += change / kFrames;

  constexpr double kDay = 86400;
  for (double start : {kDay, 7 * kDay, 30 * kDay, 365 * kDay}) {
    SCOPED_TRACE(testing::Message() << start / kDay << " days");
    const Motion later = motionFrom(start);
    for (int frame = 0; frame < kFrames; ++frame) {
      SCOPED_TRACE(frame);
      const auto f = static_cast<std::size_t>(frame);
      for (std::size_t i = 0; i < later.steps[f].size(); ++i) {
        ASSERT_NEAR(later.steps[f][i], first.steps[f][i], 0.03f * first.steps[f][i])
            << "star " << i;
      }
      EXPECT_NEAR(later.twinkleChange[f], firstTwinkleChange, 0.04 * firstTwinkleChange);
      // The exhaust flickers 37 radians a second: as the exact curve says at that moment.
      const double t = at(start, frame);
      EXPECT_NEAR(SceneTesting::ExhaustFlicker(t), 0.85 + 0.15 * std::sin(37 * t), 2e-3);
    }
  }
}

TEST(Scene, BandsPaintedAtTheSameTimeGiveTheSingleThreadedPicture) {
  // Odd sizes so bands split rows unevenly; frames where the capsule is in front, behind, away
  // and flashing, so every part of the scene crosses some band edge.
  const double times[] = {0.4, 1.9, 4.2, 6.0, 12.9, 13.3, 15.2, 15.6};
  for (int flags = 0; flags < 4; ++flags) {
    for (int bands : {2, 3, 5}) {
      SCOPED_TRACE(testing::Message() << "flags " << flags << ", " << bands << " bands");
      const SceneOptions options{317, 239, (flags & 1) != 0, (flags & 2) != 0, 21};
      Scene single(options);
      Scene banded(options, Scene::Paint::InBands);
      // Each band on its own thread, all at the same time.
      auto inBands = [&](auto&& draw) {
        std::vector<std::thread> threads;
        for (int band = 0; band < bands; ++band) {
          threads.emplace_back([&, band] {
            draw(BandTop(options.height, bands, band), BandTop(options.height, bands, band + 1));
          });
        }
        for (std::thread& thread : threads) thread.join();
      };
      inBands([&](int top, int bottom) { banded.PaintStillRows(top, bottom); });
      for (double t : times) {
        SCOPED_TRACE(t);
        const std::vector<Pixel> expected = single.Render(t).Pixels();
        inBands([&](int top, int bottom) {
          banded.RenderRows(MomentAt(t, options.salt), top, bottom);
        });
        ASSERT_EQ(banded.Frame().Pixels(), expected);
      }
    }
  }
}

// Every pixel that differs from the frame before lies in a tile the scene reports as damaged
// (with exact damage or blur, no other pixel does), and the trails, laid only where the frame changed or they still fade, are the trails of the
// whole frame to the bit: at the start, the answer, the departure and arrival with their
// flashes, and a day later, with jumps between them, drawn in two uneven bands.
TEST(Scene, DamageHoldsEveryChangeAndTrailsOnlyWhereTheyFadeAreTheWholeTrails) {
  const double starts[] = {0.0, 5.2, 12.85, 15.15, 86400.1};
  for (int flags = 0; flags < 8; ++flags) {
    SCOPED_TRACE(testing::Message() << "flags " << flags);
    const SceneOptions options{331, 203, (flags & 1) != 0, (flags & 2) != 0, 13, (flags & 4) != 0};
    const bool exact = options.exactDamage || options.blur;
    Scene scene(options);
    std::vector<Pixel> before;
    std::vector<Pixel> trails(static_cast<std::size_t>(options.width) * options.height, 0);
    long long damaged = 0;
    long long tiles = 0;
    for (double start : starts) {
      for (int frame = 0; frame < 40; ++frame) {
        const double t = start + frame / 60.0;
        SCOPED_TRACE(t);
        const StoryMoment moment = MomentAt(t, options.salt);
        scene.RenderRows(moment, 0, 77);
        scene.RenderRows(moment, 77, options.height);
        const std::vector<Pixel>& now = scene.Frame().Pixels();
        const DamageMask& damage = scene.Damage();
        if (options.blur) {
          const std::vector<Pixel>& fresh = SceneTesting::FrameBeforeTrails(scene);
          for (std::size_t i = 0; i < trails.size(); ++i) {
            Pixel kept = 0;
            for (int shift = 0; shift < 24; shift += 8) {
              const unsigned old = (trails[i] >> shift & 0xFFu) * 232 >> 8;
              kept |= std::max(old, fresh[i] >> shift & 0xFFu) << shift;
            }
            trails[i] = kept;
          }
          ASSERT_EQ(now, trails) << "the trails differ from those of the whole frame";
          // Where the scene says the trails rest, they are the frame.
          const DamageMask& fading = SceneTesting::Fading(scene);
          for (int y = 0; y < options.height; ++y) {
            for (int x = 0; x < options.width; ++x) {
              const std::size_t i = static_cast<std::size_t>(y) * options.width + x;
              if (!fading.Test(y, x / fading.TileWidth())) {
                ASSERT_EQ(now[i], fresh[i]) << "pixel " << x << "," << y;
              }
            }
          }
        }
        if (before.empty()) {
          EXPECT_EQ(damage.Count(), damage.Size()) << "the first frame is not damaged whole";
        } else {
          for (int y = 0; y < options.height; ++y) {
            for (int x = 0; x < options.width; ++x) {
              const std::size_t i = static_cast<std::size_t>(y) * options.width + x;
              const bool changed = now[i] != before[i];
              const bool marked = damage.Test(y, x / damage.TileWidth());
              if (changed) {
                ASSERT_TRUE(marked) << "pixel " << x << "," << y << " changed outside the damage";
              }
              // Held against the last frame, or found by the trails: the changes to the pixel.
              if (exact) {
                ASSERT_EQ(marked, changed) << "pixel " << x << "," << y << " damaged unchanged";
              }
            }
          }
          damaged += damage.Count();
          tiles += damage.Size();
        }
        before = now;
      }
    }
    // The stars twinkle everywhere, but most tiles stay as they were.
    EXPECT_LT(damaged * 4, tiles * 3);
  }
}

}  // namespace
}  // namespace ulvo
