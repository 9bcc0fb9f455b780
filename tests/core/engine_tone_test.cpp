// Chime synthesis: silent at volume 0, louder with volume, never clipped, no clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/show/tone.h"

namespace ulvo {
namespace {

// Measures chimes by their samples alone: loudest value, ends and sign changes. Peak widens to
// int, so -32768 counts as 32768, and gives 0 for no samples.
int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST(MakeChime, PeakFollowsTheVolume) {
  for (Chime chime : {Chime::Arrival, Chime::Yes, Chime::No}) {
    SCOPED_TRACE(static_cast<int>(chime));
    for (int volume = 0; volume <= 10; ++volume) {
      SCOPED_TRACE(volume);
      const auto samples = MakeChime(chime, volume);
      EXPECT_GT(samples.size(), static_cast<std::size_t>(kToneSampleRate / 2));
      // Volume 5 must peak at half of kTonePeak; the tolerance of 1 leaves room for rounding to
      // whole samples.
      EXPECT_NEAR(Peak(samples), kTonePeak * volume / 10.0, 1.0);
    }
    // Volumes outside 0 to 10 act as the nearest end of the range.
    EXPECT_EQ(MakeChime(chime, 11), MakeChime(chime, 10));
    EXPECT_EQ(Peak(MakeChime(chime, -3)), 0);
  }
}

TEST(MakeChime, StartsAndEndsAtSilence) {
  for (Chime chime : {Chime::Arrival, Chime::Yes, Chime::No}) {
    SCOPED_TRACE(static_cast<int>(chime));
    const auto samples = MakeChime(chime, 10);
    EXPECT_EQ(samples.front(), 0);
    EXPECT_LE(std::abs(samples.back()), kTonePeak / 100);
    // A sound, not a flat line: it moves through zero many times.
    int crossings = 0;
    // Zero counts as not negative, so -3, 0, 5 is one crossing, not two.
    for (std::size_t i = 1; i < samples.size(); ++i)
      crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_GT(crossings, 200);
  }
}

TEST(MakeChime, YesAndNoSoundDifferent) {
  // Equal volumes, so only the chime itself can make the samples differ.
  EXPECT_NE(MakeChime(Chime::Yes, 5), MakeChime(Chime::No, 5));
  EXPECT_NE(MakeChime(Chime::Arrival, 5), MakeChime(Chime::Yes, 5));
}

}  // namespace
}  // namespace ulvo
