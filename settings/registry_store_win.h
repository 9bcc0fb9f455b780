// The registry: single string values of a key, and the settings record in its two keys.
#pragma once

#include <windows.h>

#include <string>

#include "settings/settings_keys.h"
#include "settings/settings_record.h"

namespace halvorine {

struct RegistryKeyName {
  HKEY root;
  const wchar_t* path;
  REGSAM view;  // which registry view of a 64-bit Windows holds it
};
// The installer and the 32-bit module keep the machine's key in the 32-bit view; the 64-bit module
// looks there too. The user's key lies in a part of the registry that both views share.
inline const RegistryKeyName kMachineSettings{HKEY_LOCAL_MACHINE, kSettingsKey, KEY_WOW64_32KEY};
inline const RegistryKeyName kUserSettings{HKEY_CURRENT_USER, kUserSettingsKey, 0};

// Where Group Policy puts an organisation's settings; the module only ever reads them. The
// machine's lies in the native view, where Group Policy writes, for both builds.
inline const RegistryKeyName kMachinePolicy{HKEY_LOCAL_MACHINE, kPolicyKey, KEY_WOW64_64KEY};
inline const RegistryKeyName kUserPolicy{HKEY_CURRENT_USER, kPolicyKey, 0};

// The text of a REG_SZ value of an open key, cut at its first NUL; the empty text on every
// failure, a null key included.
std::wstring ReadRegString(HKEY key, const std::wstring& valueName);
// Stores the text as a REG_SZ value of an open key.
WriteStatus WriteRegString(HKEY key, const std::wstring& valueName, const std::wstring& data);

struct LoadedSettings {
  std::wstring rootDir;
  SettingsRecord record;
  LockedFields locked{};  // the settings a policy sets
};

struct LoadResult {
  LoadStatus status = LoadStatus::NotInstalled;
  DWORD error = ERROR_SUCCESS;  // why the machine's key could not be read, when Unreadable
  LoadedSettings settings;      // when Loaded
};

// The install root from the machine's key and the record: the machine's policy over the user's
// policy over the user's own values over the machine's. A policy key that may not be read counts
// as absent. Opens each key once.
LoadResult LoadSettings();

// Saves the record to the machine's key, or to the user's own key when the machine's refuses
// access. After a save to the machine's key the user's own values are removed, or overwritten
// with the same values when they cannot be. Locked settings are neither written nor removed.
SavedTo SaveSettings(const SettingsRecord& record, const LockedFields& locked = {});

}  // namespace halvorine
