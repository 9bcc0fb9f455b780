// The module started as a program under Wine, with the fixture engine installed under Root.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/win_handles.h"
#include "tests/win/test_support_win.h"

namespace halvorine::test {

inline constexpr DWORD kDeadlineMs = 20000;
inline constexpr wchar_t kDialogClass[] = L"#32770";

// How a process ended while its visible windows were watched.
struct WatchedEnd {
  bool ended = false;
  bool strayWindow = false;  // a window that `allowed` refused was seen meanwhile
};

// Waits for the process to end, looking at its visible windows all the while.
inline WatchedEnd WaitEndWatchingWindows(const Process& process,
                                         const std::function<bool(HWND)>& allowed) {
  WatchedEnd watched;
  watched.ended = WaitFor(kDeadlineMs, [&] {
    for (HWND window : WindowsOfProcess(process.id(), true)) {
      watched.strayWindow = watched.strayWindow || !allowed(window);
    }
    return process.WaitExit(0).has_value();
  });
  return watched;
}

// What a module is doing, for a failure message: still running and what it shows, or its end.
inline std::string DescribeProcess(const Process& process) {
  if (const std::optional<DWORD> code = process.WaitExit(0)) {
    return "it has ended with exit code " + std::to_string(*code);
  }
  std::string text = "it is still running, showing:";
  for (HWND window : WindowsOfProcess(process.id(), true)) {
    std::wstring shown = ClassName(window) + L" \"" + WindowText(window) + L"\"";
    if (ClassName(window) == kDialogClass) shown += L": " + MessageBoxText(window);
    text += " [" + std::string(shown.begin(), shown.end()) + "]";
  }
  return text;
}

// For WaitEndWatchingWindows: nothing may be shown.
inline bool NoWindow(HWND) { return false; }

// Starts the module with the fixture engine installed under Root and empty settings keys.
class Module : public testing::Test {
 protected:
  void SetUp() override {
    DeleteAllSettings();
    StoreSetting(L"Root", FakeEngineDir());
    recordPath_ = TempFilePath(L"engine-record");
    DeleteFileW(recordPath_.c_str());
    releaseName_ = L"HalvorineTestRelease" + std::to_wstring(GetTickCount64());
    release_.reset(CreateEventW(nullptr, TRUE, FALSE, releaseName_.c_str()));
    SetEnvironmentVariableW(L"FAKE_ENGINE_RECORD", recordPath_.c_str());
    SetEnvironmentVariableW(L"FAKE_ENGINE_RELEASE", releaseName_.c_str());
    SetEnvironmentVariableW(L"FAKE_ENGINE_EXIT_CODE", nullptr);
  }

  void TearDown() override {
    SetEvent(release_.get());  // no fixture engine outlives its test
    DeleteFileW(recordPath_.c_str());
    DeleteAllSettings();
  }

  static void DeleteAllSettings() {
    for (Layer layer : {Layer::Machine, Layer::User, Layer::MachinePolicy, Layer::UserPolicy}) {
      DeleteSettingsKey(layer);
    }
  }

  // The fixture engine's record: its command line and its start-up show state.
  std::optional<std::pair<std::wstring, std::wstring>> WaitForEngineRecord(DWORD timeoutMs) {
    using Record = std::optional<std::pair<std::wstring, std::wstring>>;
    return WaitFor(timeoutMs, [&]() -> Record {
      const std::optional<std::wstring> text = ReadTextFile(recordPath_);
      if (!text) return std::nullopt;
      const size_t first = text->find(L'\n');
      const size_t second = text->find(L'\n', first + 1);
      return std::pair(text->substr(0, first), text->substr(first + 1, second - first - 1));
    });
  }

  bool EngineStarted() { return ReadTextFile(recordPath_).has_value(); }

  // Starts the module into `module`, whose earlier process must have ended: one still running
  // holds the single-instance mark, so the new one would end without a word and the test would
  // fail later and elsewhere. Use with ASSERT_NO_FATAL_FAILURE.
  static void Start(Process& module, const std::wstring& arguments) {
    ASSERT_FALSE(module.started() && !module.WaitExit(0).has_value())
        << "the module started before still runs; " << DescribeProcess(module);
    module = StartModule(arguments);
    ASSERT_TRUE(module.started());
  }

  // Lets the fixture engine end as soon as it has written its record.
  void ReleaseEngine() { SetEvent(release_.get()); }

  std::wstring EngineCommandStart() { return L"\"" + FakeEngineDir() + L"\\Ulvo.exe\" /s"; }

  std::wstring recordPath_;
  std::wstring releaseName_;
  win::UniqueHandle release_;
};

}  // namespace halvorine::test
