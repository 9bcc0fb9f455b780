// The registry store and the two settings keys.
#include "settings/registry_store_win.h"

#include <optional>
#include <vector>

#include "common/win_handles.h"
#include "settings/registry_data.h"

namespace halvorine {

namespace {

WriteStatus StatusOf(LONG result) {
  if (result == ERROR_SUCCESS) return WriteStatus::Stored;
  return result == ERROR_ACCESS_DENIED ? WriteStatus::AccessDenied : WriteStatus::Failed;
}

win::UniqueKey OpenForReading(const RegistryKeyName& name) {
  win::UniqueKey key;
  RegOpenKeyExW(name.root, name.path, 0, KEY_QUERY_VALUE | name.view, key.put());
  return key;
}

// Opens the key for writing values, creating it and any missing key above it.
WriteStatus OpenForWriting(const RegistryKeyName& name, win::UniqueKey& key) {
  return StatusOf(RegCreateKeyExW(name.root, name.path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE | name.view, nullptr, key.put(), nullptr));
}

WriteStatus SaveToKey(const RegistryKeyName& name, const SettingsRecord& record,
                      const LockedFields& locked) {
  win::UniqueKey key;
  const WriteStatus opened = OpenForWriting(name, key);
  if (opened != WriteStatus::Stored) return opened;
  return SaveRecord(
      record,
      [&key](std::wstring_view valueName, std::wstring_view text) {
        return WriteRegString(key.get(), std::wstring(valueName), std::wstring(text));
      },
      locked);
}

// Removes the unlocked settings from the user's key; the key itself, locked settings and anything
// else in it stay. Stored when the key holds none of those setting texts afterwards, the one state
// in which the machine's values are what the user sees.
WriteStatus ClearUserSettings(const LockedFields& locked) {
  win::UniqueKey key;
  const LONG opened =
      RegOpenKeyExW(kUserSettings.root, kUserSettings.path, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE | kUserSettings.view, key.put());
  if (opened == ERROR_FILE_NOT_FOUND) return WriteStatus::Stored;
  if (opened != ERROR_SUCCESS) {
    // A key the user may not change only matters when it holds a setting that would be read.
    const win::UniqueKey readable = OpenForReading(kUserSettings);
    for (size_t i = 0; i < kSettingFields.size(); ++i) {
      if (!locked[i] &&
          !ReadRegString(readable.get(), std::wstring(kSettingFields[i].valueName)).empty()) {
        return StatusOf(opened);
      }
    }
    return WriteStatus::Stored;
  }
  WriteStatus outcome = WriteStatus::Stored;
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    if (locked[i]) continue;
    const LONG removed =
        RegDeleteValueW(key.get(), std::wstring(kSettingFields[i].valueName).c_str());
    if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) outcome = StatusOf(removed);
  }
  return outcome;
}

}  // namespace

std::wstring ReadRegString(HKEY key, const std::wstring& valueName) {
  if (key == nullptr) return {};
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  std::vector<BYTE> data(size);
  DWORD capacity = size;
  // A value that grew since the first query fails here and reads as empty.
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, data.data(), &capacity) !=
      ERROR_SUCCESS) {
    return {};
  }
  return DecodeRegSz(type, data.data(), capacity);
}

WriteStatus WriteRegString(HKEY key, const std::wstring& valueName, const std::wstring& data) {
  // The stored length counts the characters only, no terminator, as the settings have always been
  // stored.
  return StatusOf(RegSetValueExW(key, valueName.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>(data.size() * sizeof(wchar_t))));
}

LoadResult LoadSettings() {
  LoadResult result;
  win::UniqueKey machine;
  const LONG opened = RegOpenKeyExW(kMachineSettings.root, kMachineSettings.path, 0,
                                    KEY_QUERY_VALUE | kMachineSettings.view, machine.put());
  // A key that is there but may not be read is no missing install: the user hears why.
  if (opened != ERROR_SUCCESS && opened != ERROR_FILE_NOT_FOUND) {
    result.status = LoadStatus::Unreadable;
    result.error = static_cast<DWORD>(opened);
    return result;
  }
  // The other keys are opened only once the install root is known to be there. One that may not
  // be opened reads as empty: a policy the user may not read is no reason to stop the screensaver.
  const auto readerOf = [](const RegistryKeyName& name, std::optional<win::UniqueKey>& key) {
    return [&name, &key](std::wstring_view valueName) {
      if (!key) key = OpenForReading(name);
      return ReadRegString(key->get(), std::wstring(valueName));
    };
  };
  std::optional<win::UniqueKey> machinePolicy;
  std::optional<win::UniqueKey> userPolicy;
  std::optional<win::UniqueKey> user;
  const bool found =
      LoadManagedRecord({readerOf(kMachinePolicy, machinePolicy), readerOf(kUserPolicy, userPolicy),
                         readerOf(kUserSettings, user),
                         [&machine](std::wstring_view name) {
                           return ReadRegString(machine.get(), std::wstring(name));
                         }},
                        result.settings.rootDir, result.settings.record, result.settings.locked);
  result.status = found ? LoadStatus::Loaded : LoadStatus::NotInstalled;
  return result;
}

SavedTo SaveSettings(const SettingsRecord& record, const LockedFields& locked) {
  return SaveLayered({
                         [&] { return SaveToKey(kMachineSettings, record, locked); },
                         [&] { return SaveToKey(kUserSettings, record, locked); },
                         [&] { return ClearUserSettings(locked); },
                     },
                     locked);
}

}  // namespace halvorine
