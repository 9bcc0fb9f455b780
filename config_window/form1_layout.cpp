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
using enum Form1Control;
// clang-format off
const std::array<ControlLayout, kForm1ControlCount> kForm1Controls = {{
  // control              kind                       name            id         container      left  top   width height text                   flags
    {StoryFrame,          ControlKind::Frame,        L"Frame1",      101,       {},            120,  120,  4335, 1935, L"Story",              kFlagNone},
    {StoryLabel,          ControlKind::Label,        L"Label1",      102,       StoryFrame,    240,  360,  3855, 1455, kStoryText,            kFlagNone},
    {Picture,             ControlKind::Picture,      L"Picture1",    103,       {},            4560, 240,  2355, 1785, L"",                   kFlagSunkenBorder},
    {VideoFrame,          ControlKind::Frame,        L"Frame2",      104,       {},            120,  2160, 2175, 1095, L"Video Mode",         kFlagNone},
    {VideoList,           ControlKind::DropDownList, L"cmbVideo",    105,       VideoFrame,    120,  240,  1935, 315,  L"",                   kFlagNone},
    {DesktopBox,          ControlKind::CheckBox,     L"chkDesktop",  106,       VideoFrame,    120,  720,  1815, 255,  L"Use desktop settings", kFlagNone},
    {SettingsFrame,       ControlKind::Frame,        L"Frame3",      107,       {},            2400, 2160, 4455, 1095, L"Settings",           kFlagNone},
    {SoundsBox,           ControlKind::CheckBox,     L"chkSFX",      108,       SettingsFrame, 120,  360,  1455, 255,  L"Enable sounds",      kFlagNone},
    {CommentsBox,         ControlKind::CheckBox,     L"chkComments", 109,       SettingsFrame, 1560, 360,  1215, 255,  L"Comments",           kFlagNone},
    {BlurBox,             ControlKind::CheckBox,     L"chkBlur",     110,       SettingsFrame, 3120, 360,  1215, 255,  L"Blur",               kFlagNone},
    {FpsBox,              ControlKind::CheckBox,     L"chkFPS",      111,       SettingsFrame, 120,  720,  1455, 255,  L"Show FPS",           kFlagNone},
    {LowCpuBox,           ControlKind::CheckBox,     L"chkLowCPU",   112,       SettingsFrame, 1560, 720,  1455, 255,  L"Low CPU usage",      kFlagNone},
    {AntialiasBox,        ControlKind::CheckBox,     L"chkAA",       113,       SettingsFrame, 3120, 720,  1215, 255,  L"Antialias",          kFlagNone},
    {SoundFrame,          ControlKind::Frame,        L"Frame4",      114,       {},            120,  3360, 6735, 615,  L"Sound Control",      kFlagNone},
    // The volume text is set when the window shows a record; it is never empty once seen.
    {VolumeLabel,         ControlKind::Label,        L"lblVolume",   115,       SoundFrame,    120,  240,  2055, 255,  L"",                   kFlagNone},
    {VolumeBar,           ControlKind::HScrollBar,   L"HS1",         116,       SoundFrame,    2280, 240,  4215, 255,  L"",                   kFlagNone},
    {NoticeLabel,         ControlKind::Label,        L"Label2",      117,       {},            120,  4080, 6735, 495,  kProductNoticeText,    kFlagCentred | kFlagSunkenBorder},
    {LoadDefaultsButton,  ControlKind::PushButton,   L"Command3",    118,       {},            120,  5280, 1695, 375,  L"Load Defaults",      kFlagNone},
    {OkButton,            ControlKind::PushButton,   L"Command4",    kIdOk,     {},            3000, 5280, 1815, 375,  L"OK",                 kFlagDefaultButton},
    {CancelButton,        ControlKind::PushButton,   L"Command5",    kIdCancel, {},            5040, 5280, 1815, 375,  L"Cancel",             kFlagCancelButton},
}};
// clang-format on

// Not the visual order: of the settings, three boxes come before the push buttons and three
// after the volume bar.
const std::array<Form1Control, kForm1ControlCount> kForm1TabOrder = {
    Picture,     StoryFrame,         StoryLabel,  VideoFrame,   VideoList,
    DesktopBox,  SettingsFrame,      SoundsBox,   FpsBox,       LowCpuBox,
    NoticeLabel, LoadDefaultsButton, OkButton,    CancelButton, SoundFrame,
    VolumeBar,   VolumeLabel,        CommentsBox, BlurBox,      AntialiasBox,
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

const ControlLayout& Layout(Form1Control control) {
  return kForm1Controls[static_cast<std::size_t>(control)];
}

std::optional<Form1Control> ControlNamed(std::wstring_view name) {
  for (const ControlLayout& layout : kForm1Controls) {
    if (layout.name == name) return layout.control;
  }
  return std::nullopt;
}

PixelRect ControlPixelRect(const ControlLayout& control, int dpi) {
  int left = control.left;
  int top = control.top;
  if (control.container) {
    const ControlLayout& frame = Layout(*control.container);
    left += frame.left;
    top += frame.top;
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
