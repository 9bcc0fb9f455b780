// The story's timeline: captions in order, the capsule's trip, and answers that are Yes or No.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/show/story.h"

namespace ulvo {
namespace {

// Samples the story's timeline at fixed moments and checks what each function gives there. No
// clock runs: every test passes seconds, and whole cycles are added to show that captions and
// answers repeat their timing. Narrow cuts each wide character to one byte, good enough for the
// failure messages that are its only use.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

TEST(CaptionAt, TellsTheStoryInOrderEveryCycle) {
  struct Case {
    double seconds;
    std::wstring_view part;
  };
  const Case cases[] = {
      {2.0, L"the orbital machine of time"}, {6.0, L"From the future there arrives the Capsule"},
      {10.0, L"\"Yes\" or \"No\""},          {14.0, L"to the future and back"},
      {18.0, L"The Capsule answers"},
  };
  // Cycle 7 puts the first row at 2.0 plus seven whole cycles, so a caption picked from the raw
  // time instead of its place in the cycle would fail.
  for (double cycle : {0.0, 1.0, 7.0}) {
    for (const Case& c : cases) {
      const double seconds = c.seconds + cycle * kStoryCycleSeconds;
      SCOPED_TRACE(seconds);
      const Caption caption = CaptionAt(seconds);
      EXPECT_NE(caption.text.find(c.part), std::wstring_view::npos) << Narrow(caption.text);
      EXPECT_FLOAT_EQ(caption.opacity, 1.0f);
    }
  }
}

TEST(CaptionAt, FadesInAndOutBetweenCaptions) {
  EXPECT_TRUE(CaptionAt(0.0).text.empty());
  EXPECT_TRUE(CaptionAt(4.0).text.empty());
  EXPECT_EQ(CaptionAt(0.0).opacity, 0.0f);
  float previous = 0;
  // Steps may be equal but never fall, so a fade that has already reached 1 still passes.
  for (double t = 0.3; t < 0.8; t += 0.05) {
    SCOPED_TRACE(t);
    const float opacity = CaptionAt(t).opacity;
    EXPECT_GE(opacity, previous);
    EXPECT_LE(opacity, 1.0f);
    previous = opacity;
  }
  EXPECT_GT(CaptionAt(3.7).opacity, 0.0f);
  EXPECT_LT(CaptionAt(3.7).opacity, 1.0f);
}

TEST(AnswerAt, IsYesOrNoOnlyWhileTheAnswerIsShown) {
  int shown = 0;
  for (double t = 0; t < 3 * kStoryCycleSeconds; t += 0.05) {
    SCOPED_TRACE(t);
    const Answer answer = AnswerAt(t, 7);
    // The two functions must agree at every sample: an answer without opacity would be invisible,
    // opacity without an answer would have no text.
    EXPECT_EQ(answer != Answer::None, AnswerOpacity(t) > 0);
    if (answer == Answer::None) continue;
    ++shown;
    const std::wstring_view text = AnswerText(answer);
    EXPECT_TRUE(text == L"Yes" || text == L"No") << Narrow(text);
    // An answer does not change while it is shown.
    EXPECT_EQ(answer, AnswerAt(std::floor(t / kStoryCycleSeconds) * kStoryCycleSeconds + 17.5, 7));
  }
  // Without this count the loop would also pass if no answer ever appeared.
  EXPECT_GT(shown, 0);
  EXPECT_TRUE(AnswerText(Answer::None).empty());
}

TEST(AnswerAt, VariesBetweenTellingsAndSeeds) {
  auto answers = [](std::uint32_t salt) {
    std::wstring sequence;
    for (int telling = 0; telling < 64; ++telling) {
      // 17.5 s into a telling must lie where the answer is shown, because front() needs a text
      // that is not empty.
      sequence += AnswerText(AnswerAt(telling * kStoryCycleSeconds + 17.5, salt)).front();
    }
    return sequence;
  };
  for (std::uint32_t salt : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(salt);
    const std::wstring sequence = answers(salt);
    EXPECT_NE(sequence.find(L'Y'), std::wstring::npos);
    EXPECT_NE(sequence.find(L'N'), std::wstring::npos);
    EXPECT_EQ(sequence, answers(salt));
  }
  // Whole sequences are compared, since two seeds may well agree on a single telling.
  EXPECT_NE(answers(1), answers(2));
}

TEST(TravelAt, TheCapsuleLeavesAndComesBackOnceACycle) {
  struct Case {
    double seconds;
    float visibility;
    bool departing;
    bool arriving;
  };
  // A flash outlasts the fade: at 13.5 the capsule is gone but still departing, at 15.9 it is
  // whole but still arriving. The row at 33.5 repeats 13.5 twenty seconds on.
  const Case cases[] = {
      {1.0, 1, false, false}, {12.7, 1, false, false}, {13.0, 0.5f, true, false},
      {13.5, 0, true, false}, {14.5, 0, false, false}, {15.4, 0.5f, false, true},
      {15.9, 1, false, true}, {16.5, 1, false, false}, {33.5, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const Travel travel = TravelAt(c.seconds);
    EXPECT_NEAR(travel.visibility, c.visibility, 1e-4);
    // A negative flash means that none is running; a running one stays from 0 up to, but not
    // including, 1.
    EXPECT_EQ(travel.departFlash >= 0, c.departing);
    EXPECT_EQ(travel.arriveFlash >= 0, c.arriving);
    EXPECT_LT(travel.departFlash, 1.0f);
    EXPECT_LT(travel.arriveFlash, 1.0f);
  }
}

}  // namespace
}  // namespace ulvo
