// Loading and saving the settings record through the real settings key.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/registry_store_win.h"
#include "settings/settings_record.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

using test::RawValue;

// Builds the expected raw form of a string, low byte first: "0" becomes 30 00, and with terminated
// set 30 00 00 00.
RawValue Sz(std::wstring_view text, bool terminated = false) {
  RawValue value{REG_SZ, {}};
  for (wchar_t c : text) {
    value.data.push_back(static_cast<BYTE>(c & 0xFF));
    value.data.push_back(static_cast<BYTE>(c >> 8));
  }
  if (terminated) value.data.insert(value.data.end(), {0, 0});
  return value;
}

// Wine's registry adds a terminator to strings stored without one; Windows keeps them as given.
std::vector<std::pair<std::wstring, RawValue>> WithoutAddedTerminators(
    std::vector<std::pair<std::wstring, RawValue>> values, std::wstring_view keep) {
  for (auto& [name, value] : values) {
    auto& data = value.data;
    // Cuts one zero unit at most, so 31 00 00 00 becomes 31 00, while an unterminated 31 00 stays
    // because its last two bytes are not both zero. The type is not looked at: a DWORD of 1 would
    // lose two bytes as well. The value named by keep is left whole so that its terminator can be
    // compared.
    if (name != keep && data.size() >= 2 && data[data.size() - 1] == 0 &&
        data[data.size() - 2] == 0) {
      data.resize(data.size() - 2);
    }
  }
  return values;
}

// Settings as the test writes them: name -> text.
using Texts = std::vector<std::pair<std::wstring, std::wstring>>;

// Decodes the bytes up to the first NUL, so comparing the result does not depend on whether the
// registry added a terminator. The type is dropped; tests that care about it compare the raw
// values.
Texts SettingTexts(const std::vector<std::pair<std::wstring, RawValue>>& values) {
  Texts texts;
  for (const auto& [name, value] : values) {
    std::wstring text;
    // The i + 1 bound skips an odd last byte and also covers a value with no data, which gives an
    // empty text.
    for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
      const wchar_t c = static_cast<wchar_t>(value.data[i] | (value.data[i + 1] << 8));
      if (c == L'\0') break;
      text.push_back(c);
    }
    texts.emplace_back(name, text);
  }
  return texts;
}

// The two keys are fixed and shared by all tests of this fixture, unlike a key per test, so these
// tests must not run side by side. Each starts with neither key present and stores its own Root
// where it needs an install.
class SettingsKey : public testing::Test {
 protected:
  void SetUp() override {
    test::DeleteSettingsKey(test::Layer::Machine);
    test::DeleteSettingsKey(test::Layer::User);
  }
  void TearDown() override {
    test::DeleteSettingsKey(test::Layer::Machine);
    test::DeleteSettingsKey(test::Layer::User);
  }
};

TEST_F(SettingsKey, LoadTakesStringValuesAndIgnoresOtherTypes) {
  test::StoreSetting(L"Root", L"C:\\Saver");
  test::StoreSetting(L"UseDesktopSettings", L"1");
  test::StoreSetting(L"VideoMode", L"1280x960");
  // Zero is chosen because the default for SFX is 1: if the number were taken, the check below
  // would see 0.
  const DWORD zero = 0;
  test::StoreRaw(L"SFX", REG_DWORD, &zero, sizeof(zero));  // a number value counts as not stored
  test::StoreSetting(L"Comments", L"0");
  test::StoreSetting(L"Volume", L"3");
  const LoadResult loaded = LoadSettings();
  ASSERT_EQ(loaded.status, LoadStatus::Loaded);
  EXPECT_EQ(loaded.settings.rootDir, L"C:\\Saver");
  EXPECT_EQ(loaded.settings.record.useDesktop, 1);
  // The record holds a position in the list of modes, not the text. In these tests 1024x768 is 2,
  // 1280x960 is 3 and 1600x1200 is 4.
  EXPECT_EQ(loaded.settings.record.videoIndex, 3);
  EXPECT_EQ(loaded.settings.record.sfx, 1);
  EXPECT_EQ(loaded.settings.record.comments, 0);
  EXPECT_EQ(loaded.settings.record.volume, 3);
}

TEST_F(SettingsKey, RootThatIsNotAPlainStringCountsAsMissing) {
  const std::wstring expandable = L"%ProgramFiles%\\Saver";
  // The size counts the terminator, so the type is the only thing unusual about this Root.
  test::StoreRaw(L"Root", REG_EXPAND_SZ, expandable.c_str(),
                 static_cast<DWORD>((expandable.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(LoadSettings().status, LoadStatus::NotInstalled);
  // With the key gone the status has to be the same as with an unusable Root, and now it can also
  // be seen whether loading creates a key.
  test::DeleteSettingsKey();
  EXPECT_EQ(LoadSettings().status, LoadStatus::NotInstalled);
  EXPECT_FALSE(test::SettingsKeyExists()) << "loading must not create the key";
  EXPECT_FALSE(test::SettingsKeyExists(test::Layer::User));
}

TEST_F(SettingsKey, SaveWritesExactlyTheNineValuesAndLeavesRootAlone) {
  // The installer's Root, with its terminator, must stay byte for byte.
  const std::wstring root = L"C:\\Saver";
  test::StoreRaw(L"Root", REG_SZ, root.c_str(),
                 static_cast<DWORD>((root.size() + 1) * sizeof(wchar_t)));
  SettingsRecord record = DefaultRecord();
  record.useDesktop = 1;
  record.videoIndex = 4;
  record.volume = 0;
  record.blur = 1;
  ASSERT_EQ(SaveSettings(record), SavedTo::Machine);
  // Compared position by position, so the entries must stay in order of name, and a new setting
  // has to be put in at its place. Values not set above come from DefaultRecord, such as SFX and
  // ShowFPS at 1.
  const std::vector<std::pair<std::wstring, RawValue>> expected = {
      {L"Antialias", Sz(L"0")},         {L"Blur", Sz(L"1")},
      {L"Comments", Sz(L"1")},          {L"LowCPUusage", Sz(L"0")},
      {L"Root", Sz(root, true)},        {L"SFX", Sz(L"1")},
      {L"ShowFPS", Sz(L"1")},           {L"UseDesktopSettings", Sz(L"1")},
      {L"VideoMode", Sz(L"1600x1200")}, {L"Volume", Sz(L"0")}};
  EXPECT_EQ(WithoutAddedTerminators(test::SettingsKeyValues(), L"Root"), expected);
  EXPECT_FALSE(test::SettingsKeyExists(test::Layer::User)) << "nothing goes to the user's key";
}

TEST_F(SettingsKey, SavedRecordsLoadBackUnchanged) {
  test::StoreSetting(L"Root", L"D:\\\u0391\u03b8\u03ae\u03bd\u03b1");
  // The two groups of switches always get opposite values, so a mix-up between them shows. Variant
  // 3, for example, has useDesktop 1, videoIndex 3, volume 6, sfx, comments and fps 1, and blur,
  // lowCpu and antialias 0. The key is not cleared in between, so each save must fully replace the
  // one before.
  for (int variant = 0; variant < 6; ++variant) {
    SCOPED_TRACE(variant);
    SettingsRecord saved = DefaultRecord();
    saved.useDesktop = variant & 1;
    saved.videoIndex = variant % 5;
    saved.volume = variant * 2;
    saved.sfx = saved.comments = saved.fps = (variant >> 1) & 1;
    saved.blur = saved.lowCpu = saved.antialias = 1 - ((variant >> 1) & 1);
    ASSERT_EQ(SaveSettings(saved), SavedTo::Machine);
    const LoadResult loaded = LoadSettings();
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.settings.rootDir, L"D:\\\u0391\u03b8\u03ae\u03bd\u03b1");
    EXPECT_EQ(loaded.settings.record, saved);
  }
}

// ---- The user's own key ----

TEST_F(SettingsKey, TheUsersTextsWinAndTheMachineFillsTheRest) {
  test::StoreSetting(L"Root", L"C:\\Saver");
  test::StoreSetting(L"SFX", L"0");
  test::StoreSetting(L"Volume", L"7");
  test::StoreSetting(L"Blur", L"1");
  test::StoreSetting(L"Root", L"D:\\Elsewhere", test::Layer::User);  // never the install root
  test::StoreSetting(L"SFX", L"1", test::Layer::User);
  test::StoreSetting(L"Volume", L"", test::Layer::User);  // empty: the machine's counts
  const DWORD one = 1;
  test::StoreRaw(L"Blur", REG_DWORD, &one, sizeof(one), test::Layer::User);  // not a text
  test::StoreSetting(L"VideoMode", L"1024x768", test::Layer::User);
  const LoadResult loaded = LoadSettings();
  ASSERT_EQ(loaded.status, LoadStatus::Loaded);
  EXPECT_EQ(loaded.settings.rootDir, L"C:\\Saver");
  EXPECT_EQ(loaded.settings.record.sfx, 1);
  EXPECT_EQ(loaded.settings.record.volume, 7);
  EXPECT_EQ(loaded.settings.record.blur, 1);
  // VideoMode is stored in the user's key alone, so a user's text counts even where the machine
  // has none to override.
  EXPECT_EQ(loaded.settings.record.videoIndex, 2);
}

TEST_F(SettingsKey, RootInTheUsersKeyAloneIsNoInstall) {
  test::StoreSetting(L"Root", L"C:\\Saver", test::Layer::User);
  test::StoreSetting(L"SFX", L"0", test::Layer::User);
  EXPECT_EQ(LoadSettings().status, LoadStatus::NotInstalled);
  // Loading must not create the machine's key on the way to finding no install.
  EXPECT_FALSE(test::SettingsKeyExists(test::Layer::Machine));
}

TEST_F(SettingsKey, RefusedMachineKeySendsTheSettingsToTheUsersKey) {
  test::StoreSetting(L"Root", L"C:\\Saver");
  test::StoreSetting(L"SFX", L"1");
  const auto machineBefore = test::SettingsKeyValues();
  SettingsRecord record = DefaultRecord();
  record.sfx = 0;
  record.volume = 4;
  record.videoIndex = 3;
  {
    // Limited to the save itself: the load further down runs with the machine's key back to
    // normal.
    const test::ReadOnlyKey readOnly(test::Layer::Machine);
    ASSERT_TRUE(readOnly.applied());
    EXPECT_EQ(SaveSettings(record), SavedTo::User);
  }
  EXPECT_EQ(test::SettingsKeyValues(), machineBefore);
  const Texts expected = {{L"Antialias", L"0"},
                          {L"Blur", L"0"},
                          {L"Comments", L"1"},
                          {L"LowCPUusage", L"0"},
                          {L"SFX", L"0"},
                          {L"ShowFPS", L"1"},
                          {L"UseDesktopSettings", L"0"},
                          {L"VideoMode", L"1280x960"},
                          {L"Volume", L"4"}};
  EXPECT_EQ(SettingTexts(test::SettingsKeyValues(test::Layer::User)), expected)
      << "exactly the nine settings, no Root";
  // The machine still holds SFX 1 while the record has 0, so this passes only if the user's key
  // wins. As the save wrote all nine settings there, no older text of the machine can mix in.
  const LoadResult loaded = LoadSettings();
  ASSERT_EQ(loaded.status, LoadStatus::Loaded);
  EXPECT_EQ(loaded.settings.record, record);
}

TEST_F(SettingsKey, SaveToTheMachineRemovesTheUsersOwnValues) {
  test::StoreSetting(L"Root", L"C:\\Saver");
  // A "0" left behind for SFX, Comments or ShowFPS would override the machine's 1 on the next
  // load, which is why a save to the machine has to clear the user's settings.
  for (const SettingField& field : kSettingFields) {
    test::StoreSetting(std::wstring(field.valueName), L"0", test::Layer::User);
  }
  test::StoreSetting(L"Root", L"D:\\Elsewhere", test::Layer::User);
  const SettingsRecord record = DefaultRecord();
  ASSERT_EQ(SaveSettings(record), SavedTo::Machine);
  // Only what is not a setting stays in the user's key.
  EXPECT_EQ(SettingTexts(test::SettingsKeyValues(test::Layer::User)),
            (Texts{{L"Root", L"D:\\Elsewhere"}}));
  const LoadResult loaded = LoadSettings();
  ASSERT_EQ(loaded.status, LoadStatus::Loaded);
  EXPECT_EQ(loaded.settings.record, record);
}

TEST_F(SettingsKey, BothKeysRefusedSavesNowhere) {
  test::StoreSetting(L"Root", L"C:\\Saver");
  // Differs from the default of 1, so a write that got through in spite of the refusal would
  // change the values compared at the end.
  test::StoreSetting(L"SFX", L"0", test::Layer::User);
  const auto machineBefore = test::SettingsKeyValues();
  const auto userBefore = test::SettingsKeyValues(test::Layer::User);
  {
    const test::ReadOnlyKey machine(test::Layer::Machine);
    const test::ReadOnlyKey user(test::Layer::User);
    // Both must hold, or the save would find a key it can write and the expected result would not
    // apply.
    ASSERT_TRUE(machine.applied() && user.applied());
    EXPECT_EQ(SaveSettings(DefaultRecord()), SavedTo::Nowhere);
  }
  EXPECT_EQ(test::SettingsKeyValues(), machineBefore);
  EXPECT_EQ(test::SettingsKeyValues(test::Layer::User), userBefore);
}

TEST_F(SettingsKey, MachineKeyThatMayNotBeReadIsToldApartFromAMissingInstall) {
  test::StoreSetting(L"Root", L"C:\\Saver");
  test::StoreSetting(L"SFX", L"0", test::Layer::User);
  {
    const test::UnreadableKey unreadable(kMachineSettings);
    ASSERT_TRUE(unreadable.applied());
    const LoadResult loaded = LoadSettings();
    // The user's SFX is readable all the while, yet it does not stand in for the machine's key:
    // the load reports the failure and passes on the system's error code.
    EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
    EXPECT_EQ(loaded.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  // Nothing stored has changed since the failed load, so the different outcome is down to the
  // key's permissions alone.
  const LoadResult loaded = LoadSettings();
  EXPECT_EQ(loaded.status, LoadStatus::Loaded) << "readable again";
  EXPECT_EQ(loaded.error, static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(SettingsKey, UsersOwnValuesThatCannotBeRemovedAreReportedOnlyWhenTheyWouldWin) {
  struct Case {
    const char* name;
    Texts userValues;  // stored before the user's key is made read-only
    SavedTo savedTo;
  };
  const Case cases[] = {
      {"older settings of the user's own",
       {{L"SFX", L"0"}, {L"Volume", L"2"}},
       SavedTo::MachineHiddenByUser},
      // Empty texts and other values are never read as settings: nothing would win.
      {"no settings of the user's own", {{L"Volume", L""}, {L"Note", L"kept"}}, SavedTo::Machine},
      {"an empty key", {}, SavedTo::Machine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not per case, so the keys are cleared here to keep one case's
    // values out of the next.
    test::DeleteSettingsKey(test::Layer::Machine);
    test::DeleteSettingsKey(test::Layer::User);
    test::StoreSetting(L"Root", L"C:\\Saver");
    for (const auto& [name, text] : c.userValues) test::StoreSetting(name, text, test::Layer::User);
    SettingsRecord record = DefaultRecord();
    // Both differ from the user's texts in the first case, 1 against 0 and 6 against 2, so a load
    // afterwards would not give back what was saved. That is what MachineHiddenByUser tells the
    // caller.
    record.sfx = 1;
    record.volume = 6;
    const auto userBefore = test::SettingsKeyValues(test::Layer::User);
    {
      // The machine's key stays writable, so the save gets through there and only the clearing of
      // the user's values is refused.
      const test::ReadOnlyKey readOnly(test::Layer::User);
      ASSERT_TRUE(readOnly.applied());
      EXPECT_EQ(SaveSettings(record), c.savedTo);
    }
    EXPECT_EQ(test::SettingsKeyValues(test::Layer::User), userBefore);
    // Checked in every case, because MachineHiddenByUser too means the write to the machine was
    // done and not taken back.
    EXPECT_EQ(test::ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"Volume"), L"6")
        << "the machine's key has the settings all the same";
  }
}

}  // namespace
}  // namespace halvorine
