// The module's engine command lines against the contract's grammar: the engine reads back every
// setting the module wrote, for every video mode, the desktop's size and the extremes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/contract/engine_args.h"
#include "startup/engine_command.h"

namespace halvorine {
namespace {

// Each setting on its own, so a field written into another's place is seen.
TEST(EngineContract, TheEngineReadsBackWhatTheModuleWrote) {
  // The expected width and height are kept apart from the screen, since the size may come from the
  // mode list instead.
  struct Case {
    std::string name;
    SettingsRecord record;
    ScreenSize screen;
    int width;
    int height;
  };
  std::vector<Case> cases;
  // Goes by the list's own length, so a mode added to it is tested without a change here.
  for (int index = 0; index < static_cast<int>(kVideoModes.size()); ++index) {
    SettingsRecord record = DefaultRecord();
    record.videoIndex = index;
    const std::wstring mode(kVideoModes[index]);
    // The expected size is read from the mode's text: in 800x600 the x is at 3, giving 800 before
    // it and 600 from position 4 on.
    const std::size_t x = mode.find(L'x');
    cases.push_back({"mode " + std::to_string(index),
                     record,
                     {},
                     std::stoi(mode.substr(0, x)),
                     std::stoi(mode.substr(x + 1))});
  }
  SettingsRecord desktop = DefaultRecord();
  desktop.useDesktop = 1;
  cases.push_back({"desktop", desktop, {1920, 1080}, 1920, 1080});
  cases.push_back({"largest desktop",
                   desktop,
                   {ulvo::kMaxVideoSide, ulvo::kMaxVideoSide},
                   ulvo::kMaxVideoSide,
                   ulvo::kMaxVideoSide});
  // Member pointers let the loop below set the six flags by index.
  int SettingsRecord::*const flags[] = {&SettingsRecord::fps,  &SettingsRecord::lowCpu,
                                        &SettingsRecord::sfx,  &SettingsRecord::comments,
                                        &SettingsRecord::blur, &SettingsRecord::antialias};
  for (int on = 0; on < 6; ++on) {
    SettingsRecord record = DefaultRecord();
    // Index 0 is the 640x480 mode that these cases expect.
    record.videoIndex = 0;
    // Exactly one flag is on in each case. If two flags traded places, the 1 would come back in
    // the wrong one.
    for (int i = 0; i < 6; ++i) record.*flags[i] = i == on ? 1 : 0;
    // Volumes run 0 to 4 and then jump to the maximum, so both ends of the range make the round
    // trip.
    record.volume = on == 5 ? ulvo::kMaxVolume : on;
    cases.push_back({"flag " + std::to_string(on), record, {}, 640, 480});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EngineCommand command =
        BuildEngineCommand(L"C:\\Program Files\\Saver", c.record, c.screen);
    std::wstring error;
    const auto options = ulvo::ParseEngineCommandLine(command.commandLine, &error);
    // Stops before options is dereferenced. The error is narrowed one character at a time, for the
    // failure message only.
    ASSERT_TRUE(options.has_value()) << std::string(error.begin(), error.end());
    // The root holds a blank, so this also checks that the quotes are taken off and the path stays
    // whole.
    EXPECT_EQ(options->programPath, command.path);
    EXPECT_EQ(options->width, c.width);
    EXPECT_EQ(options->height, c.height);
    // The record holds its flags as int; comparing with 1 gives the truth value the parsed option
    // must match.
    EXPECT_EQ(options->showFps, c.record.fps == 1);
    EXPECT_EQ(options->lowCpu, c.record.lowCpu == 1);
    EXPECT_EQ(options->sounds, c.record.sfx == 1);
    EXPECT_EQ(options->comments, c.record.comments == 1);
    EXPECT_EQ(options->blur, c.record.blur == 1);
    EXPECT_EQ(options->antialias, c.record.antialias == 1);
    EXPECT_EQ(options->volume, c.record.volume);
  }
}

}  // namespace
}  // namespace halvorine
