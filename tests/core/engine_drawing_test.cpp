// The frame's drawing: coverage-based shapes (whole pixels without antialiasing, partial ones
// with it, clipping), glows, points, layers and the fast exponential they use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "engine/picture/canvas.h"
#include "engine/picture/fast_exp.h"
#include "engine/picture/fast_sine.h"
#include "engine/picture/glow.h"
#include "engine/picture/hull.h"
#include "engine/picture/shapes.h"
#include "engine/picture/vec2.h"
#include "engine/show/colour.h"

namespace ulvo {
namespace {

const Rgb kWhite{255, 255, 255};

double Lit(const Canvas& canvas) {
  double sum = 0;
  for (Pixel p : canvas.Pixels()) sum += static_cast<double>(p & 0xFF) / 255.0;
  return sum;
}

TEST(Coverage, HardOrSoftEdge) {
  struct Case {
    float distance;
    float smooth;
    float hard;
  };
  const Case cases[] = {{-2, 1, 1},        {-0.5f, 1, 1}, {-0.25f, 0.75f, 1}, {0, 0.5f, 0},
                        {0.25f, 0.25f, 0}, {0.5f, 0, 0},  {3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_FLOAT_EQ(Coverage(c.distance, true), c.smooth);
    EXPECT_FLOAT_EQ(Coverage(c.distance, false), c.hard);
  }
}

TEST(FillDisc, AreaHoldsAndOnlyAntialiasingMakesPartialPixels) {
  struct Case {
    Vec2 center;
    float radius;
  };
  const Case cases[] = {{{32, 32}, 3.3f}, {{31.7f, 32.2f}, 10.5f}, {{32.5f, 31.25f}, 25.1f}};
  for (const Case& c : cases) {
    for (bool antialias : {false, true}) {
      SCOPED_TRACE(testing::Message() << "radius " << c.radius << " antialias " << antialias);
      Canvas canvas(64, 64);
      FillDisc(canvas, c.center, c.radius, kWhite, antialias);
      const double area = std::numbers::pi * c.radius * c.radius;
      EXPECT_NEAR(Lit(canvas), area, antialias ? area * 0.02 + 1 : area * 0.08 + 4);
      std::set<Pixel> levels(canvas.Pixels().begin(), canvas.Pixels().end());
      if (antialias) {
        EXPECT_GT(levels.size(), 2u);
      } else {
        EXPECT_EQ(levels, (std::set<Pixel>{0, 0xFFFFFF}));
      }
    }
  }
}

TEST(StrokeSegment, CoversItsLengthTimesWidth) {
  for (bool antialias : {false, true}) {
    SCOPED_TRACE(antialias);
    Canvas canvas(80, 40);
    // 50 long, 4 wide, round ends: 200 + a disc of radius 2.
    StrokeSegment(canvas, {15.3f, 20.1f}, {65.3f, 20.1f}, 2.0f, kWhite, antialias);
    const double area = 50 * 4 + std::numbers::pi * 4;
    EXPECT_NEAR(Lit(canvas), area, area * 0.06);
  }
}

TEST(Drawing, ClipsAtTheCanvasEdges) {
  // Shapes that stick out on every side, or lie wholly outside, touch only what is inside.
  for (bool antialias : {false, true}) {
    Canvas canvas(8, 6);
    FillDisc(canvas, {-3, -3}, 6, kWhite, antialias);
    FillDisc(canvas, {11, 9}, 6, kWhite, antialias);
    FillDisc(canvas, {-100, 50}, 3, kWhite, antialias);
    StrokeSegment(canvas, {-50, 3}, {50, 3}, 0.5f, kWhite, antialias);
    AddGlow(canvas, {4, 300}, 2, kWhite);
    AddPoint(canvas, {-1e30f, 1e30f}, kWhite, antialias);
    AddPoint(canvas, {7.9f, 5.9f}, kWhite, antialias);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(7, 5), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(7, 0), 0u);
  }
}

// A stroke filled only where each row meets the segment's reach covers the pixels that filling its
// whole box covers, to the bit: any slope, level and upright, a point, thick and thin, cut by the
// canvas's edges.
TEST(FillShapeWithin, ASegmentsRowSpansMissNoPixelOfItsBox) {
  struct Case {
    Vec2 a;
    Vec2 b;
    float radius;
  };
  const Case cases[] = {
      {{10.3f, 12.7f}, {50.1f, 40.2f}, 6.4f},
      {{20, 30}, {60, 30}, 3},
      {{33.5f, 5}, {33.5f, 58}, 2.2f},
      {{31.2f, 31.9f}, {31.2f, 31.9f}, 9},
      {{-8, 20}, {40, 70}, 12},
      {{5, 60}, {58, 3.5f}, 0.6f},
      {{40.7f, 10.1f}, {12.2f, 14.9f}, 20.5f},
  };
  for (const Case& c : cases) {
    for (bool antialias : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y
                                      << " radius " << c.radius << " antialias " << antialias);
      Canvas whole(64, 64);
      Canvas spans(64, 64);
      const float left = std::min(c.a.x, c.b.x) - c.radius - 1;
      const float top = std::min(c.a.y, c.b.y) - c.radius - 1;
      const float right = std::max(c.a.x, c.b.x) + c.radius + 1;
      const float bottom = std::max(c.a.y, c.b.y) + c.radius + 1;
      auto distance = [&](Vec2 p) { return SegmentDistance(p, c.a, c.b) - c.radius; };
      auto shade = [](Vec2 p, float) { return Rgb{p.x * 3, p.y * 3, 200}; };
      FillShape(whole, left, top, right, bottom, antialias, distance, shade);
      FillShapeWithin(
          spans, left, top, right, bottom, antialias,
          [&](float y) { return SegmentRowSpan(c.a, c.b, c.radius + 1, y); }, distance, shade);
      EXPECT_GT(Lit(whole), 0);
      EXPECT_EQ(spans.Pixels(), whole.Pixels());
    }
  }
}

// The frame's glows go four pixels at a time; the generic one, on a canvas, one at a time. Both
// must light every pixel alike, to the bit: over a sky of many levels, near and past the edges,
// saturating, with odd widths that leave a tail of fewer than four, and within a band only.
TEST(AddGlowFourAtATime, LightsAsTheGenericOneAtATime) {
  struct Case {
    int width;
    int height;
    Vec2 center;
    float radius;
    Rgb color;
  };
  const Case cases[] = {
      {33, 21, {16.5f, 10.5f}, 3.2f, {255, 150, 60}},          // centred, between pixels
      {33, 21, {0.2f, 20.9f}, 7.0f, {80, 140, 255}},           // on a corner
      {7, 5, {3, 2}, 40, {600, 600, 600}},                     // bigger than the canvas, saturating
      {130, 9, {64.37f, -4.1f}, 5.5f, {12, 250, 3}},           // its middle above the canvas
      {5, 3, {2, 1}, 0.3f, {255, 255, 255}},                   // a speck
      {64, 64, {-30, 30}, 4, {255, 255, 255}},                 // wholly outside
      {257, 61, {128.9f, 30.1f}, 12.25f, {0.5f, 1.5f, 2.5f}},  // faint: many a level unchanged
      {400, 300, {190.3f, 160.6f}, 61, {200, 120, 255}},       // large: many a level rounded at .5
  };
  for (const Case& c : cases) {
    for (int band = 0; band < 2; ++band) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radius " << c.radius
                                      << (band != 0 ? ", in a band" : ""));
      Canvas generic(c.width, c.height);
      for (std::size_t i = 0; i < generic.Pixels().size(); ++i) {
        generic.Pixels()[i] = static_cast<Pixel>(i * 2654435761u) & 0xFFFFFFu;
      }
      Canvas frame = generic;
      const int top = band != 0 ? c.height / 3 : 0;
      const int bottom = band != 0 ? c.height - c.height / 4 : c.height;
      CanvasRows rows(frame, top, bottom);
      AddGlowFourAtATime(rows, c.center, c.radius, c.color);
      AddGlow(generic, c.center, c.radius, c.color);
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          const bool inBand = y >= top && y < bottom;
          const Pixel expected =
              inBand
                  ? generic.At(x, y)
                  : static_cast<Pixel>((static_cast<std::size_t>(y) * c.width + x) * 2654435761u) &
                        0xFFFFFFu;
          ASSERT_EQ(frame.At(x, y), expected) << "at " << x << ", " << y;
        }
      }
    }
  }
}

// The hull four pixels at a time: every pixel as the generic code draws it, to the bit, in every
// direction of flight, with and without antialiasing, over a canvas of every shade, within a band
// only, and at every opacity the capsule fades through.
TEST(FillHullFourAtATime, DrawsAsTheGenericOneAtATime) {
  struct Case {
    int width;
    int height;
    Hull hull;
  };
  const float third = std::numbers::pi_v<float> / 3;
  const Case cases[] = {
      {80, 50, {{40.3f, 25.1f}, {1, 0}, 18, 7.5f}},                              // level
      {80, 50, {{39.7f, 24.6f}, {std::cos(third), std::sin(third)}, 16, 6.2f}},  // climbing
      {90, 60, {{45, 30}, {-0.6f, -0.8f}, 22, 9}},                               // back and up
      {60, 40, {{3, 38}, {0.8f, -0.6f}, 20, 8}},                                 // off a corner
      {40, 30, {{20.5f, 15.5f}, {0, 1}, 1.5f, 0.9f}},                            // a speck
      {200, 120, {{101.2f, 60.7f}, {-0.28f, 0.96f}, 44, 18.5f}},                 // 4K's size
  };
  for (const Case& c : cases) {
    for (const bool antialias : {false, true}) {
      for (const float opacity : {1.0f, 0.37f, 0.0f}) {
        for (int band = 0; band < 2; ++band) {
          SCOPED_TRACE(testing::Message()
                       << c.width << "x" << c.height << " radius " << c.hull.radius
                       << (antialias ? ", antialiased" : "") << ", opacity " << opacity
                       << (band ? ", in a band" : ""));
          Canvas generic(c.width, c.height);
          for (std::size_t i = 0; i < generic.Pixels().size(); ++i) {
            generic.Pixels()[i] = static_cast<Pixel>(i * 2654435761u) & 0xFFFFFFu;
          }
          const Canvas untouched = generic;
          Canvas four = generic;
          const int top = band != 0 ? c.height / 3 : 0;
          const int bottom = band != 0 ? c.height - c.height / 4 : c.height;
          CanvasRows genericRows(generic, top, bottom);
          CanvasRows fourRows(four, top, bottom);
          FillHull(genericRows, c.hull, antialias, opacity);
          FillHullFourAtATime(fourRows, c.hull, antialias, opacity);
          ASSERT_EQ(four.Pixels(), generic.Pixels());
          if (opacity > 0 && band == 0 && c.hull.radius > 5) {
            EXPECT_NE(four.Pixels(), untouched.Pixels()) << "nothing drawn";
          }
        }
      }
    }
  }
}

// Every pixel a glow changes lies within its lit radius, which is far inside the square it is
// drawn in; bright glows reach further than faint ones of the same radius.
TEST(GlowLitRadius, HoldsEveryPixelTheGlowChanges) {
  struct Case {
    Vec2 center;
    float radius;
    Rgb color;
  };
  const Case cases[] = {
      {{100.5f, 100.5f}, 20, {50, 140, 255}},   // the capsule's halo at full strength
      {{100.2f, 99.7f}, 31, {17.5f, 49, 89}},   // the halo as it shows most of the time
      {{101, 100}, 12, {255, 150, 60}},         // the exhaust
      {{99.9f, 100.1f}, 25, {1.5f, 2, 0.75f}},  // so faint it changes nothing
      {{100, 100}, 8, {900, 900, 900}},         // saturating
      {{100.5f, 100.5f}, 30, {180, 230, 255}},  // a flash
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius);
    const float lit = GlowLitRadius(c.radius, c.color);
    EXPECT_LT(lit, c.radius * kGlowReach);
    Canvas before(201, 201, 0x102030);
    Canvas after = before;
    CanvasRows rows(after, 0, after.Height());
    AddGlowFourAtATime(rows, c.center, c.radius, c.color);
    float farthest = 0;
    for (int y = 0; y < after.Height(); ++y) {
      for (int x = 0; x < after.Width(); ++x) {
        if (after.At(x, y) == before.At(x, y)) continue;
        const Vec2 d = Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} - c.center;
        farthest = std::max(farthest, Length(d));
      }
    }
    EXPECT_LE(farthest, lit);
    // Tight: the changes reach close to it, unless there are none.
    if (farthest > 0) EXPECT_GT(farthest, lit - 2);
  }
  EXPECT_EQ(GlowLitRadius(0, {255, 255, 255}), 0);
  // Light under half a level even at the centre lights nothing.
  EXPECT_EQ(GlowLitRadius(10, {0.3f, 0.2f, 0.1f}), 0);
  EXPECT_EQ(GlowLitRadius(10, {0, 0, 0}), 0);
  EXPECT_GT(GlowLitRadius(10, {255, 255, 255}), GlowLitRadius(10, {20, 20, 20}));
}

TEST(AddPoint, SpreadsLightOnlyWhenAntialiased) {
  const Rgb light{200, 100, 40};
  Canvas sharp(4, 4);
  AddPoint(sharp, {1.75f, 1.25f}, light, false);
  EXPECT_EQ(sharp.At(1, 1), Pack(light));
  EXPECT_EQ(std::count(sharp.Pixels().begin(), sharp.Pixels().end(), 0u), 15);

  Canvas smooth(4, 4);
  AddPoint(smooth, {1.75f, 1.25f}, light, true);
  // Centre 0.25 right of pixel 1's centre and 0.25 above it: 3/4 and 1/4 each way.
  EXPECT_EQ(smooth.At(1, 1), Pack(light * (0.75f * 0.75f)));
  EXPECT_EQ(smooth.At(2, 1), Pack(light * (0.25f * 0.75f)));
  EXPECT_EQ(smooth.At(1, 0), Pack(light * (0.75f * 0.25f)));
  EXPECT_EQ(smooth.At(2, 0), Pack(light * (0.25f * 0.25f)));
}

TEST(Layer, LaysItsPaintOverTheCanvasOnlyWhereItHasSome) {
  Canvas canvas(6, 4, Pack({0, 0, 200}));
  // Hangs over the left and bottom edges.
  Layer layer(-2, 1, 5, 5);
  {
    LayerRows paint(layer, layer.Top(), layer.Bottom());
    paint.Blend(0, 1, {255, 0, 0}, 0.5f);
    paint.Blend(1, 2, {255, 0, 0}, 1.0f);
    paint.Blend(1, 2, {0, 255, 0}, 0.5f);
    paint.Blend(-1, 2, {255, 255, 255}, 1.0f);  // outside the canvas
    paint.Blend(5, 1, {255, 255, 255}, 1.0f);   // outside the layer
  }
  layer.DrawOnto(canvas);
  EXPECT_EQ(canvas.At(0, 1), Pack({127.5f, 0, 100}));
  EXPECT_EQ(canvas.At(1, 2), Pack({127.5f, 127.5f, 0}));
  EXPECT_EQ(canvas.At(0, 0), Pack({0, 0, 200}));
  EXPECT_EQ(canvas.At(2, 3), Pack({0, 0, 200}));
  EXPECT_EQ(canvas.At(5, 1), Pack({0, 0, 200}));
}

// A layer is laid over many pixels at once with its channels in one register's lanes, and over
// a single pixel one channel at a time: both must give every pixel alike, to the bit. Paint of
// every strength, some barely visible, some brighter than white, over a sky of many levels,
// painted in two bands of rows as the scene paints in bands, and in one; then laid over a few
// columns only.
TEST(Layer, LaidOverRowsAsOverEachPixel) {
  const int width = 97;
  const int height = 23;
  Layer layer(-3, 2, width + 5, height - 4);
  Layer paintedWhole(-3, 2, width + 5, height - 4);
  struct Stroke {
    int x;
    int y;
    Rgb color;
    float alpha;
  };
  std::vector<Stroke> strokes;
  std::uint32_t state = 7;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;  // 0 to 1
  };
  for (int stroke = 0; stroke < 3000; ++stroke) {
    const int x = static_cast<int>(next() * (width + 8)) - 4;
    const int y = static_cast<int>(next() * height);
    const float strength = next();
    const float alpha = strength < 0.2f ? strength * 0.01f : strength;
    strokes.push_back({x, y, {next() * 300, next() * 255, next() * 280}, alpha});
  }
  {
    LayerRows top(layer, 0, 9);
    LayerRows bottom(layer, 9, height);
    LayerRows whole(paintedWhole, 0, height);
    for (const Stroke& s : strokes) {
      for (LayerRows* rows : {&top, &bottom, &whole}) rows->Blend(s.x, s.y, s.color, s.alpha);
    }
  }
  Canvas sky(width, height);
  for (std::size_t i = 0; i < sky.Pixels().size(); ++i) {
    sky.Pixels()[i] = static_cast<Pixel>(i * 2654435761u) & 0xFFFFFFu;
  }
  struct Columns {
    int left;
    int right;
  };
  for (const Columns columns : {Columns{0, width}, Columns{10, 13}, Columns{-5, 2}}) {
    SCOPED_TRACE(testing::Message() << "columns " << columns.left << " to " << columns.right);
    Canvas laid = sky;
    layer.DrawOnto(CanvasRows(laid, 0, height), columns.left, columns.right);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool within = x >= columns.left && x < columns.right;
        ASSERT_EQ(laid.At(x, y), within ? layer.Over(x, y, sky.At(x, y)) : sky.At(x, y))
            << "at " << x << ", " << y;
        ASSERT_EQ(layer.Over(x, y, sky.At(x, y)), paintedWhole.Over(x, y, sky.At(x, y)))
            << "at " << x << ", " << y;
      }
    }
  }
}

// The sky is kept apart only where a layer is to lie; a row read across it takes the kept pixels
// there and the still canvas's elsewhere, whichever way the columns asked for meet the kept ones.
TEST(Sky, ReadsTheKeptPixelsWhereKeptAndTheStillCanvasElsewhere) {
  const int width = 10;
  Canvas still(width, 2);
  for (int x = 0; x < width; ++x) {
    still.Pixels()[static_cast<std::size_t>(x)] = static_cast<Pixel>(x);
    still.Pixels()[static_cast<std::size_t>(width + x)] = static_cast<Pixel>(100 + x);
  }
  Sky sky(still);
  sky.Keep(0, 3, 6);
  // The layers laid over the still canvas afterwards leave the kept sky as it was.
  for (Pixel& p : still.Pixels()) p += 1000;
  auto expected = [](int x, int y) {
    if (y == 0 && x >= 3 && x < 6) return static_cast<Pixel>(x);
    return static_cast<Pixel>(1000 + 100 * y + x);
  };
  struct Case {
    int y;
    int left;
    int right;
  };
  for (const Case c : {Case{0, 0, 10}, Case{0, 4, 5}, Case{0, 0, 2}, Case{0, 7, 10}, Case{0, 2, 4},
                       Case{0, 5, 9}, Case{0, 3, 6}, Case{0, 6, 6}, Case{1, 0, 10}}) {
    SCOPED_TRACE(testing::Message() << "row " << c.y << ", " << c.left << " to " << c.right);
    std::vector<Pixel> row(static_cast<std::size_t>(c.right - c.left), 0xDEAD);
    sky.CopyRow(c.y, c.left, c.right, row.data());
    for (int x = c.left; x < c.right; ++x) {
      EXPECT_EQ(row[static_cast<std::size_t>(x - c.left)], expected(x, c.y)) << "at " << x;
      EXPECT_EQ(std::as_const(sky).At(x, c.y), expected(x, c.y)) << "at " << x;
    }
  }
  // Light written into the sky lands where the sky is read from.
  sky.At(4, 0) = 77;
  sky.At(8, 0) = 88;
  EXPECT_EQ(std::as_const(sky).At(4, 0), 77u);
  EXPECT_EQ(still.At(8, 0), 88u);
}

TEST(Sin, MatchesTheLibraryOverTheRangeTheStarsUse) {
  // A star's twinkle takes its sine of up to 2 pi plus 5 times 2 pi; below zero for good measure,
  // and the quarter turns where the folding happens.
  for (float x = -40.0f; x <= 40.0f; x += 0.0007f) {
    EXPECT_NEAR(Sin(x), std::sin(static_cast<double>(x)), 2.5e-7) << x;
  }
  for (const float x : {0.0f, 1.5707963f, 1.5707964f, -1.5707964f, 3.1415927f, 6.2831855f}) {
    EXPECT_NEAR(Sin(x), std::sin(static_cast<double>(x)), 2.5e-7) << x;
  }
}

TEST(Exp, MatchesTheLibraryOverTheRangeTheGlowsUse) {
  for (float x = -86.99f; x <= 10.0f; x += 0.0137f) {
    SCOPED_TRACE(x);
    const float expected = std::exp(x);
    EXPECT_NEAR(Exp(x), expected, expected * 1e-5f);
  }
  // Below the normal floats, and for NaN, no light at all.
  EXPECT_EQ(Exp(-88.0f), 0.0f);
  EXPECT_EQ(Exp(-1e30f), 0.0f);
  EXPECT_EQ(Exp(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(Exp(0.0f), 1.0f);
}

}  // namespace
}  // namespace ulvo
