// A message for the user as the code that decides it hands it to the code that shows it.
#pragma once

#include <optional>
#include <string>

namespace halvorine {

enum class MessageIcon { None, Warning };

struct UserMessage {
  std::wstring text;
  MessageIcon icon = MessageIcon::Warning;
};

// What became of a request to save: whether it is done, so the window that asked may close, and
// what the user is told first, if anything.
struct SaveAnswer {
  bool done = false;
  std::optional<UserMessage> message;
};

}  // namespace halvorine
