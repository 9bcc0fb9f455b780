// Form1's window procedure on Win32: clicks, the volume bar, painting the separator, closing.
#include "common/user_message_win.h"
#include "config_window/form1_parts_win.h"
#include "config_window/form1_rules.h"

namespace halvorine::form1 {
namespace {

// Runs Form1 from its messages: FormProc receives them, hands clicks and scrolling to the
// handlers, and passes what it does not finish to DefDlgProcW. The Form1State given at creation is
// attached in WM_NCCREATE, reached by the handlers through StateOf, and deleted in WM_NCDESTROY.
// OK passes the controls' record to the state's save, whose answer decides whether the window
// goes; Cancel and closing destroy it without saving.
static_assert(kIdOk == IDOK && kIdCancel == IDCANCEL);

int ControlId(Form1Control control) { return Layout(control).id; }

void OnOk(HWND form) {
  const SaveAnswer answer = StateOf(form)->save(ReadForm1Record(form));
  // Shown before the window is destroyed, so the box still has its owner; when done is false the
  // form stays open with the user's entries.
  if (answer.message) ShowUserMessage(form, *answer.message);
  if (answer.done) DestroyWindow(form);
}

VolumeScroll VolumeScrollOf(int code) {
  switch (code) {
    case SB_LINELEFT:
      return VolumeScroll::LineLeft;
    case SB_LINERIGHT:
      return VolumeScroll::LineRight;
    case SB_PAGELEFT:
      return VolumeScroll::PageLeft;
    case SB_PAGERIGHT:
      return VolumeScroll::PageRight;
    case SB_LEFT:
      return VolumeScroll::ToMinimum;
    case SB_RIGHT:
      return VolumeScroll::ToMaximum;
    case SB_THUMBTRACK:
      return VolumeScroll::ThumbTrack;
    case SB_THUMBPOSITION:
      return VolumeScroll::ThumbPosition;
    case SB_ENDSCROLL:
      return VolumeScroll::EndScroll;
    default:
      return VolumeScroll::Other;
  }
}

void OnVolumeScroll(HWND form, HWND bar, int code, int thumb) {
  if (IsLocked(form, Form1Control::VolumeBar)) return;
  const int value = GetScrollPos(bar, SB_CTL);
  const VolumeBarState next = VolumeAfterScroll(value, VolumeScrollOf(code), thumb);
  // A scroll bar control does not move its own thumb; without this call it would spring back after
  // the scroll.
  if (next.value != value) SetScrollPos(bar, SB_CTL, next.value, TRUE);
  ShowVolume(form, next.shown);
}

void OnCommand(HWND form, int id, int code) {
  // The dialog manager sends Enter and Esc with this same code, so they pass as clicks do.
  if (code != BN_CLICKED) return;
  if (id == ControlId(Form1Control::DesktopBox)) {
    ApplyVideoListRule(form);
  } else if (id == ControlId(Form1Control::LoadDefaultsButton)) {
    // Changes the controls only; nothing is saved until OK.
    ShowRecord(form, DefaultsKeepingLocked(ReadForm1Record(form), StateOf(form)->locked));
  } else if (id == IDOK) {
    OnOk(form);
  } else if (id == IDCANCEL) {
    DestroyWindow(form);
  }
}

void PaintLines(HWND form) {
  const win::PaintDc paint(form);
  const HDC dc = paint.get();
  const int dpi = StateOf(form)->dpi;
  // In table order: the dark line first, the light one over it.
  for (const LineLayout& line : kForm1Lines) {
    // At 96 dpi, y 5160 becomes 344: the dark line fills rows 343 and 344, then the light one
    // covers row 344, leaving one row of each.
    const PixelRect px = LinePixelRect(line, dpi);
    const RECT rect{px.left, px.top, px.right, px.bottom};
    FillRect(dc, &rect, GetSysColorBrush(line.systemColour));
  }
}

}  // namespace

LRESULT CALLBACK FormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* state =
          static_cast<Form1State*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      // From here the window owns the state, and WM_NCDESTROY frees it.
      state->attached = true;
      SetWindowLongPtrW(form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      break;
    }
    case WM_NCDESTROY: {
      // Default handling comes first, while the state still exists; the slot is cleared afterwards
      // so that no pointer to the freed state remains.
      const LRESULT result = DefDlgProcW(form, message, wParam, lParam);
      delete StateOf(form);
      SetWindowLongPtrW(form, GWLP_USERDATA, 0);
      return result;
    }
    case WM_COMMAND:
      if (StateOf(form)) OnCommand(form, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_HSCROLL:
      // lParam is the bar's handle, and null for a window's own built-in scroll bar.
      if (lParam != 0) {
        OnVolumeScroll(form, reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
      }
      return 0;
    case WM_PAINT:
      PaintLines(form);
      return 0;
    case WM_CLOSE:
      // Closing saves nothing; the dialog manager would turn it into Cancel.
      DestroyWindow(form);
      return 0;
    case WM_DESTROY:
      ForgetControlNames(form);  // the controls still exist: they go after their parent
      // Wakes the message loop so it sees that the window is gone.
      PostMessageW(nullptr, WM_NULL, 0, 0);
      break;
    default:
      break;
  }
  return DefDlgProcW(form, message, wParam, lParam);
}

}  // namespace halvorine::form1
