// The band workers share a frame's rows: each row once, whatever the bands and the height (a
// piece may be empty when the rows are fewer than the pieces), by only as many bands as the frame
// asks for, and the calling thread's errand done first, by it, while the workers already take
// rows.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/shell/band_pool_win.h"

namespace ulvo {
namespace {

struct Shared {
  int bands;  // of the pool
  int used;   // asked for: 0 for all of them
  int height;
};
const Shared kShares[] = {
    {1, 0, 0},    {1, 0, 7},    {2, 0, 1}, {2, 0, 7},    {2, 0, 1081}, {4, 0, 3},
    {4, 0, 2160}, {4, 1, 2160}, {4, 2, 7}, {4, 3, 1081}, {4, 9, 2160}, {2, -1, 7},
};

TEST(BandPool, EveryRowIsDrawnOnceByTheBandsAskedFor) {
  for (const Shared& share : kShares) {
    SCOPED_TRACE(testing::Message() << share.bands << " bands, " << share.used << " asked for, "
                                    << share.height << " rows");
    BandPool pool(share.bands);
    ASSERT_EQ(pool.Bands(), share.bands);
    // Beyond the pool there are only its bands; below one, the caller's.
    const int used = share.used == 0 ? share.bands : std::clamp(share.used, 1, share.bands);
    std::vector<std::atomic<int>> drawn(static_cast<std::size_t>(share.height));
    std::atomic<bool> badPiece{false};
    auto work = [&](int top, int bottom, int band) {
      if (top > bottom || top < 0 || bottom > share.height || band < 0 || band >= used) {
        badPiece = true;
        return;
      }
      for (int y = top; y < bottom; ++y) ++drawn[static_cast<std::size_t>(y)];
    };
    auto nothing = [] {};
    // Twice: the workers go back to waiting, and take the next job as the first.
    for (int round = 0; round < 2; ++round) {
      for (auto& count : drawn) count = 0;
      if (share.used == 0) {
        pool.RunRows(share.height, work);
      } else {
        pool.RunRows(share.height, share.used, work, nothing);
      }
      EXPECT_FALSE(badPiece);
      for (int y = 0; y < share.height; ++y) {
        EXPECT_EQ(drawn[static_cast<std::size_t>(y)], 1) << "row " << y << ", round " << round;
      }
    }
  }
}

TEST(BandPool, ReportsHowLongTheBandsWereBusySummedOverThem) {
  BandPool pool(2);
  // Eight pieces of one row each, 10 ms apiece: 80 ms of work however the two bands share it
  // (counting one band alone would find about half of it).
  auto work = [](int top, int bottom, int) {
    if (bottom > top) Sleep(10);
  };
  auto nothing = [] {};
  EXPECT_GE(pool.RunRows(8, 2, work, nothing), 0.070);
  // One band: all eight rows in one piece.
  EXPECT_GE(pool.RunRows(8, 1, work, nothing), 0.008);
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
    pool.RunRows(kHeight, bands, work, errand);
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
