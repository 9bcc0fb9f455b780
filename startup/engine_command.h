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

// The report of an engine that exists but could not be started: what failed, the engine's path
// (shortened in the middle when long) and the system's reason, each on its own paragraph.
std::wstring EngineStartFailureText(std::wstring_view enginePath, std::wstring_view reason);

// "<root>\Ulvo.exe" quoted, " /s", the video mode, "-", six flag digits and the volume.
// The screen is only consulted when the desktop's own size is chosen.
std::wstring BuildEngineCommand(std::wstring_view rootDir, const SettingsRecord& record,
                                ScreenSize screen);

}  // namespace halvorine
