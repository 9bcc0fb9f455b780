// Texts the user sees, defined once.
#pragma once

namespace halvorine {

inline constexpr wchar_t kAppTitle[] = L"Corvandel Halvorine Screensaver";
inline constexpr wchar_t kMissingInstallText[] =
    L"The program is installed incorrectly. Please, reinstall it.";
inline constexpr wchar_t kEngineMissingText[] = L"Error!";

// Form1: the story beside the picture, the product notice, and the volume label around its number.
inline constexpr wchar_t kStoryText[] =
    L"Before you the greatest achievement of human idea - the orbital machine of time! From the "
    L"future (in scientific classification - \" Halvorine \") there arrives the Capsule. You can "
    L"ask to it a question demanding the simple answer \"Yes\" or \"No\". It, having made travel "
    L"to the future and back, will answer your question.";
inline constexpr wchar_t kProductNoticeText[] =
    L"Halvorine Screensaver\r\nCopyright (C) 2026 Corvandel. All rights reserved.";
inline constexpr wchar_t kVolumeTextBefore[] = L"Volume [";
inline constexpr wchar_t kVolumeTextAfter[] = L"%]";
// What screen readers call Form1's picture and its volume bar, which show no text of their own.
inline constexpr wchar_t kStoryPictureName[] = L"Story picture";
inline constexpr wchar_t kVolumeBarName[] = L"Volume";
// The tip of a control whose setting a Group Policy sets.
inline constexpr wchar_t kLockedByPolicyText[] = L"Set by your organization's policy";
// Shown when OK could store the settings neither for the computer nor for the user; the window
// stays open with the user's edits.
inline constexpr wchar_t kSaveFailedText[] =
    L"Your settings could not be saved, neither for all users of this computer nor for your own "
    L"user account. Your changes are still in this window: try again, or ask your administrator "
    L"for help.";
// The first line of the report of an engine that exists but could not be started; the engine's
// path and the system's reason follow.
inline constexpr wchar_t kEngineStartFailedText[] = L"The screensaver engine could not be started.";
// Shown when the machine's settings key exists but may not be read, followed by the key's name as
// the registry editor shows it, a full stop, and the system's reason.
inline constexpr wchar_t kSettingsUnreadableTextBefore[] =
    L"The screensaver's settings could not be read, so it cannot start. Ask your administrator "
    L"to give you the right to read its registry key, ";
// Shown after OK saved for every user but could neither remove nor replace the user's own older
// settings, which go on winning over the saved ones for this user; the user's key, as the registry
// editor names it, comes between the two parts.
inline constexpr wchar_t kUserSettingsKeptTextBefore[] =
    L"Your settings were saved for all users of this computer, but your own earlier settings "
    L"could not be replaced, so you will still see those. Ask your administrator to give you the "
    L"right to change ";
inline constexpr wchar_t kUserSettingsKeptTextAfter[] = L", or to remove it, then save again.";

}  // namespace halvorine
