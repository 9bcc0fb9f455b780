// Loads with fewer layers than the program reads, for the tests and the fuzzer: one key, or the
// machine's and the user's without policies.
#pragma once

#include <string>

#include "settings/settings_record.h"

namespace halvorine {

// Reads the install root, then the nine settings, in the stored order, from one key.
// Returns false, with nothing read after it, when the install root is empty.
inline bool LoadRecord(const ReadValue& read, std::wstring& rootDir, SettingsRecord& record) {
  LockedFields locked{};
  return LoadManagedRecord({nullptr, nullptr, nullptr, read}, rootDir, record, locked);
}

// The same with two layers: the install root comes from the machine's key alone; each setting
// comes from the user's key when it holds a text there, otherwise from the machine's key.
inline bool LoadLayeredRecord(const ReadValue& machine, const ReadValue& user,
                              std::wstring& rootDir, SettingsRecord& record) {
  LockedFields locked{};
  return LoadManagedRecord({nullptr, nullptr, user, machine}, rootDir, record, locked);
}

}  // namespace halvorine
