// Diagnostics go where a developer looks; a screensaver engine never blocks on a message box.
#pragma once

#include <string>

namespace ulvo {

// To the debugger and to standard error, as one line prefixed with the program's name.
void Report(const std::wstring& message);

}  // namespace ulvo
