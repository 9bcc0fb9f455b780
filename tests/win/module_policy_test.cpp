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

#include "engine/contract/engine_args.h"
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

// A policy of the templates: the key and value it writes, and two texts it can write there.
struct TemplatePolicy {
  std::string name;
  std::wstring key;
  std::wstring valueName;
  std::wstring choices[2];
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

// The policies of the templates: a check box policy writes its enabled or its disabled value, a
// list policy its last or its third item, a number policy its least value or 3. Each is of class
// "Both", so it applies to the computer and to the user alike.
std::vector<TemplatePolicy> PoliciesOfTemplates(const std::string& admx) {
  std::vector<TemplatePolicy> policies;
  const std::regex policyPattern("<policy\\s([^>]*)>([\\s\\S]*?)</policy>");
  for (auto it = std::sregex_iterator(admx.begin(), admx.end(), policyPattern);
       it != std::sregex_iterator(); ++it) {
    const std::string head = (*it)[1].str();
    const std::string body = (*it)[2].str();
    TemplatePolicy policy{Attribute(head, "name"), Widen(Attribute(head, "key")), {}, {}};
    EXPECT_EQ(Attribute(head, "class"), "Both") << policy.name;
    const std::vector<std::string> enabled =
        Matches(body, "<enabledValue>\\s*<string>([^<]*)</string>");
    const std::vector<std::string> disabled =
        Matches(body, "<disabledValue>\\s*<string>([^<]*)</string>");
    std::smatch element;
    if (!enabled.empty() && !disabled.empty()) {
      policy.valueName = Widen(Attribute(head, "valueName"));
      policy.choices[0] = Widen(enabled[0]);
      policy.choices[1] = Widen(disabled[0]);
    } else if (std::regex_search(body, element, std::regex("<enum\\s[^>]*>"))) {
      const std::vector<std::string> items = Matches(body, "<value>\\s*<string>([^<]*)</string>");
      if (items.size() < 3) {
        ADD_FAILURE() << "policy " << policy.name << " lists fewer than three items";
        continue;
      }
      policy.valueName = Widen(Attribute(element[0].str(), "valueName"));
      policy.choices[0] = Widen(items.back());
      policy.choices[1] = Widen(items[2]);
    } else if (std::regex_search(body, element, std::regex("<decimal\\s[^>]*>"))) {
      EXPECT_EQ(Attribute(element[0].str(), "storeAsText"), "true") << policy.name;
      policy.valueName = Widen(Attribute(element[0].str(), "valueName"));
      policy.choices[0] = Widen(Attribute(element[0].str(), "minValue"));
      policy.choices[1] = L"3";
    } else {
      ADD_FAILURE() << "policy " << policy.name << " writes no value this test knows";
      continue;
    }
    policies.push_back(policy);
  }
  return policies;
}

// Another text of the same setting than `text`: what the user chose instead of the policy.
std::wstring OtherChoice(const std::wstring& valueName, const std::wstring& text) {
  if (valueName == L"VideoMode") return text == L"640x480" ? L"800x600" : L"640x480";
  if (valueName == L"Volume") return text == L"7" ? L"5" : L"7";
  return text == L"1" ? L"0" : L"1";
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
    EXPECT_TRUE(record.has_value())
        << "the engine was not started; " << test::DescribeProcess(module);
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
  static void WritePolicy(HKEY root, const TemplatePolicy& policy, const std::wstring& text) {
    win::UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(root, policy.key.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(WriteRegString(key.get(), policy.valueName, text), WriteStatus::Stored);
  }
  static void DeletePolicyKey(HKEY root, const std::wstring& path) {
    const size_t leaf = path.rfind(L'\\');
    win::UniqueKey parent;
    if (RegOpenKeyExW(root, path.substr(0, leaf).c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                      parent.put()) == ERROR_SUCCESS) {
      RegDeleteTreeW(parent.get(), path.substr(leaf + 1).c_str());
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
  const std::vector<TemplatePolicy> policies = PoliciesOfTemplates(admx.str());
  ASSERT_FALSE(policies.empty());

  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const std::wstring screenText =
      std::to_wstring(screenWidth) + L"x" + std::to_wstring(screenHeight);
  ASSERT_EQ(std::find(kVideoModes.begin(), kVideoModes.end(), screenText), kVideoModes.end())
      << "the desktop's size must differ from every mode";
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
  // Every setting has one policy, and every policy a setting the module reads.
  std::map<std::wstring, int> policiesPerValue;
  for (const TemplatePolicy& policy : policies) {
    ++policiesPerValue[policy.valueName];
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [&](const Shown& s) { return s.valueName == policy.valueName; }))
        << "policy " << policy.name << " writes " << Narrow(policy.valueName)
        << ", which the module does not read";
  }
  for (const Shown& s : shown) {
    EXPECT_EQ(policiesPerValue[s.valueName], 1) << Narrow(s.valueName);
  }

  // All policies at once, each at one of its choices, for the computer or for the user; the user
  // chose otherwise in every setting. The mode only shows while the desktop size is off.
  ReleaseEngine();  // each engine ends once it has written its record
  for (int choice : {0, 1}) {
    DeleteAllSettings();
    for (const TemplatePolicy& policy : policies) {
      for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) DeletePolicyKey(root, policy.key);
    }
    test::StoreSetting(L"Root", test::FakeEngineDir());
    std::map<std::wstring, std::wstring> policyText;
    for (const TemplatePolicy& policy : policies) {
      policyText[policy.valueName] = policy.choices[choice];
      test::StoreSetting(policy.valueName, OtherChoice(policy.valueName, policy.choices[choice]),
                         Layer::User);
    }
    const auto expectShown = [&](const ulvo::EngineOptions& options, bool policiesApply) {
      const std::wstring& desktop = policyText[L"UseDesktopSettings"];
      const bool modeShown =
          (policiesApply ? desktop : OtherChoice(L"UseDesktopSettings", desktop)) == L"0";
      for (const Shown& s : shown) {
        if (s.valueName == L"VideoMode" && !modeShown) continue;
        SCOPED_TRACE(Narrow(s.valueName) + " = \"" + Narrow(policyText[s.valueName]) + "\"");
        if (policiesApply) {
          EXPECT_EQ(s.text(options), policyText[s.valueName]);
        } else {
          EXPECT_NE(s.text(options), policyText[s.valueName]) << "the user's choice must differ";
        }
      }
    };
    {
      SCOPED_TRACE(testing::Message() << "choice " << choice << ", no policy");
      const std::optional<ulvo::EngineOptions> options = RunEngineOptions();
      ASSERT_TRUE(options.has_value());
      expectShown(*options, false);
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      SCOPED_TRACE(testing::Message() << "choice " << choice << ", policies for the "
                                      << (root == HKEY_LOCAL_MACHINE ? "computer" : "user"));
      for (const TemplatePolicy& policy : policies) {
        ASSERT_NO_FATAL_FAILURE(WritePolicy(root, policy, policy.choices[choice]));
      }
      const std::optional<ulvo::EngineOptions> options = RunEngineOptions();
      for (const TemplatePolicy& policy : policies) DeletePolicyKey(root, policy.key);
      ASSERT_TRUE(options.has_value());
      expectShown(*options, true);
    }
  }
}

// The organisation sets blur and a mode for the computer; the user's own "no blur" loses.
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
}

}  // namespace
}  // namespace halvorine
