// Which screensaver mode the command line asks for.
#pragma once

#include <string>
#include <string_view>

namespace halvorine {

enum class ScreensaverMode { Preview, Configure, ChangePassword, Run };

// The argument text: what follows the program's own path and the blanks after it.
std::wstring_view ArgumentText(std::wstring_view commandLine);

// The switch: the first two characters of the lowercased argument text, or empty when shorter.
std::wstring SwitchFromArguments(std::wstring_view argumentText);

// "/p", "/c" and "/a" pick their modes; anything else, the empty switch included, runs.
ScreensaverMode ModeFromArguments(std::wstring_view argumentText);

}  // namespace halvorine
