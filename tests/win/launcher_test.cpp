// Starting the engine in-process, with the fixture engine: in the module's job, or without one when
// the job cannot be used, and always waited for.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/win_handles.h"
#include "startup/launcher_win.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

constexpr DWORD kDeadlineMs = 20000;

// StartAndWait on a thread of its own, with the fixture engine held until released.
class Launch {
 public:
  explicit Launch(HANDLE job) {
    // A name of its own: an event left set by an earlier launch would release the engine at once.
    static int launches = 0;
    const std::wstring name = L"HalvorineLauncherRelease" + std::to_wstring(GetCurrentProcessId()) +
                              L"." + std::to_wstring(++launches);
    release_.reset(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    SetEnvironmentVariableW(L"FAKE_ENGINE_RELEASE", name.c_str());
    // The engine writes its record once it runs: started suspended, it shows up as a process
    // before the launcher has put it in the job and let it go.
    record_ = test::TempFilePath(L"launcher-record");
    DeleteFileW(record_.c_str());
    SetEnvironmentVariableW(L"FAKE_ENGINE_RECORD", record_.c_str());
    SetEnvironmentVariableW(L"FAKE_ENGINE_EXIT_CODE", nullptr);
    const std::wstring path = test::FakeEngineDir() + L"\\Ulvo.exe";
    waiter_ = std::thread([this, path, job] {
      outcome_ =
          StartAndWait(path, L"\"" + path + L"\" /s800x600-10110010", SW_SHOWNORMAL, job).outcome;
      done_ = true;
    });
  }
  ~Launch() {
    SetEvent(release_.get());
    waiter_.join();
    DeleteFileW(record_.c_str());
  }

  // The engine, once it runs; not started if it did not appear in time.
  test::Process WaitForEngine() const {
    const std::optional<DWORD> child = test::WaitFor(kDeadlineMs, [this]() -> std::optional<DWORD> {
      if (GetFileAttributesW(record_.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
      const std::vector<DWORD> children = test::ChildProcessIds(GetCurrentProcessId(), L"Ulvo.exe");
      if (children.size() != 1) return std::nullopt;
      return children.front();
    });
    return child ? test::OpenProcessToWatch(*child) : test::Process();
  }
  void Release() const { SetEvent(release_.get()); }
  // The outcome once StartAndWait has returned within the time, or none.
  std::optional<LaunchOutcome> WaitReturn(DWORD timeoutMs) const {
    if (!test::WaitFor(timeoutMs, [this] { return done_.load(); })) return std::nullopt;
    return outcome_;
  }

 private:
  win::UniqueHandle release_;
  std::wstring record_;
  std::atomic<bool> done_{false};
  LaunchOutcome outcome_ = LaunchOutcome::StartFailed;
  std::thread waiter_;
};

TEST(Launcher, EngineRunsInTheJobWhenItCanAndIsWaitedForEitherWay) {
  const win::UniqueHandle job = MakeKillOnCloseJob();
  ASSERT_TRUE(job);
  // A handle to the same job without the right to add a process: the assignment fails.
  win::UniqueHandle queryOnly;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), job.get(), GetCurrentProcess(), queryOnly.put(),
                              JOB_OBJECT_QUERY, FALSE, 0));
  struct Case {
    const char* name;
    HANDLE given;
    bool inJob;
  };
  const Case cases[] = {
      {"the module's job", job.get(), true},
      {"a job that refuses the engine", queryOnly.get(), false},
      {"no job", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Launch launch(c.given);
    const test::Process engine = launch.WaitForEngine();
    ASSERT_TRUE(engine.started()) << "the engine was not started";
    BOOL inJob = !c.inJob;
    const win::UniqueHandle watched(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, engine.id()));
    ASSERT_TRUE(IsProcessInJob(watched.get(), job.get(), &inJob)) << "error " << GetLastError();
    EXPECT_EQ(inJob != FALSE, c.inJob);
    EXPECT_EQ(launch.WaitReturn(300), std::nullopt) << "the wait ended while the engine runs";
    launch.Release();
    EXPECT_EQ(launch.WaitReturn(kDeadlineMs), std::optional(LaunchOutcome::Exited));
  }
}

TEST(Launcher, ClosingTheJobEndsTheEngineAndTheWait) {
  win::UniqueHandle job = MakeKillOnCloseJob();
  ASSERT_TRUE(job);
  const Launch launch(job.get());
  const test::Process engine = launch.WaitForEngine();
  ASSERT_TRUE(engine.started());
  job.reset();  // as when the module ends, however it ends
  EXPECT_TRUE(engine.WaitExit(kDeadlineMs).has_value()) << "the engine outlived the job";
  EXPECT_EQ(launch.WaitReturn(kDeadlineMs), std::optional(LaunchOutcome::Exited));
}

}  // namespace
}  // namespace halvorine
