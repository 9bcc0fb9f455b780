// What the user is told: long paths shortened in the middle, the system's reason, the machine's key
// as the registry editor names it, and the message for each outcome of loading, saving and starting
// the engine.
#include "startup/failure_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "common/app_texts.h"

namespace halvorine {
namespace {

// Checks the texts built for the user from the inside out: first the pieces (a shortened path, an
// added reason, a registry key's shown name), then whole messages put together from them, and last
// whether a save counts as done. Each test runs a table of inputs and exact expected results, so a
// change of wording or line breaks shows up here. The functions only return values, so no dialog,
// registry or engine is needed.
TEST(ShortenPathInMiddle, KeepsTheStartAndTheEnd) {
  struct Case {
    const char* name;
    std::wstring path;
    size_t maxLength;
    std::wstring expected;
  };
  // 253 characters; with the file name's 9 the path has 262, far over the limit of 21 used below.
  const std::wstring longRoot = L"C:\\" + std::wstring(250, L'x');
  // One unit of the limit goes to the ellipsis and the rest is split, the odd one going to the
  // end. Limit 9 leaves 8, so 4 and 4: "C:\a" and "defg". Limit 6 leaves 5, so 2 and 3, and a half
  // of a pair at either cut is dropped.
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
  // The path has 5012 characters and no surrogate pairs, so nothing is dropped at the cuts and the
  // limit is filled exactly.
  EXPECT_EQ(shown.size(), kShownPathMaxLength);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(shown.rfind(L"C:\\WWW", 0), 0u);
  // 9 is the length of "\Ulvo.exe" with its backslash: the file name must survive whole.
  EXPECT_EQ(shown.substr(shown.size() - 9), L"\\Ulvo.exe");
}

TEST(WithReason, AddsTheReasonAsItsOwnParagraph) {
  struct Case {
    const wchar_t* reason;
    const wchar_t* expected;
  };
  // Spaces and line breaks are trimmed from the end of the reason only, so the break between two
  // lines stays. A reason with nothing left after that adds no empty paragraph.
  const Case cases[] = {
      {L"Access denied.\r\n", L"Failed.\r\n\r\nAccess denied."},
      {L"Access denied. \r\n\r\n", L"Failed.\r\n\r\nAccess denied."},
      {L"Line one.\r\nLine two.", L"Failed.\r\n\r\nLine one.\r\nLine two."},
      {L"", L"Failed."},
      {L" \r\n", L"Failed."},
  };
  for (const Case& c : cases) {
    // The lengths 16, 19, 20, 0 and 3 all differ, so the number is enough to tell which row
    // failed.
    SCOPED_TRACE(testing::Message() << "reason of " << wcslen(c.reason) << " characters");
    EXPECT_EQ(WithReason(L"Failed.", c.reason), c.expected);
  }
}

TEST(MachineKeyShownName, NamesTheKeyWhereTheRegistryEditorShowsIt) {
  struct Case {
    std::wstring_view keyPath;
    RegistryView view;
    WindowsBits windows;
    std::wstring_view expected;
  };
  constexpr std::wstring_view kKey = L"SOFTWARE\\Corvandel\\Halvorine Screensaver";
  // WOW6432Node is put in only when three things hold: the 32-bit view, a 64-bit Windows, and
  // SOFTWARE as the whole first part of the path. SOFTWARE2 shares the first eight letters but is
  // another key, so a plain prefix test would be wrong.
  const Case cases[] = {
      // The module's own case: the 32-bit view.
      {kKey, RegistryView::Bits32, WindowsBits::Bits64,
       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Corvandel\\Halvorine Screensaver"},
      {kKey, RegistryView::Bits32, WindowsBits::Bits32,
       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvandel\\Halvorine Screensaver"},
      {kKey, RegistryView::Own, WindowsBits::Bits64,
       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvandel\\Halvorine Screensaver"},
      {kKey, RegistryView::Own, WindowsBits::Bits32,
       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvandel\\Halvorine Screensaver"},
      // Registry names ignore case; the path keeps the spelling it was given.
      {L"Software\\Corvandel", RegistryView::Bits32, WindowsBits::Bits64,
       L"HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Corvandel"},
      {L"SOFTWARE", RegistryView::Bits32, WindowsBits::Bits64,
       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node"},
      // Keys outside SOFTWARE have one view on every Windows.
      {L"SYSTEM\\CurrentControlSet", RegistryView::Bits32, WindowsBits::Bits64,
       L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet"},
      {L"SOFTWARE2\\Corvandel", RegistryView::Bits32, WindowsBits::Bits64,
       L"HKEY_LOCAL_MACHINE\\SOFTWARE2\\Corvandel"},
  };
  for (const Case& c : cases) {
    // The enums are cast to int because a scoped enum has no stream output of its own.
    SCOPED_TRACE(testing::Message() << "view " << static_cast<int>(c.view) << ", windows "
                                    << static_cast<int>(c.windows) << ", key of "
                                    << c.keyPath.size() << " characters");
    EXPECT_EQ(MachineKeyShownName(c.keyPath, c.view, c.windows), c.expected);
  }
}

// Every message the user can be told, from the outcome it reports.
TEST(Reports, EachOutcomeTellsTheUserItsMessage) {
  // An empty optional means that the user is told nothing, which differs from a message with an
  // empty text.
  struct Case {
    const char* outcome;
    std::optional<UserMessage> told;
    std::optional<UserMessage> expected;
  };
  // Handed to LoadReport as the key to name. The expected text spells it out again in full, so the
  // sentence is checked as the user reads it.
  constexpr wchar_t kKey[] =
      L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Corvandel\\Halvorine Screensaver";
  constexpr wchar_t kEngine[] = L"C:\\Saver\\Ulvo.exe";
  // Already holds the engine's path as its second paragraph; a reason, where there is one, follows
  // as the third.
  constexpr wchar_t kStartFailed[] =
      L"The screensaver engine could not be started.\r\n\r\nC:\\Saver\\Ulvo.exe";
  // The expected text for this path calls ShortenPathInMiddle itself, so that row checks that the
  // report uses it with kShownPathMaxLength, while the tests above check the cut.
  const std::wstring longEngine = L"C:\\" + std::wstring(300, L'x') + L"\\Ulvo.exe";
  // Takes the text by value, so literals and joined strings both work and the string is moved into
  // the message.
  const auto warning = [](std::wstring text) {
    return UserMessage{std::move(text), MessageIcon::Warning};
  };
  // The report functions run while this table is being built, before the loop and its trace; the
  // loop only compares. A crash inside one of them would therefore not name its row.
  const Case cases[] = {
      {"load: loaded", LoadReport(LoadStatus::Loaded, L"", kKey), std::nullopt},
      // A missing install has no system reason worth showing: the message stays as it always
      // was, without an icon.
      {"load: not installed", LoadReport(LoadStatus::NotInstalled, L"", kKey),
       UserMessage{kMissingInstallText, MessageIcon::None}},
      {"load: unreadable", LoadReport(LoadStatus::Unreadable, L"Access denied.\r\n", kKey),
       warning(L"The screensaver's settings could not be read, so it cannot start. Ask your "
               L"administrator to give you the right to read its registry key, "
               L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Corvandel\\Halvorine Screensaver."
               L"\r\n\r\nAccess denied.")},
      {"load: unreadable, no reason",
       LoadReport(LoadStatus::Unreadable, L"", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvandel"),
       warning(std::wstring(kSettingsUnreadableTextBefore) +
               L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvandel.")},

      {"save: machine", SaveReport(SavedTo::Machine).message, std::nullopt},
      {"save: user", SaveReport(SavedTo::User).message, std::nullopt},
      {"save: machine, hidden by the user's own", SaveReport(SavedTo::MachineHiddenByUser).message,
       warning(L"Your settings were saved for all users of this computer, but your own earlier "
               L"settings could not be replaced, so you will still see those. Ask your "
               L"administrator to give you the right to change HKEY_CURRENT_USER\\Software\\"
               L"Corvandel\\Halvorine Screensaver, or to remove it, then save again.")},
      {"save: nowhere", SaveReport(SavedTo::Nowhere).message, warning(kSaveFailedText)},
      {"save: nothing to save", SaveReport(SavedTo::NothingToSave).message, std::nullopt},

      {"engine: ran", EngineStartReport(LaunchOutcome::Exited, kEngine, L""), std::nullopt},
      // A missing engine has always been reported with this word alone.
      {"engine: missing", EngineStartReport(LaunchOutcome::EngineMissing, kEngine, L"Not found."),
       warning(kEngineMissingText)},
      {"engine: failed",
       EngineStartReport(LaunchOutcome::StartFailed, kEngine, L"Access denied.\r\n"),
       warning(std::wstring(kStartFailed) + L"\r\n\r\nAccess denied.")},
      {"engine: failed, reason without a line break",
       EngineStartReport(LaunchOutcome::StartFailed, kEngine, L"Bad EXE format."),
       warning(std::wstring(kStartFailed) + L"\r\n\r\nBad EXE format.")},
      {"engine: failed, no reason", EngineStartReport(LaunchOutcome::StartFailed, kEngine, L""),
       warning(kStartFailed)},
      {"engine: failed, blank reason",
       EngineStartReport(LaunchOutcome::StartFailed, kEngine, L"\r\n"), warning(kStartFailed)},
      {"engine: failed, long path shortened in the middle",
       EngineStartReport(LaunchOutcome::StartFailed, longEngine, L"Too long."),
       warning(L"The screensaver engine could not be started.\r\n\r\n" +
               ShortenPathInMiddle(longEngine, kShownPathMaxLength) + L"\r\n\r\nToo long.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    // ASSERT, not EXPECT, because the lines below read both optionals. A mismatch ends the whole
    // test, so later rows are not compared.
    ASSERT_EQ(c.told.has_value(), c.expected.has_value());
    // Both are empty here, so the silence was expected and there is nothing to compare.
    if (!c.told) continue;
    EXPECT_EQ(c.told->text, c.expected->text);
    // The icon is checked apart from the text, since a missing install is told without one and
    // every other message here is a warning.
    EXPECT_EQ(c.told->icon, c.expected->icon);
  }
}

TEST(SaveReport, OnlyASaveThatStoredNothingOfWhatItHadKeepsTheWindowOpen) {
  struct Case {
    SavedTo savedTo;
    bool done;
  };
  // Being done is separate from having a message: MachineHiddenByUser warns the user and is still
  // done, because the settings were stored. NothingToSave stores nothing either, but nothing was
  // lost, so only Nowhere leaves the user's changes unsaved.
  const Case cases[] = {{SavedTo::Machine, true},
                        {SavedTo::User, true},
                        {SavedTo::MachineHiddenByUser, true},
                        {SavedTo::Nowhere, false},
                        {SavedTo::NothingToSave, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.savedTo));
    EXPECT_EQ(SaveReport(c.savedTo).done, c.done);
  }
}

}  // namespace
}  // namespace halvorine
