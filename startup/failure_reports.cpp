// Texts of the failure reports.
#include "startup/failure_reports.h"

#include "common/app_texts.h"

namespace halvorine {

namespace {

constexpr wchar_t kEllipsis = L'\u2026';

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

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

std::optional<std::wstring> LoadFailureText(LoadStatus status, std::wstring_view reason) {
  switch (status) {
    case LoadStatus::Loaded:
      return std::nullopt;
    case LoadStatus::NotInstalled:
      // Without Root there is nothing the system could add.
      return std::wstring(kMissingInstallText);
    case LoadStatus::Unreadable:
      return WithReason(kSettingsUnreadableText, reason);
  }
  return std::nullopt;
}

}  // namespace halvorine
