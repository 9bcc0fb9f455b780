// The switch picks the mode from the first two lowercased characters of the arguments.
#include "startup/screensaver_switch.h"

#include <gtest/gtest.h>

namespace halvorine {
namespace {

// Puts literal command lines and argument strings through three steps of reading a screensaver's
// switch, each tested by itself. ArgumentText drops the program path, SwitchFromArguments keeps
// the first two characters in lower case, and ModeFromArguments turns arguments into a mode. The
// tables need no window or process.
TEST(ModeFromArguments, FirstTwoLowercasedCharactersPickTheMode) {
  struct Case {
    const wchar_t* arguments;
    ScreensaverMode mode;
  };
  // The slash must come first: " /c" begins with a blank and "-c" with a dash, so both give Run,
  // as do too short and unknown switches. "/configure" counts as "/c".
  const Case cases[] = {
      {L"", ScreensaverMode::Run},
      {L"/", ScreensaverMode::Run},
      {L"c", ScreensaverMode::Run},
      {L"/s", ScreensaverMode::Run},
      {L"/S", ScreensaverMode::Run},
      {L"-s", ScreensaverMode::Run},
      {L"s", ScreensaverMode::Run},
      {L" /s", ScreensaverMode::Run},
      {L" /c", ScreensaverMode::Run},
      {L"-c", ScreensaverMode::Run},
      {L"/x", ScreensaverMode::Run},
      {L"/c", ScreensaverMode::Configure},
      {L"/C", ScreensaverMode::Configure},
      {L"/c:1234", ScreensaverMode::Configure},
      {L"/configure", ScreensaverMode::Configure},
      {L"/p", ScreensaverMode::Preview},
      {L"/p 1234", ScreensaverMode::Preview},
      {L"/P 1234", ScreensaverMode::Preview},
      {L"/a", ScreensaverMode::ChangePassword},
      {L"/A 1234", ScreensaverMode::ChangePassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
    EXPECT_EQ(ModeFromArguments(c.arguments), c.mode);
  }
}

TEST(SwitchFromArguments, IsEmptyBelowTwoCharactersAndLowercased) {
  EXPECT_EQ(SwitchFromArguments(L""), L"");
  EXPECT_EQ(SwitchFromArguments(L"/"), L"");
  EXPECT_EQ(SwitchFromArguments(L"/C:99"), L"/c");
}

TEST(ArgumentText, SkipsTheProgramPathAndTheBlanksAfterIt) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* arguments;
  };
  // A quoted path ends at its closing quote, even with no blank after it; an unquoted one ends at
  // the first blank or tab. Without a closing quote the whole line is path.
  const Case cases[] = {
      {L"\"C:\\Program Files\\Saver\\halvorine.scr\" /s", L"/s"},
      {L"\"C:\\Program Files\\Saver\\halvorine.scr\"   /c:1234", L"/c:1234"},
      {L"C:\\WINDOWS\\HALVOR~1.SCR /p 4567", L"/p 4567"},
      {L"halvorine.scr\t/a", L"/a"},
      {L"\"C:\\Saver\\halvorine.scr\"", L""},
      {L"C:\\Saver\\halvorine.scr", L""},
      {L"\"C:\\Saver\\halvorine.scr\"/c", L"/c"},
      {L"\"unterminated /c", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command line \"" << c.commandLine << "\"");
    EXPECT_EQ(ArgumentText(c.commandLine), c.arguments);
  }
}

}  // namespace
}  // namespace halvorine
