// Preview mode in this process: it lives until its own timer ticks, and ends at once without one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "startup/preview_win.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

constexpr DWORD kDeadlineMs = 20000;

std::atomic<int> otherTicks{0};
void CALLBACK CountOtherTick(HWND, UINT, UINT_PTR, DWORD) { ++otherTicks; }

// Runs the preview on a thread of its own; whether it ended within the deadline. A preview that
// did not end is stopped with a quit message, so that the test can go on.
bool PreviewEnds(UINT previewMs, UINT otherTimerMs) {
  std::atomic<DWORD> threadId{0};
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread preview([&] {
    threadId = GetCurrentThreadId();
    const UINT_PTR other = otherTimerMs ? SetTimer(nullptr, 0, otherTimerMs, CountOtherTick) : 0;
    RunPreview(previewMs ? SetTimer(nullptr, 0, previewMs, nullptr) : 0);
    if (other) KillTimer(nullptr, other);
    SetEvent(done);
  });
  const bool ended =
      WaitForSingleObject(done, test::Deadline(kDeadlineMs).RemainingMs()) == WAIT_OBJECT_0;
  if (!ended) {
    test::WaitFor(kDeadlineMs,
                  [&] { return PostThreadMessageW(threadId, WM_QUIT, 0, 0) != FALSE; });
  }
  preview.join();
  CloseHandle(done);
  return ended;
}

TEST(Preview, EndsOnItsOwnTimer) {
  otherTicks = 0;
  // Another timer of the thread ticks first; only the preview's own tick ends it.
  EXPECT_TRUE(PreviewEnds(500, 10));
  EXPECT_GT(otherTicks.load(), 0) << "another timer's tick ended the preview";
}

TEST(Preview, WithoutATimerEndsAtOnce) {
  // SetTimer gives 0 when it fails: there is no tick to wait for.
  EXPECT_TRUE(PreviewEnds(0, 0)) << "the preview waited for a timer that does not exist";
}

}  // namespace
}  // namespace halvorine
