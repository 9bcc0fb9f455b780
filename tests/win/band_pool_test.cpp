// The band workers share a frame's rows: each row once, whatever the bands and the height (a
// piece may be empty when the rows are fewer than the pieces), and the calling thread's errand
// done first, by it, while the workers already take rows.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <vector>

#include "engine/shell/band_pool_win.h"

namespace ulvo {
namespace {

struct Shared {
  int bands;
  int height;
};
const Shared kShares[] = {{1, 0}, {1, 7}, {2, 1}, {2, 7}, {2, 1081}, {4, 3}, {4, 2160}};

TEST(BandPool, EveryRowIsDrawnOnceByBandsInRange) {
  for (const Shared& share : kShares) {
    SCOPED_TRACE(testing::Message() << share.bands << " bands, " << share.height << " rows");
    BandPool pool(share.bands);
    ASSERT_EQ(pool.Bands(), share.bands);
    std::vector<std::atomic<int>> drawn(static_cast<std::size_t>(share.height));
    std::atomic<bool> badPiece{false};
    auto work = [&](int top, int bottom, int band) {
      if (top > bottom || top < 0 || bottom > share.height || band < 0 || band >= pool.Bands()) {
        badPiece = true;
        return;
      }
      for (int y = top; y < bottom; ++y) ++drawn[static_cast<std::size_t>(y)];
    };
    // Twice: the workers go back to waiting, and take the next job as the first.
    for (int round = 0; round < 2; ++round) {
      for (auto& count : drawn) count = 0;
      pool.RunRows(share.height, work);
      EXPECT_FALSE(badPiece);
      for (int y = 0; y < share.height; ++y) {
        EXPECT_EQ(drawn[static_cast<std::size_t>(y)], 1) << "row " << y << ", round " << round;
      }
    }
  }
}

TEST(BandPool, TheErrandIsDoneOnceByTheCallerBeforeItTakesRows) {
  for (const int bands : {1, 2, 4}) {
    SCOPED_TRACE(testing::Message() << bands << " bands");
    BandPool pool(bands);
    constexpr int kHeight = 400;
    const DWORD caller = GetCurrentThreadId();
    std::vector<std::atomic<int>> drawn(kHeight);
    std::atomic<int> errands{0};
    std::atomic<bool> errandOnOtherThread{false};
    std::atomic<bool> errandDone{false};
    std::atomic<bool> callerTookRowsFirst{false};
    std::atomic<int> rowsWhileErrand{0};
    auto errand = [&] {
      ++errands;
      errandOnOtherThread = errandOnOtherThread || GetCurrentThreadId() != caller;
      // Until a worker has started on the rows, however busy the machine: workers that waited
      // for the errand would never start.
      const ULONGLONG giveUp = GetTickCount64() + 10000;
      while (bands > 1 && rowsWhileErrand == 0 && GetTickCount64() < giveUp) Sleep(1);
      errandDone = true;
    };
    auto work = [&](int top, int bottom, int) {
      if (GetCurrentThreadId() == caller && !errandDone) callerTookRowsFirst = true;
      if (!errandDone) rowsWhileErrand += bottom - top;
      for (int y = top; y < bottom; ++y) ++drawn[static_cast<std::size_t>(y)];
    };
    pool.RunRows(kHeight, work, errand);
    EXPECT_EQ(errands, 1);
    EXPECT_FALSE(errandOnOtherThread);
    EXPECT_FALSE(callerTookRowsFirst);
    for (int y = 0; y < kHeight; ++y) EXPECT_EQ(drawn[static_cast<std::size_t>(y)], 1) << y;
    if (bands > 1) {
      EXPECT_GT(rowsWhileErrand, 0) << "the workers waited for the errand";
    }
  }
}

}  // namespace
}  // namespace ulvo
