// The engine's command line: quoted path, run switch, video mode, flag digits and volume.
#include "startup/engine_command.h"

#include <gtest/gtest.h>

namespace halvorine {
namespace {

// Compares whole command lines, character for character, with those expected for a settings
// record, a root folder and a screen size. The line is the quoted program path, then /s with the
// video size, a hyphen, six flag digits and the volume. Most cases start from the default record
// and change one thing, so a digit in the wrong place shows up as a plain text difference.
SettingsRecord Defaults() { return DefaultRecord(); }

TEST(BuildEngineCommand, WorkedExamples) {
  // The tail 10110010 reads fps 1, lowCpu 0, sfx 1, comments 1, blur 0, antialias 0, then volume
  // 10. The 1024x768 screen is not used, because the defaults take the size from the list.
  EXPECT_EQ(BuildEngineCommand(L"C:\\Program Files\\Saver", Defaults(), {1024, 768}).commandLine,
            L"\"C:\\Program Files\\Saver\\Ulvo.exe\" /s800x600-10110010");

  SettingsRecord record;
  // The size now comes from the screen, 1280x1024. The flags give 010111 and the volume adds a
  // single 5, hence 0101115.
  record.useDesktop = 1;
  record.videoIndex = 0;
  record.fps = 0;
  record.sfx = 0;
  record.lowCpu = 1;
  record.comments = 1;
  record.blur = 1;
  record.antialias = 1;
  record.volume = 5;
  EXPECT_EQ(BuildEngineCommand(L"D:\\Saver", record, {1280, 1024}).commandLine,
            L"\"D:\\Saver\\Ulvo.exe\" /s1280x1024-0101115");
}

TEST(BuildEngineCommand, Fields) {
  struct Case {
    const char* name;
    std::wstring root;
    SettingsRecord record;
    // An empty screen does no harm where the size comes from the list.
    ScreenSize screen;
    std::wstring expected;
  };
  // Hands each case its own copy of the defaults, so a change in one cannot leak into the next.
  auto with = [](auto change) {
    SettingsRecord record = DefaultRecord();
    change(record);
    return record;
  };
  const Case cases[] = {
      {"volume 0 gives a seven-character tail",
       L"D:\\S",
       with([](auto& r) { r.volume = 0; }),
       {},
       L"\"D:\\S\\Ulvo.exe\" /s800x600-1011000"},
      {"all boxes unchecked and volume 0",
       L"D:\\S",
       with([](auto& r) {
         // Volume is written without padding: 0 takes one character where the default 10 takes
         // two, so the tail's length varies.
         r.fps = r.lowCpu = r.sfx = r.comments = r.blur = r.antialias = r.volume = 0;
       }),
       {},
       L"\"D:\\S\\Ulvo.exe\" /s800x600-0000000"},
      {"antialias is the sixth digit",
       L"D:\\S",
       with([](auto& r) { r.antialias = 1; }),
       {},
       L"\"D:\\S\\Ulvo.exe\" /s800x600-10110110"},
      {"low cpu is the second digit",
       L"D:\\S",
       with([](auto& r) { r.lowCpu = 1; }),
       {},
       L"\"D:\\S\\Ulvo.exe\" /s800x600-11110010"},
      {"blur is the fifth digit",
       L"D:\\S",
       with([](auto& r) { r.blur = 1; }),
       {},
       L"\"D:\\S\\Ulvo.exe\" /s800x600-10111010"},
      {"desktop size ignores the list",
       L"D:\\S",
       with([](auto& r) {
         // Index 4 alone would give 1600x1200, as the next case shows; with useDesktop set the
         // screen's size wins.
         r.useDesktop = 1;
         r.videoIndex = 4;
       }),
       {1920, 1080},
       L"\"D:\\S\\Ulvo.exe\" /s1920x1080-10110010"},
      {"list item when the desktop box is off",
       L"D:\\S",
       with([](auto& r) { r.videoIndex = 4; }),
       {1920, 1080},
       L"\"D:\\S\\Ulvo.exe\" /s1600x1200-10110010"},
      {"root with blanks stays one quoted token",
       L"C:\\My Saver Dir",
       Defaults(),
       {},
       L"\"C:\\My Saver Dir\\Ulvo.exe\" /s800x600-10110010"},
      {"trailing backslash is kept",
       L"C:\\Saver\\",
       Defaults(),
       {},
       L"\"C:\\Saver\\\\Ulvo.exe\" /s800x600-10110010"},
      {"non-ascii root",
       L"D:\\\u0391\u03b8\u03ae\u03bd\u03b1",
       Defaults(),
       {},
       L"\"D:\\\u0391\u03b8\u03ae\u03bd\u03b1\\Ulvo.exe\" /s800x600-10110010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EngineCommand command = BuildEngineCommand(c.root, c.record, c.screen);
    EXPECT_EQ(command.commandLine, c.expected);
    // The program started is the one the command line names.
    EXPECT_EQ(command.path, EnginePath(c.root));
  }
}

TEST(EnginePath, AppendsABackslashAndTheFileName) {
  EXPECT_EQ(EnginePath(L"C:\\Saver"), L"C:\\Saver\\Ulvo.exe");
  // A quote inside the root passes through unchanged, with no escaping.
  EXPECT_EQ(EnginePath(L"C:\\Sa\"ver"), L"C:\\Sa\"ver\\Ulvo.exe");
}

}  // namespace
}  // namespace halvorine
