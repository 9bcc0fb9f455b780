// Form1 on Win32: builds the window from the layout table and handles its events.
#include "config_window/form1_win.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "common/app_texts.h"
#include "common/win_handles.h"
#include "config_window/form1_layout.h"
#include "config_window/form1_rules.h"
#include "resources/resource_ids.h"

namespace halvorine {
namespace {

constexpr wchar_t kFormClass[] = L"HalvorineForm1";
constexpr wchar_t kPictureClass[] = L"HalvorinePicture";
// Fixed single border with the system menu and close box, and nothing to resize or minimize.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kFormExStyle = 0;
constexpr int kDialogFontPoints = 8;
constexpr int kBaseDpi = 96;

static_assert(kIdOk == IDOK && kIdCancel == IDCANCEL);

struct Form1State {
  SaveRecordFn save;
  int dpi = kBaseDpi;
  win::UniqueFont font;
  win::UniqueBitmap picture;
  win::UniqueIcon bigIcon;
  win::UniqueIcon smallIcon;
  std::optional<SettingsRecord>* saved = nullptr;  // where RunForm1 wants the saved record
  bool attached = false;  // the window owns the state once it has seen WM_NCCREATE
};

Form1State* StateOf(HWND form) {
  return reinterpret_cast<Form1State*>(GetWindowLongPtrW(form, GWLP_USERDATA));
}

HWND Control(HWND form, Form1Control control) { return GetDlgItem(form, Layout(control).id); }

int ControlId(Form1Control control) { return Layout(control).id; }

// Which control shows which setting, in the order of kSettingFields.
constexpr std::array<Form1Control, kSettingFields.size()> kFieldControls = {
    Form1Control::DesktopBox,  Form1Control::VideoList, Form1Control::SoundsBox,
    Form1Control::CommentsBox, Form1Control::BlurBox,   Form1Control::LowCpuBox,
    Form1Control::FpsBox,      Form1Control::VolumeBar, Form1Control::AntialiasBox,
};

// ---- The two rules ----

void ApplyVideoListRule(HWND form) {
  const int desktop =
      SendMessageW(Control(form, Form1Control::DesktopBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
  EnableWindow(Control(form, Form1Control::VideoList), VideoListEnabled(desktop) ? TRUE : FALSE);
}

void ShowVolume(HWND form, int volume) {
  SetWindowTextW(Control(form, Form1Control::VolumeLabel), VolumeLabelText(volume).c_str());
}

void ApplyVolumeLabelRule(HWND form) {
  ShowVolume(form, GetScrollPos(Control(form, Form1Control::VolumeBar), SB_CTL));
}

// ---- The record in the controls ----

void ShowRecord(HWND form, const SettingsRecord& record) {
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    const SettingField& field = kSettingFields[i];
    const int value = record.*field.member;
    const HWND control = Control(form, kFieldControls[i]);
    switch (field.kind) {
      case FieldKind::VideoMode:
        SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
        break;
      case FieldKind::Volume:
        SetScrollPos(control, SB_CTL, std::clamp(value, kVolumeMin, kVolumeMax), TRUE);
        break;
      case FieldKind::CheckBox:
        SendMessageW(control, BM_SETCHECK, value == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    }
  }
  // Setting a state by program sends no click, so the rules run here.
  ApplyVideoListRule(form);
  ApplyVolumeLabelRule(form);
}

// ---- Events ----

void OnOk(HWND form) {
  Form1State* state = StateOf(form);
  const SettingsRecord record = ReadForm1Record(form);
  if (state->save(record)) {
    if (state->saved) *state->saved = record;
    DestroyWindow(form);
    return;
  }
  // A failed save must never look like success: say so and keep the user's edits.
  MessageBoxW(form, kSaveFailedText, kAppTitle, MB_ICONWARNING | MB_OK);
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
  const int value = GetScrollPos(bar, SB_CTL);
  const VolumeBarState next = VolumeAfterScroll(value, VolumeScrollOf(code), thumb);
  if (next.value != value) SetScrollPos(bar, SB_CTL, next.value, TRUE);
  ShowVolume(form, next.shown);
}

void OnCommand(HWND form, int id, int code) {
  if (code != BN_CLICKED) return;
  if (id == ControlId(Form1Control::DesktopBox)) {
    ApplyVideoListRule(form);
  } else if (id == ControlId(Form1Control::LoadDefaultsButton)) {
    ShowRecord(form, DefaultRecord());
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
    const PixelRect px = LinePixelRect(line, dpi);
    const RECT rect{px.left, px.top, px.right, px.bottom};
    FillRect(dc, &rect, GetSysColorBrush(line.systemColour));
  }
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
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, inside.right, inside.bottom, source.get(), 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
  } else {
    FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
  }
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
  const win::WindowDc screen(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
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
win::UniqueFont CreateDialogFont(int dpi) {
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
  const win::WindowDc screen(nullptr);
  win::UniqueFont chosen;
  for (int height = designHeight; height >= designHeight * 3 / 4; --height) {
    font.lfHeight = -height;
    win::UniqueFont candidate(CreateFontIndirectW(&font));
    if (!candidate) continue;
    bool fits = false;
    {
      const win::SelectedObject selected(screen.get(), candidate.get());
      fits = TextsFit(screen.get(), dpi);
    }
    chosen = std::move(candidate);
    if (fits) break;
  }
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

void CreateControls(HWND form, const Form1State& state) {
  // Creation order is the Tab order: the dialog manager follows the window order.
  for (Form1Control control : kForm1TabOrder) CreateControl(form, Layout(control), state);
  SendMessageW(form, DM_SETDEFID, IDOK, 0);
}

}  // namespace

HWND CreateForm1(HINSTANCE instance, const SettingsRecord& record, SaveRecordFn save) {
  RegisterClasses(instance);
  auto state = std::make_unique<Form1State>();
  state->save = std::move(save);
  state->dpi = ScreenDpi();
  state->font = CreateDialogFont(state->dpi);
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

  SendMessageW(form, WM_SETFONT, reinterpret_cast<WPARAM>(raw->font.get()), FALSE);
  SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(raw->bigIcon.get()));
  SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(raw->smallIcon.get()));
  CreateControls(form, *raw);
  ShowRecord(form, record);
  return form;
}

void ShowForm1(HWND form) {
  ShowWindow(form, SW_SHOWNORMAL);
  SetForegroundWindow(form);
  SendMessageW(form, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(form, Form1Control::Picture)),
               TRUE);
  UpdateWindow(form);
}

SettingsRecord ReadForm1Record(HWND form) {
  SettingsRecord record;
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    const SettingField& field = kSettingFields[i];
    const HWND control = Control(form, kFieldControls[i]);
    int& value = record.*field.member;
    switch (field.kind) {
      case FieldKind::VideoMode: {
        const LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
        value = selected == CB_ERR ? kNoVideoMode : static_cast<int>(selected);
        break;
      }
      case FieldKind::Volume:
        value = GetScrollPos(control, SB_CTL);
        break;
      case FieldKind::CheckBox:
        value = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        break;
    }
  }
  return record;
}

std::optional<SettingsRecord> RunForm1(HWND form) {
  std::optional<SettingsRecord> saved;
  if (Form1State* state = StateOf(form)) state->saved = &saved;
  MSG message;
  while (IsWindow(form)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for an outer loop
      break;
    }
    if (!IsDialogMessageW(form, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (IsWindow(form)) {
    StateOf(form)->saved = nullptr;
    DestroyWindow(form);
  }
  return saved;
}

HWND Form1ControlWindow(HWND form, Form1Control control) { return Control(form, control); }

int Form1Dpi(HWND form) {
  const Form1State* state = StateOf(form);
  return state ? state->dpi : kBaseDpi;
}

}  // namespace halvorine
