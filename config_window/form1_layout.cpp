// Form1's layout table and the scaling of twips to pixels.
#include "config_window/form1_layout.h"

#include <algorithm>

#include "common/app_texts.h"

namespace halvorine {

namespace {
constexpr int kTwipsPerInch = 1440;
constexpr int kBaseDpi = 96;
}  // namespace

// Ids start above the dialog manager's own (IDOK..IDHELP) except for OK and Cancel.
const std::array<ControlLayout, 20> kForm1Controls = {{
    {ControlKind::Frame, L"Frame1", 101, L"", 120, 120, 4335, 1935, L"Story", kFlagNone},
    {ControlKind::Label, L"Label1", 102, L"Frame1", 240, 360, 3855, 1455, kStoryText, kFlagNone},
    {ControlKind::Picture, L"Picture1", 103, L"", 4560, 240, 2355, 1785, L"", kFlagSunkenBorder},
    {ControlKind::Frame, L"Frame2", 104, L"", 120, 2160, 2175, 1095, L"Video Mode", kFlagNone},
    {ControlKind::DropDownList, L"cmbVideo", 105, L"Frame2", 120, 240, 1935, 315, L"", kFlagNone},
    {ControlKind::CheckBox, L"chkDesktop", 106, L"Frame2", 120, 720, 1815, 255,
     L"Use desktop settings", kFlagNone},
    {ControlKind::Frame, L"Frame3", 107, L"", 2400, 2160, 4455, 1095, L"Settings", kFlagNone},
    {ControlKind::CheckBox, L"chkSFX", 108, L"Frame3", 120, 360, 1455, 255, L"Enable sounds",
     kFlagNone},
    {ControlKind::CheckBox, L"chkComments", 109, L"Frame3", 1560, 360, 1215, 255, L"Comments",
     kFlagNone},
    {ControlKind::CheckBox, L"chkBlur", 110, L"Frame3", 3120, 360, 1215, 255, L"Blur", kFlagNone},
    {ControlKind::CheckBox, L"chkFPS", 111, L"Frame3", 120, 720, 1455, 255, L"Show FPS", kFlagNone},
    {ControlKind::CheckBox, L"chkLowCPU", 112, L"Frame3", 1560, 720, 1455, 255, L"Low CPU usage",
     kFlagNone},
    {ControlKind::CheckBox, L"chkAA", 113, L"Frame3", 3120, 720, 1215, 255, L"Antialias",
     kFlagNone},
    {ControlKind::Frame, L"Frame4", 114, L"", 120, 3360, 6735, 615, L"Sound Control", kFlagNone},
    // The load handling sets the volume text; it is never empty once the window is seen.
    {ControlKind::Label, L"lblVolume", 115, L"Frame4", 120, 240, 2055, 255, L"", kFlagNone},
    {ControlKind::HScrollBar, L"HS1", 116, L"Frame4", 2280, 240, 4215, 255, L"", kFlagNone},
    {ControlKind::Label, L"Label2", 117, L"", 120, 4080, 6735, 495, kProductNoticeText,
     kFlagCentred | kFlagSunkenBorder},
    {ControlKind::PushButton, L"Command3", 118, L"", 120, 5280, 1695, 375, L"Load Defaults",
     kFlagNone},
    {ControlKind::PushButton, L"Command4", kIdOk, L"", 3000, 5280, 1815, 375, L"OK",
     kFlagDefaultButton},
    {ControlKind::PushButton, L"Command5", kIdCancel, L"", 5040, 5280, 1815, 375, L"Cancel",
     kFlagCancelButton},
    // Timer1 has no place on the surface; the window keeps it as a window timer.
}};

const std::array<std::wstring_view, 20> kForm1TabOrder = {
    L"Picture1", L"Frame1", L"Label1",    L"Frame2",      L"cmbVideo", L"chkDesktop", L"Frame3",
    L"chkSFX",   L"chkFPS", L"chkLowCPU", L"Label2",      L"Command3", L"Command4",   L"Command5",
    L"Frame4",   L"HS1",    L"lblVolume", L"chkComments", L"chkBlur",  L"chkAA",
};

const std::array<LineLayout, 2> kForm1Lines = {{
    {L"Line1", 120, 5160, 6960, 2, 16},
    {L"Line2", 135, 5160, 6975, 1, 20},
}};

int TwipsToPixels(int twips, int dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  const long long half = kTwipsPerInch / 2;
  // Halves round away from zero, so a negative length mirrors a positive one.
  const long long pixels =
      scaled >= 0 ? (scaled + half) / kTwipsPerInch : -((-scaled + half) / kTwipsPerInch);
  return static_cast<int>(pixels);
}

const ControlLayout* FindControl(std::wstring_view name) {
  const auto found = std::find_if(kForm1Controls.begin(), kForm1Controls.end(),
                                  [name](const ControlLayout& c) { return c.name == name; });
  return found == kForm1Controls.end() ? nullptr : &*found;
}

PixelRect ControlPixelRect(const ControlLayout& control, int dpi) {
  int left = control.left;
  int top = control.top;
  if (!control.container.empty()) {
    if (const ControlLayout* frame = FindControl(control.container)) {
      left += frame->left;
      top += frame->top;
    }
  }
  return {TwipsToPixels(left, dpi), TwipsToPixels(top, dpi),
          TwipsToPixels(left + control.width, dpi), TwipsToPixels(top + control.height, dpi)};
}

PixelRect LinePixelRect(const LineLayout& line, int dpi) {
  // Whole multiples of the 96-dpi pixel keep the etch crisp: one dark and one light band.
  const int unit = std::max(1, dpi / kBaseDpi);
  const int y = TwipsToPixels(line.y, dpi);
  const int bottom = y + unit;
  return {TwipsToPixels(line.x1, dpi), bottom - line.widthPixels * unit,
          TwipsToPixels(line.x2, dpi), bottom};
}

}  // namespace halvorine
