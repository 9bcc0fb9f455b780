// A code the system has no text for is still named, so the user can look it up.
#include "startup/system_message_win.h"

namespace halvorine {

std::wstring SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer ? std::wstring(buffer, length)
                                           : L"Error " + std::to_wstring(error) + L".";
  if (buffer) LocalFree(buffer);
  return text;
}

}  // namespace halvorine
