// Reading rules, stored texts, defaults and the load and save order of the settings record.
#include "settings/settings_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace halvorine {
namespace {

const SettingField& Field(std::wstring_view name) {
  for (const SettingField& field : kSettingFields) {
    if (field.valueName == name) return field;
  }
  throw std::invalid_argument("no such field");
}

TEST(SettingFields, AreInTheStoredOrder) {
  const std::vector<std::wstring_view> expected = {
      L"UseDesktopSettings", L"VideoMode", L"SFX",    L"Comments", L"Blur",
      L"LowCPUusage",        L"ShowFPS",   L"Volume", L"Antialias"};
  std::vector<std::wstring_view> names;
  for (const SettingField& field : kSettingFields) names.push_back(field.valueName);
  EXPECT_EQ(names, expected);
}

TEST(SettingsRecord, DesignStateAndDefaults) {
  const SettingsRecord design = DesignRecord();
  EXPECT_EQ(design.useDesktop, 0);
  EXPECT_EQ(design.videoIndex, kNoVideoMode);
  EXPECT_EQ(design.sfx, 1);
  EXPECT_EQ(design.comments, 1);
  EXPECT_EQ(design.blur, 0);
  EXPECT_EQ(design.lowCpu, 0);
  EXPECT_EQ(design.fps, 1);
  EXPECT_EQ(design.volume, 10);
  EXPECT_EQ(design.antialias, 0);

  SettingsRecord expectedDefaults = design;
  expectedDefaults.videoIndex = 1;
  EXPECT_EQ(DefaultRecord(), expectedDefaults);
  EXPECT_EQ(kVideoModes[DefaultRecord().videoIndex], L"800x600");
}

// One row per stored text: the value it is read into and what the field holds afterwards,
// starting from the state the window has when loading begins.
TEST(ApplyStoredText, ReadingRules) {
  struct Case {
    const wchar_t* valueName;
    const wchar_t* text;
    int expected;
  };
  const Case cases[] = {
      // Check boxes: exactly "1" checks, any other non-empty text unchecks, empty keeps.
      {L"UseDesktopSettings", L"1", 1},
      {L"UseDesktopSettings", L"0", 0},
      {L"UseDesktopSettings", L"-1", 0},
      {L"UseDesktopSettings", L"yes", 0},
      {L"UseDesktopSettings", L"", 0},
      {L"SFX", L"0", 0},
      {L"SFX", L"2", 0},
      {L"SFX", L" 1", 0},
      {L"SFX", L"1 ", 0},
      {L"SFX", L"", 1},
      {L"SFX", L"1", 1},
      {L"Comments", L"0", 0},
      {L"Comments", L"", 1},
      {L"Blur", L"1", 1},
      {L"LowCPUusage", L"1", 1},
      {L"ShowFPS", L"0", 0},
      {L"Antialias", L"1", 1},
      // Video mode: the first item equal to the text; otherwise the first item stays.
      {L"VideoMode", L"640x480", 0},
      {L"VideoMode", L"800x600", 1},
      {L"VideoMode", L"1024x768", 2},
      {L"VideoMode", L"1280x960", 3},
      {L"VideoMode", L"1600x1200", 4},
      {L"VideoMode", L"1600X1200", 0},
      {L"VideoMode", L" 800x600", 0},
      {L"VideoMode", L"800x600 ", 0},
      {L"VideoMode", L"1920x1080", 0},
      {L"VideoMode", L"", 0},
      // Volume: numbers rounded down and kept on the bar; other text gives 10; empty keeps.
      {L"Volume", L"3", 3},
      {L"Volume", L"0", 0},
      {L"Volume", L"10", 10},
      {L"Volume", L"7.9", 7},
      {L"Volume", L"10.5", 10},
      {L"Volume", L"03", 3},
      {L"Volume", L"+4", 4},
      {L"Volume", L".5", 0},
      {L"Volume", L"-0.5", 0},
      {L"Volume", L"-3", 0},
      {L"Volume", L"11", 10},
      {L"Volume", L"99999999999999999999", 10},
      {L"Volume", L"loud", 10},
      {L"Volume", L"5 ", 10},
      {L"Volume", L"5,0", 10},
      {L"Volume", L".", 10},
      {L"Volume", L"-", 10},
      {L"Volume", L"", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.valueName << " = \"" << c.text << "\"");
    SettingsRecord record = DesignRecord();
    record.videoIndex = 0;
    const SettingField& field = Field(c.valueName);
    ApplyStoredText(field, c.text, record);
    EXPECT_EQ(record.*field.member, c.expected);
  }
}

TEST(VolumeFromText, EmptyKeepsTheCurrentValue) { EXPECT_EQ(VolumeFromText(L"", 4), 4); }

TEST(StoredText, IsTheDigitOrTheItemText) {
  SettingsRecord record = DesignRecord();
  record.videoIndex = 4;
  record.volume = 0;
  record.useDesktop = 1;
  EXPECT_EQ(StoredText(Field(L"UseDesktopSettings"), record), L"1");
  EXPECT_EQ(StoredText(Field(L"Blur"), record), L"0");
  EXPECT_EQ(StoredText(Field(L"VideoMode"), record), L"1600x1200");
  EXPECT_EQ(StoredText(Field(L"Volume"), record), L"0");
  record.volume = 10;
  EXPECT_EQ(StoredText(Field(L"Volume"), record), L"10");
}

// A registry stand-in that records the order of reads and writes.
struct FakeKey {
  std::map<std::wstring, std::wstring, std::less<>> values;
  std::vector<std::wstring> reads;
  std::vector<std::pair<std::wstring, std::wstring>> writes;
  std::wstring refuse;

  ReadValue Reader() {
    return [this](std::wstring_view name) {
      reads.emplace_back(name);
      auto it = values.find(name);
      return it == values.end() ? std::wstring() : it->second;
    };
  }
  WriteValue Writer() {
    return [this](std::wstring_view name, std::wstring_view text) {
      writes.emplace_back(name, text);
      if (name == refuse) return false;
      values[std::wstring(name)] = text;
      return true;
    };
  }
};

TEST(LoadRecord, ReadsRootThenTheNineSettingsInOrder) {
  FakeKey key;
  key.values = {
      {L"Root", L"C:\\Saver"}, {L"VideoMode", L"1024x768"}, {L"Volume", L"3"}, {L"SFX", L"0"}};
  SettingsRecord record = DesignRecord();
  std::wstring root;
  ASSERT_TRUE(LoadRecord(key.Reader(), root, record));
  EXPECT_EQ(root, L"C:\\Saver");
  const std::vector<std::wstring> order = {
      L"Root", L"UseDesktopSettings", L"VideoMode", L"SFX",    L"Comments",
      L"Blur", L"LowCPUusage",        L"ShowFPS",   L"Volume", L"Antialias"};
  EXPECT_EQ(key.reads, order);
  EXPECT_EQ(record.videoIndex, 2);
  EXPECT_EQ(record.volume, 3);
  EXPECT_EQ(record.sfx, 0);
  EXPECT_EQ(record.comments, 1);
}

TEST(LoadRecord, OnlyRootStoredGivesTheFirstItemAndTheDesignState) {
  FakeKey key;
  key.values = {{L"Root", L"   "}};  // blanks are a root all the same
  SettingsRecord record = DesignRecord();
  std::wstring root;
  ASSERT_TRUE(LoadRecord(key.Reader(), root, record));
  EXPECT_EQ(root, L"   ");
  SettingsRecord expected = DesignRecord();
  expected.videoIndex = 0;
  EXPECT_EQ(record, expected);
}

TEST(LoadRecord, EmptyRootStopsBeforeAnySetting) {
  FakeKey key;
  key.values = {{L"Root", L""}, {L"SFX", L"0"}};
  SettingsRecord record = DesignRecord();
  std::wstring root = L"stale";
  EXPECT_FALSE(LoadRecord(key.Reader(), root, record));
  EXPECT_EQ(key.reads, std::vector<std::wstring>{L"Root"});
  EXPECT_EQ(root, L"");
  EXPECT_EQ(record.sfx, 1);
}

TEST(SaveRecord, WritesTheNineValuesInOrderWithoutRoot) {
  FakeKey key;
  SettingsRecord record = DefaultRecord();
  record.useDesktop = 1;
  record.volume = 7;
  record.antialias = 1;
  ASSERT_TRUE(SaveRecord(record, key.Writer()));
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"UseDesktopSettings", L"1"},
      {L"VideoMode", L"800x600"},
      {L"SFX", L"1"},
      {L"Comments", L"1"},
      {L"Blur", L"0"},
      {L"LowCPUusage", L"0"},
      {L"ShowFPS", L"1"},
      {L"Volume", L"7"},
      {L"Antialias", L"1"}};
  EXPECT_EQ(key.writes, expected);
}

TEST(SaveRecord, OneRefusedValueFailsTheSaveButTheOthersAreStillWritten) {
  FakeKey key;
  key.refuse = L"Blur";
  EXPECT_FALSE(SaveRecord(DefaultRecord(), key.Writer()));
  EXPECT_EQ(key.writes.size(), kSettingFields.size());
  EXPECT_EQ(key.values.count(L"Antialias"), 1u);
}

TEST(SaveRecord, EveryRecordSurvivesSaveAndLoad) {
  for (int bits = 0; bits < (1 << 7); ++bits) {
    for (int video = 0; video < static_cast<int>(kVideoModes.size()); ++video) {
      for (int volume = kVolumeMin; volume <= kVolumeMax; ++volume) {
        SettingsRecord saved;
        saved.useDesktop = bits & 1;
        saved.sfx = (bits >> 1) & 1;
        saved.comments = (bits >> 2) & 1;
        saved.blur = (bits >> 3) & 1;
        saved.lowCpu = (bits >> 4) & 1;
        saved.fps = (bits >> 5) & 1;
        saved.antialias = (bits >> 6) & 1;
        saved.videoIndex = video;
        saved.volume = volume;
        FakeKey key;
        key.values[L"Root"] = L"C:\\Saver";
        ASSERT_TRUE(SaveRecord(saved, key.Writer()));
        SettingsRecord loaded = DesignRecord();
        std::wstring root;
        ASSERT_TRUE(LoadRecord(key.Reader(), root, loaded));
        ASSERT_EQ(loaded, saved) << "bits " << bits << " video " << video << " volume " << volume;
      }
    }
  }
}

}  // namespace
}  // namespace halvorine
