// Settings an organisation manages by Group Policy, through the whole module in run mode: each
// policy as the Administrative Templates define it wins over the user's own choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/show/engine_args.h"
#include "tests/win/module_fixture.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

using test::kDeadlineMs;
using test::Layer;

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }
std::string Narrow(const std::wstring& text) {
  std::string narrow;
  for (wchar_t c : text) narrow.push_back(static_cast<char>(c));
  return narrow;
}

// One value a policy of the templates writes, with the key, the hive and the text it writes.
struct PolicyWrite {
  std::string policy;
  HKEY root;  // HKEY_LOCAL_MACHINE for the computer's policy, HKEY_CURRENT_USER for the user's
  std::wstring key;
  std::wstring valueName;
  std::wstring text;
};

std::string Attribute(const std::string& element, const std::string& name) {
  std::smatch match;
  const std::regex pattern("\\b" + name + "=\"([^\"]*)\"");
  return std::regex_search(element, match, pattern) ? match[1].str() : std::string();
}

std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex regex(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), regex);
       it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

// What each policy of the templates writes: a check box policy its enabled value for the computer
// and its disabled value for the user; a list two of its items and a number two of its values, one
// for each. Policies of class "Both" apply to either; the templates give no other class.
std::vector<PolicyWrite> WritesOfTemplates(const std::string& admx) {
  std::vector<PolicyWrite> writes;
  const std::regex policyPattern("<policy\\s([^>]*)>([\\s\\S]*?)</policy>");
  for (auto it = std::sregex_iterator(admx.begin(), admx.end(), policyPattern);
       it != std::sregex_iterator(); ++it) {
    const std::string head = (*it)[1].str();
    const std::string body = (*it)[2].str();
    const std::string name = Attribute(head, "name");
    EXPECT_EQ(Attribute(head, "class"), "Both") << name;
    const std::wstring key = Widen(Attribute(head, "key"));
    const auto add = [&](HKEY root, const std::string& valueName, const std::string& text) {
      writes.push_back({name, root, key, Widen(valueName), Widen(text)});
    };
    const std::vector<std::string> enabled =
        Matches(body, "<enabledValue>\\s*<string>([^<]*)</string>");
    const std::vector<std::string> disabled =
        Matches(body, "<disabledValue>\\s*<string>([^<]*)</string>");
    std::smatch element;
    if (!enabled.empty() && !disabled.empty()) {
      add(HKEY_LOCAL_MACHINE, Attribute(head, "valueName"), enabled[0]);
      add(HKEY_CURRENT_USER, Attribute(head, "valueName"), disabled[0]);
    } else if (std::regex_search(body, element, std::regex("<enum\\s[^>]*>"))) {
      const std::vector<std::string> items =
          Matches(body, "<value>\\s*<string>([^<]*)</string>");
      if (items.size() < 3) {
        ADD_FAILURE() << "policy " << name << " lists fewer than three items";
        continue;
      }
      add(HKEY_LOCAL_MACHINE, Attribute(element[0].str(), "valueName"), items.back());
      add(HKEY_CURRENT_USER, Attribute(element[0].str(), "valueName"), items[2]);
    } else if (std::regex_search(body, element, std::regex("<decimal\\s[^>]*>"))) {
      EXPECT_EQ(Attribute(element[0].str(), "storeAsText"), "true") << name;
      const std::string valueName = Attribute(element[0].str(), "valueName");
      add(HKEY_LOCAL_MACHINE, valueName, Attribute(element[0].str(), "minValue"));
      add(HKEY_CURRENT_USER, valueName, "3");
    } else {
      ADD_FAILURE() << "policy " << name << " writes no value this test knows";
    }
  }
  return writes;
}

// How the engine's command line shows each setting, as the text that would select it.
struct Shown {
  std::wstring valueName;
  std::function<std::wstring(const ulvo::EngineOptions&)> text;
};

class ModulePolicy : public test::Module {
 protected:
  // Runs the module with /s and returns the engine's parsed command line.
  std::optional<ulvo::EngineOptions> RunEngineOptions() {
    DeleteFileW(recordPath_.c_str());
    test::Process module;
    Start(module, L"/s");
    if (HasFatalFailure()) return std::nullopt;
    const auto record = WaitForEngineRecord(kDeadlineMs);
    EXPECT_TRUE(record.has_value()) << "the engine was not started; "
                                    << test::DescribeProcess(module);
    EXPECT_TRUE(module.WaitExit(kDeadlineMs).has_value());
    if (!record) return std::nullopt;
    std::wstring error;
    std::optional<ulvo::EngineOptions> options =
        ulvo::ParseEngineCommandLine(record->first, &error);
    EXPECT_TRUE(options.has_value()) << Narrow(record->first) << ": " << Narrow(error);
    return options;
  }

  // Stores a value as Group Policy does: a REG_SZ text in the native view of the machine's
  // registry, or in the user's.
  static void WritePolicy(const PolicyWrite& write) {
    win::UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(write.root, write.key.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(WriteRegString(key.get(), write.valueName, write.text), WriteStatus::Stored);
  }
  static void DeletePolicyKey(const PolicyWrite& write) {
    const size_t leaf = write.key.rfind(L'\\');
    win::UniqueKey parent;
    if (RegOpenKeyExW(write.root, write.key.substr(0, leaf).c_str(), 0,
                      KEY_ALL_ACCESS | KEY_WOW64_64KEY, parent.put()) == ERROR_SUCCESS) {
      RegDeleteTreeW(parent.get(), write.key.substr(leaf + 1).c_str());
    }
  }
};

std::wstring Flag(bool on) { return on ? L"1" : L"0"; }

TEST_F(ModulePolicy, EachPolicyOfTheTemplatesWinsOverTheUsersChoice) {
  std::ifstream file(std::filesystem::path(test::WindowsPath(HALVORINE_POLICY_TEMPLATES)),
                     std::ios::binary);
  ASSERT_TRUE(file) << "cannot read " << HALVORINE_POLICY_TEMPLATES;
  std::stringstream admx;
  admx << file.rdbuf();
  const std::vector<PolicyWrite> writes = WritesOfTemplates(admx.str());
  ASSERT_FALSE(writes.empty());

  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_FALSE(screenWidth == 640 && screenHeight == 480) << "the screen must differ from a mode";
  const std::vector<Shown> shown = {
      {L"UseDesktopSettings",
       [&](const ulvo::EngineOptions& o) {
         return Flag(o.width == screenWidth && o.height == screenHeight);
       }},
      {L"VideoMode",
       [](const ulvo::EngineOptions& o) {
         return std::to_wstring(o.width) + L"x" + std::to_wstring(o.height);
       }},
      {L"SFX", [](const ulvo::EngineOptions& o) { return Flag(o.sounds); }},
      {L"Comments", [](const ulvo::EngineOptions& o) { return Flag(o.comments); }},
      {L"Blur", [](const ulvo::EngineOptions& o) { return Flag(o.blur); }},
      {L"LowCPUusage", [](const ulvo::EngineOptions& o) { return Flag(o.lowCpu); }},
      {L"ShowFPS", [](const ulvo::EngineOptions& o) { return Flag(o.showFps); }},
      {L"Volume", [](const ulvo::EngineOptions& o) { return std::to_wstring(o.volume); }},
      {L"Antialias", [](const ulvo::EngineOptions& o) { return Flag(o.antialias); }},
  };
  std::map<std::wstring, int> policiesPerValue;
  ReleaseEngine();  // each engine ends once it has written its record
  for (const PolicyWrite& write : writes) {
    SCOPED_TRACE(testing::Message()
                 << "policy " << write.policy << " writes " << Narrow(write.valueName) << " = \""
                 << Narrow(write.text) << "\" for the "
                 << (write.root == HKEY_LOCAL_MACHINE ? "computer" : "user"));
    ++policiesPerValue[write.valueName];
    const auto reading = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) {
      return s.valueName == write.valueName;
    });
    ASSERT_NE(reading, shown.end()) << "the module reads no setting of that name";

    // The user chose otherwise: the other check box state, another mode, another volume.
    DeleteAllSettings();
    DeletePolicyKey(write);
    test::StoreSetting(L"Root", test::FakeEngineDir());
    test::StoreSetting(L"UseDesktopSettings", L"0", Layer::User);
    test::StoreSetting(L"VideoMode", write.text == L"640x480" ? L"800x600" : L"640x480",
                       Layer::User);
    std::wstring usersText = write.text == L"1" ? L"0" : write.text == L"0" ? L"1" : L"";
    if (write.valueName == L"Volume") usersText = write.text == L"7" ? L"5" : L"7";
    if (!usersText.empty()) test::StoreSetting(write.valueName, usersText, Layer::User);
    std::optional<ulvo::EngineOptions> before = RunEngineOptions();
    ASSERT_TRUE(before.has_value());
    ASSERT_NE(reading->text(*before), write.text) << "the user's choice must differ";

    ASSERT_NO_FATAL_FAILURE(WritePolicy(write));
    const std::optional<ulvo::EngineOptions> after = RunEngineOptions();
    DeletePolicyKey(write);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(reading->text(*after), write.text);
  }
  // Every setting has its policy, and only one.
  for (const Shown& s : shown) {
    EXPECT_EQ(policiesPerValue[s.valueName], 2) << Narrow(s.valueName);
  }
}

// The case: the organisation sets blur and a mode for the computer; the user's own
// "no blur" loses.
TEST_F(ModulePolicy, TheComputersPolicyOverridesTheUsersOwnValue) {
  test::StoreSetting(L"VideoMode", L"800x600");
  test::StoreSetting(L"Blur", L"0", Layer::User);
  test::StoreSetting(L"Blur", L"1", Layer::MachinePolicy);
  test::StoreSetting(L"VideoMode", L"1024x768", Layer::MachinePolicy);
  ReleaseEngine();
  const std::optional<ulvo::EngineOptions> options = RunEngineOptions();
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->width, 1024);
  EXPECT_EQ(options->height, 768);
  EXPECT_TRUE(options->blur);
}

// A policy value of another type than a plain text is no policy, and a policy key the user may not
// read is as if there were none: the user's values apply, and nothing is said.
TEST_F(ModulePolicy, PoliciesThatCannotBeReadAreSkippedSilently) {
  test::StoreSetting(L"SFX", L"0", Layer::User);
  test::StoreSetting(L"Volume", L"4", Layer::User);
  const DWORD number = 1;
  test::StoreRaw(L"SFX", REG_DWORD, &number, sizeof(number), Layer::MachinePolicy);
  test::StoreSetting(L"Volume", L"9", Layer::UserPolicy);
  ReleaseEngine();
  {
    const test::UnreadableKey unreadable(test::SettingsKeyName(Layer::UserPolicy));
    ASSERT_TRUE(unreadable.applied());
    DeleteFileW(recordPath_.c_str());
    test::Process module;
    ASSERT_NO_FATAL_FAILURE(Start(module, L"/s"));
    const test::WatchedEnd end = test::WaitEndWatchingWindows(module, test::NoWindow);
    EXPECT_TRUE(end.ended);
    EXPECT_FALSE(end.strayWindow) << "an unreadable policy is no reason to say anything";
    const auto record = WaitForEngineRecord(kDeadlineMs);
    ASSERT_TRUE(record.has_value());
    const std::optional<ulvo::EngineOptions> options = ulvo::ParseEngineCommandLine(record->first);
    ASSERT_TRUE(options.has_value());
    EXPECT_FALSE(options->sounds) << "a number value is no policy";
    EXPECT_EQ(options->volume, 4) << "an unreadable policy key is no policy";
  }
  // Readable again, the user's policy applies.
  const std::optional<ulvo::EngineOptions> options = RunEngineOptions();
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->volume, 9);
}

}  // namespace
}  // namespace halvorine
