// The settings through the whole module: a user who may not write the machine's key keeps their
// own settings, and both refusing keeps the window open.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "common/app_texts.h"
#include "config_window/form1_layout.h"
#include "startup/failure_reports.h"
#include "tests/win/module_fixture.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

using test::kDeadlineMs;
using test::kDialogClass;
using test::Layer;

// The configuration window of a running module, driven from this process.
class ModuleSettings : public test::Module {
 protected:
  // The window of a new module in `module`; none when it could not be started.
  HWND OpenWindow(test::Process& module) {
    Start(module, L"/c");
    // A fatal assertion inside Start leaves Start alone, not this helper, so it has to be asked
    // for here. This method returns a window and so cannot use ASSERT itself: callers must check
    // the result for null before they touch the form.
    if (HasFatalFailure()) return nullptr;
    const HWND form = test::WaitForWindow(module.id(), L"", kDeadlineMs);
    if (form != nullptr) {
      EXPECT_EQ(test::WindowText(form), kAppTitle);
    }
    return form;
  }
  // Finds the child by the id its Layout entry carries, so the tests keep no ids of their own.
  // GetDlgItem gives null when the form has no such child.
  static HWND Item(HWND form, Form1Control control) { return GetDlgItem(form, Layout(control).id); }
  static void Click(HWND form, Form1Control control) {
    // Sent, not posted: the call returns once the module has handled the click, so the next line
    // may already read the new state. This suits the check boxes; a button whose handler opens a
    // message box would hold the test here until that box closes.
    SendMessageW(Item(form, control), BM_CLICK, 0, 0);
  }
  static bool Checked(HWND form, Form1Control box) {
    return SendMessageW(Item(form, box), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  static void SetVolume(HWND form, int volume) {
    // Plays the part of the scroll bar, which tells its parent where the thumb was dropped: the
    // code goes in the low word, the position in the high word, the bar's handle in LPARAM. The
    // message does not move the bar by itself, so a later Volume() shows what the form made of it.
    SendMessageW(form, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, volume),
                 reinterpret_cast<LPARAM>(Item(form, Form1Control::VolumeBar)));
  }
  static int Volume(HWND form) {
    return static_cast<int>(SendMessageW(Item(form, Form1Control::VolumeBar), SBM_GETPOS, 0, 0));
  }
  static void SelectVideo(HWND form, int index) {
    // The index counts from 0 in the list's order: 2 is 1024x768 and 3 is 1280x960 in the tests
    // below. CB_SETCURSEL sends the parent no CBN_SELCHANGE, so the form gets no notice of this
    // choice.
    SendMessageW(Item(form, Form1Control::VideoList), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  static int VideoIndex(HWND form) {
    return static_cast<int>(SendMessageW(Item(form, Form1Control::VideoList), CB_GETCURSEL, 0, 0));
  }
  // Presses a push button that may end the module, so its click is posted, not sent.
  static void Press(HWND form, Form1Control button) {
    // Returns before the click is handled, so each caller goes on to wait for the module's end or
    // for a message box before it checks any result.
    PostMessageW(Item(form, button), BM_CLICK, 0, 0);
  }

  // Waits for the module to end, noting whether any message box was shown on the way.
  static bool EndsWithoutMessage(test::Process& module) {
    // The predicate tells which windows are allowed: the form, being of another class, passes, and
    // a window of the dialog class counts as stray.
    const test::WatchedEnd end = test::WaitEndWatchingWindows(
        module, [](HWND window) { return test::ClassName(window) != kDialogClass; });
    // A stray box is recorded as a failure but does not change the result, which says only whether
    // the module ended in time.
    EXPECT_FALSE(end.strayWindow) << "no message may be shown";
    return end.ended;
  }

  // Runs a new module in `module` and checks the engine's command line after its path.
  void ExpectRunModeSettings(test::Process& module, const std::wstring& settings) {
    // Must come before the wait for the module's exit below: a released engine ends once it has
    // written its record.
    ReleaseEngine();
    ASSERT_NO_FATAL_FAILURE(Start(module, L"/s"));
    const auto record = WaitForEngineRecord(kDeadlineMs);
    ASSERT_TRUE(record.has_value()) << "the engine was not started; "
                                    << test::DescribeProcess(module);
    // Compares the whole command line, so one wrong digit fails. The tail is the mode, a dash and
    // a row of digits; with 1280x960 and volume 4 it starts "1280x960-" and ends in 4.
    EXPECT_EQ(record->first, EngineCommandStart() + settings);
    EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value());
  }

  // Keeps the order in which SettingsKeyValues yields the values. The tests compare the whole
  // vector, so an expected list must be in that order, and a surplus name fails as surely as a
  // missing one.
  static std::vector<std::wstring> ValueNames(Layer layer) {
    std::vector<std::wstring> names;
    for (const auto& [name, value] : test::SettingsKeyValues(layer)) names.push_back(name);
    return names;
  }
};

TEST_F(ModuleSettings, UserWithoutRightsToTheMachineKeySavesSeesAndRunsTheirSettings) {
  test::StoreSetting(L"VideoMode", L"800x600");
  test::StoreSetting(L"SFX", L"1");
  test::StoreSetting(L"Volume", L"10");
  // Taken after the last value is stored and before the key is made read-only, so that any write
  // by the module shows up as a difference.
  const auto machineBefore = test::SettingsKeyValues();
  const test::ReadOnlyKey readOnly(Layer::Machine);
  // Without the refusal OK could save to the machine's key, and the test would say nothing about a
  // user without rights.
  ASSERT_TRUE(readOnly.applied());

  test::Process module;
  HWND form = OpenWindow(module);
  ASSERT_NE(form, nullptr);
  // A click toggles. SFX is stored as "1", so this turns sounds off; Blur is stored nowhere by
  // this test and is expected to be on after its click.
  Click(form, Form1Control::SoundsBox);
  Click(form, Form1Control::BlurBox);
  SetVolume(form, 4);
  SelectVideo(form, 3);
  Press(form, Form1Control::OkButton);
  ASSERT_TRUE(EndsWithoutMessage(module)) << "OK saved to the user's key and ends";

  EXPECT_EQ(test::SettingsKeyValues(), machineBefore) << "the machine's key is unchanged";
  const std::vector<std::wstring> nine = {L"Antialias",          L"Blur",      L"Comments",
                                          L"LowCPUusage",        L"SFX",       L"ShowFPS",
                                          L"UseDesktopSettings", L"VideoMode", L"Volume"};
  // Four settings were changed, yet all nine are stored: the save writes every free setting, not
  // just the edited ones.
  EXPECT_EQ(ValueNames(Layer::User), nine) << "the nine settings and never Root";

  // A new configuration window shows what this user saved.
  form = OpenWindow(module);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(Checked(form, Form1Control::SoundsBox));
  EXPECT_TRUE(Checked(form, Form1Control::BlurBox));
  EXPECT_EQ(Volume(form), 4);
  EXPECT_EQ(VideoIndex(form), 3);
  // The label gives the volume in tenths: 4 is shown as 40%.
  EXPECT_EQ(test::WindowText(Item(form, Form1Control::VolumeLabel)), L"Volume [40%]");
  Press(form, Form1Control::CancelButton);
  ASSERT_TRUE(EndsWithoutMessage(module));

  // And the screensaver hands them to the engine.
  ASSERT_NO_FATAL_FAILURE(ExpectRunModeSettings(module, L"1280x960-1001104"));
}

// The organisation sets blur and the mode for the computer: the window shows them greyed, and OK
// stores the other settings only, keeping every stored value of the locked ones for the day the
// policy goes.
TEST_F(ModuleSettings, LockedSettingsAreShownGreyedAndOkLeavesTheirStoredValues) {
  test::StoreSetting(L"Blur", L"0");
  test::StoreSetting(L"VideoMode", L"800x600");
  // Both stored values of Blur are "0" and the policy's is "1", so a ticked box can come from the
  // policy alone. The same holds for the mode, 800x600 against 1024x768.
  test::StoreSetting(L"Blur", L"0", Layer::User);
  test::StoreSetting(L"SFX", L"1", Layer::User);
  test::StoreSetting(L"Blur", L"1", Layer::MachinePolicy);
  test::StoreSetting(L"VideoMode", L"1024x768", Layer::MachinePolicy);
  const auto policyBefore = test::SettingsKeyValues(Layer::MachinePolicy);

  test::Process module;
  const HWND form = OpenWindow(module);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Checked(form, Form1Control::BlurBox));
  EXPECT_FALSE(IsWindowEnabled(Item(form, Form1Control::BlurBox)));
  EXPECT_EQ(VideoIndex(form), 2);
  EXPECT_FALSE(IsWindowEnabled(Item(form, Form1Control::VideoList)));
  EXPECT_TRUE(IsWindowEnabled(Item(form, Form1Control::SoundsBox)));
  EXPECT_TRUE(Checked(form, Form1Control::SoundsBox)) << "the user's own value";
  Click(form, Form1Control::SoundsBox);
  Press(form, Form1Control::OkButton);
  ASSERT_TRUE(EndsWithoutMessage(module));

  // SFX was "1" in the user's key and the click made it "0". The machine's key may be written
  // here, so the free setting lands there, while Blur and VideoMode beside it keep what was stored
  // before.
  EXPECT_EQ(test::ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"SFX"), L"0");
  EXPECT_EQ(test::ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"Blur"), L"0");
  EXPECT_EQ(test::ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"VideoMode"), L"800x600");
  EXPECT_EQ(ValueNames(Layer::User), std::vector<std::wstring>{L"Blur"})
      << "the user's own free values are cleared, the locked one kept";
  EXPECT_EQ(test::ReadRegString(HKEY_CURRENT_USER, kUserSettingsKey, L"Blur"), L"0");
  EXPECT_EQ(test::SettingsKeyValues(Layer::MachinePolicy), policyBefore);
  EXPECT_TRUE(test::SettingsKeyValues(Layer::UserPolicy).empty());
}

// Machine policies that hold no value of their setting are as if they were not there: the user's
// policy sets the volume and locks it; blur and the mode stay the user's own, free to change.
TEST_F(ModuleSettings, InvalidMachinePoliciesGiveWayToTheNextPlaceInTheWindowAndInRunMode) {
  // Each of these three fails in its own way: 11 is above the highest volume, "true" is not one of
  // the texts "0" and "1", and 1920x1080 is not among the modes.
  test::StoreSetting(L"Volume", L"11", Layer::MachinePolicy);
  test::StoreSetting(L"Blur", L"true", Layer::MachinePolicy);
  test::StoreSetting(L"VideoMode", L"1920x1080", Layer::MachinePolicy);
  test::StoreSetting(L"Volume", L"4", Layer::UserPolicy);
  test::StoreSetting(L"Volume", L"3", Layer::User);
  test::StoreSetting(L"Blur", L"1", Layer::User);
  test::StoreSetting(L"VideoMode", L"1280x960", Layer::User);

  test::Process module;
  const HWND form = OpenWindow(module);
  ASSERT_NE(form, nullptr);
  // Every place holds a different volume: 11 for the machine's policy, 4 for the user's policy, 3
  // for the user's own. A 4 therefore shows which one was taken.
  EXPECT_EQ(Volume(form), 4);
  EXPECT_FALSE(IsWindowEnabled(Item(form, Form1Control::VolumeBar))) << "the user's policy locks";
  EXPECT_EQ(test::WindowText(Item(form, Form1Control::VolumeLabel)), L"Volume [40%]");
  EXPECT_TRUE(Checked(form, Form1Control::BlurBox));
  // A policy without a usable value must not lock either; a greyed box showing the right value
  // would still be wrong.
  EXPECT_TRUE(IsWindowEnabled(Item(form, Form1Control::BlurBox)));
  EXPECT_EQ(VideoIndex(form), 3);
  EXPECT_TRUE(IsWindowEnabled(Item(form, Form1Control::VideoList)));
  Press(form, Form1Control::CancelButton);
  ASSERT_TRUE(EndsWithoutMessage(module));

  ASSERT_NO_FATAL_FAILURE(ExpectRunModeSettings(module, L"1280x960-1011104"));
}

// The user's values win over the machine's. If the old "2" stayed in the user's key after the
// save, it would hide the new "6", so a save to the machine's key has to clear them.
TEST_F(ModuleSettings, SaveToTheMachineKeyRemovesTheUsersOwnValues) {
  test::StoreSetting(L"SFX", L"0", Layer::User);
  test::StoreSetting(L"Volume", L"2", Layer::User);
  test::Process module;
  const HWND form = OpenWindow(module);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Volume(form), 2) << "the user's value is shown";
  SetVolume(form, 6);
  Press(form, Form1Control::OkButton);
  ASSERT_TRUE(EndsWithoutMessage(module));
  EXPECT_TRUE(test::SettingsKeyValues(Layer::User).empty());
  EXPECT_EQ(test::ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"Volume"), L"6");
  // SFX was stored in the user's key alone and not touched in the window; its "0" must move to the
  // machine's key before the user's copy goes.
  EXPECT_EQ(test::ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"SFX"), L"0")
      << "what the user saw is what was saved";
}

TEST_F(ModuleSettings, BothKeysRefusedWarnsAndKeepsTheWindowWithTheEdits) {
  test::StoreSetting(L"Blur", L"0");
  const auto machineBefore = test::SettingsKeyValues();
  // Both refusals must hold while OK is handled: with either key writable the save would find a
  // place and no warning would be due.
  const test::ReadOnlyKey machine(Layer::Machine);
  const test::ReadOnlyKey user(Layer::User);
  ASSERT_TRUE(machine.applied() && user.applied());

  test::Process module;
  const HWND form = OpenWindow(module);
  ASSERT_NE(form, nullptr);
  Click(form, Form1Control::BlurBox);
  SetVolume(form, 3);
  Press(form, Form1Control::OkButton);
  const HWND box = test::WaitForWindow(module.id(), kDialogClass, kDeadlineMs);
  ASSERT_NE(box, nullptr) << "no warning";
  EXPECT_EQ(test::WindowText(box), kAppTitle);
  EXPECT_EQ(test::MessageBoxText(box), kSaveFailedText);
  EXPECT_TRUE(test::MessageBoxHasIcon(box));
  test::PressMessageBoxOk(box);
  // Here a timeout is the good result, so a passing run spends the full 300 ms; that is why the
  // wait is far shorter than kDeadlineMs.
  ASSERT_FALSE(module.WaitExit(300).has_value()) << "the module must go on";
  EXPECT_TRUE(IsWindowVisible(form));
  EXPECT_TRUE(Checked(form, Form1Control::BlurBox)) << "the edits are kept";
  EXPECT_EQ(Volume(form), 3);
  // Cancel ends the module without another attempt to save, so the checks below still see the keys
  // as the refused save left them.
  Press(form, Form1Control::CancelButton);
  EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value());
  EXPECT_EQ(test::SettingsKeyValues(), machineBefore);
  EXPECT_TRUE(test::SettingsKeyValues(Layer::User).empty());
}

// Every setting set by a policy: OK has nothing to save, so it closes the window without a word,
// whether or not the keys may be written, and creates no key of the user's.
TEST_F(ModuleSettings, OkWithEverySettingLockedClosesAndTouchesNoKey) {
  struct Case {
    const char* name;
    bool machineReadOnly;
    bool userReadOnly;  // the user's key exists, empty, and may not be written
  };
  const Case cases[] = {{"both keys writable", false, false},
                        {"the machine's key read-only", true, false},
                        {"both keys read-only", true, true}};
  const std::pair<const wchar_t*, const wchar_t*> policies[] = {{L"UseDesktopSettings", L"0"},
                                                                {L"VideoMode", L"1024x768"},
                                                                {L"SFX", L"0"},
                                                                {L"Comments", L"0"},
                                                                {L"Blur", L"1"},
                                                                {L"LowCPUusage", L"1"},
                                                                {L"ShowFPS", L"0"},
                                                                {L"Volume", L"2"},
                                                                {L"Antialias", L"1"}};
  for (const auto& [name, text] : policies) test::StoreSetting(name, text, Layer::MachinePolicy);
  // Differs from the policy's "1" on purpose: if OK stored the locked value shown in the window,
  // the comparison with machineBefore would fail.
  test::StoreSetting(L"Blur", L"0");
  const auto machineBefore = test::SettingsKeyValues();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a user's key, so a key found afterwards was made by the module or,
    // in the last case, by the read-only guard.
    test::DeleteSettingsKey(Layer::User);
    // Optional, because only some cases need a guard, and declared inside the loop, so that a
    // guard ends with its case and the next one can delete the user's key.
    std::optional<test::ReadOnlyKey> machine;
    std::optional<test::ReadOnlyKey> user;
    if (c.machineReadOnly) machine.emplace(Layer::Machine);
    if (c.userReadOnly) user.emplace(Layer::User);
    ASSERT_TRUE((!machine || machine->applied()) && (!user || user->applied()));

    test::Process module;
    const HWND form = OpenWindow(module);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(IsWindowEnabled(Item(form, Form1Control::AntialiasBox)));
    Press(form, Form1Control::OkButton);
    EXPECT_TRUE(EndsWithoutMessage(module)) << test::DescribeProcess(module);
    EXPECT_EQ(test::SettingsKeyValues(), machineBefore);
    // Equal to userReadOnly because only that case has a user's key to begin with; in the other
    // two OK must leave it absent.
    EXPECT_EQ(test::SettingsKeyExists(Layer::User), c.userReadOnly) << "no key of the user's made";
    EXPECT_TRUE(test::SettingsKeyValues(Layer::User).empty());
  }
}

// Root counts only in the machine's key. The folder stored here is the one the fake engine runs
// from, so the message cannot be blamed on a bad path.
TEST_F(ModuleSettings, RootInTheUsersKeyAloneIsNoInstall) {
  test::DeleteSettingsKey(Layer::Machine);
  test::StoreSetting(L"Root", test::FakeEngineDir(), Layer::User);
  test::Process module;
  ASSERT_NO_FATAL_FAILURE(Start(module, L"/s"));
  const HWND box = test::WaitForWindow(module.id(), kDialogClass, kDeadlineMs);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(test::MessageBoxText(box), kMissingInstallText);
  test::PressMessageBoxOk(box);
  EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value());
  EXPECT_FALSE(EngineStarted());
}

TEST_F(ModuleSettings, OwnOlderSettingsThatWouldStillWinAreReportedAfterOk) {
  struct Case {
    const char* name;
    bool olderOwnSettings;  // the user's read-only key holds settings of their own
  };
  const Case cases[] = {{"older settings of the user's own", true},
                        {"no settings of the user's own", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::DeleteSettingsKey(Layer::User);
    // Gives the user's key a value in both cases, so the report must depend on finding a setting
    // there, not on the key existing or holding something.
    test::StoreSetting(L"Note", L"not a setting", Layer::User);
    if (c.olderOwnSettings) test::StoreSetting(L"Volume", L"2", Layer::User);
    // Made after the values are stored, and gone at the end of the round, before the next round
    // deletes the key.
    const test::ReadOnlyKey readOnly(Layer::User);
    ASSERT_TRUE(readOnly.applied());

    test::Process module;
    const HWND form = OpenWindow(module);
    ASSERT_NE(form, nullptr);
    // The machine's key is writable and takes the 6. The older "2" cannot be removed from the
    // read-only key and would still win, which is what the message has to tell.
    SetVolume(form, 6);
    Press(form, Form1Control::OkButton);
    if (c.olderOwnSettings) {
      const HWND box = test::WaitForWindow(module.id(), kDialogClass, kDeadlineMs);
      ASSERT_NE(box, nullptr) << "no word that the user's older settings still win; "
                              << test::DescribeProcess(module);
      EXPECT_EQ(test::WindowText(box), kAppTitle);
      EXPECT_EQ(test::MessageBoxText(box), SaveReport(SavedTo::MachineHiddenByUser).message->text);
      EXPECT_TRUE(test::MessageBoxHasIcon(box));
      test::PressMessageBoxOk(box);
      // Unlike the case where both keys refuse, the window does not stay open after the message.
      EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value()) << "the save is done: the module ends";
    } else {
      EXPECT_TRUE(EndsWithoutMessage(module)) << "nothing of the user's would win";
    }
    // Holds in both cases: the report comes on top of a finished save and does not replace it.
    EXPECT_EQ(test::ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"Volume"), L"6");
  }
}

TEST_F(ModuleSettings, MachineKeyThatMayNotBeReadIsReportedWithTheReasonInEveryMode) {
  // Stays in force for the whole loop, so each mode meets the same refusal with a fresh module.
  const test::UnreadableKey unreadable(kMachineSettings);
  ASSERT_TRUE(unreadable.applied());
  for (const wchar_t* arguments : {L"/s", L"/c", L"/p", L"/a"}) {
    SCOPED_TRACE(testing::Message() << "arguments \"" << arguments << "\"");
    test::Process module;
    ASSERT_NO_FATAL_FAILURE(Start(module, arguments));
    const HWND box = test::WaitForWindow(module.id(), kDialogClass, kDeadlineMs);
    ASSERT_NE(box, nullptr) << "no message; " << test::DescribeProcess(module);
    EXPECT_EQ(test::WindowText(box), kAppTitle);
    const std::wstring text = test::MessageBoxText(box);
    // The session's Windows is 64-bit, so both builds read the key the registry editor shows
    // under WOW6432Node.
    const std::wstring said = std::wstring(kSettingsUnreadableTextBefore) +
                              L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Corvandel\\"
                              L"Halvorine Screensaver.\r\n\r\n";
    // With start position 0, rfind can match only at the very beginning, so this is a test for a
    // prefix; any other text gives npos.
    EXPECT_EQ(text.rfind(said, 0), 0u)
        << "says the settings cannot be read, not that the program is missing, and names the key "
           "where the registry editor shows it: "
        << text;
    // The system's words cannot be compared, as they depend on the language of Windows; more than
    // four characters after the fixed part are taken as a reason.
    EXPECT_GT(text.size(), said.size() + 4) << "gives the system's reason";
    EXPECT_TRUE(test::MessageBoxHasIcon(box));
    // Looks while the box is still open, since the module ends after OK: no configuration window
    // or preview may stand beside the message.
    for (HWND window : test::WindowsOfProcess(module.id(), true)) {
      EXPECT_EQ(test::ClassName(window), kDialogClass) << "only the message may be shown";
    }
    test::PressMessageBoxOk(box);
    EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value());
    EXPECT_FALSE(EngineStarted());
  }
}

}  // namespace
}  // namespace halvorine
