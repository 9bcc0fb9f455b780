// Only ASCII letters are lowercased: the switches are ASCII, and the user's locale must not count.
#include "startup/screensaver_switch.h"

namespace halvorine {

namespace {
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
wchar_t LowerAscii(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}
}  // namespace

std::wstring_view ArgumentText(std::wstring_view commandLine) {
  size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    // A quoted program path ends at the next quote; Windows allows no quote inside a path.
    const size_t close = commandLine.find(L'"', 1);
    i = close == std::wstring_view::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
  }
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  return commandLine.substr(i);
}

std::wstring SwitchFromArguments(std::wstring_view argumentText) {
  if (argumentText.size() < 2) return {};
  return {LowerAscii(argumentText[0]), LowerAscii(argumentText[1])};
}

ScreensaverMode ModeFromArguments(std::wstring_view argumentText) {
  const std::wstring sw = SwitchFromArguments(argumentText);
  if (sw == L"/p") return ScreensaverMode::Preview;
  if (sw == L"/c") return ScreensaverMode::Configure;
  if (sw == L"/a") return ScreensaverMode::ChangePassword;
  return ScreensaverMode::Run;
}

}  // namespace halvorine
