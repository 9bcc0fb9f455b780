// The mouse rule that ends the show: moves beyond a few pixels from the first position seen.
#include "engine/contract/ulvo_contract.h"

#include <gtest/gtest.h>

namespace ulvo {
namespace {

TEST(MovedBeyondTolerance, SmallMovesAreJitter) {
  struct Case {
    int x, y;
    bool ends;
  };
  // First seen at (100, 50).
  const Case cases[] = {{100, 50, false}, {104, 50, false}, {96, 54, false}, {104, 46, false},
                        {105, 50, true},  {95, 50, true},   {100, 55, true}, {100, 45, true},
                        {400, 300, true}, {-20, 50, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(MovedBeyondTolerance(100, 50, c.x, c.y), c.ends);
  }
}

}  // namespace
}  // namespace ulvo
