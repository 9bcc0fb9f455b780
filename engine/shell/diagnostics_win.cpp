// Diagnostic lines as UTF-8 on standard error, and through OutputDebugString.
#include "engine/shell/diagnostics_win.h"

#include <windows.h>

namespace ulvo {

// Builds one line, hands it to the debugger as UTF-16, then converts it to UTF-8 for standard
// error if there is one.
void Report(const std::wstring& message) {
  const std::wstring line = L"Ulvo: " + message + L"\n";
  OutputDebugStringW(line.c_str());
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  // This first call only measures. The length is passed without the terminator, so no zero byte
  // reaches the output.
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), size,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(error, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace ulvo
