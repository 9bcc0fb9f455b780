// Form1's controls on Win32: one window per row of the layout table, scaled and given the font.
#include <string>

#include "config_window/form1_parts_win.h"
#include "config_window/form1_rules.h"

namespace halvorine::form1 {
namespace {

HWND CreateControl(HWND form, const ControlLayout& layout, const Form1State& state) {
  // Every control starts its own group, so arrow keys never move the focus to a neighbour.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_GROUP;
  DWORD exStyle = 0;
  const wchar_t* className = L"STATIC";
  switch (layout.kind) {
    case ControlKind::Frame:
      className = L"BUTTON";
      style |= BS_GROUPBOX;
      break;
    case ControlKind::Label:
      style |= SS_NOPREFIX | ((layout.flags & kFlagCentred) ? SS_CENTER : SS_LEFT);
      break;
    case ControlKind::Picture:
      className = kPictureClass;
      style |= WS_TABSTOP;
      break;
    case ControlKind::DropDownList:
      className = L"COMBOBOX";
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
      break;
    case ControlKind::CheckBox:
      className = L"BUTTON";
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ControlKind::HScrollBar:
      className = L"SCROLLBAR";
      style |= WS_TABSTOP | SBS_HORZ;
      break;
    case ControlKind::PushButton:
      className = L"BUTTON";
      style |=
          WS_TABSTOP | ((layout.flags & kFlagDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      break;
  }
  if (layout.flags & kFlagSunkenBorder) exStyle |= WS_EX_CLIENTEDGE;

  const PixelRect rect = ControlPixelRect(layout, state.dpi);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // A drop-down list's creation height is that of its open list: room for all five items.
  const int createHeight = layout.kind == ControlKind::DropDownList ? height * 8 : height;
  const std::wstring text(layout.text);
  const HWND control = CreateWindowExW(
      exStyle, className, text.c_str(), style, rect.left, rect.top, width, createHeight, form,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form, GWLP_HINSTANCE)), nullptr);
  if (!control) return nullptr;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);

  if (layout.kind == ControlKind::DropDownList) {
    for (std::wstring_view mode : kVideoModes) {
      SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::wstring(mode).c_str()));
    }
    // The closed list's height follows its field; size the field so the box has its own height.
    // Some versions read the field back larger than they set it, hence the correcting steps.
    LRESULT request = SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int step = 0; step < 4 && request > 0; ++step) {
      RECT actual;
      GetWindowRect(control, &actual);
      const int error = height - (actual.bottom - actual.top);
      if (error == 0) break;
      request += error;
      SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), request);
    }
  } else if (layout.kind == ControlKind::HScrollBar) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = kVolumeMin;
    info.nMax = kVolumeMax;
    SetScrollInfo(control, SB_CTL, &info, FALSE);
  } else if (layout.kind == ControlKind::Picture) {
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.picture.get()));
  }
  return control;
}

}  // namespace

void CreateControls(HWND form, const Form1State& state) {
  // Creation order is the Tab order: the dialog manager follows the window order.
  for (Form1Control control : kForm1TabOrder) CreateControl(form, Layout(control), state);
  SendMessageW(form, DM_SETDEFID, IDOK, 0);
}

}  // namespace halvorine::form1
