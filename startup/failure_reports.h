// What the user is told when the settings or the engine fail, from the outcome and the system's
// reason.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_record.h"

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

// The message for settings that could not be loaded; nothing when they were.
std::optional<std::wstring> LoadFailureText(LoadStatus status, std::wstring_view reason);

}  // namespace halvorine
