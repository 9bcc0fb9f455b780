// The engine's command line taken apart: "<path>" /s<width>x<height>-<six flags><volume>.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ulvo {

inline constexpr int kMaxVideoSide = 16384;
inline constexpr int kMaxVolume = 10;

struct EngineOptions {
  std::wstring programPath;  // as quoted, without the quotes
  int width = 0;
  int height = 0;
  bool showFps = false;
  bool lowCpu = false;
  bool sounds = false;
  bool comments = false;
  bool blur = false;
  bool antialias = false;
  int volume = 0;

  bool operator==(const EngineOptions&) const = default;
};

// Parses the whole command line as GetCommandLineW returns it. Nothing is guessed: any
// deviation gives no options and, when `error` is given, a sentence saying what was wrong.
std::optional<EngineOptions> ParseEngineCommandLine(std::wstring_view commandLine,
                                                    std::wstring* error = nullptr);

}  // namespace ulvo
