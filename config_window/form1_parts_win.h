// What the parts of Form1 on Win32 share: the window's state and each part's entry points.
#pragma once

#include <windows.h>

#include <cstddef>

#include "common/win_handles.h"
#include "config_window/form1_layout.h"
#include "config_window/form1_win.h"
#include "settings/settings_record.h"

namespace halvorine::form1 {

inline constexpr int kBaseDpi = 96;

struct Form1State {
  SaveRecordFn save;
  int dpi = kBaseDpi;
  win::UniqueFont font;
  win::UniqueBitmap picture;
  win::UniqueIcon bigIcon;
  win::UniqueIcon smallIcon;
  LockedFields locked{};  // settings a policy sets: shown, never changed here
  bool attached = false;  // the window owns the state once it has seen WM_NCCREATE
};

inline Form1State* StateOf(HWND form) {
  return reinterpret_cast<Form1State*>(GetWindowLongPtrW(form, GWLP_USERDATA));
}

inline HWND Control(HWND form, Form1Control control) {
  return GetDlgItem(form, Layout(control).id);
}

// The control that shows kSettingFields[field]: the one its row names, which the layout has.
inline Form1Control FieldControl(std::size_t field) {
  return *ControlNamed(kSettingFields[field].control);
}

// Whether a policy sets the setting that the control shows.
bool IsLocked(HWND form, Form1Control control);

// Picture1 (form1_picture_win.cpp): the illustration, able to take the focus.
extern const wchar_t kPictureClass[];
void RegisterPictureClass(HINSTANCE instance);

// The font (form1_font_win.cpp).
int ScreenDpi();
win::UniqueFont CreateDialogFont(int dpi);

// The controls from the layout table (form1_controls_win.cpp).
void CreateControls(HWND form, const Form1State& state);

// Names for screen readers where a control shows no text (form1_names_win.cpp), given after the
// controls are made and taken back while they are destroyed.
void NameControls(HWND form);
void ForgetControlNames(HWND form);

// The record in the controls (form1_binding_win.cpp); ReadForm1Record is public.
void ShowRecord(HWND form, const SettingsRecord& record);
// Enables the video list as the desktop box says.
void ApplyVideoListRule(HWND form);
// Writes a volume into the label beside the bar.
void ShowVolume(HWND form, int volume);

// Locked settings (form1_locks_win.cpp): greys their controls and gives each a tip saying who
// set it. Nothing at all when no setting is locked.
void ShowLocks(HWND form);

// The window procedure (form1_events_win.cpp).
LRESULT CALLBACK FormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace halvorine::form1
