// Settings a policy sets, in Form1 on Win32: their controls greyed, each with a tip saying why.
// commctrl.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "common/app_texts.h"
#include "config_window/form1_parts_win.h"

namespace halvorine::form1 {
namespace {

// A disabled control gets no mouse messages: they go to the window beneath it, the form. So the
// tip belongs to the control's rectangle on the form, whose mouse messages the tip window watches.
void AddTip(HWND tip, HWND form, HWND control, UINT_PTR id) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&rect), 2);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = form;
  tool.uId = id;
  tool.rect = rect;
  tool.lpszText = const_cast<wchar_t*>(kLockedByPolicyText);
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace

void ShowLocks(HWND form) {
  const Form1State* state = StateOf(form);
  // Without a policy no tip window is made, so the window is exactly as designed.
  if (state == nullptr || !AnyLocked(state->locked)) return;
  const HWND tip = CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form, GWLP_HINSTANCE)), nullptr);
  const auto lock = [&](Form1Control control) {
    const HWND window = Control(form, control);
    EnableWindow(window, FALSE);
    if (tip) AddTip(tip, form, window, static_cast<UINT_PTR>(Layout(control).id));
  };
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    if (!state->locked[i]) continue;
    lock(FieldControl(i));
    // The label shows the bar's value, so it is part of the locked volume.
    if (FieldControl(i) == Form1Control::VolumeBar) lock(Form1Control::VolumeLabel);
  }
}

}  // namespace halvorine::form1
