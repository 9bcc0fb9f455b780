// Showing a decided message in a box with the application's title.
#pragma once

#include <windows.h>

#include "common/app_texts.h"
#include "common/user_message.h"

namespace halvorine {

// Modal to `owner` when one is given; returns once the user has dismissed it.
inline void ShowUserMessage(HWND owner, const UserMessage& message) {
  const UINT icon = message.icon == MessageIcon::Warning ? MB_ICONWARNING : 0;
  MessageBoxW(owner, message.text.c_str(), kAppTitle, MB_OK | icon);
}

}  // namespace halvorine
