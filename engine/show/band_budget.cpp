// The band count from what the recent frames took.
#include "engine/show/band_budget.h"

#include <algorithm>

namespace ulvo {

BandBudget::BandBudget(int mostBands) : most_(std::max(mostBands, 1)), bands_(most_) {}

void BandBudget::FrameDrawn(double intervalSeconds, double aloneSeconds, double sharedSeconds) {
  if (!(intervalSeconds > 0)) return;
  // Only what was measured counts; a clock that went back measures nothing.
  alone_ = std::max(std::max(aloneSeconds, 0.0), alone_ * kFading);
  shared_ = std::max(std::max(sharedSeconds, 0.0), shared_ * kFading);
  const double budget = kShareOfInterval * intervalSeconds;
  int wanted = most_;
  for (int bands = 1; bands < most_; ++bands) {
    if (Expected(bands) <= budget) {
      wanted = bands;
      break;
    }
  }
  if (wanted >= bands_) {
    bands_ = wanted;
    return;
  }
  // Fewer, but only as few as leave room to spare.
  while (bands_ > wanted && Expected(bands_ - 1) <= kFewerBelow * budget) --bands_;
}

}  // namespace ulvo
