// Filtered scaling: known results on tiny images, flat colours kept exactly, bands independent,
// and the same picture as the first, plain scaler at every ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/picture/scaler.h"
#include "engine/show/band_rows.h"
#include "tests/core/reference_scaler.h"

namespace ulvo {
namespace {

constexpr Pixel kGreen = 0x00FF00;
constexpr Pixel kRed = 0xFF0000;

std::vector<Pixel> Scale(const std::vector<Pixel>& source, int sw, int sh, int dw, int dh) {
  Scaler scaler(sw, sh, dw, dh);
  std::vector<Pixel> dest(static_cast<std::size_t>(dw) * dh, 0xDEADBEEF);
  scaler.ScaleRows(source.data(), dest.data(), 0, dh, 0);
  return dest;
}

std::vector<Pixel> Noise(int count, std::uint32_t salt) {
  std::vector<Pixel> pixels(static_cast<std::size_t>(count));
  std::uint32_t state = salt;
  for (Pixel& p : pixels) {
    state = state * 1664525u + 1013904223u;
    p = state >> 8;
  }
  return pixels;
}

TEST(Scaler, FiltersSmallKnownImages) {
  struct Case {
    const char* name;
    std::vector<Pixel> source;
    int sw, sh, dw, dh;
    std::vector<Pixel> expected;
  };
  const Case cases[] = {
      // Destination centres fall at -1/4, 1/4, 3/4 and 5/4 source pixels: the ends repeat the
      // edge pixels, the middle two mix 3:1 and 1:3, each channel on its own.
      {"doubled across", {kGreen, kRed}, 2, 1, 4, 1, {kGreen, 0x40BF00, 0xBF4000, kRed}},
      {"doubled down", {kGreen, kRed}, 1, 2, 1, 4, {kGreen, 0x40BF00, 0xBF4000, kRed}},
      {"two by two to three by three",
       {0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF},
       2,
       2,
       3,
       3,
       {0x000000, 0x800000, 0xFF0000, 0x000080, 0x804080, 0xFF8080, 0x0000FF, 0x8080FF, 0xFFFFFF}},
      // Halving: a tent two source pixels wide, so edges soften instead of aliasing.
      {"halved", {0, 0, 0xFFFFFF, 0xFFFFFF}, 4, 1, 2, 1, {0x202020, 0xDFDFDF}},
      {"same size is a copy",
       {0x123456, 0xABCDEF, 0x000001},
       3,
       1,
       3,
       1,
       {0x123456, 0xABCDEF, 0x000001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Pixel> result = Scale(c.source, c.sw, c.sh, c.dw, c.dh);
    ASSERT_EQ(result.size(), c.expected.size());
    for (std::size_t i = 0; i < result.size(); ++i) {
      EXPECT_EQ(result[i], c.expected[i]) << "pixel " << i << std::hex << ": " << result[i];
    }
  }
}

TEST(Scaler, KeepsAFlatColourExactAtAnyRatio) {
  struct Case {
    int sw, sh, dw, dh;
  };
  const Case cases[] = {{800, 600, 1280, 960}, {640, 480, 1920, 1080}, {1600, 1200, 1280, 960},
                        {7, 5, 3, 2},          {1, 1, 33, 17},         {300, 2, 1, 1}};
  const Pixel colour = 0x7F3A01;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh);
    const std::vector<Pixel> source(static_cast<std::size_t>(c.sw) * c.sh, colour);
    const std::vector<Pixel> result = Scale(source, c.sw, c.sh, c.dw, c.dh);
    EXPECT_EQ(std::count(result.begin(), result.end(), colour),
              static_cast<std::ptrdiff_t>(result.size()));
  }
}

TEST(Scaler, BandsInAnyOrderGiveTheWholeImage) {
  const int sw = 97, sh = 61, dw = 250, dh = 143;
  const std::vector<Pixel> source = Noise(sw * sh, 7);
  const std::vector<Pixel> whole = Scale(source, sw, sh, dw, dh);
  for (int bands : {2, 3, 8}) {
    SCOPED_TRACE(bands);
    Scaler scaler(sw, sh, dw, dh, bands);
    std::vector<Pixel> banded(whole.size(), 0);
    for (int band = bands - 1; band >= 0; --band) {
      scaler.ScaleRows(source.data(), banded.data(), BandTop(dh, bands, band),
                       BandTop(dh, bands, band + 1), band);
    }
    EXPECT_EQ(banded, whole);
  }
}

// Bands run at the same time, and the buffer is what is presented: a band's call writes its own
// rows, every pixel of them, and nothing else, at the widths where the wide stores end early.
TEST(Scaler, WritesOnlyTheRowsOfItsBand) {
  struct Case {
    int sw, sh, dw, dh;
  };
  const Case cases[] = {{9, 7, 18, 14}, {9, 7, 17, 13}, {7, 9, 3, 4},
                        {12, 6, 12, 6}, {1, 1, 2, 2},   {5, 3, 1, 9}};
  constexpr Pixel kUntouched = 0xFF00FF00;  // no scaled pixel has the top byte set
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh);
    const std::vector<Pixel> source = Noise(c.sw * c.sh, 5);
    Scaler scaler(c.sw, c.sh, c.dw, c.dh, 3);
    for (int band = 0; band < 3; ++band) {
      const int top = BandTop(c.dh, 3, band);
      const int bottom = BandTop(c.dh, 3, band + 1);
      // A margin before and after the picture, as a neighbour's memory would lie.
      std::vector<Pixel> dest(static_cast<std::size_t>(c.dw) * (c.dh + 2), kUntouched);
      Pixel* picture = dest.data() + c.dw;
      scaler.ScaleRows(source.data(), picture, top, bottom, band);
      for (int y = -1; y <= c.dh; ++y) {
        for (int x = 0; x < c.dw; ++x) {
          const bool inBand = y >= top && y < bottom;
          EXPECT_EQ(picture[y * c.dw + x] == kUntouched, !inBand)
              << "band " << band << " pixel " << x << "," << y;
        }
      }
    }
  }
}

// The largest difference of any channel between two pictures of the same size.
int LargestDifference(const std::vector<Pixel>& a, const std::vector<Pixel>& b, std::size_t& at) {
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int difference = std::abs(static_cast<int>(a[i] >> shift & 0xFFu) -
                                      static_cast<int>(b[i] >> shift & 0xFFu));
      if (difference > largest) {
        largest = difference;
        at = i;
      }
    }
  }
  return largest;
}

// The fast paths round in other places than the reference, never by more than a level; exact
// doubling has the reference's weights and rounding, to the bit.
TEST(Scaler, MatchesTheReferenceScaler) {
  struct Case {
    int sw, sh, dw, dh;
    int tolerance;  // per channel, in levels of 255
  };
  const Case cases[] = {
      {1920, 1080, 3840, 2160, 0},  // exactly doubled, the largest
      {3, 1, 6, 2, 0},              // doubled, odd width and a single row
      {1, 1, 2, 2, 0},
      {800, 600, 2880, 2160, 1},    // enlarged 3.6 times
      {1600, 1200, 2880, 2160, 1},  // enlarged 1.8 times
      {97, 61, 250, 143, 1},        // odd ratios, each axis its own
      {3840, 2160, 2560, 1440, 1},  // shrunk to two thirds
      {61, 97, 23, 11, 1},          // shrunk, many taps, odd sizes
      {300, 2, 1, 1, 1},            // everything into one pixel
      {1, 1, 7, 5, 1},              // one pixel spread out
      {5, 1, 9, 1, 1},              // one row
      {1, 5, 1, 9, 1},              // one column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh);
    const std::vector<Pixel> source = Noise(c.sw * c.sh, 11);
    ReferenceScaler reference(c.sw, c.sh, c.dw, c.dh);
    std::vector<Pixel> expected(static_cast<std::size_t>(c.dw) * c.dh, 0xDEADBEEF);
    reference.ScaleRows(source.data(), expected.data(), 0, c.dh, 0);
    const std::vector<Pixel> result = Scale(source, c.sw, c.sh, c.dw, c.dh);
    std::size_t at = 0;
    EXPECT_LE(LargestDifference(result, expected, at), c.tolerance)
        << "pixel " << at % c.dw << "," << at / c.dw << std::hex << ": " << result[at]
        << " instead of " << expected[at];
  }
}

// The sizes the damage paths are held at: each of the scaler's paths, at sizes that are no
// multiple of a tile.
struct DamageCase {
  const char* name;
  int sw, sh, dw, dh;
};
const DamageCase kDamageCases[] = {
    {"enlarged", 61, 47, 157, 121}, {"doubled", 45, 33, 90, 66},
    {"shrunk", 150, 110, 61, 45},   {"same size", 75, 41, 75, 41},
    {"one row", 40, 1, 97, 3},      {"enlarged across, shrunk down", 30, 90, 71, 37},
};

// A rectangle scaled alone is what the whole picture has there, to the bit, and nothing else is
// written: at odd and even edges, one pixel wide, the whole width.
TEST(Scaler, ARectangleGetsExactlyThePixelsOfTheWholePicture) {
  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Pixel> source = Noise(c.sw * c.sh, 3);
    const std::vector<Pixel> whole = Scale(source, c.sw, c.sh, c.dw, c.dh);
    const std::vector<Pixel> other = Scale(Noise(c.sw * c.sh, 4), c.sw, c.sh, c.dw, c.dh);
    struct Box {
      int left, top, right, bottom;
    };
    const Box boxes[] = {{0, 0, c.dw, c.dh},
                         {1, 1, 2, 2},
                         {3, 2, 8, 9},
                         {c.dw - 1, 0, c.dw, c.dh},
                         {c.dw / 3, c.dh / 2, c.dw - 2, c.dh},
                         {0, c.dh - 1, c.dw, c.dh},
                         {2, 0, 35, 32}};
    Scaler scaler(c.sw, c.sh, c.dw, c.dh, 2);
    for (const Box& box : boxes) {
      SCOPED_TRACE(testing::Message()
                   << box.left << "," << box.top << " to " << box.right << "," << box.bottom);
      std::vector<Pixel> dest = other;
      scaler.ScaleRect(source.data(), dest.data(), box.top, box.bottom, box.left, box.right, 1);
      for (int y = 0; y < c.dh; ++y) {
        for (int x = 0; x < c.dw; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * c.dw + x;
          const bool inside = x >= std::min(box.left, c.dw) && x < std::min(box.right, c.dw) &&
                              y >= box.top && y < std::min(box.bottom, c.dh);
          // Doubling writes whole source columns: a pixel beside the box may get its own value.
          const Pixel expected = inside ? whole[i] : dest[i] == whole[i] ? whole[i] : other[i];
          ASSERT_EQ(dest[i], expected) << "pixel " << x << "," << y;
          if (!inside && c.dw != 2 * c.sw) {
            ASSERT_EQ(dest[i], other[i]) << "pixel " << x << "," << y;
          }
        }
      }
    }
  }
}

// Source pixels changed here and there: what their change can reach through the filter, marked
// in tiles or a bit a pixel and scaled again from the new source, gives the new picture to the
// bit; and a change stays local.
TEST(Scaler, RescalingTheMappedDamageGivesTheNewPicture) {
  struct Marks {
    const char* name;
    int tile;  // 1: a bit a pixel, scaled in the rectangles that hold the marks
  };
  // Tiles smaller than the engine's, so that these sizes have several.
  const Marks kMarks[] = {{"tiles of 8", 8}, {"pixels", 1}};
  for (const DamageCase& c : kDamageCases) {
    for (const Marks& marks : kMarks) {
      for (int changes : {1, 5, 40}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", " << marks.name << ", " << changes << " pixels changed");
        const std::vector<Pixel> before = Noise(c.sw * c.sh, 8);
        std::vector<Pixel> after = before;
        DamageMask sourceDamage(c.sw, c.sh, kSceneDamageTile);
        std::uint32_t state = static_cast<std::uint32_t>(changes) * 77u;
        for (int k = 0; k < changes; ++k) {
          state = state * 1664525u + 1013904223u;
          const int x = static_cast<int>(state >> 8) % c.sw;
          const int y = static_cast<int>(state >> 20) % c.sh;
          after[static_cast<std::size_t>(y) * c.sw + x] ^= 0x808080;
          sourceDamage.Mark(y, x, x + 1);
        }
        const std::vector<Pixel> expected = Scale(after, c.sw, c.sh, c.dw, c.dh);
        Scaler scaler(c.sw, c.sh, c.dw, c.dh, 2);
        DamageMask damage(c.dw, (c.dh + marks.tile - 1) / marks.tile, marks.tile);
        scaler.MapDamage(sourceDamage, damage);
        std::vector<Pixel> dest = Scale(before, c.sw, c.sh, c.dw, c.dh);
        for (int band = 0; band < 2; ++band) {
          const int top = BandTop(c.dh, 2, band);
          const int bottom = BandTop(c.dh, 2, band + 1);
          if (marks.tile == 1) {
            std::vector<std::uint64_t> merged;
            ForEachChangedRect(damage, top, bottom, merged,
                               [&](int rectTop, int rectBottom, int left, int right) {
                                 scaler.ScaleRect(after.data(), dest.data(), rectTop, rectBottom,
                                                  left, right, band);
                               });
          } else {
            scaler.ScaleDamaged(after.data(), dest.data(), damage, top, bottom, band);
          }
        }
        EXPECT_EQ(dest, expected);
        if (changes == 1) {
          // Enlarged k times, a source pixel reaches about k destination pixels each way.
          const int k = std::max({(c.dw + c.sw - 1) / c.sw, (c.dh + c.sh - 1) / c.sh, 1});
          const int most = marks.tile == 1 ? (2 * k + 1) * (2 * k + 1) : c.dw > 2 * c.sw ? 8 : 4;
          EXPECT_GT(damage.Count(), 0);
          EXPECT_LE(damage.Count(), most) << "a change spreads too far";
        }
      }
    }
  }
}

}  // namespace
}  // namespace ulvo
