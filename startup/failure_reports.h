// What the user is told, decided from what happened: loading the settings, saving them, starting
// the engine. The Win32 side only shows the message it is handed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/user_message.h"
#include "settings/settings_record.h"
#include "startup/launch_outcome.h"

namespace halvorine {

// The longest path a report shows whole: a path does not wrap, so a longer one would make the
// message box wider than the screen.
inline constexpr std::size_t kShownPathMaxLength = 80;

// The path unchanged when it has at most `maxLength` characters; otherwise its start and its end
// (where the file name is) around an ellipsis, at most `maxLength` characters in all. A character
// made of two UTF-16 units is never cut in two.
std::wstring ShortenPathInMiddle(std::wstring_view path, std::size_t maxLength);

// The text, then the system's reason as a paragraph of its own, without its closing line break.
std::wstring WithReason(std::wstring_view text, std::wstring_view reason);

enum class WindowsBits { Bits32, Bits64 };
// The registry view a key is opened in: the program's own, or the 32-bit one (KEY_WOW64_32KEY).
enum class RegistryView { Own, Bits32 };

// A key under HKEY_LOCAL_MACHINE named as the registry editor shows it. On 64-bit Windows the
// 32-bit view of SOFTWARE lies under SOFTWARE\WOW6432Node; 32-bit Windows has no second view.
std::wstring MachineKeyShownName(std::wstring_view keyPath, RegistryView view, WindowsBits windows);

// The message for settings that could not be loaded; nothing when they were. `machineKey` is the
// machine's key as MachineKeyShownName names it.
std::optional<UserMessage> LoadReport(LoadStatus status, std::wstring_view reason,
                                      std::wstring_view machineKey);

// What OK comes to: the window closes once the settings are stored somewhere, and stays open with
// the user's edits when they are stored nowhere.
SaveAnswer SaveReport(SavedTo savedTo);

// The message for an engine that did not run; nothing once it has run and ended.
std::optional<UserMessage> EngineStartReport(LaunchOutcome outcome, std::wstring_view enginePath,
                                             std::wstring_view reason);

}  // namespace halvorine
