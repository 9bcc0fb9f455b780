// The engine's command line, built from the settings record.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings_record.h"

namespace halvorine {

inline constexpr std::wstring_view kEngineFileName = L"Ulvo.exe";

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// The engine executable under the install root, exactly as started.
std::wstring EnginePath(std::wstring_view rootDir);

// The engine to start: its path, and its command line, which begins with that path quoted.
struct EngineCommand {
  std::wstring path;
  std::wstring commandLine;
};

// What follows the run switch: the video mode, "-", six flag digits and the volume, each setting
// where its row places it. The screen is only consulted when the desktop's own size is chosen.
std::wstring EngineSettingsText(const SettingsRecord& record, ScreenSize screen);

// "<root>\Ulvo.exe" quoted, " /s", then the settings as EngineSettingsText writes them.
EngineCommand BuildEngineCommand(std::wstring_view rootDir, const SettingsRecord& record,
                                 ScreenSize screen);

}  // namespace halvorine
