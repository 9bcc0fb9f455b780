// Where the settings lie in the registry: the paths of their keys, free of any Windows header.
#pragma once

namespace halvorine {

// The machine's key under HKEY_LOCAL_MACHINE, written by the installer and shared by every user.
inline constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Corvandel\\Halvorine Screensaver";
// The user's own key under HKEY_CURRENT_USER, for users who may not write the machine's.
inline constexpr wchar_t kUserSettingsKey[] = L"Software\\Corvandel\\Halvorine Screensaver";
// Where Group Policy puts an organisation's settings, under either root.
inline constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Corvandel\\Halvorine Screensaver";

}  // namespace halvorine
