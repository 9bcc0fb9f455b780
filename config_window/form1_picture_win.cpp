// Picture1 on Win32: draws the illustration scaled to its inside and takes the focus like a
// control.
#include "config_window/form1_parts_win.h"

namespace halvorine::form1 {

// Paints a bitmap stretched over a small window and repaints it whenever the focus or the focus
// cues change. The bitmap handle is read from the window's GWLP_USERDATA at each paint and is not
// freed here, so it must stay valid while the window can paint. RegisterPictureClass has to run
// before a window of this class is created.
const wchar_t kPictureClass[] = L"HalvorinePicture";

namespace {

bool FocusCuesHidden(HWND control) {
  return (SendMessageW(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
}

void PaintPicture(HWND picture) {
  const win::PaintDc paint(picture);
  const HDC dc = paint.get();
  RECT inside;
  GetClientRect(picture, &inside);
  const auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(picture, GWLP_USERDATA));
  BITMAP info{};
  if (bitmap && GetObjectW(bitmap, sizeof(info), &info)) {
    const win::UniqueMemoryDc source(CreateCompatibleDC(dc));
    const win::SelectedObject selected(source.get(), bitmap);
    // At 96 dpi the image fills the inside exactly; at other settings it is scaled to fill it.
    SetStretchBltMode(dc, HALFTONE);
    // HALFTONE stretching needs the brush origin set again afterwards, or the brush pattern can be
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, inside.right, inside.bottom, source.get(), 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
  } else {
    FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
  }
  // DrawFocusRect inverts pixels by XOR, so it comes last, over a freshly painted image.
  if (GetFocus() == picture && !FocusCuesHidden(picture)) DrawFocusRect(dc, &inside);
}

LRESULT CALLBACK PictureProc(HWND picture, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintPicture(picture);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the image covers the whole inside
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(picture, nullptr, FALSE);
      return 0;
    case WM_UPDATEUISTATE: {
      // The default handling changes the cue flags that FocusCuesHidden asks for, so it runs
      // before the repaint is requested.
      const LRESULT result = DefWindowProcW(picture, message, wParam, lParam);
      InvalidateRect(picture, nullptr, FALSE);
      return result;
    }
    case WM_LBUTTONDOWN:
      // Moving the focus through the parent, not with SetFocus, lets the dialog manager keep its
      // default button in step.
      SendMessageW(GetParent(picture), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(picture), TRUE);
      return 0;
    default:
      return DefWindowProcW(picture, message, wParam, lParam);
  }
}

}  // namespace

void RegisterPictureClass(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, kPictureClass, &existing)) return;
  WNDCLASSEXW picture{};
  picture.cbSize = sizeof(picture);
  picture.lpfnWndProc = PictureProc;
  picture.hInstance = instance;
  picture.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  picture.lpszClassName = kPictureClass;
  RegisterClassExW(&picture);
}

}  // namespace halvorine::form1
