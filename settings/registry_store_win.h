// Reading and writing single string values of a registry key.
#pragma once

#include <windows.h>

#include <string>

#include "settings/settings_record.h"

namespace halvorine {

inline constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Corvandel\\Halvorine Screensaver";

// The text of a REG_SZ value, cut at its first NUL; the empty text on every failure.
std::wstring ReadRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);

// Stores the text as a REG_SZ value, creating the key when missing. True when stored.
bool WriteRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                    const std::wstring& data);

// The settings key under HKEY_LOCAL_MACHINE, in the 32-bit view both builds share.
ReadValue SettingsKeyReader();
WriteValue SettingsKeyWriter();

}  // namespace halvorine
