// The module in run mode with the reference engine: the saved settings reach a full-screen show,
// and a key press ends the engine and then the module.
#include <gtest/gtest.h>

#include <string>

#include "engine/contract/ulvo_contract.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

constexpr DWORD kDeadlineMs = 30000;

// The engine's window, whichever process owns it.
HWND FindEngineWindow(DWORD timeoutMs) {
  return test::WaitFor(timeoutMs, []() -> HWND {
    HWND window = FindWindowW(ulvo::kEngineWindowClass, nullptr);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
  });
}

TEST(ModuleWithEngine, SavedSettingsShowFullScreenAndAKeyEndsBoth) {
  test::DeleteSettingsKey();
  test::StoreSetting(L"Root", test::EngineDir());
  test::StoreSetting(L"VideoMode", L"1024x768");
  test::StoreSetting(L"LowCPUusage", L"1");
  test::StoreSetting(L"Blur", L"1");
  test::StoreSetting(L"SFX", L"0");

  test::Process module = test::StartModule(L"/s");
  ASSERT_TRUE(module.started());
  HWND engine = FindEngineWindow(kDeadlineMs);
  ASSERT_NE(engine, nullptr) << "the engine's window did not appear";
  DWORD engineProcess = 0;
  GetWindowThreadProcessId(engine, &engineProcess);
  EXPECT_NE(engineProcess, module.id());
  RECT rect = {};
  GetWindowRect(engine, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_FALSE(module.WaitExit(500).has_value()) << "the module must wait while the engine runs";

  ASSERT_TRUE(test::SendKeyPress(engine, VK_SPACE));
  EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value()) << "the module outlived the engine";
  EXPECT_FALSE(IsWindow(engine));
  test::DeleteSettingsKey();
}

// Task Manager, or the system, ends the module while the show runs: the engine goes with it.
TEST(ModuleWithEngine, ModuleEndedFromOutsideLeavesNoEngine) {
  test::DeleteSettingsKey();
  test::StoreSetting(L"Root", test::EngineDir());
  test::StoreSetting(L"VideoMode", L"640x480");
  test::StoreSetting(L"SFX", L"0");

  test::Process module = test::StartModule(L"/s");
  ASSERT_TRUE(module.started());
  HWND window = FindEngineWindow(kDeadlineMs);
  ASSERT_NE(window, nullptr) << "the engine's window did not appear";
  DWORD engineId = 0;
  GetWindowThreadProcessId(window, &engineId);
  test::Process engine = test::OpenProcessToWatch(engineId);
  ASSERT_TRUE(engine.started());

  ASSERT_TRUE(test::TerminateFromOutside(module.id()));
  ASSERT_TRUE(module.WaitExit(kDeadlineMs).has_value());
  EXPECT_TRUE(engine.WaitExit(kDeadlineMs).has_value()) << "the engine outlived its module";
  test::DeleteSettingsKey();
}

}  // namespace
}  // namespace halvorine
