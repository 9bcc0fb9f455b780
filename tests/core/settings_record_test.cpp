// Reading rules, stored texts, defaults and the load and save order of the settings record.
#include "settings/settings_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "settings/registry_data.h"
#include "settings/settings_record_testing.h"

namespace halvorine {
namespace {

// Exercises the settings record against keys held in memory, so no test touches the real registry.
// FakeKey hands out read and write callbacks and logs their calls, while RawReader turns typed
// values into raw bytes and sends them through DecodeRegSz. Tests mostly start from DesignRecord,
// load or save through such callbacks, and compare the record, the call order and the locks. Field
// and FieldIndex find a setting by its stored name; an unknown name throws, so a misspelt one
// fails the test instead of checking nothing.
const SettingField& Field(std::wstring_view name) {
  for (const SettingField& field : kSettingFields) {
    if (field.valueName == name) return field;
  }
  throw std::invalid_argument("no such field");
}

// The position in this table matters beyond the order of reads and writes: FieldIndex uses it as
// the index into LockedFields, so Blur is 4 and Volume is 7.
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

  // The defaults differ from the design state in the video mode alone. Comparing whole records
  // makes a change to any other default fail here too.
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
  // What a row shows depends on the value it starts from. SFX starts at 1, so "2" giving 0 shows
  // an uncheck and empty text giving 1 shows a keep; Blur starts at 0 and needs "1" to show a
  // change.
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
    // DesignRecord has no mode selected, while a load that finds no stored mode ends on item 0, so
    // that start is set by hand. A text such as "1920x1080", which matches no item, then leaves
    // the 0 in place.
    record.videoIndex = 0;
    const SettingField& field = Field(c.valueName);
    ApplyStoredText(field, c.text, record);
    // The field carries a pointer to its int in SettingsRecord. The dot binds tighter than .*, so
    // this reads record.*(field.member), and one check serves check boxes, mode and volume alike.
    EXPECT_EQ(record.*field.member, c.expected);
  }
}

// In the table above the volume starts at 10, which is also the answer for unreadable text. A
// current value of 4 tells keeping apart from falling back to 10.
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
  // Ten is the one volume with two digits, so the text has to be the whole number and not a single
  // character.
  record.volume = 10;
  EXPECT_EQ(StoredText(Field(L"Volume"), record), L"10");
}

// A registry stand-in that records the order of reads and writes.
struct FakeKey {
  // std::less<> lets find take the std::wstring_view of the callback without building a
  // std::wstring first.
  std::map<std::wstring, std::wstring, std::less<>> values;
  std::vector<std::wstring> reads;
  std::vector<std::pair<std::wstring, std::wstring>> writes;
  // The name whose write is turned down, answered with `refusal`. Left empty it matches no
  // setting, so every write is stored.
  std::wstring refuse;
  WriteStatus refusal = WriteStatus::Failed;

  // The callback holds `this`, so the key must stay in place and outlive it; the same goes for
  // Writer. A missing value and an empty one both read as empty text, which is how the record's
  // loading sees them too.
  ReadValue Reader() {
    return [this](std::wstring_view name) {
      reads.emplace_back(name);
      auto it = values.find(name);
      return it == values.end() ? std::wstring() : it->second;
    };
  }
  WriteValue Writer() {
    return [this](std::wstring_view name, std::wstring_view text) {
      // Logged before the refusal is checked, so `writes` holds every attempt while `values` holds
      // only what was stored.
      writes.emplace_back(name, text);
      if (name == refuse) return refusal;
      values[std::wstring(name)] = text;
      return WriteStatus::Stored;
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
  // Nothing is stored under Comments, so the key answers with empty text and the 1 of the design
  // state stays.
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
  // Loading moves the mode from kNoVideoMode to item 0 even when no mode is stored. That is not
  // the default record either, whose mode is item 1.
  expected.videoIndex = 0;
  EXPECT_EQ(record, expected);
}

TEST(LoadRecord, EmptyRootStopsBeforeAnySetting) {
  FakeKey key;
  key.values = {{L"Root", L""}, {L"SFX", L"0"}};
  SettingsRecord record = DesignRecord();
  // The old text shows that a failed load empties `root` instead of leaving what the caller had in
  // it.
  std::wstring root = L"stale";
  EXPECT_FALSE(LoadRecord(key.Reader(), root, record));
  EXPECT_EQ(key.reads, std::vector<std::wstring>{L"Root"});
  EXPECT_EQ(root, L"");
  // The key holds "0" for SFX, so a 1 here means that the stored value was never applied.
  EXPECT_EQ(record.sfx, 1);
}

TEST(SaveRecord, WritesTheNineValuesInOrderWithoutRoot) {
  FakeKey key;
  SettingsRecord record = DefaultRecord();
  record.useDesktop = 1;
  record.volume = 7;
  record.antialias = 1;
  ASSERT_EQ(SaveRecord(record, key.Writer()), WriteStatus::Stored);
  // The mode is written as its item text, not as its index 1, and Root is absent because saving
  // leaves it alone.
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

// Blur is the fifth of the nine values and Antialias the last, so finding Antialias stored shows
// that the save went on past the refusal. The status returned is that of the refused write.
TEST(SaveRecord, OneRefusedValueFailsTheSaveButTheOthersAreStillWritten) {
  for (WriteStatus refusal : {WriteStatus::Failed, WriteStatus::AccessDenied}) {
    FakeKey key;
    key.refuse = L"Blur";
    key.refusal = refusal;
    EXPECT_EQ(SaveRecord(DefaultRecord(), key.Writer()), refusal);
    EXPECT_EQ(key.writes.size(), kSettingFields.size());
    EXPECT_EQ(key.values.count(L"Antialias"), 1u);
  }
}

TEST(SaveRecord, AccessDeniedOutweighsOtherFailures) {
  // One value fails for another reason, a later one for lack of rights.
  int call = 0;
  // Calls 2 and 5 are VideoMode and Blur. The plain failure comes first, so a save that returned
  // the first failure it met would answer Failed here. The difference matters to SaveLayered,
  // which turns to the user's key only on AccessDenied.
  const WriteValue write = [&call](std::wstring_view, std::wstring_view) {
    ++call;
    if (call == 2) return WriteStatus::Failed;
    if (call == 5) return WriteStatus::AccessDenied;
    return WriteStatus::Stored;
  };
  EXPECT_EQ(SaveRecord(DefaultRecord(), write), WriteStatus::AccessDenied);
}

TEST(SaveRecord, EveryRecordSurvivesSaveAndLoad) {
  // Seven check boxes give 128 combinations; with five modes and volumes 0 to 10 that makes 128 *
  // 5 * 11 = 7040 records.
  for (int bits = 0; bits < (1 << 7); ++bits) {
    for (int video = 0; video < static_cast<int>(kVideoModes.size()); ++video) {
      for (int volume = kVolumeMin; volume <= kVolumeMax; ++volume) {
        SettingsRecord saved;
        // Each check box takes one bit of the counter: 5, binary 0000101, checks useDesktop and
        // comments and leaves the other five clear.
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
        // SaveRecord writes no root, and LoadRecord returns false without one, so it has to be put
        // into the key by hand.
        key.values[L"Root"] = L"C:\\Saver";
        ASSERT_EQ(SaveRecord(saved, key.Writer()), WriteStatus::Stored);
        // The load starts from the design state and not from `saved`, so each value that differs
        // from it can only have come through the stored texts.
        SettingsRecord loaded = DesignRecord();
        std::wstring root;
        ASSERT_TRUE(LoadRecord(key.Reader(), root, loaded));
        ASSERT_EQ(loaded, saved) << "bits " << bits << " video " << video << " volume " << volume;
      }
    }
  }
}

// A registry value as the store sees it: its type and raw bytes, or nothing at all.
struct StoredValue {
  // The enum has no name, so the tests reach its type through decltype. It is unscoped and
  // converts to int, so the traces print the kinds as 0 to 3.
  enum { Missing, Text, EmptyText, OtherType } kind;
  // Used for Text and OtherType. The other two kinds ignore it, which lets a table pair one text
  // with every kind.
  std::wstring text;
};

// Reads a key of such values the way the registry store decodes them.
ReadValue RawReader(const std::map<std::wstring, StoredValue, std::less<>>& values,
                    std::vector<std::wstring>& reads) {
  // Both the map and the log are captured by reference, so they must outlive the reader. That is
  // why the tests keep them in named locals and never pass a temporary.
  return [&values, &reads](std::wstring_view name) {
    reads.emplace_back(name);
    const auto found = values.find(name);
    // A value listed as Missing behaves exactly like a name that is not in the map, so tables can
    // express absence without building a different map.
    if (found == values.end() || found->second.kind == StoredValue::Missing) return std::wstring();
    const StoredValue& value = found->second;
    // OtherType keeps its text in the bytes; the type number alone makes DecodeRegSz return empty
    // text.
    const std::uint32_t type =
        value.kind == StoredValue::OtherType ? 2 /* REG_EXPAND_SZ */ : kRegSz;
    const std::wstring text = value.kind == StoredValue::EmptyText ? L"" : value.text;
    std::vector<std::uint8_t> bytes;
    // The terminator is added as a registry string usually carries it, so "7" becomes 37 00 00 00
    // and an empty text still has two bytes. The low byte of each character goes first, as
    // DecodeRegSz expects.
    for (wchar_t c : text + L'\0') {
      bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return DecodeRegSz(type, bytes.data(), bytes.size());
  };
}

TEST(LoadLayeredRecord, TheUsersTextWinsOverTheMachines) {
  using K = decltype(StoredValue::kind);
  constexpr K kMissing = StoredValue::Missing, kText = StoredValue::Text,
              kEmpty = StoredValue::EmptyText, kOther = StoredValue::OtherType;
  // The user's volume text is "3", the machine's "7"; the bar's design value is 10.
  struct Case {
    K user;
    K machine;
    int volume;
  };
  // A plain user text gives 3 whatever the machine holds. An empty, differently typed or missing
  // one falls through to the machine's 7, and when neither layer has a plain text the 10 of the
  // design state stays.
  const Case cases[] = {
      {kText, kText, 3},    {kText, kEmpty, 3},       {kText, kOther, 3},   {kText, kMissing, 3},
      {kEmpty, kText, 7},   {kOther, kText, 7},       {kMissing, kText, 7}, {kEmpty, kEmpty, 10},
      {kOther, kOther, 10}, {kMissing, kMissing, 10}, {kEmpty, kOther, 10}, {kOther, kMissing, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "user " << c.user << ", machine " << c.machine);
    const std::map<std::wstring, StoredValue, std::less<>> machine = {
        {L"Root", {StoredValue::Text, L"C:\\Saver"}}, {L"Volume", {c.machine, L"7"}}};
    const std::map<std::wstring, StoredValue, std::less<>> user = {{L"Volume", {c.user, L"3"}}};
    std::vector<std::wstring> machineReads;
    std::vector<std::wstring> userReads;
    SettingsRecord record = DesignRecord();
    std::wstring root;
    ASSERT_TRUE(LoadLayeredRecord(RawReader(machine, machineReads), RawReader(user, userReads),
                                  root, record));
    EXPECT_EQ(record.volume, c.volume);
  }
}

TEST(LoadLayeredRecord, TheInstallRootComesFromTheMachineAlone) {
  struct Case {
    const char* name;
    StoredValue machineRoot;
    bool loads;
  };
  const Case cases[] = {
      {"machine root", {StoredValue::Text, L"C:\\Saver"}, true},
      {"no machine root", {StoredValue::Missing, L""}, false},
      {"empty machine root", {StoredValue::EmptyText, L""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<std::wstring, StoredValue, std::less<>> machine = {{L"Root", c.machineRoot}};
    // The user's key has a root of its own, so a load that fell back to it would succeed in the
    // last two rows and return the wrong folder in none of the expected ways.
    const std::map<std::wstring, StoredValue, std::less<>> user = {
        {L"Root", {StoredValue::Text, L"D:\\Elsewhere"}}, {L"SFX", {StoredValue::Text, L"0"}}};
    std::vector<std::wstring> machineReads;
    std::vector<std::wstring> userReads;
    SettingsRecord record = DesignRecord();
    std::wstring root;
    EXPECT_EQ(LoadLayeredRecord(RawReader(machine, machineReads), RawReader(user, userReads), root,
                                record),
              c.loads);
    if (c.loads) {
      EXPECT_EQ(root, L"C:\\Saver");
      EXPECT_EQ(record.sfx, 0);
      // The user's key is asked for the nine settings, never for a root.
      EXPECT_EQ(userReads.size(), kSettingFields.size());
    } else {
      EXPECT_EQ(root, L"");
      EXPECT_TRUE(userReads.empty()) << "nothing is read after a missing root";
      // The one read is the machine's Root: the load stops there, before any setting is asked for
      // in either key.
      EXPECT_EQ(machineReads, std::vector<std::wstring>{L"Root"});
      EXPECT_EQ(record.sfx, 1);
    }
    EXPECT_EQ(std::count(userReads.begin(), userReads.end(), L"Root"), 0);
  }
}

using ValueMap = std::map<std::wstring, StoredValue, std::less<>>;

size_t FieldIndex(std::wstring_view name) {
  // The subtraction works because Field returns a reference into kSettingFields itself; with a
  // copy the two addresses would have nothing to do with each other.
  return static_cast<size_t>(&Field(name) - kSettingFields.data());
}

TEST(LoadManagedRecord, MachinePolicyThenUserPolicyThenUserThenMachine) {
  using K = decltype(StoredValue::kind);
  // Four kinds in each of four layers make 256 combinations, so every order of fall-through is
  // covered, not only neighbouring layers.
  const K kinds[] = {StoredValue::Missing, StoredValue::Text, StoredValue::EmptyText,
                     StoredValue::OtherType};
  // Each layer holds its own volume: machine policy 1, user policy 2, user 3, machine 4; the
  // bar's design value is 10. Only a plain string text counts, in any layer.
  for (K machinePolicyKind : kinds) {
    for (K userPolicyKind : kinds) {
      for (K userKind : kinds) {
        for (K machineKind : kinds) {
          SCOPED_TRACE(testing::Message()
                       << "machine policy " << machinePolicyKind << ", user policy "
                       << userPolicyKind << ", user " << userKind << ", machine " << machineKind);
          const ValueMap machinePolicy = {{L"Volume", {machinePolicyKind, L"1"}}};
          const ValueMap userPolicy = {{L"Volume", {userPolicyKind, L"2"}}};
          const ValueMap user = {{L"Volume", {userKind, L"3"}}};
          const ValueMap machine = {{L"Root", {StoredValue::Text, L"C:\\Saver"}},
                                    {L"Volume", {machineKind, L"4"}}};
          std::vector<std::wstring> reads[4];
          SettingsRecord record = DesignRecord();
          std::wstring root;
          LockedFields locked{};
          ASSERT_TRUE(LoadManagedRecord(
              {RawReader(machinePolicy, reads[0]), RawReader(userPolicy, reads[1]),
               RawReader(user, reads[2]), RawReader(machine, reads[3])},
              root, record, locked));
          const K layers[] = {machinePolicyKind, userPolicyKind, userKind, machineKind};
          int expected = 10;
          bool fromPolicy = false;
          // The expected result comes from the rule itself: the first layer with a plain text
          // decides. Layer n holds the text n + 1, and only layers 0 and 1 are policies and lock
          // the setting. With kinds Missing, Text, Text, Text the answer is volume 2, locked.
          for (int layer = 0; layer < 4; ++layer) {
            if (layers[layer] == StoredValue::Text) {
              expected = layer + 1;
              fromPolicy = layer < 2;
              break;
            }
          }
          EXPECT_EQ(record.volume, expected);
          EXPECT_EQ(locked[FieldIndex(L"Volume")], fromPolicy);
          // Volume's own flag is cleared in a copy, so whatever AnyLocked still finds would be a
          // lock on a setting that no policy names.
          LockedFields othersLocked = locked;
          othersLocked[FieldIndex(L"Volume")] = false;
          EXPECT_FALSE(AnyLocked(othersLocked)) << "settings no policy holds stay free";
        }
      }
    }
  }
}

// A policy counts only with a value its setting can take; any other text is as if the policy were
// not there, and the next layer decides, here the user's own value.
TEST(LoadManagedRecord, APolicyCountsOnlyWithAValueOfItsSetting) {
  struct Case {
    std::wstring_view name;
    std::wstring policyText;
    int SettingsRecord::*member;
    int expected;  // what the policy gives when it counts
    bool counts;
  };
  // The user's own values, each different from every value a policy below gives.
  const ValueMap user = {{L"UseDesktopSettings", {StoredValue::Text, L"1"}},
                         {L"VideoMode", {StoredValue::Text, L"1600x1200"}},
                         {L"SFX", {StoredValue::Text, L"1"}},
                         {L"Blur", {StoredValue::Text, L"0"}},
                         {L"Antialias", {StoredValue::Text, L"1"}},
                         {L"Volume", {StoredValue::Text, L"3"}}};
  // Gives the value the user's text yields by itself, from the same start as a load, with the mode
  // on item 0. Every setting named in the cases needs an entry in `user`, because the result of
  // find is used without comparing it with end().
  const auto own = [&user](std::wstring_view name, int SettingsRecord::*member) {
    SettingsRecord record = DesignRecord();
    record.videoIndex = 0;
    ApplyStoredText(Field(name), user.find(name)->second.text, record);
    return record.*member;
  };
  using R = SettingsRecord;
  // Policies are read more strictly than stored texts. ApplyStoredText takes "7.9" as 7, "11" as
  // 10 and "true" as unchecked, but as policies none of these counts. Leading zeros are no
  // obstacle: "010" is 10.
  const Case cases[] = {
      // Check boxes: exactly "0" or "1".
      {L"Blur", L"1", &R::blur, 1, true},
      {L"SFX", L"0", &R::sfx, 0, true},
      {L"UseDesktopSettings", L"0", &R::useDesktop, 0, true},
      {L"Blur", L"true", &R::blur, 0, false},
      {L"Blur", L" 1", &R::blur, 0, false},
      {L"Blur", L"1 ", &R::blur, 0, false},
      {L"Blur", L"01", &R::blur, 0, false},
      {L"SFX", L"2", &R::sfx, 0, false},
      {L"SFX", L"-1", &R::sfx, 0, false},
      {L"Antialias", L"yes", &R::antialias, 0, false},
      // The video mode: one of the five items exactly.
      {L"VideoMode", L"640x480", &R::videoIndex, 0, true},
      {L"VideoMode", L"1024x768", &R::videoIndex, 2, true},
      {L"VideoMode", L"1920x1080", &R::videoIndex, 0, false},
      {L"VideoMode", L"1024X768", &R::videoIndex, 0, false},
      {L"VideoMode", L" 800x600", &R::videoIndex, 0, false},
      {L"VideoMode", L"800x600 ", &R::videoIndex, 0, false},
      {L"VideoMode", L"2", &R::videoIndex, 0, false},
      // The volume: a whole number from 0 to 10 in digits alone.
      {L"Volume", L"0", &R::volume, 0, true},
      {L"Volume", L"5", &R::volume, 5, true},
      {L"Volume", L"10", &R::volume, 10, true},
      {L"Volume", L"05", &R::volume, 5, true},
      {L"Volume", L"010", &R::volume, 10, true},
      {L"Volume", L"11", &R::volume, 0, false},
      {L"Volume", L"100", &R::volume, 0, false},
      {L"Volume", L"99999999999999999999", &R::volume, 0, false},
      {L"Volume", L" 5", &R::volume, 0, false},
      {L"Volume", L"5 ", &R::volume, 0, false},
      {L"Volume", L"abc", &R::volume, 0, false},
      {L"Volume", L"7.9", &R::volume, 0, false},
      {L"Volume", L"7.0", &R::volume, 0, false},
      {L"Volume", L"+5", &R::volume, 0, false},
      {L"Volume", L"-0", &R::volume, 0, false},
      {L"Volume", L"\uff15", &R::volume, 0, false},  // a full-width digit
  };
  for (const Case& c : cases) {
    // Each text is tried once as the machine's policy and once as the user's, with the other
    // policy layer empty, so both layers must apply the same rule and set the same lock.
    for (bool machineWide : {true, false}) {
      // The wide texts are narrowed one character at a time for the trace alone, so the full-width
      // digit does not show as itself there.
      SCOPED_TRACE(testing::Message() << std::string(c.name.begin(), c.name.end()) << " = \""
                                      << std::string(c.policyText.begin(), c.policyText.end())
                                      << "\", machine policy " << machineWide);
      const ValueMap policy = {{std::wstring(c.name), {StoredValue::Text, c.policyText}}};
      const ValueMap machine = {{L"Root", {StoredValue::Text, L"C:\\Saver"}}};
      const ValueMap none;
      std::vector<std::wstring> reads[4];
      SettingsRecord record = DesignRecord();
      std::wstring root;
      LockedFields locked{};
      ASSERT_TRUE(LoadManagedRecord({RawReader(machineWide ? policy : none, reads[0]),
                                     RawReader(machineWide ? none : policy, reads[1]),
                                     RawReader(user, reads[2]), RawReader(machine, reads[3])},
                                    root, record, locked));
      // For a row that does not count, the `expected` column is not read and the user's own value
      // must come through: "11" for Volume gives 3, and "2" for VideoMode gives 4, the index of
      // 1600x1200.
      EXPECT_EQ(record.*c.member, c.counts ? c.expected : own(c.name, c.member));
      LockedFields expectedLocks{};
      expectedLocks[FieldIndex(c.name)] = c.counts;
      EXPECT_EQ(locked, expectedLocks);
      // The check is also asked directly, so that it and the load cannot disagree about what a
      // valid policy is.
      EXPECT_EQ(IsSettingValue(Field(c.name), c.policyText), c.counts);
    }
  }
}

// A machine policy without a value of its setting leaves the choice to the user's policy, which
// then locks the setting; the user's own value never comes into it.
TEST(LoadManagedRecord, AnInvalidMachinePolicyGivesWayToTheUsersPolicy) {
  // As ordinary stored texts these would all be read, as 10, unchecked and item 0. As policies
  // they are passed over, so none of those results may appear below.
  const ValueMap machinePolicy = {{L"Volume", {StoredValue::Text, L"11"}},
                                  {L"Blur", {StoredValue::Text, L"true"}},
                                  {L"VideoMode", {StoredValue::Text, L"1920x1080"}}};
  const ValueMap userPolicy = {{L"Volume", {StoredValue::Text, L"4"}},
                               {L"Blur", {StoredValue::Text, L"1"}}};
  const ValueMap user = {{L"Volume", {StoredValue::Text, L"3"}},
                         {L"Blur", {StoredValue::Text, L"0"}},
                         {L"VideoMode", {StoredValue::Text, L"1280x960"}}};
  const ValueMap machine = {{L"Root", {StoredValue::Text, L"C:\\Saver"}}};
  std::vector<std::wstring> reads[4];
  SettingsRecord record = DesignRecord();
  std::wstring root;
  LockedFields locked{};
  ASSERT_TRUE(
      LoadManagedRecord({RawReader(machinePolicy, reads[0]), RawReader(userPolicy, reads[1]),
                         RawReader(user, reads[2]), RawReader(machine, reads[3])},
                        root, record, locked));
  EXPECT_EQ(record.volume, 4);
  EXPECT_EQ(record.blur, 1);
  EXPECT_EQ(record.videoIndex, 3) << "no policy sets the mode: the user's own";
  // VideoMode stays free although the machine policy names it: a policy that does not count locks
  // nothing.
  LockedFields expectedLocks{};
  expectedLocks[FieldIndex(L"Volume")] = true;
  expectedLocks[FieldIndex(L"Blur")] = true;
  EXPECT_EQ(locked, expectedLocks);
}

TEST(LoadManagedRecord, TheInstallRootNeverComesFromAPolicy) {
  const ValueMap policy = {{L"Root", {StoredValue::Text, L"D:\\Policy"}},
                           {L"Blur", {StoredValue::Text, L"1"}}};
  for (bool machineRoot : {true, false}) {
    SCOPED_TRACE(machineRoot ? "machine root" : "no machine root");
    ValueMap machine;
    if (machineRoot) machine[L"Root"] = {StoredValue::Text, L"C:\\Saver"};
    std::vector<std::wstring> reads[4];
    SettingsRecord record = DesignRecord();
    std::wstring root;
    LockedFields locked{};
    // The user's layer has no reader at all here, and the load must still succeed when the machine
    // has a root.
    EXPECT_EQ(LoadManagedRecord({RawReader(policy, reads[0]), RawReader(policy, reads[1]), nullptr,
                                 RawReader(machine, reads[3])},
                                root, record, locked),
              machineRoot);
    EXPECT_EQ(root, machineRoot ? L"C:\\Saver" : L"");
    // Without a root the load ends before the settings, so even a valid policy is not applied and
    // Blur keeps its design value of 0.
    EXPECT_EQ(record.blur, machineRoot ? 1 : 0);
    for (int layer : {0, 1}) {
      EXPECT_EQ(std::count(reads[layer].begin(), reads[layer].end(), L"Root"), 0);
    }
  }
}

TEST(SaveRecord, LeavesLockedSettingsUnwritten) {
  FakeKey key;
  // The stored values differ from what the record would write, Blur "1" and VideoMode "800x600",
  // so a write to a locked setting would show in the key as well as in the log.
  key.values = {{L"Blur", L"0"}, {L"VideoMode", L"1600x1200"}};
  LockedFields locked{};
  locked[FieldIndex(L"Blur")] = true;
  locked[FieldIndex(L"VideoMode")] = true;
  SettingsRecord record = DefaultRecord();
  record.blur = 1;
  ASSERT_EQ(SaveRecord(record, key.Writer(), locked), WriteStatus::Stored);
  std::vector<std::wstring> written;
  for (const auto& write : key.writes) written.push_back(write.first);
  const std::vector<std::wstring> expected = {L"UseDesktopSettings", L"SFX",     L"Comments",
                                              L"LowCPUusage",        L"ShowFPS", L"Volume",
                                              L"Antialias"};
  EXPECT_EQ(written, expected);
  EXPECT_EQ(key.values[L"Blur"], L"0");
  EXPECT_EQ(key.values[L"VideoMode"], L"1600x1200");

  LockedFields all;
  all.fill(true);
  FakeKey untouched;
  // With every setting locked no write is attempted, and a save with nothing to do reports Stored
  // rather than a failure.
  EXPECT_EQ(SaveRecord(record, untouched.Writer(), all), WriteStatus::Stored);
  EXPECT_TRUE(untouched.writes.empty());
}

TEST(SaveLayered, TheUsersKeyTakesTheSettingsOnlyWhenTheMachineRefusesAccess) {
  using W = WriteStatus;
  struct Case {
    W machine;
    W clear;  // removing the user's own values after a save to the machine's key
    W user;
    SavedTo savedTo;
    bool userTried;
    bool userCleared;
  };
  // After the machine's key takes the settings, the user's own values must go, because they would
  // win at the next load. If they cannot be removed, the user's key is written as well. When the
  // machine's save fails for a reason other than access, neither of the other two steps is tried.
  const Case cases[] = {
      {W::Stored, W::Stored, W::Stored, SavedTo::Machine, false, true},
      {W::Stored, W::Stored, W::AccessDenied, SavedTo::Machine, false, true},
      {W::AccessDenied, W::Stored, W::Stored, SavedTo::User, true, false},
      {W::AccessDenied, W::Stored, W::AccessDenied, SavedTo::Nowhere, true, false},
      {W::AccessDenied, W::Stored, W::Failed, SavedTo::Nowhere, true, false},
      {W::Failed, W::Stored, W::Stored, SavedTo::Nowhere, false, false},
      // The user's values cannot be removed: they get the same values as the machine's key.
      {W::Stored, W::AccessDenied, W::Stored, SavedTo::Machine, true, true},
      {W::Stored, W::Failed, W::Stored, SavedTo::Machine, true, true},
      // Nor replaced: the user's older values still win, which the user must hear about.
      {W::Stored, W::AccessDenied, W::AccessDenied, SavedTo::MachineHiddenByUser, true, true},
      {W::Stored, W::Failed, W::Failed, SavedTo::MachineHiddenByUser, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "machine " << static_cast<int>(c.machine) << ", clear "
                 << static_cast<int>(c.clear) << ", user " << static_cast<int>(c.user));
    bool userTried = false;
    bool userCleared = false;
    // The callbacks go in as machine save, user save and clearing, whereas the table lists
    // clearing before the user save. The flags record which of the last two were called, whatever
    // status they returned.
    const SavedTo savedTo = SaveLayered({
        [&] { return c.machine; },
        [&] {
          userTried = true;
          return c.user;
        },
        [&] {
          userCleared = true;
          return c.clear;
        },
    });
    EXPECT_EQ(savedTo, c.savedTo);
    EXPECT_EQ(userTried, c.userTried);
    EXPECT_EQ(userCleared, c.userCleared);
  }
}

// With every setting locked there is nothing to save: OK touches no key, so it neither creates one
// nor fails for lack of rights. One free setting is enough to save as usual.
TEST(SaveLayered, WithEverySettingLockedNoKeyIsTouched) {
  for (WriteStatus status : {WriteStatus::Stored, WriteStatus::AccessDenied}) {
    SCOPED_TRACE(testing::Message() << "keys answer " << static_cast<int>(status));
    int calls = 0;
    const auto key = [&] {
      ++calls;
      return status;
    };
    // All three callbacks count into the same `calls`, which the lambda captures by reference, so
    // a call to any key shows up there.
    const SaveLayers layers{key, key, key};
    LockedFields all;
    all.fill(true);
    EXPECT_EQ(SaveLayered(layers, all), SavedTo::NothingToSave);
    EXPECT_EQ(calls, 0);

    LockedFields allButOne = all;
    allButOne[FieldIndex(L"Antialias")] = false;
    // When every key answers AccessDenied, the machine's refusal leads to the user's key, which
    // refuses too, so the settings end up Nowhere.
    EXPECT_EQ(SaveLayered(layers, allButOne),
              status == WriteStatus::Stored ? SavedTo::Machine : SavedTo::Nowhere);
    EXPECT_GT(calls, 0);
  }
}

}  // namespace
}  // namespace halvorine
