// The shipped engine's window, in-process: what the benchmark's build alone takes, it ignores.
#include <gtest/gtest.h>

#include <memory>

#include "engine/contract/ulvo_bench_hooks.h"
#include "engine/shell/show_loop_win.h"
#include "tests/win/engine_in_process_win.h"
#include "tests/win/test_support_win.h"

namespace ulvo {
namespace {

// Any process on the desktop can post a message to the window: the shipped engine must not stop
// drawing for the benchmark's report of the displays going off.
TEST(EngineWindow, TheShippedWindowIgnoresTheBenchmarksDisplayReport) {
  InProcessShow show;
  Engine& engine = show.engine;
  const HWND window = show.window;
  ASSERT_NE(window, nullptr);
  ShowLoop loop(engine, false);
  ConnectShowLoop(window, loop);
  ASSERT_TRUE(loop.Schedule().Drawing());

  PostMessageW(window, kBenchDisplayStateMessage, 0, 0);
  ASSERT_TRUE(loop.Pump(0));
  EXPECT_TRUE(loop.Schedule().Drawing()) << "the shipped window took the benchmark's message";

  DestroyWindow(window);
  EXPECT_FALSE(loop.Pump(0)) << "the show goes on without its window";
  EXPECT_EQ(engine.Ended(), std::optional<int>(0));
}

}  // namespace
}  // namespace ulvo
