// The registry string store. Each call opens the key, does one read or write and closes it.
#include "settings/registry_store_win.h"

#include <vector>

#include "settings/registry_data.h"

namespace halvorine {

namespace {
// The installer and the 32-bit module keep the key in the 32-bit view; the 64-bit module
// must look there too.
// https://learn.microsoft.com/windows/win32/winprog64/accessing-an-alternate-registry-view
constexpr REGSAM kSharedView = KEY_WOW64_32KEY;
}  // namespace

std::wstring ReadRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_QUERY_VALUE | kSharedView, &key) !=
      ERROR_SUCCESS) {
    return {};
  }
  std::wstring text;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_SZ) {
    std::vector<BYTE> data(size);
    DWORD capacity = size;
    // A value that grew since the first query fails here and reads as empty.
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, data.data(), &capacity) ==
        ERROR_SUCCESS) {
      text = DecodeRegSz(type, data.data(), capacity);
    }
  }
  RegCloseKey(key);
  return text;
}

bool WriteRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                    const std::wstring& data) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | kSharedView, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The stored length counts the characters only, no terminator, as the settings have always been
  // stored.
  const LONG result =
      RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(data.size() * sizeof(wchar_t)));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

ReadValue SettingsKeyReader() {
  return [](std::wstring_view name) {
    return ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, std::wstring(name));
  };
}

WriteValue SettingsKeyWriter() {
  return [](std::wstring_view name, std::wstring_view text) {
    return WriteRegString(HKEY_LOCAL_MACHINE, kSettingsKey, std::wstring(name), std::wstring(text));
  };
}

}  // namespace halvorine
