// The settings record in Form1's controls on Win32: showing it, reading it back, and the two rules.
#include <algorithm>
#include <array>

#include "config_window/form1_parts_win.h"
#include "config_window/form1_rules.h"

namespace halvorine::form1 {

// Moves settings between a SettingsRecord and the form's controls by walking kSettingFields, where
// one index gives the record member, its control through FieldControl and its flag in
// state->locked. ShowRecord fills the controls and then brings the video list's enabled state and
// the volume label into line with them; ReadForm1Record makes the same walk the other way.
// IsLocked answers false for a control that belongs to no field and for a window without state.
bool IsLocked(HWND form, Form1Control control) {
  const Form1State* state = StateOf(form);
  if (state == nullptr) return false;
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    if (FieldControl(i) == control) return state->locked[i];
  }
  return false;
}

// The lock takes part in the decision because EnableWindow here overwrites the state that
// ShowLocks gave the list.
void ApplyVideoListRule(HWND form) {
  const int desktop =
      SendMessageW(Control(form, Form1Control::DesktopBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
  const bool enabled = VideoListEnabled(desktop, IsLocked(form, Form1Control::VideoList));
  EnableWindow(Control(form, Form1Control::VideoList), enabled ? TRUE : FALSE);
}

void ShowVolume(HWND form, int volume) {
  SetWindowTextW(Control(form, Form1Control::VolumeLabel), VolumeLabelText(volume).c_str());
}

void ShowRecord(HWND form, const SettingsRecord& record) {
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    const SettingField& field = kSettingFields[i];
    const int value = record.*field.member;
    const HWND control = Control(form, FieldControl(i));
    switch (field.kind) {
      case FieldKind::VideoMode:
        // An index outside the list, such as -1, clears the selection.
        SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
        break;
      case FieldKind::Volume:
        SetScrollPos(control, SB_CTL, std::clamp(value, kVolumeMin, kVolumeMax), TRUE);
        break;
      case FieldKind::CheckBox:
        // Only exactly 1 checks the box: a stored 2 shows unchecked and is read back as 0.
        SendMessageW(control, BM_SETCHECK, value == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    }
  }
  // Setting a state by program sends no click, so the rules run here.
  ApplyVideoListRule(form);
  // Read back from the bar, so the label shows the clamped volume and not the record's raw one.
  ShowVolume(form, GetScrollPos(Control(form, Form1Control::VolumeBar), SB_CTL));
}

}  // namespace halvorine::form1

namespace halvorine {

SettingsRecord ReadForm1Record(HWND form) {
  SettingsRecord record;
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    const SettingField& field = kSettingFields[i];
    const HWND control = form1::Control(form, form1::FieldControl(i));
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

}  // namespace halvorine
