// The path started and the path quoted in the command line come from one place, so they agree.
#include "startup/engine_command.h"

#include <cstddef>
#include <utility>

namespace halvorine {

std::wstring EnginePath(std::wstring_view rootDir) {
  std::wstring path(rootDir);
  path += L'\\';
  path += kEngineFileName;
  return path;
}

namespace {

// The row of the setting at that place; kSettingFields.size() when there is none.
constexpr std::size_t RowAt(EnginePlace place) {
  std::size_t row = 0;
  while (row < kSettingFields.size() && kSettingFields[row].engine != place) ++row;
  return row;
}

constexpr EnginePlace kFlagPlaces[] = {EnginePlace::Flag1, EnginePlace::Flag2, EnginePlace::Flag3,
                                       EnginePlace::Flag4, EnginePlace::Flag5, EnginePlace::Flag6};

constexpr bool EveryPlaceIsTaken() {
  for (int place = 0; place <= static_cast<int>(EnginePlace::Volume); ++place) {
    if (RowAt(static_cast<EnginePlace>(place)) == kSettingFields.size()) return false;
  }
  return true;
}
// The engine reads every field of its line: none may be left without a setting.
static_assert(EveryPlaceIsTaken());

}  // namespace

std::wstring EngineSettingsText(const SettingsRecord& record, ScreenSize screen) {
  const auto valueAt = [&record](EnginePlace place) {
    return record.*kSettingFields[RowAt(place)].member;
  };
  std::wstring text;
  if (valueAt(EnginePlace::DesktopSize) == 1) {
    text = std::to_wstring(screen.width) + L"x" + std::to_wstring(screen.height);
  } else if (const int mode = valueAt(EnginePlace::Mode);
             mode >= 0 && mode < static_cast<int>(kVideoModes.size())) {
    text = kVideoModes[mode];
  }
  text += L'-';
  for (EnginePlace flag : kFlagPlaces) text += std::to_wstring(valueAt(flag));
  text += std::to_wstring(valueAt(EnginePlace::Volume));
  return text;
}

EngineCommand BuildEngineCommand(std::wstring_view rootDir, const SettingsRecord& record,
                                 ScreenSize screen) {
  std::wstring path = EnginePath(rootDir);
  std::wstring command = L"\"" + path + L"\" /s" + EngineSettingsText(record, screen);
  return {std::move(path), std::move(command)};
}

}  // namespace halvorine
