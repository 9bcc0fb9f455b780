// Building the engine's command line.
#include "startup/engine_command.h"

#include <utility>

namespace halvorine {

std::wstring EnginePath(std::wstring_view rootDir) {
  std::wstring path(rootDir);
  path += L'\\';
  path += kEngineFileName;
  return path;
}

EngineCommand BuildEngineCommand(std::wstring_view rootDir, const SettingsRecord& record,
                                 ScreenSize screen) {
  std::wstring path = EnginePath(rootDir);
  std::wstring command = L"\"" + path + L"\" /s";
  if (record.useDesktop == 1) {
    command += std::to_wstring(screen.width) + L"x" + std::to_wstring(screen.height);
  } else if (record.videoIndex >= 0 && record.videoIndex < static_cast<int>(kVideoModes.size())) {
    command += kVideoModes[record.videoIndex];
  }
  command += L'-';
  // The engine takes the flags in this order, which is neither the stored nor the window order.
  for (int flag :
       {record.fps, record.lowCpu, record.sfx, record.comments, record.blur, record.antialias}) {
    command += std::to_wstring(flag);
  }
  command += std::to_wstring(record.volume);
  return {std::move(path), std::move(command)};
}

}  // namespace halvorine
