// The fixed layout of Form1: every control in twips, the tab order, and twips-to-pixels scaling.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace halvorine {

// Form1's controls by what they do; the layout table is indexed by this.
enum class Form1Control {
  StoryFrame,
  StoryLabel,
  Picture,
  VideoFrame,
  VideoList,
  DesktopBox,
  SettingsFrame,
  SoundsBox,
  CommentsBox,
  BlurBox,
  FpsBox,
  LowCpuBox,
  AntialiasBox,
  SoundFrame,
  VolumeLabel,
  VolumeBar,
  NoticeLabel,
  LoadDefaultsButton,
  OkButton,
  CancelButton,
};
inline constexpr std::size_t kForm1ControlCount = 20;

enum class ControlKind { Frame, Label, Picture, DropDownList, CheckBox, HScrollBar, PushButton };

// Style flags of a control beyond its kind.
enum ControlFlag : unsigned {
  kFlagNone = 0,
  kFlagCentred = 1u << 0,        // text centred (labels)
  kFlagSunkenBorder = 1u << 1,   // fixed single, sunken border
  kFlagDefaultButton = 1u << 2,  // Enter presses it
  kFlagCancelButton = 1u << 3,   // Esc presses it
};

// The dialog manager's ids for the default and cancel buttons, so Enter and Esc reach them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

struct ControlLayout {
  Form1Control control;
  ControlKind kind;
  std::wstring_view name;  // the control's name in the window's design, for messages
  int id;
  std::optional<Form1Control> container;  // none: the client area; otherwise a group box
  int left;                               // twips, relative to the container
  int top;
  int width;
  int height;
  std::wstring_view text;
  unsigned flags;
};

// Controls in the order of the window's surface, top to bottom, which is the enumeration's order.
extern const std::array<ControlLayout, kForm1ControlCount> kForm1Controls;

// The order in which the controls take part in Tab; also their creation order.
extern const std::array<Form1Control, kForm1ControlCount> kForm1TabOrder;

inline constexpr int kForm1ClientWidthTwips = 7065;
inline constexpr int kForm1ClientHeightTwips = 5760;

// The etched separator: a dark line with a light one drawn over it.
struct LineLayout {
  std::wstring_view name;
  int x1;  // twips, client area
  int y;
  int x2;
  int widthPixels;   // at 96 dots per inch
  int systemColour;  // COLOR_3DSHADOW (16) or COLOR_3DHIGHLIGHT (20)
};
extern const std::array<LineLayout, 2> kForm1Lines;

struct PixelRect {
  int left;
  int top;
  int right;
  int bottom;
  bool operator==(const PixelRect&) const = default;
};

// Pixels for a length in twips at the given dots per inch, rounded to the nearest pixel.
int TwipsToPixels(int twips, int dpi);

// The control's table entry.
const ControlLayout& Layout(Form1Control control);

// The control of that name in the window's design; none when there is none.
std::optional<Form1Control> ControlNamed(std::wstring_view name);

// The control's rectangle in client pixels. Edges are scaled, not sizes, so controls
// that touch in twips still touch in pixels.
PixelRect ControlPixelRect(const ControlLayout& control, int dpi);

// The rows and columns a separator line fills in client pixels.
PixelRect LinePixelRect(const LineLayout& line, int dpi);

}  // namespace halvorine
