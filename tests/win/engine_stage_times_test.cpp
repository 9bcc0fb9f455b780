// Where the frames' time goes, as the benchmark's build of the engine measures it beside the
// drawing, and the file it writes for the benchmark.
#include <gtest/gtest.h>

#include <string>

#include "engine/contract/ulvo_bench_hooks.h"
#include "engine/shell/stage_times_win.h"
#include "harness/engine_win.h"
#include "harness/programs_win.h"
#include "tests/win/engine_in_process_win.h"

namespace ulvo {
namespace {

TEST(StageTimes, EachStageOfTheFramesIsTimedAndWritten) {
  // With the frame counter, so that every frame has texts.
  InProcessShow show(true);
  Engine& engine = show.engine;
  const HWND window = show.window;
  ASSERT_NE(window, nullptr);
  StageTimes times;
  engine.WatchStages(&times);
  for (int frame = 0; frame < 3; ++frame) engine.Frame(frame / 30.0, window);
  DestroyWindow(window);

  const std::wstring path = halvorine::test::TempFilePath(L"stage-times");
  SetEnvironmentVariableW(kStageTimesFileVariable, path.c_str());
  times.Write(engine.Frames());
  SetEnvironmentVariableW(kStageTimesFileVariable, nullptr);
  const auto read = halvorine::test::TakeEngineStageTimes(path);
  ASSERT_TRUE(read.has_value());
  EXPECT_GT(read->renderMs, 0);
  EXPECT_GT(read->scaleMs, 0);
  EXPECT_GT(read->textsMs, 0);
  EXPECT_GT(read->showMs, 0);
}

}  // namespace
}  // namespace ulvo
