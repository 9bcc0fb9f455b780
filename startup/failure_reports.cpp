// Paths are shortened in the middle, where they are least telling, and never inside a character.
#include "startup/failure_reports.h"

#include <cwctype>

#include "common/app_texts.h"
#include "settings/settings_keys.h"

namespace halvorine {

namespace {

constexpr wchar_t kEllipsis = L'\u2026';

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Registry names compare without regard to case.
bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::wstring ShortenPathInMiddle(std::wstring_view path, std::size_t maxLength) {
  if (path.size() <= maxLength) return std::wstring(path);
  if (maxLength == 0) return {};
  const std::size_t kept = maxLength - 1;  // the ellipsis takes one
  std::wstring_view head = path.substr(0, kept / 2);
  std::wstring_view tail = path.substr(path.size() - (kept - kept / 2));
  if (!head.empty() && IsHighSurrogate(head.back())) head.remove_suffix(1);
  if (!tail.empty() && IsLowSurrogate(tail.front())) tail.remove_prefix(1);
  std::wstring shown(head);
  shown += kEllipsis;
  shown += tail;
  return shown;
}

std::wstring WithReason(std::wstring_view text, std::wstring_view reason) {
  // System messages end with a line break that would leave a gap under the text.
  while (!reason.empty() &&
         (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' ')) {
    reason.remove_suffix(1);
  }
  std::wstring report(text);
  if (!reason.empty()) {
    report += L"\r\n\r\n";
    report += reason;
  }
  return report;
}

std::wstring MachineKeyShownName(std::wstring_view keyPath, RegistryView view,
                                 WindowsBits windows) {
  std::wstring shown = L"HKEY_LOCAL_MACHINE\\";
  const std::size_t firstEnd = keyPath.find(L'\\');
  const std::wstring_view first = keyPath.substr(0, firstEnd);
  // Only SOFTWARE has a separate 32-bit part; the rest of the machine's keys are shared.
  if (view == RegistryView::Bits32 && windows == WindowsBits::Bits64 &&
      SameName(first, L"SOFTWARE")) {
    shown += first;
    shown += L"\\WOW6432Node";
    if (firstEnd != std::wstring_view::npos) shown += keyPath.substr(firstEnd);
    return shown;
  }
  shown += keyPath;
  return shown;
}

std::optional<UserMessage> LoadReport(LoadStatus status, std::wstring_view reason,
                                      std::wstring_view machineKey) {
  switch (status) {
    case LoadStatus::Loaded:
      return std::nullopt;
    case LoadStatus::NotInstalled:
      // Without Root there is nothing the system could add; the message has always been shown
      // without an icon.
      return UserMessage{kMissingInstallText, MessageIcon::None};
    case LoadStatus::Unreadable: {
      std::wstring text = kSettingsUnreadableTextBefore;
      text += machineKey;
      text += L'.';
      return UserMessage{WithReason(text, reason), MessageIcon::Warning};
    }
  }
  return std::nullopt;
}

SaveAnswer SaveReport(SavedTo savedTo) {
  switch (savedTo) {
    case SavedTo::Machine:
    case SavedTo::User:
    case SavedTo::NothingToSave:
      return {true, std::nullopt};
    case SavedTo::MachineHiddenByUser:
      // Stored, so the window closes; but this user would go on seeing their older settings.
      return {true, UserMessage{std::wstring(kUserSettingsKeptTextBefore) + L"HKEY_CURRENT_USER\\" +
                                    kUserSettingsKey + kUserSettingsKeptTextAfter,
                                MessageIcon::Warning}};
    case SavedTo::Nowhere:
      // A failed save must never look like success: say so and keep the user's edits.
      return {false, UserMessage{kSaveFailedText, MessageIcon::Warning}};
  }
  return {false, UserMessage{kSaveFailedText, MessageIcon::Warning}};
}

std::optional<UserMessage> EngineStartReport(LaunchOutcome outcome, std::wstring_view enginePath,
                                             std::wstring_view reason) {
  switch (outcome) {
    case LaunchOutcome::Exited:
      return std::nullopt;
    case LaunchOutcome::EngineMissing:
      return UserMessage{kEngineMissingText, MessageIcon::Warning};
    case LaunchOutcome::StartFailed: {
      std::wstring text = kEngineStartFailedText;
      text += L"\r\n\r\n";
      text += ShortenPathInMiddle(enginePath, kShownPathMaxLength);
      return UserMessage{WithReason(text, reason), MessageIcon::Warning};
    }
  }
  return std::nullopt;
}

}  // namespace halvorine
