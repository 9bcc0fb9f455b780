// Loading and saving the settings record through the real settings key.
#include <gtest/gtest.h>

#include <string>

#include "settings/registry_store_win.h"
#include "settings/settings_record.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

using test::RawValue;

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
    if (name != keep && data.size() >= 2 && data[data.size() - 1] == 0 &&
        data[data.size() - 2] == 0) {
      data.resize(data.size() - 2);
    }
  }
  return values;
}

class SettingsKey : public testing::Test {
 protected:
  void SetUp() override { test::DeleteSettingsKey(); }
  void TearDown() override { test::DeleteSettingsKey(); }

  bool Load(std::wstring& root, SettingsRecord& record) {
    record = DesignRecord();
    return LoadRecord(SettingsKeyReader(), root, record);
  }
};

TEST_F(SettingsKey, LoadTakesStringValuesAndIgnoresOtherTypes) {
  test::StoreSetting(L"Root", L"C:\\Saver");
  test::StoreSetting(L"UseDesktopSettings", L"1");
  test::StoreSetting(L"VideoMode", L"1280x960");
  const DWORD zero = 0;
  test::StoreRaw(L"SFX", REG_DWORD, &zero, sizeof(zero));  // a number value counts as not stored
  test::StoreSetting(L"Comments", L"0");
  test::StoreSetting(L"Volume", L"3");
  std::wstring root;
  SettingsRecord record;
  ASSERT_TRUE(Load(root, record));
  EXPECT_EQ(root, L"C:\\Saver");
  EXPECT_EQ(record.useDesktop, 1);
  EXPECT_EQ(record.videoIndex, 3);
  EXPECT_EQ(record.sfx, 1);
  EXPECT_EQ(record.comments, 0);
  EXPECT_EQ(record.volume, 3);
}

TEST_F(SettingsKey, LoadReadsTenValuesInOrderAndNothingAfterAnEmptyRoot) {
  std::vector<std::wstring> reads;
  const ReadValue logged = [&reads, real = SettingsKeyReader()](std::wstring_view name) {
    reads.emplace_back(name);
    return real(name);
  };
  const std::vector<std::wstring> tenValues = {
      L"Root", L"UseDesktopSettings", L"VideoMode", L"SFX",    L"Comments",
      L"Blur", L"LowCPUusage",        L"ShowFPS",   L"Volume", L"Antialias"};
  struct Case {
    const wchar_t* root;
    bool loads;
    std::vector<std::wstring> reads;
  };
  const Case cases[] = {{L"C:\\Saver", true, tenValues}, {L"", false, {L"Root"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Root \"" << c.root << "\"");
    test::StoreSetting(L"Root", c.root);
    test::StoreSetting(L"SFX", L"0");
    reads.clear();
    std::wstring root;
    SettingsRecord record = DesignRecord();
    EXPECT_EQ(LoadRecord(logged, root, record), c.loads);
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(record.sfx, c.loads ? 0 : 1);
  }
}

TEST_F(SettingsKey, RootThatIsNotAPlainStringCountsAsMissing) {
  const std::wstring expandable = L"%ProgramFiles%\\Saver";
  test::StoreRaw(L"Root", REG_EXPAND_SZ, expandable.c_str(),
                 static_cast<DWORD>((expandable.size() + 1) * sizeof(wchar_t)));
  std::wstring root;
  SettingsRecord record;
  EXPECT_FALSE(Load(root, record));
  test::DeleteSettingsKey();
  EXPECT_FALSE(Load(root, record));
  EXPECT_FALSE(test::SettingsKeyExists()) << "loading must not create the key";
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
  ASSERT_TRUE(SaveRecord(record, SettingsKeyWriter()));
  const std::vector<std::pair<std::wstring, RawValue>> expected = {
      {L"Antialias", Sz(L"0")},         {L"Blur", Sz(L"1")},
      {L"Comments", Sz(L"1")},          {L"LowCPUusage", Sz(L"0")},
      {L"Root", Sz(root, true)},        {L"SFX", Sz(L"1")},
      {L"ShowFPS", Sz(L"1")},           {L"UseDesktopSettings", Sz(L"1")},
      {L"VideoMode", Sz(L"1600x1200")}, {L"Volume", Sz(L"0")}};
  EXPECT_EQ(WithoutAddedTerminators(test::SettingsKeyValues(), L"Root"), expected);
}

TEST_F(SettingsKey, SavedRecordsLoadBackUnchanged) {
  test::StoreSetting(L"Root", L"D:\\\u0391\u03b8\u03ae\u03bd\u03b1");
  for (int variant = 0; variant < 6; ++variant) {
    SCOPED_TRACE(variant);
    SettingsRecord saved = DefaultRecord();
    saved.useDesktop = variant & 1;
    saved.videoIndex = variant % 5;
    saved.volume = variant * 2;
    saved.sfx = saved.comments = saved.fps = (variant >> 1) & 1;
    saved.blur = saved.lowCpu = saved.antialias = 1 - ((variant >> 1) & 1);
    ASSERT_TRUE(SaveRecord(saved, SettingsKeyWriter()));
    std::wstring root;
    SettingsRecord loaded;
    ASSERT_TRUE(Load(root, loaded));
    EXPECT_EQ(root, L"D:\\\u0391\u03b8\u03ae\u03bd\u03b1");
    EXPECT_EQ(loaded, saved);
  }
}

}  // namespace
}  // namespace halvorine
