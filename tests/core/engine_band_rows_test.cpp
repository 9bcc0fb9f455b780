// Sharing a picture's rows among bands: every row once, in order, bands of nearly equal size.
#include <gtest/gtest.h>

#include <vector>

#include "engine/show/band_rows.h"

namespace ulvo {
namespace {

TEST(BandTop, SharesRowsInOrder) {
  struct Case {
    int height, bands;
    std::vector<int> tops;  // BandTop for index 0 to bands
  };
  const Case cases[] = {
      {10, 1, {0, 10}},
      {10, 3, {0, 3, 6, 10}},
      {600, 4, {0, 150, 300, 450, 600}},
      {3, 4, {0, 0, 1, 2, 3}},
      {0, 2, {0, 0, 0}},
      // Beyond what an int product holds: the arithmetic must not overflow.
      {1 << 30, 4, {0, 1 << 28, 1 << 29, 805306368, 1 << 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " rows in " << c.bands << " bands");
    for (int index = 0; index <= c.bands; ++index) {
      EXPECT_EQ(BandTop(c.height, c.bands, index), c.tops[static_cast<std::size_t>(index)])
          << "band " << index;
    }
  }
}

TEST(BandTop, BandsDifferByAtMostOneRow) {
  for (int height : {1, 7, 479, 480, 1080, 1201}) {
    for (int bands = 1; bands <= 8; ++bands) {
      SCOPED_TRACE(testing::Message() << height << " rows in " << bands << " bands");
      int smallest = height;
      int largest = 0;
      for (int band = 0; band < bands; ++band) {
        const int rows = BandTop(height, bands, band + 1) - BandTop(height, bands, band);
        smallest = std::min(smallest, rows);
        largest = std::max(largest, rows);
      }
      EXPECT_LE(largest - smallest, 1);
      EXPECT_EQ(BandTop(height, bands, bands), height);
    }
  }
}

TEST(BandTop, NoBandsNoRows) {
  EXPECT_EQ(BandTop(600, 0, 0), 0);
  EXPECT_EQ(BandTop(600, 0, 1), 0);
  EXPECT_EQ(BandTop(600, -1, 1), 0);
}

}  // namespace
}  // namespace ulvo
