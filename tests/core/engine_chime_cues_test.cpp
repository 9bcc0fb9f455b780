// When the chimes sound over several tellings of the story, at several frame rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/show/chime_cues.h"
#include "engine/show/story.h"

namespace ulvo {
namespace {

// Steps simulated frames through a ChimeCues and checks which chimes come out and at what time.
// CuesOver moves the clock at a fixed frame rate, turns each time into a moment of the story and
// keeps each chime with the time of its frame. One ChimeCues must see a run's frames in order,
// because what it returns for a frame depends on the frames before. The expected times are
// searched for in the story by FirstTimeAfter, so none is written down here.
struct Cue {
  double seconds;
  Chime chime;
};

std::vector<Cue> CuesOver(double fromSeconds, double toSeconds, double framesPerSecond,
                          std::uint32_t salt) {
  ChimeCues cues;
  std::vector<Cue> heard;
  // The end is left out, and the summed step lets t drift a little from exact multiples of the
  // frame time.
  for (double t = fromSeconds; t < toSeconds; t += 1 / framesPerSecond) {
    const FrameChimes frame = cues.Frame(MomentAt(t, salt));
    for (int i = 0; i < frame.count; ++i) heard.push_back({t, frame.chimes[i]});
  }
  return heard;
}

// Where in its telling the capsule comes back and the answer starts; found from the story itself.
double FirstTimeAfter(double from, bool (*holds)(double)) {
  // Millisecond steps put the result up to about 0.001 s after the true start. A condition that
  // never holds would loop forever.
  double t = from;
  while (!holds(t)) t += 0.001;
  return t;
}

TEST(ChimeCues, ArrivalAtStartThenArrivalAndAnswerOnceInEveryTelling) {
  const double arriveAt = FirstTimeAfter(0, [](double t) { return TravelAt(t).arriveFlash >= 0; });
  const double answerAt = FirstTimeAfter(0, [](double t) { return AnswerOpacity(t) > 0; });
  const std::uint32_t salt = 12345;
  for (double rate : {60.0, 30.0, 4.0}) {
    SCOPED_TRACE(testing::Message() << rate << " frames a second");
    const std::vector<Cue> heard = CuesOver(0, 3 * kStoryCycleSeconds, rate, salt);
    // One arrival on the very first frame, then two chimes in each of three tellings: 1 + 3 * 2 =
    // 7. ASSERT stops here on a wrong count, before the indexing below.
    ASSERT_EQ(heard.size(), 7u);
    EXPECT_EQ(heard[0].seconds, 0);
    EXPECT_EQ(heard[0].chime, Chime::Arrival);
    for (int telling = 0; telling < 3; ++telling) {
      SCOPED_TRACE(testing::Message() << "telling " << telling);
      const double start = telling * kStoryCycleSeconds;
      // Index 0 is the opening arrival, so telling 2 has its arrival at 5 and its answer at 6.
      const Cue& arrival = heard[static_cast<std::size_t>(1 + telling * 2)];
      const Cue& answer = heard[static_cast<std::size_t>(2 + telling * 2)];
      EXPECT_EQ(arrival.chime, Chime::Arrival);
      // The 0.002 s covers the search's step and the clock's rounding. The upper bound is one
      // frame later, 0.25 s at 4 frames a second.
      EXPECT_GE(arrival.seconds, start + arriveAt - 0.002);
      EXPECT_LT(arrival.seconds, start + arriveAt + 1 / rate);
      EXPECT_GE(answer.seconds, start + answerAt - 0.002);
      EXPECT_LT(answer.seconds, start + answerAt + 1 / rate);
      const Chime expected = AnswerAt(answer.seconds, salt) == Answer::Yes ? Chime::Yes : Chime::No;
      EXPECT_EQ(answer.chime, expected);
    }
  }
}

TEST(ChimeCues, AnswersFollowTheSalt) {
  // Over many tellings both answers come, each chimed as given.
  const std::vector<Cue> heard = CuesOver(0, 40 * kStoryCycleSeconds, 10, 7);
  int yes = 0;
  int no = 0;
  for (const Cue& cue : heard) {
    yes += cue.chime == Chime::Yes;
    no += cue.chime == Chime::No;
  }
  // One answer for each of the 40 tellings; arrivals add to neither count.
  EXPECT_EQ(yes + no, 40);
  EXPECT_GT(yes, 0);
  EXPECT_GT(no, 0);
}

TEST(ChimeCues, FirstFrameDuringAnAnswerChimesBoth) {
  ChimeCues cues;
  const double during = FirstTimeAfter(0, [](double t) { return AnswerOpacity(t) >= 1; });
  const FrameChimes first = cues.Frame(MomentAt(during, 3));
  ASSERT_EQ(first.count, 2);
  EXPECT_EQ(first.chimes[0], Chime::Arrival);
  EXPECT_NE(first.chimes[1], Chime::Arrival);
  // A frame 0.01 s later is still in the same answer, so neither chime may repeat.
  EXPECT_EQ(cues.Frame(MomentAt(during + 0.01, 3)).count, 0);
}

}  // namespace
}  // namespace ulvo
