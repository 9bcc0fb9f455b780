// Form1 on Win32: registers and creates the window, shows it, and runs its message loop.
#include "config_window/form1_win.h"

#include <commctrl.h>

#include <memory>

#include "common/app_texts.h"
#include "config_window/form1_parts_win.h"
#include "resources/resource_ids.h"

namespace halvorine {
namespace {

using form1::Form1State;

// Builds the form in a fixed order and then pumps messages until it is gone. CreateForm1 registers
// the classes, gathers fonts, images and settings in one Form1State, hands that to the window, and
// only then makes and fills the controls. ShowForm1 and RunForm1 work from the window handle
// alone.
constexpr wchar_t kFormClass[] = L"HalvorineForm1";
// Fixed single border with the system menu and close box, and nothing to resize or minimize.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kFormExStyle = 0;

void RegisterClasses(HINSTANCE instance) {
  // The themed standard controls that the manifest asks for, on every Windows version.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // Registering a class name twice fails, so a second form in the same process reuses the first
  // registration.
  if (!GetClassInfoExW(instance, kFormClass, &existing)) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = form1::FormProc;
    form.cbWndExtra = DLGWINDOWEXTRA;  // the dialog manager keeps its state there
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour used as a class brush is given as its index plus one.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);
  }
  form1::RegisterPictureClass(instance);
}

}  // namespace

HWND CreateForm1(HINSTANCE instance, const SettingsRecord& record, SaveRecordFn save,
                 const LockedFields& locked) {
  RegisterClasses(instance);
  auto state = std::make_unique<Form1State>();
  state->save = std::move(save);
  state->locked = locked;
  state->dpi = form1::ScreenDpi();
  state->font = form1::CreateDialogFont(state->dpi);
  // LR_CREATEDIBSECTION keeps the bitmap's own colours instead of converting them to the display's
  // format; the zero sizes keep its own dimensions.
  state->picture.reset(static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(IDB_CAPSULE),
                                                       IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  state->bigIcon.reset(
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_HALVORINE), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
  state->smallIcon.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_HALVORINE),
                                                       IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0)));

  RECT frame{0, 0, TwipsToPixels(kForm1ClientWidthTwips, state->dpi),
             TwipsToPixels(kForm1ClientHeightTwips, state->dpi)};
  // Turns the wanted client size into the outer window size, adding the caption and borders; FALSE
  // means there is no menu bar.
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // A window 500 pixels wide on a screen of 1920 starts at (1920 - 500) / 2 = 710.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  Form1State* raw = state.get();
  const HWND form = CreateWindowExW(kFormExStyle, kFormClass, kAppTitle, kFormStyle, x, y, width,
                                    height, nullptr, nullptr, instance, raw);
  if (raw->attached) state.release();  // the window frees it when destroyed
  if (!form) return nullptr;

  // The window does not take ownership of the font or icons it is sent, so the state must keep
  // them as long as the form uses them.
  SendMessageW(form, WM_SETFONT, reinterpret_cast<WPARAM>(raw->font.get()), FALSE);
  SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(raw->bigIcon.get()));
  SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(raw->smallIcon.get()));
  form1::CreateControls(form, *raw);
  // Names, values and locks are applied to controls found by their ids, so CreateControls has to
  // come first.
  form1::NameControls(form);
  form1::ShowRecord(form, record);
  form1::ShowLocks(form);
  return form;
}

void ShowForm1(HWND form) {
  ShowWindow(form, SW_SHOWNORMAL);
  SetForegroundWindow(form);
  SendMessageW(form, WM_NEXTDLGCTL,
               reinterpret_cast<WPARAM>(form1::Control(form, Form1Control::Picture)), TRUE);
  UpdateWindow(form);
}

void RunForm1(HWND form) {
  MSG message;
  // Destroying the form posts no quit message by itself here, so the window is tested before each
  // wait.
  while (IsWindow(form)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // GetMessageW has already taken WM_QUIT off the queue, so it is posted again with the same
      // exit code. A result of -1 is an error and just ends the loop.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for an outer loop
      break;
    }
    // Tab, arrows, Enter and Escape are handled in this call; a message it has processed must not
    // be dispatched again.
    if (!IsDialogMessageW(form, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // After a quit or an error the form may still exist, and callers count on it being gone.
  if (IsWindow(form)) DestroyWindow(form);
}

}  // namespace halvorine
