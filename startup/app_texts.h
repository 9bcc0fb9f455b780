// Texts the user sees, defined once.
#pragma once

namespace halvorine {

inline constexpr wchar_t kAppTitle[] = L"Corvandel Halvorine Screensaver";
inline constexpr wchar_t kMissingInstallText[] =
    L"The program is installed incorrectly. Please, reinstall it.";
inline constexpr wchar_t kEngineMissingText[] = L"Error!";

}  // namespace halvorine
