// Only our own thread timer ends the loop; any other message is dispatched as usual.
#include "startup/preview_win.h"

namespace halvorine {

void RunPreview(UINT_PTR timer) {
  if (timer == 0) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == timer) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, timer);
}

}  // namespace halvorine
