// Failure reports: long paths shortened in the middle, the system's reason, and the message for
// each way loading the settings can fail.
#include "startup/failure_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "common/app_texts.h"

namespace halvorine {
namespace {

TEST(ShortenPathInMiddle, KeepsTheStartAndTheEnd) {
  struct Case {
    const char* name;
    std::wstring path;
    size_t maxLength;
    std::wstring expected;
  };
  const std::wstring longRoot = L"C:\\" + std::wstring(250, L'x');
  const Case cases[] = {
      {"short path unchanged", L"C:\\Saver\\Ulvo.exe", 60, L"C:\\Saver\\Ulvo.exe"},
      {"exactly the limit", L"C:\\abcdef", 9, L"C:\\abcdef"},
      {"one past the limit", L"C:\\abcdefg", 9, L"C:\\a\u2026defg"},
      {"file name kept at the end", longRoot + L"\\Ulvo.exe", 21, L"C:\\xxxxxxx\u2026x\\Ulvo.exe"},
      {"empty path", L"", 10, L""},
      {"room for the ellipsis alone", L"C:\\Saver", 1, L"\u2026"},
      {"no room at all", L"C:\\Saver", 0, L""},
      // U+1F600 is two UTF-16 units (the Windows build's wchar_t); a cut through it drops the whole
      // character.
      {"pair at the end of the start",
       L"a\xD83D\xDE00"
       L"cdefgh",
       6, L"a\u2026fgh"},
      {"pair at the start of the end",
       L"abcdef\xD83D\xDE00"
       L"hi",
       6, L"ab\u2026hi"},
      {"pair kept whole",
       L"a\xD83D\xDE00"
       L"cdefg\xD83D\xDE00",
       8,
       L"a\xD83D\xDE00"
       L"\u2026fg\xD83D\xDE00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring shown = ShortenPathInMiddle(c.path, c.maxLength);
    EXPECT_EQ(shown, c.expected);
    EXPECT_LE(shown.size(), c.maxLength);
  }
}

TEST(ShortenPathInMiddle, AVeryLongEnginePathFitsTheReport) {
  const std::wstring engine = L"C:\\" + std::wstring(5000, L'W') + L"\\Ulvo.exe";
  const std::wstring shown = ShortenPathInMiddle(engine, kShownPathMaxLength);
  EXPECT_EQ(shown.size(), kShownPathMaxLength);
  EXPECT_EQ(shown.rfind(L"C:\\WWW", 0), 0u);
  EXPECT_EQ(shown.substr(shown.size() - 9), L"\\Ulvo.exe");
}

TEST(WithReason, AddsTheReasonAsItsOwnParagraph) {
  struct Case {
    const wchar_t* reason;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"Access denied.\r\n", L"Failed.\r\n\r\nAccess denied."},
      {L"Access denied. \r\n\r\n", L"Failed.\r\n\r\nAccess denied."},
      {L"Line one.\r\nLine two.", L"Failed.\r\n\r\nLine one.\r\nLine two."},
      {L"", L"Failed."},
      {L" \r\n", L"Failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reason of " << wcslen(c.reason) << " characters");
    EXPECT_EQ(WithReason(L"Failed.", c.reason), c.expected);
  }
}

TEST(LoadFailureText, SaysWhatWentWrong) {
  struct Case {
    LoadStatus status;
    std::optional<std::wstring> expected;
  };
  const Case cases[] = {
      {LoadStatus::Loaded, std::nullopt},
      // A missing install has no system reason worth showing: the message stays as it always was.
      {LoadStatus::NotInstalled, std::wstring(kMissingInstallText)},
      {LoadStatus::Unreadable, std::wstring(kSettingsUnreadableText) + L"\r\n\r\nAccess denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    EXPECT_EQ(LoadFailureText(c.status, L"Access denied.\r\n"), c.expected);
  }
}

}  // namespace
}  // namespace halvorine
