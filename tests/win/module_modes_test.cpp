// The whole module under Wine: every mode, the single instance, the engine launch and its failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/app_texts.h"
#include "startup/engine_command.h"
#include "startup/failure_reports.h"
#include "startup/single_instance_win.h"
#include "tests/win/module_fixture.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

using test::kDeadlineMs;
using test::kDialogClass;
using test::Module;

// Each round stops the engine at a known point: the record file shows that it runs, and the unset
// release event keeps it running while the module is checked. Only then is it released, so the
// module's end can be tied to the engine's.
TEST_F(Module, RunModeHandsTheEngineItsCommandLineAndWaitsForItsEnd) {
  struct Case {
    const char* name;
    const wchar_t* exitCode;
  };
  // The module must wait on the process itself, not on its exit code. The code 259 equals
  // STILL_ACTIVE, so a wait that polled GetExitCodeProcess would take an engine that ended with it
  // for one still running.
  const Case cases[] = {{"exit 0", L"0"},
                        {"exit 1", L"1"},
                        {"negative exit", L"-5"},
                        {"exit code 259 (STILL_ACTIVE)", L"259"}};
  test::StoreSetting(L"VideoMode", L"1024x768");
  test::StoreSetting(L"Volume", L"3");
  test::StoreSetting(L"Blur", L"1");
  test::StoreSetting(L"ShowFPS", L"0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A record left by the round before would satisfy WaitForEngineRecord before this round's
    // engine has started.
    DeleteFileW(recordPath_.c_str());
    // The event is manual-reset and stays set after ReleaseEngine. Without the reset, the engines
    // from the second round on would end at once and the check that the module waits would fail.
    ResetEvent(release_.get());
    // Set before the module starts, because a process gets its environment when it is created.
    SetEnvironmentVariableW(L"FAKE_ENGINE_EXIT_CODE", c.exitCode);
    test::Process module = test::StartModule(L"/s");
    ASSERT_TRUE(module.started());
    const auto record = WaitForEngineRecord(kDeadlineMs);
    ASSERT_TRUE(record.has_value())
        << "the engine was not started; " << test::DescribeProcess(module);
    // The defaults are 101100 and volume 10, written 10110010. ShowFPS 0 turns the first flag off
    // and Blur 1 turns the fifth on, which gives 001110; volume 3 follows without padding, so the
    // tail is 0011103.
    EXPECT_EQ(record->first, EngineCommandStart() + L"1024x768-0011103");
    EXPECT_EQ(record->second, L"1") << "the engine's window is shown normal and activated";
    EXPECT_FALSE(module.WaitExit(500).has_value()) << "the module ended while the engine runs";
    EXPECT_TRUE(test::WindowsOfProcess(module.id(), true).empty()) << "run mode shows no window";
    ReleaseEngine();
    EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value()) << "the module outlived the engine";
  }
}

// Task Manager, or the system, ends the module while the engine runs: the engine goes with it.
TEST_F(Module, RunModeEndedFromOutsideLeavesNoEngine) {
  test::Process module = test::StartModule(L"/s");
  ASSERT_TRUE(module.started());
  // The record proves that the engine is past its start, so the child looked up next is there and
  // running when the module is ended.
  ASSERT_TRUE(WaitForEngineRecord(kDeadlineMs).has_value()) << test::DescribeProcess(module);
  const std::vector<DWORD> children = test::ChildProcessIds(module.id(), L"Ulvo.exe");
  ASSERT_EQ(children.size(), 1u);
  // Opened while the engine still runs: the handle stays tied to this process even after it ends,
  // whereas a bare id could by then belong to another one.
  test::Process engine = test::OpenProcessToWatch(children.front());
  ASSERT_TRUE(engine.started());

  ASSERT_TRUE(test::TerminateFromOutside(module.id()));
  ASSERT_TRUE(module.WaitExit(kDeadlineMs).has_value());
  // The release event is still unset here, so the engine cannot have ended by being let go.
  // TearDown sets it afterwards, which also frees an engine that did outlive the module.
  EXPECT_TRUE(engine.WaitExit(kDeadlineMs).has_value()) << "the engine outlived its module";
}

// Windows or a management tool may run the screensaver inside a job of its own: it still starts
// the engine and waits for it, whether or not the engine can be put in a job of the module's.
TEST_F(Module, RunModeInsideAJobStillStartsAndWaitsForTheEngine) {
  const win::UniqueHandle outer(CreateJobObjectW(nullptr, nullptr));
  ASSERT_TRUE(outer);
  // Nothing started here outlives the test.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ASSERT_TRUE(SetInformationJobObject(outer.get(), JobObjectExtendedLimitInformation, &limits,
                                      sizeof(limits)));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  std::wstring line = L"\"" + test::ModulePath() + L"\" /s";
  // Created suspended so that it is in the outer job before its first instruction. If it ran
  // earlier, it could start the engine outside that job, and the test would not cover the nested
  // case. The command line is passed from a std::wstring of its own because CreateProcessW may
  // write to that buffer.
  ASSERT_TRUE(CreateProcessW(test::ModulePath().c_str(), line.data(), nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED, nullptr, nullptr, &startup, &info));
  win::UniqueHandle thread(info.hThread);
  test::Process module(info.hProcess, info.dwProcessId);
  ASSERT_TRUE(AssignProcessToJobObject(outer.get(), info.hProcess));
  ResumeThread(thread.get());

  ASSERT_TRUE(WaitForEngineRecord(kDeadlineMs).has_value()) << test::DescribeProcess(module);
  EXPECT_FALSE(module.WaitExit(500).has_value()) << "the module ended while the engine runs";
  ReleaseEngine();
  EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value()) << "the module outlived the engine";
}

TEST_F(Module, RunModeWithDesktopSizeUsesTheScreen) {
  test::StoreSetting(L"UseDesktopSettings", L"1");
  // A size that must not reach the engine: UseDesktopSettings has to win over the stored mode.
  test::StoreSetting(L"VideoMode", L"1600x1200");
  // Released before the start, so the engine writes its record and ends without being held. The
  // record is a file and can still be read after that.
  ReleaseEngine();
  test::Process module = test::StartModule(L"");
  const auto record = WaitForEngineRecord(kDeadlineMs);
  ASSERT_TRUE(record.has_value()) << test::DescribeProcess(module);
  const std::wstring screen = std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x" +
                              std::to_wstring(GetSystemMetrics(SM_CYSCREEN));
  // No flag or volume is stored in this test, so the tail is that of the defaults: flags 101100,
  // then volume 10.
  EXPECT_EQ(record->first, EngineCommandStart() + screen + L"-10110010");
  EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value());
}

TEST_F(Module, ArgumentsSelectTheMode) {
  struct Case {
    const wchar_t* arguments;
    enum { Runs, Configures, EndsQuietly } outcome;
  };
  const Case cases[] = {
      {L"/S", Case::Runs},
      {L"", Case::Runs},
      {L"-s", Case::Runs},
      {L"/x", Case::Runs},
      {L"/c", Case::Configures},
      {L"/C", Case::Configures},
      {L"/c:1234", Case::Configures},
      {L"/configure", Case::Configures},
      {L"/p 1234", Case::EndsQuietly},
      {L"/P 1234", Case::EndsQuietly},
      {L"/p", Case::EndsQuietly},
      {L"/a", Case::EndsQuietly},
      {L"/A 1234", Case::EndsQuietly},
  };
  // One release serves all the rounds, as the event is manual-reset and nothing in this test
  // resets it.
  ReleaseEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
    DeleteFileW(recordPath_.c_str());
    test::Process module = test::StartModule(c.arguments);
    ASSERT_TRUE(module.started());
    switch (c.outcome) {
      case Case::Runs:
        EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value());
        // Checked after the module's end, not before: the module waits for the engine, which
        // writes its record before it ends, so the file must exist by now. The same order makes
        // the checks for no engine reliable in the other cases.
        EXPECT_TRUE(EngineStarted());
        break;
      case Case::Configures: {
        HWND form = test::WaitForWindow(module.id(), L"", kDeadlineMs);
        ASSERT_NE(form, nullptr) << "the configuration window was not shown";
        EXPECT_EQ(test::WindowText(form), kAppTitle);
        PostMessageW(form, WM_CLOSE, 0, 0);
        EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value())
            << "closing the window must end the program";
        EXPECT_FALSE(EngineStarted());
        break;
      }
      case Case::EndsQuietly: {
        // NoWindow refuses whatever it is given, so a single visible window seen before the end
        // sets strayWindow.
        const test::WatchedEnd end = test::WaitEndWatchingWindows(module, test::NoWindow);
        EXPECT_TRUE(end.ended);
        EXPECT_FALSE(end.strayWindow) << "nothing may be shown";
        EXPECT_FALSE(EngineStarted());
        break;
      }
    }
  }
}

TEST_F(Module, SecondInstanceEndsAtOnceWhileTheFirstRuns) {
  test::Process first = test::StartModule(L"/c");
  // Waiting for the window settles which instance is the first. A second one started sooner could
  // win the race and make the outcome a matter of chance.
  HWND form = test::WaitForWindow(first.id(), L"", kDeadlineMs);
  ASSERT_NE(form, nullptr);
  // Windows may start the same module under another name, such as its short 8.3 name.
  const std::wstring copy = test::TestOutputDir() + L"\\HALVOR~1.SCR";
  // The last argument lets the copy replace one left by an earlier run. The copy has the same
  // content under another path, so an instance check based on the file's name would miss it.
  ASSERT_TRUE(CopyFileW(test::ModulePath().c_str(), copy.c_str(), FALSE));
  struct Case {
    std::wstring path;
    const wchar_t* arguments;
  };
  const Case cases[] = {{test::ModulePath(), L"/c"},
                        {test::ModulePath(), L"/s"},
                        {test::ModulePath(), L"/p"},
                        {copy, L"/c"},
                        {copy, L"/s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "second instance " << c.path << " " << c.arguments);
    test::Process second = test::StartProgram(c.path, c.arguments);
    ASSERT_TRUE(second.started());
    const test::WatchedEnd end = test::WaitEndWatchingWindows(second, test::NoWindow);
    EXPECT_TRUE(end.ended);
    EXPECT_FALSE(end.strayWindow);
    EXPECT_FALSE(EngineStarted());
  }
  // The later starts must leave the first instance alone, not take over from it.
  EXPECT_FALSE(first.WaitExit(0).has_value());
  PostMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_TRUE(first.WaitExit(kDeadlineMs).has_value());
  DeleteFileW(copy.c_str());
}

TEST_F(Module, MarkThatCannotBeMadeDoesNotStopTheScreensaver) {
  struct Case {
    const char* name;
    // Returns a handle that the caller owns. The name stays taken for as long as that handle is
    // open.
    std::function<HANDLE()> takeName;
    bool runs;
  };
  const Case cases[] = {
      // CreateMutex fails with ERROR_INVALID_HANDLE when another kind of object has the name.
      {"the name taken by an event",
       [] { return CreateEventW(nullptr, TRUE, FALSE, kInstanceMarkName); }, true},
      {"the name taken by a semaphore",
       [] { return CreateSemaphoreW(nullptr, 0, 1, kInstanceMarkName); }, true},
      // A mark that this program may not open belongs to an instance running under another
      // account: that still counts as another instance.
      {"a mark this program may not open",
       [] {
         // An access list with no entries grants access to nobody, whereas a missing list would
         // grant it to everybody. The list and the descriptor are linked by pointers, so both must
         // stay in scope until CreateMutexW has read them.
         ACL empty;
         SECURITY_DESCRIPTOR descriptor;
         SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &descriptor, FALSE};
         if (!InitializeAcl(&empty, sizeof(empty), ACL_REVISION) ||
             !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
             !SetSecurityDescriptorDacl(&descriptor, TRUE, &empty, FALSE)) {
           // A null handle makes the check on `taken` fail, so the case cannot pass with a mark
           // that is open to the module.
           return HANDLE{};
         }
         return CreateMutexW(&attributes, FALSE, kInstanceMarkName);
       },
       false},
  };
  ReleaseEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(recordPath_.c_str());
    // Held for the whole round and closed at its end. The name is then free again, which the next
    // case needs to create a different kind of object under it.
    const win::UniqueHandle taken(c.takeName());
    ASSERT_TRUE(taken) << "the name could not be taken: error " << GetLastError();
    test::Process module;
    // An ASSERT inside Start returns from Start alone; the wrapper is what stops this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(Start(module, L"/s"));
    if (c.runs) {
      EXPECT_TRUE(WaitForEngineRecord(kDeadlineMs).has_value())
          << "the engine was not started; " << test::DescribeProcess(module);
      EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value());
    } else {
      const test::WatchedEnd end = test::WaitEndWatchingWindows(module, test::NoWindow);
      EXPECT_TRUE(end.ended);
      EXPECT_FALSE(end.strayWindow);
      EXPECT_FALSE(EngineStarted());
    }
  }
}

TEST_F(Module, MissingEngineIsReportedOnceAndTheModuleEnds) {
  test::StoreSetting(L"Root", test::FakeEngineDir() + L"\\no such folder");
  test::Process module = test::StartModule(L"/s");
  HWND box = test::WaitForWindow(module.id(), kDialogClass, kDeadlineMs);
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(test::WindowText(box), kAppTitle);
  EXPECT_EQ(test::MessageBoxText(box), kEngineMissingText);
  test::PressMessageBoxOk(box);
  // The box may stay visible for a moment after OK is pressed, so it is allowed by its handle. A
  // second message would be a window with another handle and would count as stray.
  const test::WatchedEnd end =
      test::WaitEndWatchingWindows(module, [box](HWND window) { return window == box; });
  EXPECT_TRUE(end.ended);
  EXPECT_FALSE(end.strayWindow);
}

TEST_F(Module, EngineThatCannotStartIsReportedWithItsPathAndReason) {
  const std::wstring base = test::TestOutputDir() + L"\\unstartable";
  struct Case {
    const char* name;
    std::wstring root;
    // Puts something that cannot be run at the engine's path and tells whether that worked.
    std::function<bool(const std::wstring& engine)> prepare;
  };
  const Case cases[] = {
      {"a folder named Ulvo.exe", base + L"-folder",
       [](const std::wstring& engine) {
         // A folder left by a run that stopped early will do just as well.
         return CreateDirectoryW(engine.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
       }},
      {"a text file named Ulvo.exe", base + L"-text",
       [](const std::wstring& engine) {
         // The file is closed when the lambda returns, before the module starts. Were it still
         // open without sharing, the start could fail for that reason and not because of the
         // content.
         const win::UniqueFile file(
             CreateFileW(engine.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
         const char text[] = "not a program\r\n";
         DWORD written = 0;
         return file && WriteFile(file.get(), text, sizeof(text) - 1, &written, nullptr);
       }},
      {"a path past the limit of 260 characters", base + L"-long\\" + std::wstring(250, L'x'),
       [](const std::wstring&) { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring engine = c.root + L"\\Ulvo.exe";
    CreateDirectoryW(c.root.c_str(), nullptr);  // the long root cannot be made, nor started
    ASSERT_TRUE(c.prepare(engine));
    test::StoreSetting(L"Root", c.root);
    test::Process module = test::StartModule(L"/s");
    HWND box = test::WaitForWindow(module.id(), kDialogClass, kDeadlineMs);
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(test::WindowText(box), kAppTitle);
    const std::wstring text = test::MessageBoxText(box);
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the message.
    EXPECT_EQ(text.rfind(kEngineStartFailedText, 0), 0u) << "says what failed";
    // A long path is shortened in the middle, as a path cannot wrap.
    const std::wstring shown = ShortenPathInMiddle(engine, kShownPathMaxLength);
    EXPECT_NE(text.find(L"\r\n" + shown + L"\r\n"), std::wstring::npos) << "names the engine";
    // The two line breaks around the path take 4 of the 8 extra characters, so they cannot satisfy
    // this by themselves: at least 5 more characters of other text are needed.
    EXPECT_GT(text.size(), std::wstring(kEngineStartFailedText).size() + shown.size() + 8)
        << "gives the system's reason";
    EXPECT_TRUE(test::MessageBoxHasIcon(box));
    RECT boxRect = {};
    ASSERT_TRUE(GetWindowRect(box, &boxRect));
    MONITORINFO monitor = {};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_TRUE(boxRect.left >= monitor.rcWork.left && boxRect.right <= monitor.rcWork.right &&
                boxRect.top >= monitor.rcWork.top && boxRect.bottom <= monitor.rcWork.bottom)
        << "the box (" << boxRect.right - boxRect.left << "x" << boxRect.bottom - boxRect.top
        << " at " << boxRect.left << "," << boxRect.top << ") must fit the screen's work area ("
        << monitor.rcWork.right - monitor.rcWork.left << "x"
        << monitor.rcWork.bottom - monitor.rcWork.top << ")";
    test::PressMessageBoxOk(box);
    const test::WatchedEnd end =
        test::WaitEndWatchingWindows(module, [box](HWND window) { return window == box; });
    EXPECT_TRUE(end.ended) << "OK ends the module";
    EXPECT_FALSE(end.strayWindow) << "exactly one message";
    EXPECT_FALSE(EngineStarted());
    // The engine's path is a folder in one case and a file in another, so both calls are made and
    // the one that does not fit just fails. They come before the root's removal, which works only
    // on an empty folder.
    RemoveDirectoryW(engine.c_str());
    DeleteFileW(engine.c_str());
    RemoveDirectoryW(c.root.c_str());
  }
}

TEST_F(Module, QuotedRootCannotRedirectTheEngine) {
  // The path that runs is the root plus the engine name, whatever the root holds.
  test::StoreSetting(L"Root", test::FakeEngineDir() + L"\\Ulvo.exe\" \"x");
  test::Process module = test::StartModule(L"/s");
  const std::optional<DWORD> exit = test::WaitFor(kDeadlineMs, [&] {
    // The test does not fix which message appears, so OK is pressed on whatever is shown until the
    // module ends.
    for (HWND window : test::WindowsOfProcess(module.id(), true)) test::PressMessageBoxOk(window);
    return module.WaitExit(0);
  });
  EXPECT_TRUE(exit.has_value());
  EXPECT_FALSE(EngineStarted());
}

TEST_F(Module, MissingInstallRootStopsEveryMode) {
  for (const wchar_t* arguments : {L"/s", L"", L"/p", L"/a", L"/c"}) {
    SCOPED_TRACE(testing::Message() << "arguments \"" << arguments << "\"");
    // Removes the Root that SetUp stored, along with whatever the round before left.
    test::DeleteSettingsKey();
    test::StoreSetting(L"Root", L"");
    test::StoreSetting(L"SFX", L"0");
    // Taken after the settings are stored and compared once the module has ended, so a value that
    // it added, changed or deleted shows up. SFX gives the comparison a value besides Root.
    const auto before = test::SettingsKeyValues();
    test::Process module = test::StartModule(arguments);
    HWND box = test::WaitForWindow(module.id(), kDialogClass, kDeadlineMs);
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(test::WindowText(box), kAppTitle);
    EXPECT_EQ(test::MessageBoxText(box), kMissingInstallText);
    EXPECT_FALSE(test::MessageBoxHasIcon(box));
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr) << "the message has an OK button only";
    // Looked at while the box is still open: a configuration window shown behind it in the /c
    // round would be caught here.
    for (HWND window : test::WindowsOfProcess(module.id(), true)) {
      EXPECT_EQ(test::ClassName(window), kDialogClass) << "only the message may be shown";
    }
    test::PressMessageBoxOk(box);
    EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value());
    // The release event is unset in this test, but a started engine would still be noticed, as it
    // writes its record without waiting for the event.
    EXPECT_FALSE(EngineStarted());
    EXPECT_EQ(test::SettingsKeyValues(), before);
  }
}

}  // namespace
}  // namespace halvorine
