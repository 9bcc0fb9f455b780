// Form1 on Win32: builds the window from the layout table and handles its events.
#include "config_window/form1_win.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "config_window/form1_layout.h"
#include "config_window/form1_rules.h"
#include "resources/resource_ids.h"
#include "common/app_texts.h"

namespace halvorine {
namespace {

constexpr wchar_t kFormClass[] = L"HalvorineForm1";
constexpr wchar_t kPictureClass[] = L"HalvorinePicture";
// Fixed single border with the system menu and close box, and nothing to resize or minimize.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kFormExStyle = 0;
constexpr UINT_PTR kTimer1Id = 1;
constexpr int kDialogFontPoints = 8;
constexpr int kBaseDpi = 96;

static_assert(kIdOk == IDOK && kIdCancel == IDCANCEL);

struct Form1State {
  Form1Services services;
  std::wstring rootDir;
  int dpi = kBaseDpi;
  HFONT font = nullptr;
  HBITMAP picture = nullptr;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  bool attached = false;  // the window owns the state once it has seen WM_NCCREATE

  ~Form1State() {
    if (font) DeleteObject(font);
    if (picture) DeleteObject(picture);
    if (bigIcon) DestroyIcon(bigIcon);
    if (smallIcon) DestroyIcon(smallIcon);
  }
};

Form1State* StateOf(HWND form) {
  return reinterpret_cast<Form1State*>(GetWindowLongPtrW(form, GWLP_USERDATA));
}

HWND Control(HWND form, std::wstring_view name) {
  const ControlLayout* layout = FindControl(name);
  return layout ? GetDlgItem(form, layout->id) : nullptr;
}

int ControlId(std::wstring_view name) {
  const ControlLayout* layout = FindControl(name);
  return layout ? layout->id : 0;
}

// Which control holds which setting.
struct FieldControl {
  int SettingsRecord::*member;
  std::wstring_view control;
};
constexpr std::array<FieldControl, 9> kFieldControls = {{
    {&SettingsRecord::useDesktop, L"chkDesktop"},
    {&SettingsRecord::videoIndex, L"cmbVideo"},
    {&SettingsRecord::sfx, L"chkSFX"},
    {&SettingsRecord::comments, L"chkComments"},
    {&SettingsRecord::blur, L"chkBlur"},
    {&SettingsRecord::lowCpu, L"chkLowCPU"},
    {&SettingsRecord::fps, L"chkFPS"},
    {&SettingsRecord::volume, L"HS1"},
    {&SettingsRecord::antialias, L"chkAA"},
}};

// ---- The two rules ----

void ApplyVideoListRule(HWND form) {
  const int desktop = SendMessageW(Control(form, L"chkDesktop"), BM_GETCHECK, 0, 0) == BST_CHECKED;
  EnableWindow(Control(form, L"cmbVideo"), VideoListEnabled(desktop) ? TRUE : FALSE);
}

void ShowVolume(HWND form, int volume) {
  SetWindowTextW(Control(form, L"lblVolume"), VolumeLabelText(volume).c_str());
}

void ApplyVolumeLabelRule(HWND form) {
  ShowVolume(form, GetScrollPos(Control(form, L"HS1"), SB_CTL));
}

// ---- Settings in the controls ----

void WriteForm1Record(HWND form, const SettingsRecord& record) {
  for (const FieldControl& field : kFieldControls) {
    const int value = record.*field.member;
    const HWND control = Control(form, field.control);
    if (field.control == L"cmbVideo") {
      SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
    } else if (field.control == L"HS1") {
      SetScrollPos(control, SB_CTL, std::clamp(value, kVolumeMin, kVolumeMax), TRUE);
    } else {
      SendMessageW(control, BM_SETCHECK, value == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  // Setting a state by program sends no click, so the rules run here.
  ApplyVideoListRule(form);
  ApplyVolumeLabelRule(form);
}

// Reads the install root and the nine settings into the controls.
// False when the install root is missing: the message has been shown and endProgram called.
bool LoadSettings(HWND form) {
  Form1State* state = StateOf(form);
  SettingsRecord record = ReadForm1Record(form);
  if (!LoadRecord(state->services.read, state->rootDir, record)) {
    MessageBoxW(nullptr, kMissingInstallText, kAppTitle, MB_OK);
    state->services.endProgram();
    return false;
  }
  WriteForm1Record(form, record);
  return true;
}

bool SaveSettings(HWND form) {
  return SaveRecord(ReadForm1Record(form), StateOf(form)->services.write);
}

void ApplyDefaults(HWND form) { WriteForm1Record(form, DefaultRecord()); }

// ---- Events ----

void OnOk(HWND form) {
  if (SaveSettings(form)) {
    StateOf(form)->services.endProgram();
    return;
  }
  // A failed save must never look like success: say so and keep the user's edits.
  MessageBoxW(form, kSaveFailedText, kAppTitle, MB_ICONWARNING | MB_OK);
}

void OnVolumeScroll(HWND form, HWND bar, int code, int thumb) {
  const int value = GetScrollPos(bar, SB_CTL);
  int next = value;
  switch (code) {
    // A click on an arrow or in the trough moves the value by one.
    case SB_LINELEFT:
    case SB_PAGELEFT:
      next = value - 1;
      break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      next = value + 1;
      break;
    case SB_LEFT:
      next = kVolumeMin;
      break;
    case SB_RIGHT:
      next = kVolumeMax;
      break;
    case SB_THUMBTRACK:
      // The label follows the thumb during the drag; the value is set when it is released.
      ShowVolume(form, std::clamp(thumb, kVolumeMin, kVolumeMax));
      return;
    case SB_THUMBPOSITION:
      next = thumb;
      break;
    case SB_ENDSCROLL:
      // A drag that ended without a new value leaves the label on the value.
      ApplyVolumeLabelRule(form);
      return;
    default:
      return;
  }
  next = std::clamp(next, kVolumeMin, kVolumeMax);
  if (next != value) SetScrollPos(bar, SB_CTL, next, TRUE);
  ApplyVolumeLabelRule(form);
}

void OnCommand(HWND form, int id, int code) {
  if (code != BN_CLICKED) return;
  if (id == ControlId(L"chkDesktop")) {
    ApplyVideoListRule(form);
  } else if (id == ControlId(L"Command3")) {
    ApplyDefaults(form);
  } else if (id == IDOK) {
    OnOk(form);
  } else if (id == IDCANCEL) {
    StateOf(form)->services.endProgram();
  }
}

void PaintLines(HWND form) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(form, &paint);
  const int dpi = StateOf(form)->dpi;
  // In table order: the dark line first, the light one over it.
  for (const LineLayout& line : kForm1Lines) {
    const PixelRect px = LinePixelRect(line, dpi);
    const RECT rect{px.left, px.top, px.right, px.bottom};
    FillRect(dc, &rect, GetSysColorBrush(line.systemColour));
  }
  EndPaint(form, &paint);
}

LRESULT CALLBACK FormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* state =
          static_cast<Form1State*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      state->attached = true;
      SetWindowLongPtrW(form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      break;
    }
    case WM_NCDESTROY: {
      const LRESULT result = DefDlgProcW(form, message, wParam, lParam);
      delete StateOf(form);
      SetWindowLongPtrW(form, GWLP_USERDATA, 0);
      return result;
    }
    case WM_COMMAND:
      if (StateOf(form)) OnCommand(form, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_HSCROLL:
      if (lParam != 0) {
        OnVolumeScroll(form, reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
      }
      return 0;
    case WM_TIMER:
      if (wParam == kTimer1Id) {
        KillTimer(form, kTimer1Id);
        StateOf(form)->services.endProgram();
        return 0;
      }
      break;
    case WM_PAINT:
      PaintLines(form);
      return 0;
    case WM_CLOSE:
      // Closing saves nothing; the dialog manager would turn it into Cancel.
      DestroyWindow(form);
      return 0;
    case WM_DESTROY:
      // Wakes the message loop so it sees that the window is gone.
      PostMessageW(nullptr, WM_NULL, 0, 0);
      break;
    default:
      break;
  }
  return DefDlgProcW(form, message, wParam, lParam);
}

// ---- Picture1: the illustration, able to take the focus ----

bool FocusCuesHidden(HWND control) {
  return (SendMessageW(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
}

void PaintPicture(HWND picture) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(picture, &paint);
  RECT inside;
  GetClientRect(picture, &inside);
  const auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(picture, GWLP_USERDATA));
  BITMAP info{};
  if (bitmap && GetObjectW(bitmap, sizeof(info), &info)) {
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, bitmap);
    // At 96 dpi the image fills the inside exactly; at other settings it is scaled to fill it.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, inside.right, inside.bottom, source, 0, 0, info.bmWidth, info.bmHeight,
               SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  } else {
    FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
  }
  if (GetFocus() == picture && !FocusCuesHidden(picture)) DrawFocusRect(dc, &inside);
  EndPaint(picture, &paint);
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
      const LRESULT result = DefWindowProcW(picture, message, wParam, lParam);
      InvalidateRect(picture, nullptr, FALSE);
      return result;
    }
    case WM_LBUTTONDOWN:
      SendMessageW(GetParent(picture), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(picture), TRUE);
      return 0;
    default:
      return DefWindowProcW(picture, message, wParam, lParam);
  }
}

void RegisterClasses(HINSTANCE instance) {
  // The themed standard controls that the manifest asks for, on every Windows version.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (!GetClassInfoExW(instance, kFormClass, &existing)) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = FormProc;
    form.cbWndExtra = DLGWINDOWEXTRA;  // the dialog manager keeps its state there
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);
  }
  if (!GetClassInfoExW(instance, kPictureClass, &existing)) {
    WNDCLASSEXW picture{};
    picture.cbSize = sizeof(picture);
    picture.lpfnWndProc = PictureProc;
    picture.hInstance = instance;
    picture.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    picture.lpszClassName = kPictureClass;
    RegisterClassExW(&picture);
  }
}

// ---- Building the window ----

int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

// Where a check box's text begins: the box and the gap after it.
int CheckBoxTextOffset(int dpi) {
  return GetSystemMetrics(SM_CXMENUCHECK) + MulDiv(4, dpi, kBaseDpi);
}

// Whether every label and check box text fits its fixed rectangle in the font selected in dc.
bool TextsFit(HDC dc, int dpi) {
  for (const ControlLayout& control : kForm1Controls) {
    if (control.kind != ControlKind::Label && control.kind != ControlKind::CheckBox) continue;
    const PixelRect rect = ControlPixelRect(control, dpi);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (control.flags & kFlagSunkenBorder) {
      width -= 2 * GetSystemMetrics(SM_CXEDGE);
      height -= 2 * GetSystemMetrics(SM_CYEDGE);
    }
    if (control.kind == ControlKind::CheckBox) width -= CheckBoxTextOffset(dpi);
    // A label set at run time is measured with its widest text.
    const std::wstring text =
        control.text.empty() ? VolumeLabelText(kVolumeMax) : std::wstring(control.text);
    RECT needed{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    if (needed.right > width || needed.bottom > height) return false;
  }
  return true;
}

// The font of standard dialogs ("MS Shell Dlg 2", 8 pt) at the screen's dots per inch: the font
// the fixed layout was made for. The message font can be larger (Segoe UI 9 pt) and would cut
// the story short. Where the system's face is wider than the layout allows, the font steps down
// a pixel at a time, at most a quarter, so that no text is cut.
HFONT CreateDialogFont(int dpi) {
  LOGFONTW font{};
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    font = metrics.lfMessageFont;  // keeps the user's charset and smoothing
  } else {
    font.lfCharSet = DEFAULT_CHARSET;
  }
  font.lfWidth = 0;
  font.lfWeight = FW_NORMAL;
  font.lfItalic = FALSE;
  font.lfUnderline = FALSE;
  font.lfStrikeOut = FALSE;
  lstrcpynW(font.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE);

  const int designHeight = MulDiv(kDialogFontPoints, dpi, 72);
  const HDC screen = GetDC(nullptr);
  HFONT chosen = nullptr;
  for (int height = designHeight; height >= designHeight * 3 / 4; --height) {
    font.lfHeight = -height;
    const HFONT candidate = CreateFontIndirectW(&font);
    if (!candidate) continue;
    const HGDIOBJ old = SelectObject(screen, candidate);
    const bool fits = TextsFit(screen, dpi);
    SelectObject(screen, old);
    if (chosen) DeleteObject(chosen);
    chosen = candidate;
    if (fits) break;
  }
  ReleaseDC(nullptr, screen);
  return chosen;
}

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
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);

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
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.picture));
  }
  return control;
}

void CreateControls(HWND form, const Form1State& state) {
  // Creation order is the Tab order: the dialog manager follows the window order.
  for (std::wstring_view name : kForm1TabOrder) {
    if (const ControlLayout* layout = FindControl(name)) CreateControl(form, *layout, state);
  }
  SendMessageW(form, DM_SETDEFID, IDOK, 0);
}

}  // namespace

HWND CreateForm1(HINSTANCE instance, Form1Services services) {
  RegisterClasses(instance);
  auto state = std::make_unique<Form1State>();
  state->services = std::move(services);
  state->dpi = ScreenDpi();
  state->font = CreateDialogFont(state->dpi);
  state->picture = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_CAPSULE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  state->bigIcon =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_HALVORINE), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  state->smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_HALVORINE),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));

  RECT frame{0, 0, TwipsToPixels(kForm1ClientWidthTwips, state->dpi),
             TwipsToPixels(kForm1ClientHeightTwips, state->dpi)};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  Form1State* raw = state.get();
  const HWND form = CreateWindowExW(kFormExStyle, kFormClass, kAppTitle, kFormStyle, x, y, width,
                                    height, nullptr, nullptr, instance, raw);
  if (raw->attached) state.release();  // the window frees it when destroyed
  if (!form) return nullptr;

  SendMessageW(form, WM_SETFONT, reinterpret_cast<WPARAM>(raw->font), FALSE);
  SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(raw->bigIcon));
  SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(raw->smallIcon));
  CreateControls(form, *raw);
  WriteForm1Record(form, DesignRecord());

  if (!LoadSettings(form)) {
    DestroyWindow(form);
    return nullptr;
  }
  ApplyVolumeLabelRule(form);
  return form;
}

void ShowForm1(HWND form) {
  ShowWindow(form, SW_SHOWNORMAL);
  SetForegroundWindow(form);
  SendMessageW(form, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(form, L"Picture1")), TRUE);
  UpdateWindow(form);
}

SettingsRecord ReadForm1Record(HWND form) {
  SettingsRecord record;
  for (const FieldControl& field : kFieldControls) {
    const HWND control = Control(form, field.control);
    int& value = record.*field.member;
    if (field.control == L"cmbVideo") {
      const LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
      value = selected == CB_ERR ? kNoVideoMode : static_cast<int>(selected);
    } else if (field.control == L"HS1") {
      value = GetScrollPos(control, SB_CTL);
    } else {
      value = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    }
  }
  return record;
}

std::wstring Form1RootDir(HWND form) {
  const Form1State* state = StateOf(form);
  return state ? state->rootDir : std::wstring();
}

void StartForm1Timer(HWND form, UINT intervalMs) { SetTimer(form, kTimer1Id, intervalMs, nullptr); }

void RunForm1MessageLoop(HWND form) {
  MSG message;
  while (IsWindow(form)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for an outer loop
      return;
    }
    if (!IsDialogMessageW(form, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

HWND Form1Control(HWND form, std::wstring_view name) { return Control(form, name); }

int Form1Dpi(HWND form) {
  const Form1State* state = StateOf(form);
  return state ? state->dpi : kBaseDpi;
}

}  // namespace halvorine
