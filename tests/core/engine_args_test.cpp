// The engine's command line parser: accepted and rejected lines, and every line the module builds.
#include "engine/contract/engine_args.h"

#include <gtest/gtest.h>

#include <string>

#include "startup/engine_command.h"

namespace ulvo {
namespace {

// Checks the parser from three sides: fixed lines it must accept, with the exact options expected;
// broken lines it must refuse, with part of the reason; and lines made by BuildEngineCommand from
// a full sweep of settings. The last ties the two programs together, so a change of the line's
// format on one side alone fails here. Options builds the expected result without using the
// parser, and Narrow only labels failures, since it cuts each wide character to one char.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Takes the six flags in the order they stand in the line, so L"101100" turns on FPS, sounds and
// comments. The text must hold at least six characters, as it is indexed without a check. The
// volume is passed apart because it can have two digits.
EngineOptions Options(std::wstring path, int width, int height, std::wstring_view flags,
                      int volume) {
  EngineOptions o;
  o.programPath = std::move(path);
  o.width = width;
  o.height = height;
  o.showFps = flags[0] == L'1';
  o.lowCpu = flags[1] == L'1';
  o.sounds = flags[2] == L'1';
  o.comments = flags[3] == L'1';
  o.blur = flags[4] == L'1';
  o.antialias = flags[5] == L'1';
  o.volume = volume;
  return o;
}

TEST(ParseEngineCommandLine, AcceptsWellFormedLines) {
  struct Case {
    std::wstring line;
    EngineOptions expected;
  };
  // After the dash come six flags and then the volume: 10110010 is 101100 with volume 10, while
  // 0101115 is 010111 with volume 5. The sizes include both limits, 1 and 16384. Paths must come
  // back exactly as written, with doubled backslashes and forward slashes kept, and the file may
  // have any name.
  const Case cases[] = {
      {L"\"C:\\Program Files\\Saver\\Ulvo.exe\" /s800x600-10110010",
       Options(L"C:\\Program Files\\Saver\\Ulvo.exe", 800, 600, L"101100", 10)},
      {L"\"D:\\Saver\\Ulvo.exe\" /s1280x1024-0101115",
       Options(L"D:\\Saver\\Ulvo.exe", 1280, 1024, L"010111", 5)},
      {L"\"D:\\Saver\\\\Ulvo.exe\" /s640x480-0000000",
       Options(L"D:\\Saver\\\\Ulvo.exe", 640, 480, L"000000", 0)},
      {L"\"x\" /s1x1-1111119", Options(L"x", 1, 1, L"111111", 9)},
      {L"\"x\" /s16384x16384-0000001", Options(L"x", 16384, 16384, L"000000", 1)},
      {L"\"C:\\Saver/Ülvö engine\\Ulvo.exe\" /s1600x1200-1000000",
       Options(L"C:\\Saver/Ülvö engine\\Ulvo.exe", 1600, 1200, L"100000", 0)},
      {L"\"any name at all.bin\" /s1024x768-0000010",
       Options(L"any name at all.bin", 1024, 768, L"000001", 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.line));
    std::wstring error = L"untouched";
    const auto options = ParseEngineCommandLine(c.line, &error);
    // Stops here on a refused line, because the next check dereferences the options.
    ASSERT_TRUE(options.has_value()) << Narrow(error);
    EXPECT_EQ(*options, c.expected);
  }
}

TEST(ParseEngineCommandLine, RejectsMalformedLinesSayingWhy) {
  struct Case {
    std::wstring line;
    std::wstring reason;  // part of the message
  };
  // The text expected is the first thing wrong from the left. A lone 0 as width is out of range,
  // but 0800 has a leading zero; a number too long for an int must also be reported as out of
  // range. The last row gives its length, 26, to keep two null characters after the 24 visible
  // ones. Without it the string would end at the first null and be a valid line with volume 1.
  const Case cases[] = {
      {L"", L"double quotes"},
      {L"C:\\Saver\\Ulvo.exe /s800x600-10110010", L"double quotes"},
      {L" \"C:\\Saver\\Ulvo.exe\" /s800x600-10110010", L"double quotes"},
      {L"\"C:\\Saver\\Ulvo.exe /s800x600-10110010", L"no closing quote"},
      {L"\"\" /s800x600-10110010", L"path is empty"},
      {L"\"C:\\x\"/s800x600-10110010", L"\" /s\""},
      {L"\"C:\\x\"  /s800x600-10110010", L"\" /s\""},
      {L"\"C:\\x\" /S800x600-10110010", L"\" /s\""},
      {L"\"C:\\x\" /c800x600-10110010", L"\" /s\""},
      {L"\"C:\\x\"", L"\" /s\""},
      {L"\"C:\\x\" /s", L"video width"},
      {L"\"C:\\x\" /s-10110010", L"video width"},
      {L"\"C:\\x\" /s+800x600-10110010", L"video width"},
      {L"\"C:\\x\" /s 800x600-10110010", L"video width"},
      {L"\"C:\\x\" /s800-10110010", L"\"x\""},
      {L"\"C:\\x\" /s800X600-10110010", L"\"x\""},
      {L"\"C:\\x\" /s800x-10110010", L"video height"},
      {L"\"C:\\x\" /s0800x600-10110010", L"leading zero"},
      {L"\"C:\\x\" /s800x0600-10110010", L"leading zero"},
      {L"\"C:\\x\" /s0x600-10110010", L"not between 1 and 16384"},
      {L"\"C:\\x\" /s800x0-10110010", L"not between 1 and 16384"},
      {L"\"C:\\x\" /s16385x600-10110010", L"not between 1 and 16384"},
      {L"\"C:\\x\" /s800x99999999999999999999999-10110010", L"not between 1 and 16384"},
      {L"\"C:\\x\" /s800.5x600-10110010", L"\"x\""},
      {L"\"C:\\x\" /s800x600", L"\"-\""},
      {L"\"C:\\x\" /s800x600 -10110010", L"\"-\""},
      {L"\"C:\\x\" /s800x600-", L"FPS flag is missing"},
      {L"\"C:\\x\" /s800x600-10110", L"antialias flag is missing"},
      {L"\"C:\\x\" /s800x600-101100", L"expected the volume"},
      {L"\"C:\\x\" /s800x600-10110011", L"above 10"},
      {L"\"C:\\x\" /s800x600-101100100", L"above 10"},
      {L"\"C:\\x\" /s800x600-10110005", L"leading zero"},
      {L"\"C:\\x\" /s800x600-101100-1", L"expected the volume"},
      {L"\"C:\\x\" /s800x600-1011001 ", L"unexpected text"},
      {L"\"C:\\x\" /s800x600-10110010 /s", L"unexpected text"},
      {L"\"C:\\x\" /s800x600-1011001x", L"unexpected text"},
      {std::wstring(L"\"C:\\x\" /s800x600-1011001\0", 26), L"unexpected text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.line));
    std::wstring error;
    EXPECT_FALSE(ParseEngineCommandLine(c.line, &error).has_value());
    EXPECT_NE(error.find(c.reason), std::wstring::npos) << Narrow(error);
  }
}

TEST(ParseEngineCommandLine, NamesTheFlagThatIsNotZeroOrOne) {
  const std::wstring names[] = {L"FPS", L"low CPU", L"sounds", L"comments", L"blur", L"antialias"};
  for (wchar_t bad : {L'2', L'9', L'a', L' ', L'-'}) {
    for (std::size_t i = 0; i < 6; ++i) {
      // Starts again from good flags each time, so exactly one is wrong. With '2' in the first
      // place the line ends in 2011005, and the message must name the FPS flag; the names stand in
      // the same order as the flags.
      std::wstring flags = L"101100";
      flags[i] = bad;
      const std::wstring line = L"\"C:\\x\" /s800x600-" + flags + L"5";
      SCOPED_TRACE(Narrow(line));
      std::wstring error;
      EXPECT_FALSE(ParseEngineCommandLine(line, &error).has_value());
      EXPECT_NE(error.find(L"the " + names[i] + L" flag must be 0 or 1"), std::wstring::npos)
          << Narrow(error);
    }
  }
}

TEST(ParseEngineCommandLine, ErrorOutputIsOptional) {
  // A refused line is the case that matters, since the parser then has a reason to report and
  // nowhere to put it.
  EXPECT_FALSE(ParseEngineCommandLine(L"\"x\" /s800x600-1011001x").has_value());
  EXPECT_TRUE(ParseEngineCommandLine(L"\"x\" /s800x600-10110010").has_value());
}

// Whatever the module can save, the engine reads back as the module meant it.
TEST(ParseEngineCommandLine, ReadsBackEveryLineTheModuleBuilds) {
  const halvorine::ScreenSize screen{1920, 1080};
  int checked = 0;
  // One root ends in a backslash and the other does not, as BuildEngineCommand has to cope with
  // both.
  for (const std::wstring root : {L"C:\\Program Files\\Saver", L"D:\\Saver\\"}) {
    // Each of the seven check boxes gets one bit, so 0 to 127 covers every combination: 5 sets
    // useDesktop and lowCpu. This bit order is local to the test and is not the order of flags in
    // the line.
    for (int boxes = 0; boxes < (1 << 7); ++boxes) {
      for (int video = 0; video < static_cast<int>(halvorine::kVideoModes.size()); ++video) {
        for (int volume = halvorine::kVolumeMin; volume <= halvorine::kVolumeMax; ++volume) {
          halvorine::SettingsRecord record;
          record.useDesktop = boxes & 1;
          record.fps = boxes >> 1 & 1;
          record.lowCpu = boxes >> 2 & 1;
          record.sfx = boxes >> 3 & 1;
          record.comments = boxes >> 4 & 1;
          record.blur = boxes >> 5 & 1;
          record.antialias = boxes >> 6 & 1;
          record.videoIndex = video;
          record.volume = volume;
          const halvorine::EngineCommand command =
              halvorine::BuildEngineCommand(root, record, screen);
          const std::wstring& line = command.commandLine;
          std::wstring error;
          const auto options = ParseEngineCommandLine(line, &error);
          ASSERT_TRUE(options.has_value()) << Narrow(line) << ": " << Narrow(error);

          const std::wstring videoText =
              std::to_wstring(options->width) + L"x" + std::to_wstring(options->height);
          // With the desktop box on, the screen's size must win over the chosen mode, whichever
          // index the record holds.
          const std::wstring expectedVideo =
              record.useDesktop == 1 ? L"1920x1080" : std::wstring(halvorine::kVideoModes[video]);
          // The checks from here on are ASSERTs, so the first mismatch ends the test instead of
          // repeating itself over thousands of lines.
          ASSERT_EQ(videoText, expectedVideo) << Narrow(line);
          // RunEngine hands the path and the command line to the launcher separately, so both must
          // name the same file.
          ASSERT_EQ(options->programPath, command.path) << Narrow(line);
          ASSERT_EQ(options->showFps, record.fps == 1) << Narrow(line);
          ASSERT_EQ(options->lowCpu, record.lowCpu == 1) << Narrow(line);
          ASSERT_EQ(options->sounds, record.sfx == 1) << Narrow(line);
          ASSERT_EQ(options->comments, record.comments == 1) << Narrow(line);
          ASSERT_EQ(options->blur, record.blur == 1) << Narrow(line);
          ASSERT_EQ(options->antialias, record.antialias == 1) << Narrow(line);
          ASSERT_EQ(options->volume, record.volume) << Narrow(line);
          ++checked;
        }
      }
    }
  }
  // Two roots, 128 box combinations, 5 video modes and 11 volumes make 14080 lines. The fixed
  // count shows that no loop ran short, and it has to be updated when a mode is added or the
  // volume range changes.
  EXPECT_EQ(checked, 2 * 128 * 5 * 11);
}

}  // namespace
}  // namespace ulvo
