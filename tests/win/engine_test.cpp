// The engine under Wine: its full-screen window, what ends it, its refusal of a bad command line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/win_handles.h"
#include "engine/contract/ulvo_contract.h"
#include "harness/engine_win.h"
#include "harness/monitors_win.h"
#include "tests/win/test_support_win.h"

namespace ulvo {
namespace {

using halvorine::test::EnginePath;
using halvorine::test::EngineStats;
using halvorine::test::RunningEngine;
using halvorine::test::TakeEngineStats;
using halvorine::test::VirtualScreenRect;

constexpr DWORD kDeadlineMs = 20000;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Records the windows a process creates, from before its first instruction to its exit.
// Out-of-context events arrive through this thread's message queue.
class WindowCreationWatch {
 public:
  explicit WindowCreationWatch(DWORD processId) {
    created_.clear();
    hook_ = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, OnEvent, processId,
                            0, WINEVENT_OUTOFCONTEXT);
  }
  ~WindowCreationWatch() {
    if (hook_ != nullptr) UnhookWinEvent(hook_);
  }
  bool Active() const { return hook_ != nullptr; }

  // Pumps messages until the handle is signalled or the time (with the allowance) is up.
  static bool PumpUntil(HANDLE handle, DWORD timeoutMs) {
    const halvorine::test::Deadline deadline(timeoutMs);
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      if (deadline.Passed()) return false;
      const DWORD woken =
          MsgWaitForMultipleObjects(1, &handle, FALSE, deadline.RemainingMs(), QS_ALLINPUT);
      if (woken == WAIT_OBJECT_0) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return true;
      }
    }
  }

  static const std::vector<HWND>& Created() { return created_; }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD) {
    if (object == OBJID_WINDOW && window != nullptr) created_.push_back(window);
  }

  static inline std::vector<HWND> created_;
  HWINEVENTHOOK hook_ = nullptr;
};

struct Started {
  halvorine::win::ProcessHandles handles;
  halvorine::win::UniqueHandle errorRead;
};

// Starts the engine suspended with exactly `commandLine`, its standard error into a pipe.
Started StartSuspended(const std::wstring& commandLine) {
  Started started;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  halvorine::win::UniqueHandle errorWrite;
  if (!CreatePipe(started.errorRead.put(), errorWrite.put(), &inherit, 1 << 16)) return started;
  SetHandleInformation(started.errorRead.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = errorWrite.get();
  std::wstring mutableLine = commandLine;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(EnginePath().c_str(), mutableLine.data(), nullptr, nullptr, TRUE,
                     CREATE_SUSPENDED, nullptr, nullptr, &startup, &info)) {
    started.handles = halvorine::win::ProcessHandles::Adopt(info);
  }
  return started;
}

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[512];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0)
    text.append(buffer, read);
  return text;
}

bool HasEngineWindow(const std::vector<HWND>& windows) {
  for (HWND window : windows) {
    wchar_t name[64] = L"";
    if (GetClassNameW(window, name, 64) > 0 && std::wstring(name) == kEngineWindowClass)
      return true;
  }
  return false;
}

RunningEngine StartEngine(const std::wstring& tail) {
  return halvorine::test::StartEngine(EnginePath(), L"/s" + tail, kDeadlineMs);
}

// Started with its statistics file asked for at `stats`, which holds nothing older.
RunningEngine StartEngineWritingStats(const std::wstring& tail, const std::wstring& stats) {
  DeleteFileW(stats.c_str());
  SetEnvironmentVariableW(kStatsFileVariable, stats.c_str());
  RunningEngine engine = StartEngine(tail);
  SetEnvironmentVariableW(kStatsFileVariable, nullptr);
  return engine;
}

TEST(Engine, GoodCommandLinesShowATopmostWindowOverEveryMonitorUntilAKey) {
  const std::wstring tails[] = {
      L"800x600-10110010",   // the defaults, sounds on at full volume
      L"640x480-0000000",    // nothing on
      L"1600x1200-1111115",  // everything on
      L"1x1-0101100",        // the smallest frame
      L"1280x1024-0010011",  // the screen's own size, sounds at volume 1
      L"16384x1-1111110",    // larger than the screen, and very wide
  };
  const RECT screen = VirtualScreenRect();
  for (const std::wstring& tail : tails) {
    SCOPED_TRACE(Narrow(tail));
    RunningEngine engine = StartEngine(tail);
    ASSERT_TRUE(engine.process.started());
    ASSERT_NE(engine.window, nullptr) << "no visible engine window";
    RECT rect{};
    GetWindowRect(engine.window, &rect);
    EXPECT_TRUE(EqualRect(&rect, &screen))
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    const LONG_PTR style = GetWindowLongPtrW(engine.window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(engine.window, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(engine.process.WaitExit(0), std::nullopt) << "the engine ended by itself";

    PostMessageW(engine.window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
  }
}

TEST(Engine, EndsWithExitCodeZeroOnEveryKindOfUserInput) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {
      {"key", WM_KEYDOWN, 'A'},
      {"system key", WM_SYSKEYDOWN, VK_MENU},
      {"left button", WM_LBUTTONDOWN, MK_LBUTTON},
      {"right button", WM_RBUTTONDOWN, MK_RBUTTON},
      {"middle button", WM_MBUTTONDOWN, MK_MBUTTON},
      {"extra button", WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1)},
      {"close", WM_CLOSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningEngine engine = StartEngine(L"640x480-1001000");
    ASSERT_NE(engine.window, nullptr);
    PostMessageW(engine.window, c.message, c.wParam, MAKELPARAM(10, 10));
    EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
  }
}

// A show that ended by itself must be told from one a user ended: the engine says why on standard
// error.
TEST(Engine, SaysOnStandardErrorWhyTheShowEnded) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    const char* why;
  };
  const Case cases[] = {
      {"key", WM_KEYDOWN, 'A', "the show ends: a key"},
      {"button", WM_LBUTTONDOWN, MK_LBUTTON, "the show ends: a mouse button"},
      {"close", WM_CLOSE, 0, "the show ends: its window was closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Started engine = StartSuspended(L"\"" + EnginePath() + L"\" /s640x480-1001000");
    ASSERT_TRUE(engine.handles.process);
    ResumeThread(engine.handles.thread.get());
    const HWND window =
        halvorine::test::WaitForWindow(engine.handles.id, kEngineWindowClass, kDeadlineMs);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, c.message, c.wParam, MAKELPARAM(10, 10));
    const HANDLE process = engine.handles.process.get();
    const halvorine::test::Deadline deadline(kDeadlineMs);
    if (WaitForSingleObject(process, deadline.RemainingMs()) != WAIT_OBJECT_0) {
      TerminateProcess(process, 1);
      FAIL() << "the engine did not end";
    }
    const std::string message = ReadAll(engine.errorRead.get());
    EXPECT_NE(message.find(c.why), std::string::npos) << message;
    // Once: the first end is the one that counts.
    EXPECT_EQ(message.find("the show ends"), message.rfind("the show ends")) << message;
  }
}

// Logging off or shutting down: the engine agrees at once and leaves cleanly when the session
// ends, and shows on when the end was called off.
TEST(Engine, EndOfSessionEndsItWithExitCodeZero) {
  struct Case {
    const char* name;
    BOOL sessionEnds;
    DWORD reason;  // ENDSESSION_* bits, which do not fit a 32-bit LPARAM's sign
  };
  const Case cases[] = {
      {"log off", TRUE, ENDSESSION_LOGOFF},
      {"shut down", TRUE, 0},
      {"called off", FALSE, ENDSESSION_LOGOFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningEngine engine = StartEngine(L"640x480-1001000");
    ASSERT_NE(engine.window, nullptr);
    DWORD_PTR answer = FALSE;
    // Sent as the system sends it; the time-out only keeps a hung engine from hanging the test.
    ASSERT_NE(
        SendMessageTimeoutW(engine.window, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(c.reason),
                            SMTO_NORMAL, halvorine::test::Allowance(kDeadlineMs), &answer),
        0);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the engine must not hold up the session";
    SendMessageTimeoutW(engine.window, WM_ENDSESSION, c.sessionEnds, static_cast<LPARAM>(c.reason),
                        SMTO_NORMAL, halvorine::test::Allowance(kDeadlineMs), nullptr);
    if (c.sessionEnds) {
      EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
    } else {
      EXPECT_EQ(engine.process.WaitExit(500), std::nullopt) << "the show must go on";
      PostMessageW(engine.window, WM_CLOSE, 0, 0);
      EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
    }
  }
}

TEST(Engine, EndsOnARealKeyPress) {
  RunningEngine engine = StartEngine(L"640x480-1001000");
  ASSERT_NE(engine.window, nullptr);
  ASSERT_TRUE(halvorine::test::SendKeyPress(engine.window, VK_SHIFT));
  EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
}

TEST(Engine, MouseJitterIsIgnoredAndARealMoveEndsIt) {
  RunningEngine engine = StartEngine(L"800x600-1011010");
  ASSERT_NE(engine.window, nullptr);
  // Start where the pointer really is, so moves the system reports agree with ours.
  POINT at{};
  GetCursorPos(&at);
  auto move = [&](int dx, int dy) {
    // Sent, not posted: when it returns, the engine has handled the move.
    SendMessageW(engine.window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x + dx, at.y + dy));
  };
  const POINT jitter[] = {{0, 0}, {3, -2}, {-4, 4}, {4, -4}, {0, 0}};
  for (const POINT& d : jitter) move(d.x, d.y);
  // A move is judged once the system has answered the engine's round trips, in milliseconds here.
  EXPECT_EQ(engine.process.WaitExit(500), std::nullopt) << "jitter ended the show";
  move(0, 12);
  EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
}

TEST(Engine, MalformedCommandLinesExitNonZeroWithoutEverMakingAWindow) {
  const std::wstring quoted = L"\"" + EnginePath() + L"\"";
  struct Case {
    std::wstring line;
    std::string reason;  // part of the message on standard error
  };
  const std::vector<Case> cases = {
      {quoted, "\" /s\""},
      {quoted + L" /s800x600", "\"-\""},
      {quoted + L" /s800x600-1011001x", "unexpected text"},
      {quoted + L" /s800x600-2011001", "FPS flag must be 0 or 1"},
      {quoted + L" /s800x600-10110011", "above 10"},
      {quoted + L" /s0x600-1011001", "not between 1 and 16384"},
      {quoted + L" /p", "\" /s\""},
      {EnginePath() + L" /s800x600-10110010", "double quotes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.line));
    Started engine = StartSuspended(c.line);
    ASSERT_TRUE(engine.handles.process);
    const HANDLE process = engine.handles.process.get();
    std::optional<DWORD> exitCode;
    {
      WindowCreationWatch watch(engine.handles.id);
      ASSERT_TRUE(watch.Active());
      ResumeThread(engine.handles.thread.get());
      if (WindowCreationWatch::PumpUntil(process, kDeadlineMs)) {
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        exitCode = code;
      } else {
        TerminateProcess(process, 1);
      }
      EXPECT_TRUE(WindowCreationWatch::Created().empty())
          << WindowCreationWatch::Created().size() << " window(s) created";
    }
    EXPECT_EQ(exitCode, std::optional<DWORD>(kExitBadCommandLine));
    const std::string message = ReadAll(engine.errorRead.get());
    EXPECT_NE(message.find("bad command line"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

// The watch above can see windows: a good command line's window is seen being created.
TEST(Engine, WindowCreationWatchSeesTheEngineWindow) {
  Started engine = StartSuspended(L"\"" + EnginePath() + L"\" /s320x240-0000000");
  ASSERT_TRUE(engine.handles.process);
  const HANDLE process = engine.handles.process.get();
  {
    WindowCreationWatch watch(engine.handles.id);
    ASSERT_TRUE(watch.Active());
    ResumeThread(engine.handles.thread.get());
    const HWND window =
        halvorine::test::WaitForWindow(engine.handles.id, kEngineWindowClass, kDeadlineMs);
    ASSERT_NE(window, nullptr);
    // Let the events queued so far arrive.
    EXPECT_TRUE(halvorine::test::WaitFor(kDeadlineMs, [&] {
      WindowCreationWatch::PumpUntil(process, 0);
      return HasEngineWindow(WindowCreationWatch::Created());
    }));
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  EXPECT_EQ(WaitForSingleObject(process, halvorine::test::Deadline(kDeadlineMs).RemainingMs()),
            WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  EXPECT_EQ(code, 0u);
}

TEST(Engine, WritesFrameStatisticsWhenAsked) {
  const std::wstring stats = halvorine::test::TempFilePath(L"engine-stats");
  RunningEngine engine = StartEngineWritingStats(L"320x240-0100000", stats);
  ASSERT_NE(engine.window, nullptr);
  PostMessageW(engine.window, WM_CLOSE, 0, 0);
  ASSERT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));

  const std::optional<EngineStats> read = TakeEngineStats(stats);
  ASSERT_TRUE(read.has_value());
  EXPECT_GE(read->seconds, 0.0);
}

// A mode far larger than the screen is drawn at the screen's size: the first frame shows up
// while the test waits, and a key ends the show as for any other mode.
TEST(Engine, HugeModeDrawsAFirstFrameAndEndsOnAKey) {
  const std::wstring stats = halvorine::test::TempFilePath(L"engine-huge-stats");
  RunningEngine engine = StartEngineWritingStats(L"16384x16384-0000110", stats);
  ASSERT_NE(engine.window, nullptr);
  RECT rect{};
  GetWindowRect(engine.window, &rect);
  // The machine at the centre of the scene is never black once a frame is on the screen; the
  // back buffers start black.
  const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  const halvorine::win::WindowDc screen(nullptr);
  const COLORREF seen = halvorine::test::WaitFor(kDeadlineMs, [&]() -> COLORREF {
    const COLORREF pixel = GetPixel(screen.get(), centre.x, centre.y);
    return pixel == CLR_INVALID ? 0 : pixel;
  });
  EXPECT_NE(seen, 0u) << "nothing drawn at the centre of the screen";
  ASSERT_TRUE(halvorine::test::SendKeyPress(engine.window, VK_SPACE));
  EXPECT_EQ(engine.process.WaitExit(kDeadlineMs), std::optional<DWORD>(0));
  const std::optional<EngineStats> read = TakeEngineStats(stats);
  ASSERT_TRUE(read.has_value());
  EXPECT_GE(read->first, 0.0) << "no first frame";
}

}  // namespace
}  // namespace ulvo
