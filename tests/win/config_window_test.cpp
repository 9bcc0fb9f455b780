// The real Form1 in-process under Wine at 96 dpi: layout, loading, and the user's actions.
#include <gtest/gtest.h>

// commctrl.h and oleacc.h need windows.h first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/app_texts.h"
#include "common/win_handles.h"
#include "config_window/form1_win.h"
#include "settings/settings_record.h"
#include "tests/win/config_window_support.h"
#include "tests/win/form1_testing_win.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

using test::FakeSettings;
using test::Modifier;

// Cuts each wide character to one byte, which keeps ASCII such as the layout and value names
// intact; used for trace messages.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// Each test starts from settings that hold the root alone and creates its windows through Create
// or Open. Both list them in forms_, so a test that stops at a failed assertion leaves no window
// behind for the next one.
class Form1Test : public testing::Test {
 protected:
  void SetUp() override { settings_.values[L"Root"] = L"C:\\Program Files\\Halvorine"; }

  // Windows that ended by themselves fail IsWindow and are passed over. The last pump drains what
  // the destroyed windows left in the thread's queue, so that the next test does not receive it.
  void TearDown() override {
    for (HWND form : forms_) {
      if (IsWindow(form)) DestroyWindow(form);
    }
    test::Pump(nullptr);
  }

  // Loads the record and creates the window hidden, showing it.
  HWND Create(FakeSettings& settings, const LockedFields& locked = {}) {
    const std::optional<SettingsRecord> record = settings.Load();
    if (!record) return nullptr;
    const HWND form = CreateForm1(GetModuleHandleW(nullptr), *record, settings.Saver(), locked);
    if (form) forms_.push_back(form);
    test::Pump(form);
    return form;
  }
  HWND Create() { return Create(settings_); }

  // Creates and shows the window, as "/c" does.
  HWND Open(FakeSettings& settings) {
    const HWND form = Create(settings);
    if (form) {
      // Tests that send keys or read pixels off the screen need the window shown; those that only
      // query its state can leave it hidden.
      ShowForm1(form);
      test::Pump(form);
    }
    return form;
  }
  HWND Open() { return Open(settings_); }

  HWND Item(HWND form, Form1Control control) { return Form1ControlWindow(form, control); }

  std::wstring VolumeText(HWND form) {
    return test::WindowText(Item(form, Form1Control::VolumeLabel));
  }
  std::wstring VideoText(HWND form) {
    return test::WindowText(Item(form, Form1Control::VideoList));
  }
  bool VideoEnabled(HWND form) {
    return IsWindowEnabled(Item(form, Form1Control::VideoList)) != FALSE;
  }
  bool Checked(HWND form, Form1Control box) {
    return SendMessageW(Item(form, box), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // BM_CLICK acts as a press and release, so a check box toggles and the form gets its
  // notification. The pump then carries out what the click queued.
  void Click(HWND form, Form1Control control) {
    SendMessageW(Item(form, control), BM_CLICK, 0, 0);
    test::Pump(form);
  }
  // Sends the form the message that a scroll bar sends its parent, without touching the bar, so
  // changes seen afterwards come from the form's handler. The position matters to the two thumb
  // codes alone.
  void Scroll(HWND form, int code, int position = 0) {
    SendMessageW(form, WM_HSCROLL, MAKEWPARAM(code, position),
                 reinterpret_cast<LPARAM>(Item(form, Form1Control::VolumeBar)));
    test::Pump(form);
  }

  FakeSettings settings_;
  std::vector<HWND> forms_;
};

// ---- Layout ----

// Each control where the layout table puts it (its pixels are pinned by the native tests), of its
// class and style, with its text.
TEST_F(Form1Test, LaysOutEveryControlOnItsPixelsAt96Dpi) {
  const HWND form = Create();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(Form1Dpi(form), 96) << "the session must run at 96 dpi";

  enum Kind { GroupBox, Label, Picture, DropDown, CheckBox, ScrollBar, Button, DefButton };
  struct Case {
    Form1Control control;
    Kind kind;
    const wchar_t* text;  // the picture's and the bar's are their names, never drawn
  };
  const Case cases[] = {
      {Form1Control::StoryFrame, GroupBox, L"Story"},
      {Form1Control::StoryLabel, Label, kStoryText},
      {Form1Control::Picture, Picture, L"Story picture"},
      {Form1Control::VideoFrame, GroupBox, L"Video Mode"},
      {Form1Control::VideoList, DropDown, L"640x480"},
      {Form1Control::DesktopBox, CheckBox, L"Use desktop settings"},
      {Form1Control::SettingsFrame, GroupBox, L"Settings"},
      {Form1Control::SoundsBox, CheckBox, L"Enable sounds"},
      {Form1Control::CommentsBox, CheckBox, L"Comments"},
      {Form1Control::BlurBox, CheckBox, L"Blur"},
      {Form1Control::FpsBox, CheckBox, L"Show FPS"},
      {Form1Control::LowCpuBox, CheckBox, L"Low CPU usage"},
      {Form1Control::AntialiasBox, CheckBox, L"Antialias"},
      {Form1Control::SoundFrame, GroupBox, L"Sound Control"},
      {Form1Control::VolumeLabel, Label, L"Volume [100%]"},
      {Form1Control::VolumeBar, ScrollBar, L"Volume"},
      {Form1Control::NoticeLabel, Label,
       L"Halvorine Screensaver\r\nCopyright (C) 2026 Corvandel. All rights reserved."},
      {Form1Control::LoadDefaultsButton, Button, L"Load Defaults"},
      {Form1Control::OkButton, DefButton, L"OK"},
      {Form1Control::CancelButton, Button, L"Cancel"},
  };
  // Fails when a control is added to the layout table without a case here.
  ASSERT_EQ(std::size(cases), kForm1Controls.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(Layout(c.control).name));
    const HWND control = Item(form, c.control);
    ASSERT_NE(control, nullptr);
    const RECT rect = test::ClientRectOf(form, control);
    const PixelRect expected = ControlPixelRect(Layout(c.control), 96);
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);
    EXPECT_EQ(test::WindowText(control), c.text);

    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const std::wstring className = test::ClassName(control);
    switch (c.kind) {
      case GroupBox:
        EXPECT_EQ(lstrcmpiW(className.c_str(), L"Button"), 0);
        // The button type is a number in the low bits, not a set of flags, so it is masked out and
        // compared whole.
        EXPECT_EQ(style & BS_TYPEMASK, BS_GROUPBOX);
        break;
      case Label:
        EXPECT_EQ(lstrcmpiW(className.c_str(), L"Static"), 0);
        EXPECT_NE(style & SS_NOPREFIX, 0);
        break;
      case Picture:
        EXPECT_NE(style & WS_TABSTOP, 0);
        break;
      case DropDown:
        EXPECT_EQ(lstrcmpiW(className.c_str(), L"ComboBox"), 0);
        // The two low bits hold the combo box type: 1 simple, 2 drop-down with an edit field, 3
        // drop-down with a fixed list.
        EXPECT_EQ(style & 3, CBS_DROPDOWNLIST);
        // A sorted list would put 1024x768 before 640x480 and break the match between item
        // position and videoIndex.
        EXPECT_EQ(style & CBS_SORT, 0);
        break;
      case CheckBox:
        EXPECT_EQ(lstrcmpiW(className.c_str(), L"Button"), 0);
        EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
        break;
      case ScrollBar:
        EXPECT_EQ(lstrcmpiW(className.c_str(), L"ScrollBar"), 0);
        // SBS_HORZ is 0, so a horizontal bar can only be recognised by the missing vertical bit.
        EXPECT_EQ(style & SBS_VERT, 0);
        break;
      case Button:
      case DefButton:
        EXPECT_EQ(lstrcmpiW(className.c_str(), L"Button"), 0);
        EXPECT_EQ(style & BS_TYPEMASK, c.kind == DefButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
    }
  }
}

TEST_F(Form1Test, WindowHasFixedBorderCaptionIconAndClientSize) {
  const HWND form = Create();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(IsWindowVisible(form));  // created hidden
  EXPECT_EQ(test::WindowText(form), kAppTitle);
  const LONG style = GetWindowLongW(form, GWL_STYLE);
  // WS_CAPTION is made of two bits, so testing for non-zero would also accept a window with just a
  // border.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD), 0);
  RECT client;
  GetClientRect(form, &client);
  // At 96 dpi a pixel is 15 twips: 7065 / 15 = 471 and 5760 / 15 = 384.
  EXPECT_EQ(client.right, 471);
  EXPECT_EQ(client.bottom, 384);
  EXPECT_NE(SendMessageW(form, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(form, WM_GETICON, ICON_SMALL, 0), 0);

  ShowForm1(form);
  test::Pump(form);
  RECT frame;
  GetWindowRect(form, &frame);
  // For a centred frame the two edges add up to the screen's width, whatever the frame's size. The
  // tolerance takes up the pixel lost when the spare width is odd: a frame of 477 on a screen of
  // 1024 lies from 273 to 750, which adds up to 1023.
  EXPECT_NEAR(frame.left + frame.right, GetSystemMetrics(SM_CXSCREEN), 1);
  EXPECT_NEAR(frame.top + frame.bottom, GetSystemMetrics(SM_CYSCREEN), 1);
}

TEST_F(Form1Test, VideoListHoldsTheFiveModesInOrder) {
  const HWND form = Create();
  ASSERT_NE(form, nullptr);
  const HWND list = Item(form, Form1Control::VideoList);
  const wchar_t* modes[] = {L"640x480", L"800x600", L"1024x768", L"1280x960", L"1600x1200"};
  // The record keeps the mode as the item's index, so the order matters and not only the set of
  // names.
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 5);
  for (int i = 0; i < 5; ++i) {
    wchar_t text[32] = {};
    SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, modes[i]) << "item " << i;
  }
}

TEST_F(Form1Test, TextsFitTheirControls) {
  const HWND form = Create();
  ASSERT_NE(form, nullptr);
  test::ExpectTextsFit(form);
}

TEST_F(Form1Test, PictureShowsTheIllustrationInsideASunkenBorder) {
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  const HWND picture = Item(form, Form1Control::Picture);
  EXPECT_NE(GetWindowLongW(picture, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  RECT inside;
  GetClientRect(picture, &inside);
  EXPECT_EQ(inside.right, 153);
  EXPECT_EQ(inside.bottom, 115);

  // The screen shows the bitmap pixel for pixel (the focus rectangle lies on the outer pixels).
  const win::UniqueBitmap bitmap(static_cast<HBITMAP>(LoadImageW(
      GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  ASSERT_TRUE(bitmap);
  const win::UniqueMemoryDc source(CreateCompatibleDC(nullptr));
  const win::SelectedObject selected(source.get(), bitmap.get());
  // Paints anything still pending, so the probes do not read an old or blank surface.
  UpdateWindow(picture);
  const win::WindowDc screen(picture);
  // The corners one pixel in, (1, 1) to (151, 113) in a client area of 153 x 115, then the centre
  // and one point off it. The outermost ring is left to the focus rectangle.
  const POINT probes[] = {{1, 1}, {151, 1}, {1, 113}, {151, 113}, {76, 57}, {40, 90}};
  for (const POINT& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(GetPixel(screen.get(), p.x, p.y), GetPixel(source.get(), p.x, p.y));
  }
}

// ---- Screen readers ----

// The picture and the volume bar show no text, so screen readers would announce them without a
// name. Wine's accessibility names a control by its window text alone; Windows reads the
// annotations first, which Wine accepts but does not keep.
TEST_F(Form1Test, PictureAndVolumeBarHaveNamesForScreenReaders) {
  const HWND form = Create();
  ASSERT_NE(form, nullptr);
  const std::pair<Form1Control, const wchar_t*> cases[] = {
      {Form1Control::Picture, L"Story picture"}, {Form1Control::VolumeBar, L"Volume"}};
  for (const auto& [control, name] : cases) {
    SCOPED_TRACE(Narrow(Layout(control).name));
    IAccessible* accessible = nullptr;
    ASSERT_EQ(
        AccessibleObjectFromWindow(Item(form, control), static_cast<DWORD>(OBJID_CLIENT),
                                   __uuidof(IAccessible), reinterpret_cast<void**>(&accessible)),
        S_OK);
    VARIANT self;
    VariantInit(&self);
    // CHILDID_SELF asks for the control's own name and not that of one of its parts.
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    EXPECT_EQ(accessible->get_accName(self, &text), S_OK);
    // A failed call leaves text null; the empty string then fails the comparison instead of
    // crashing the test.
    EXPECT_EQ(std::wstring(text != nullptr ? text : L""), name);
    SysFreeString(text);
    accessible->Release();
  }
}

// The names are never drawn: without them each control looks the same, pixel for pixel.
TEST_F(Form1Test, NamesLeaveThePictureAndTheBarAsTheyLook) {
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  for (const Form1Control control : {Form1Control::Picture, Form1Control::VolumeBar}) {
    SCOPED_TRACE(Narrow(Layout(control).name));
    const HWND window = Item(form, control);
    const std::vector<std::uint32_t> named = test::WindowPixels(window);
    ASSERT_FALSE(named.empty());
    SetWindowTextW(window, L"");
    // Forces the control, its frame and its background to be drawn again at once. Without it the
    // old pixels would still be on the screen and the comparison could not fail.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    EXPECT_EQ(test::WindowPixels(window), named);
  }
}

TEST_F(Form1Test, SeparatorIsADarkLineWithALightLineOverIt) {
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  UpdateWindow(form);
  const COLORREF dark = GetSysColor(COLOR_3DSHADOW);
  const COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct Case {
    int x, y;
    COLORREF colour;
  };
  // The probes fit a dark line from x 8 to 463 on rows 343 and 344, and a light one over it from 9
  // to 464 on row 344. So (8, 344) stays dark at the left end, and at x 464 only row 344 is light.
  // The face probes fix the rows and columns just outside.
  const Case cases[] = {
      {8, 343, dark},    {8, 344, dark},   {9, 344, light},   {200, 343, dark},
      {200, 344, light}, {463, 343, dark}, {464, 344, light}, {464, 343, face},
      {7, 343, face},    {200, 342, face}, {200, 345, face},  {465, 344, face},
  };
  const win::WindowDc dc(form);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(GetPixel(dc.get(), c.x, c.y), c.colour);
  }
}

// ---- Loading ----

TEST_F(Form1Test, LoadingShowsTheStoredSettings) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> stored;
    SettingsRecord expected;
    const wchar_t* videoText;
    bool videoEnabled;
    const wchar_t* volumeText;
  };
  // With no mode stored, or one that is not in the list, the window shows the first item, so the
  // expected index is set to 0 whatever the design record holds.
  SettingsRecord design = DesignRecord();
  design.videoIndex = 0;
  SettingsRecord desktop = design;
  desktop.useDesktop = 1;
  desktop.videoIndex = 3;
  SettingsRecord three = design;
  three.volume = 3;
  SettingsRecord zero = design;
  zero.volume = 0;
  // In field order: desktop, mode, sounds, comments, blur, low CPU, FPS, volume, antialias. Apart
  // from the desktop setting, each differs from what the root alone gives, so a value that was not
  // read would show.
  SettingsRecord flipped{0, 4, 0, 0, 1, 1, 0, 7, 1};
  // "800X600" shows that mode names have to match in case as well, and "loud" that a volume that
  // is no number leaves the design's 10. The label shows ten times the volume, so 3 reads 30%.
  const Case cases[] = {
      {"only the root", {}, design, L"640x480", true, L"Volume [100%]"},
      {"desktop size",
       {{L"UseDesktopSettings", L"1"}, {L"VideoMode", L"1280x960"}},
       desktop,
       L"1280x960",
       false,
       L"Volume [100%]"},
      {"volume 3", {{L"Volume", L"3"}}, three, L"640x480", true, L"Volume [30%]"},
      {"volume 0", {{L"Volume", L"0"}}, zero, L"640x480", true, L"Volume [0%]"},
      {"volume not a number", {{L"Volume", L"loud"}}, design, L"640x480", true, L"Volume [100%]"},
      {"unknown mode", {{L"VideoMode", L"800X600"}}, design, L"640x480", true, L"Volume [100%]"},
      {"every value",
       {{L"UseDesktopSettings", L"0"},
        {L"VideoMode", L"1600x1200"},
        {L"SFX", L"0"},
        {L"Comments", L"0"},
        {L"Blur", L"1"},
        {L"LowCPUusage", L"1"},
        {L"ShowFPS", L"0"},
        {L"Volume", L"7"},
        {L"Antialias", L"1"}},
       flipped,
       L"1600x1200",
       true,
       L"Volume [70%]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSettings settings;
    settings.values[L"Root"] = L"D:\\Saver\\";
    for (const auto& [name, text] : c.stored) settings.values[name] = text;
    const HWND form = Create(settings);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(ReadForm1Record(form), c.expected);
    EXPECT_EQ(VideoText(form), c.videoText);
    EXPECT_EQ(VideoEnabled(form), c.videoEnabled);
    EXPECT_EQ(VolumeText(form), c.volumeText);
    // Exactly the ten names, each read once and in order: creating the window reads nothing
    // further.
    EXPECT_EQ(settings.reads, test::AllValueNames());
    EXPECT_TRUE(settings.writes.empty());
    DestroyWindow(form);
  }
}

// ---- Settings an organisation sets ----

LockedFields LockedOf(std::initializer_list<std::wstring_view> names) {
  // Starts with nothing locked. A name that matches no field is ignored, so a misspelt one locks
  // nothing.
  LockedFields locked{};
  for (std::wstring_view name : names) {
    for (size_t i = 0; i < kSettingFields.size(); ++i) {
      if (kSettingFields[i].valueName == name) locked[i] = true;
    }
  }
  return locked;
}

struct TipSearch {
  HWND form;
  HWND tip = nullptr;
};

// A tooltip is a popup owned by the form and not its child, so it is found by owner and class
// among the thread's windows. FALSE stops the enumeration at the first match; with no match tip
// stays null.
BOOL CALLBACK FindTip(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<TipSearch*>(lParam);
  if (GetWindow(window, GW_OWNER) == search->form && test::ClassName(window) == TOOLTIPS_CLASSW) {
    search->tip = window;
    return FALSE;
  }
  return TRUE;
}

// The tip window of the form, if it has one.
HWND TipWindowOf(HWND form) {
  TipSearch search{form};
  EnumThreadWindows(GetCurrentThreadId(), FindTip, reinterpret_cast<LPARAM>(&search));
  return search.tip;
}

struct Tip {
  UINT_PTR id;
  RECT rect;
  std::wstring text;
};

// Reads the tools back from the tip control. lpszText has to point at a buffer of the caller's,
// since the control copies the text there; a tool that cannot be read is left out.
std::vector<Tip> TipsOf(HWND tip) {
  std::vector<Tip> tips;
  const auto count = static_cast<UINT>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
  for (UINT i = 0; i < count; ++i) {
    wchar_t text[256] = L"";
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.lpszText = text;
    if (SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool))) {
      tips.push_back({tool.uId, tool.rect, text});
    }
  }
  return tips;
}

TEST_F(Form1Test, LockedSettingsShowThePolicysValueGreyedWithATip) {
  using C = Form1Control;
  struct Case {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> stored;
    LockedFields locked;
    std::vector<C> greyed;  // every control that is disabled
  };
  // A volume lock greys two controls, the bar and its label, which is why nine settings grey ten
  // controls in the last case.
  const Case cases[] = {
      {"no policy", {}, {}, {}},
      {"blur", {{L"Blur", L"1"}}, LockedOf({L"Blur"}), {C::BlurBox}},
      {"mode and volume",
       {{L"VideoMode", L"1024x768"}, {L"Volume", L"4"}},
       LockedOf({L"VideoMode", L"Volume"}),
       {C::VideoList, C::VolumeBar, C::VolumeLabel}},
      // The window's own rule still greys the list while the desktop box is ticked.
      {"desktop size",
       {{L"UseDesktopSettings", L"1"}},
       LockedOf({L"UseDesktopSettings"}),
       {C::DesktopBox, C::VideoList}},
      {"every setting",
       {},
       LockedOf({L"UseDesktopSettings", L"VideoMode", L"SFX", L"Comments", L"Blur", L"LowCPUusage",
                 L"ShowFPS", L"Volume", L"Antialias"}),
       {C::DesktopBox, C::VideoList, C::SoundsBox, C::CommentsBox, C::BlurBox, C::LowCpuBox,
        C::FpsBox, C::VolumeBar, C::VolumeLabel, C::AntialiasBox}},
  };
  // A window without locks, kept open as the reference: every control of a locked window must lie
  // exactly where it does here.
  const HWND free = Create();
  ASSERT_NE(free, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSettings settings;
    settings.values[L"Root"] = L"C:\\Saver";
    for (const auto& [name, text] : c.stored) settings.values[name] = text;
    const HWND form = Create(settings, c.locked);
    ASSERT_NE(form, nullptr);
    // The values come from the record as loaded, whoever set them.
    EXPECT_EQ(ReadForm1Record(form), *settings.Load());
    for (const ControlLayout& layout : kForm1Controls) {
      const HWND control = GetDlgItem(form, layout.id);
      SCOPED_TRACE(Narrow(layout.name));
      const bool greyed =
          std::find(c.greyed.begin(), c.greyed.end(), layout.control) != c.greyed.end();
      EXPECT_EQ(IsWindowEnabled(control) == FALSE, greyed);
      const RECT rect = test::ClientRectOf(form, control);
      const RECT designed = test::ClientRectOf(free, GetDlgItem(free, layout.id));
      EXPECT_TRUE(EqualRect(&rect, &designed)) << "no control moves or changes its size";
    }
    const HWND tip = TipWindowOf(form);
    if (!AnyLocked(c.locked)) {
      EXPECT_EQ(tip, nullptr) << "without a policy the window is as designed";
      // No tip window exists in this case, so the tip checks are skipped and the window is closed
      // here.
      DestroyWindow(form);
      continue;
    }
    ASSERT_NE(tip, nullptr);
    // One tip over each greyed control that shows a locked setting, and nowhere else.
    std::vector<int> tipped;
    for (const Tip& t : TipsOf(tip)) {
      // The tool's id is the control's dialog id, so the control can be looked up and its
      // rectangle compared with the tool's in form coordinates.
      const HWND control = GetDlgItem(form, static_cast<int>(t.id));
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(t.text, kLockedByPolicyText);
      const RECT rect = test::ClientRectOf(form, control);
      EXPECT_TRUE(EqualRect(&t.rect, &rect)) << "the tip covers its control";
      tipped.push_back(static_cast<int>(t.id));
    }
    // Built from the greyed controls rather than from the locks, so a volume lock yields two tips.
    // In the desktop size case the list is left out, which leaves the desktop box's tip alone.
    // This relies on index 1 of locked being the VideoMode field.
    std::vector<int> expected;
    for (C control : c.greyed) {
      // The list greyed by the desktop box alone is the window's own rule, not a policy.
      if (control == C::VideoList && !c.locked[1]) continue;
      expected.push_back(Layout(control).id);
    }
    // Sorted because neither list promises an order; a second tip on the same control would still
    // show up as an extra id.
    std::sort(tipped.begin(), tipped.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tipped, expected);
    DestroyWindow(form);
  }
}

TEST_F(Form1Test, PointingAtALockedControlShowsItsTip) {
  settings_.values[L"Blur"] = L"1";
  settings_.values[L"Volume"] = L"4";
  const HWND form = Create(settings_, LockedOf({L"Blur", L"Volume"}));
  ASSERT_NE(form, nullptr);
  ShowForm1(form);
  test::Pump(form);
  const HWND tip = TipWindowOf(form);
  ASSERT_NE(tip, nullptr);
  // Both controls are disabled, and a disabled window gets no mouse input, so the tip has to come
  // up from moves that reach the form instead.
  for (Form1Control control : {Form1Control::BlurBox, Form1Control::VolumeBar}) {
    SCOPED_TRACE(Narrow(Layout(control).name));
    RECT rect;
    GetWindowRect(Item(form, control), &rect);
    SetForegroundWindow(form);
    // Two moves inside the control, as a hand makes: the tip waits for the pointer to rest.
    SetCursorPos(rect.left + 4, (rect.top + rect.bottom) / 2);
    test::Pump(form);
    SetCursorPos(rect.left + 6, (rect.top + rect.bottom) / 2);
    // Each check pumps first, because the tip's delay timer and its showing come through this
    // thread's messages.
    const bool shown = test::WaitFor(3000, [&] {
      test::Pump(form);
      return IsWindowVisible(tip) != FALSE;
    });
    EXPECT_TRUE(shown) << "no tip over the greyed control";
    // Away from every locked control the tip goes.
    RECT formRect;
    GetWindowRect(Item(form, Form1Control::Picture), &formRect);
    SetCursorPos(formRect.left + 5, formRect.top + 5);
    const bool hidden = test::WaitFor(3000, [&] {
      test::Pump(form);
      return IsWindowVisible(tip) == FALSE;
    });
    EXPECT_TRUE(hidden);
  }
}

TEST_F(Form1Test, LoadDefaultsAndTheBarLeaveLockedSettingsAlone) {
  settings_.values = {{L"Root", L"C:\\Saver"},
                      {L"UseDesktopSettings", L"1"},
                      {L"VideoMode", L"1600x1200"},
                      {L"SFX", L"0"},
                      {L"Blur", L"1"},
                      {L"Volume", L"2"}};
  // Three of the stored values are locked, while the mode and the sounds are not, so the same
  // click has to restore some fields and leave others.
  const HWND locked = Create(settings_, LockedOf({L"UseDesktopSettings", L"Blur", L"Volume"}));
  ASSERT_NE(locked, nullptr);
  ShowForm1(locked);
  Scroll(locked, SB_LINELEFT);
  EXPECT_EQ(ReadForm1Record(locked).volume, 2) << "a locked bar does not move";
  Click(locked, Form1Control::LoadDefaultsButton);
  SettingsRecord expected = DefaultRecord();
  expected.useDesktop = 1;
  expected.blur = 1;
  expected.volume = 2;
  EXPECT_EQ(ReadForm1Record(locked), expected);
  EXPECT_FALSE(VideoEnabled(locked)) << "the locked desktop box still greys the list";
  EXPECT_EQ(VideoText(locked), L"800x600") << "the list itself is not locked";
  EXPECT_EQ(VolumeText(locked), L"Volume [20%]");
  EXPECT_FALSE(IsWindowEnabled(Item(locked, Form1Control::BlurBox)));
  EXPECT_TRUE(IsWindowEnabled(Item(locked, Form1Control::SoundsBox)));
  EXPECT_TRUE(settings_.writes.empty());
}

// ---- The user's actions ----

TEST_F(Form1Test, DesktopBoxSwitchesTheListWithoutChangingItsItem) {
  settings_.values[L"VideoMode"] = L"1024x768";
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(VideoEnabled(form));
  Click(form, Form1Control::DesktopBox);
  EXPECT_TRUE(Checked(form, Form1Control::DesktopBox));
  EXPECT_FALSE(VideoEnabled(form));
  // The item stays chosen while the list is disabled, so unticking the box brings the former mode
  // back.
  EXPECT_EQ(VideoText(form), L"1024x768");
  // The space bar toggles the focused box just like the mouse.
  test::FocusOn(form, Item(form, Form1Control::DesktopBox));
  test::PressKey(form, VK_SPACE);
  EXPECT_FALSE(Checked(form, Form1Control::DesktopBox));
  EXPECT_TRUE(VideoEnabled(form));
  EXPECT_EQ(VideoText(form), L"1024x768");
  EXPECT_TRUE(settings_.writes.empty());
}

TEST_F(Form1Test, KeysOnTheBarMoveTheVolumeAndItsLabel) {
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  test::FocusOn(form, Item(form, Form1Control::VolumeBar));
  ASSERT_EQ(test::FocusedName(form), L"HS1");
  struct Case {
    WORD key;
    int volume;
  };
  // The volume starts at 10 and each case builds on the one before. Home and End go to 0 and 10,
  // and every other key moves by one, Page Up and Page Down included. Left at 0 and Right at 10
  // change nothing.
  const Case cases[] = {{VK_LEFT, 9},   {VK_LEFT, 8},  {VK_RIGHT, 9}, {VK_HOME, 0},
                        {VK_LEFT, 0},   {VK_RIGHT, 1}, {VK_NEXT, 2},  {VK_END, 10},
                        {VK_RIGHT, 10}, {VK_PRIOR, 9}, {VK_UP, 8},    {VK_DOWN, 9}};
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(step++));
    test::PressKey(form, c.key);
    EXPECT_EQ(ReadForm1Record(form).volume, c.volume);
    // The label shows ten percent per step: volume 9 reads Volume [90%].
    EXPECT_EQ(VolumeText(form), L"Volume [" + std::to_wstring(c.volume * 10) + L"%]");
  }
  // The bar has to use up the arrow keys itself; in a dialog they would otherwise move the focus
  // to another control.
  EXPECT_EQ(test::FocusedName(form), L"HS1");
}

TEST_F(Form1Test, LabelFollowsTheThumbWhileItIsDragged) {
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  // Tracking codes come while the button is still down, so the label has to change before a final
  // position is sent. Position 6 gives 60%.
  Scroll(form, SB_THUMBTRACK, 6);
  EXPECT_EQ(VolumeText(form), L"Volume [60%]");
  Scroll(form, SB_THUMBTRACK, 2);
  EXPECT_EQ(VolumeText(form), L"Volume [20%]");
  Scroll(form, SB_THUMBPOSITION, 2);
  // The end-of-scroll code carries no position; taking its 0 for one would throw the volume back
  // to 0.
  Scroll(form, SB_ENDSCROLL);
  EXPECT_EQ(ReadForm1Record(form).volume, 2);
  EXPECT_EQ(VolumeText(form), L"Volume [20%]");
  // A trough click moves by one, like an arrow.
  Scroll(form, SB_PAGERIGHT);
  EXPECT_EQ(ReadForm1Record(form).volume, 3);
  EXPECT_EQ(VolumeText(form), L"Volume [30%]");
}

// The steps of a mouse drag, sent one per timer tick so that the scroll bar's own tracking loop
// handles each before the next; the label is noted after every step.
struct DragScript {
  std::vector<INPUT> steps;
  size_t next = 0;
  HWND label = nullptr;
  // The label's text after each step, so labels[i] belongs to steps[i].
  std::vector<std::wstring> labels;
};
DragScript* g_drag = nullptr;

// Each tick first notes the label left by the previous step and then sends the next one. The first
// tick only sends and the fifth only notes, so four steps give four labels; the size comparison
// keeps later ticks from adding more.
void CALLBACK NextDragStep(HWND, UINT, UINT_PTR, DWORD) {
  if (g_drag == nullptr) return;
  if (g_drag->next > 0 && g_drag->labels.size() < g_drag->next) {
    g_drag->labels.push_back(test::WindowText(g_drag->label));
  }
  if (g_drag->next < g_drag->steps.size())
    SendInput(1, &g_drag->steps[g_drag->next++], sizeof(INPUT));
}

TEST_F(Form1Test, MouseDragOnTheThumbUpdatesTheLabelOnTheWay) {
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  const HWND bar = Item(form, Form1Control::VolumeBar);
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetScrollBarInfo(bar, OBJID_CLIENT, &info));
  RECT barRect;
  GetWindowRect(bar, &barRect);
  const int y = (barRect.top + barRect.bottom) / 2;
  const int thumbX = barRect.left + (info.xyThumbTop + info.xyThumbBottom) / 2;
  // The first pixel right of the left arrow button. The thumb is held by its middle, so pulling
  // the pointer this far asks for more than the thumb can travel, and it stops at 0.
  const int troughLeft = barRect.left + info.dxyLineButton;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN) - 1;
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN) - 1;
  const auto mouse = [&](int x, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the screen. Adding half the divisor rounds
    // to the nearest step: on a screen 1024 wide, x 1023 gives (1023 * 65535 + 511) / 1023 =
    // 65535.
    input.mi.dx = (x * 65535 + screenWidth / 2) / screenWidth;
    input.mi.dy = (y * 65535 + screenHeight / 2) / screenHeight;
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
  };

  DragScript drag;
  drag.label = Item(form, Form1Control::VolumeLabel);
  drag.steps = {mouse(thumbX, MOUSEEVENTF_LEFTDOWN), mouse((thumbX + troughLeft) / 2, 0),
                mouse(troughLeft, 0), mouse(troughLeft, MOUSEEVENTF_LEFTUP)};
  g_drag = &drag;
  SetForegroundWindow(form);
  INPUT hover = mouse(thumbX, 0);
  SendInput(1, &hover, sizeof(INPUT));
  // Started once the script is in place. No window is named, so the tick is dispatched by
  // whichever loop is running, this one or the bar's own while the button is down.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, NextDragStep);
  MSG message;
  // The label count is tested first, so GetMessageW is not called, and cannot block, once the last
  // label is in. Every tick moves the script on, so the loop ends even when the input has no
  // effect.
  while (drag.labels.size() < drag.steps.size() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(form, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  KillTimer(nullptr, timer);
  g_drag = nullptr;
  test::Pump(form);

  // Half way, the label shows a volume between the two ends while the button is still down.
  ASSERT_EQ(drag.labels.size(), 4u);
  // Entry 0 follows the press, 1 the move half way, 2 the move to the left end and 3 the release.
  EXPECT_EQ(drag.labels[0], L"Volume [100%]");
  EXPECT_NE(drag.labels[1], L"Volume [100%]");
  EXPECT_NE(drag.labels[1], L"Volume [0%]");
  EXPECT_EQ(drag.labels[2], L"Volume [0%]");
  EXPECT_EQ(ReadForm1Record(form).volume, 0);
  EXPECT_EQ(VolumeText(form), L"Volume [0%]");
}

TEST_F(Form1Test, LoadDefaultsRestoresTheDefaultsWithoutWriting) {
  settings_.values = {{L"Root", L"C:\\Saver"},
                      {L"UseDesktopSettings", L"1"},
                      {L"VideoMode", L"1600x1200"},
                      {L"SFX", L"0"},
                      {L"Blur", L"1"},
                      {L"Volume", L"2"},
                      {L"Antialias", L"1"}};
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  // Shows that the stored desktop setting took effect before the click, so the enabled list
  // afterwards is the button's doing.
  ASSERT_FALSE(VideoEnabled(form));
  Click(form, Form1Control::LoadDefaultsButton);
  EXPECT_EQ(ReadForm1Record(form), DefaultRecord());
  EXPECT_FALSE(Checked(form, Form1Control::DesktopBox));
  EXPECT_TRUE(VideoEnabled(form));
  EXPECT_EQ(VideoText(form), L"800x600");
  EXPECT_EQ(VolumeText(form), L"Volume [100%]");
  EXPECT_TRUE(IsWindowVisible(form));
  EXPECT_TRUE(settings_.writes.empty());
  EXPECT_TRUE(IsWindow(form)) << "the window must stay open";

  Click(form, Form1Control::CancelButton);
  EXPECT_TRUE(settings_.writes.empty());
  EXPECT_FALSE(IsWindow(form)) << "the window must have ended";
  // Cancel after Load Defaults leaves the store as it was: the defaults were in the window alone.
  EXPECT_EQ(settings_.values.at(L"VideoMode"), L"1600x1200");
}

TEST_F(Form1Test, OkWritesTheNineValuesInOrderAndEnds) {
  settings_.values[L"VideoMode"] = L"1280x960";
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  Click(form,
        Form1Control::DesktopBox);  // the list's item is saved even while the list is disabled
  // The sounds box is ticked and the antialias box clear at first, so one click each stores 0 and
  // 1.
  Click(form, Form1Control::SoundsBox);
  Click(form, Form1Control::AntialiasBox);
  Scroll(form, SB_THUMBPOSITION, 4);
  // Loading filled this list; emptying it lets the test see that OK reads nothing.
  settings_.reads.clear();
  Click(form, Form1Control::OkButton);
  EXPECT_EQ(settings_.writes, test::SettingValueNames());
  EXPECT_TRUE(settings_.reads.empty());
  EXPECT_FALSE(IsWindow(form)) << "the window must have ended";
  const std::pair<const wchar_t*, const wchar_t*> stored[] = {{L"UseDesktopSettings", L"1"},
                                                              {L"VideoMode", L"1280x960"},
                                                              {L"SFX", L"0"},
                                                              {L"Comments", L"1"},
                                                              {L"Blur", L"0"},
                                                              {L"LowCPUusage", L"0"},
                                                              {L"ShowFPS", L"1"},
                                                              {L"Volume", L"4"},
                                                              {L"Antialias", L"1"}};
  for (const auto& [name, text] : stored)
    EXPECT_EQ(settings_.values.at(name), text) << Narrow(name);
}

TEST_F(Form1Test, RefusedSaveWarnsAndKeepsTheWindowWithTheEdits) {
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  Click(form, Form1Control::BlurBox);
  Scroll(form, SB_THUMBPOSITION, 5);
  const SettingsRecord edited = ReadForm1Record(form);
  settings_.refuseWrites = true;
  std::wstring text;
  HWND owner = nullptr;
  // OK opens a modal box inside the click, so the click does not return until the box is closed.
  // The watcher reads the box's text and owner in between.
  const int boxes = test::WithMessageBoxes(
      kAppTitle,
      [&](HWND box) {
        text = test::MessageBoxText(box);
        owner = GetWindow(box, GW_OWNER);
      },
      [&] { Click(form, Form1Control::OkButton); });
  // One warning for the whole save, though each of the nine writes is refused.
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(text, kSaveFailedText);
  EXPECT_EQ(owner, form);
  EXPECT_TRUE(IsWindow(form)) << "the window must stay open";
  // A refusal does not stop the save: the remaining names are still tried.
  EXPECT_EQ(settings_.writes, test::SettingValueNames());
  EXPECT_TRUE(IsWindow(form));
  EXPECT_TRUE(IsWindowVisible(form));
  EXPECT_EQ(ReadForm1Record(form), edited);

  // Once saving works again, OK saves and ends.
  settings_.refuseWrites = false;
  Click(form, Form1Control::OkButton);
  EXPECT_FALSE(IsWindow(form)) << "the window must have ended";
  EXPECT_EQ(settings_.values.at(L"Volume"), L"5");
}

TEST_F(Form1Test, EnterAndEscPressTheRightButton) {
  enum Outcome { Saved, Cancelled, Defaults };
  struct Case {
    Form1Control focus;
    WORD key;
    Outcome outcome;
  };
  // Enter presses the focused button if there is one and otherwise OK, the default button, even
  // from the list or the bar. Esc cancels from each focus tried, OK and Load Defaults included.
  const Case cases[] = {
      {Form1Control::Picture, VK_RETURN, Saved},
      {Form1Control::VideoList, VK_RETURN, Saved},
      {Form1Control::SoundsBox, VK_RETURN, Saved},
      {Form1Control::AntialiasBox, VK_RETURN, Saved},
      {Form1Control::VolumeBar, VK_RETURN, Saved},
      {Form1Control::OkButton, VK_RETURN, Saved},
      {Form1Control::LoadDefaultsButton, VK_RETURN, Defaults},
      {Form1Control::CancelButton, VK_RETURN, Cancelled},
      {Form1Control::Picture, VK_ESCAPE, Cancelled},
      {Form1Control::DesktopBox, VK_ESCAPE, Cancelled},
      {Form1Control::VolumeBar, VK_ESCAPE, Cancelled},
      {Form1Control::OkButton, VK_ESCAPE, Cancelled},
      {Form1Control::LoadDefaultsButton, VK_ESCAPE, Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(Layout(c.focus).name) + (c.key == VK_RETURN ? " Enter" : " Esc"));
    FakeSettings settings;
    // Mode 1024x768 and volume 6 both differ from the defaults, so a window that was reset can be
    // told from one that was not.
    settings.values = {{L"Root", L"C:\\Saver"}, {L"VideoMode", L"1024x768"}, {L"Volume", L"6"}};
    const HWND form = Open(settings);
    ASSERT_NE(form, nullptr);
    test::FocusOn(form, Item(form, c.focus));
    // Without this check, a focus change that failed would let Enter press OK and pass cases for
    // the wrong reason.
    ASSERT_EQ(test::FocusedName(form), Layout(c.focus).name);
    test::PressKey(form, c.key);
    switch (c.outcome) {
      case Saved:
        EXPECT_EQ(settings.writes, test::SettingValueNames());
        EXPECT_FALSE(IsWindow(form)) << "the window must have ended";
        EXPECT_EQ(settings.values.at(L"Volume"), L"6");
        break;
      case Cancelled:
        EXPECT_TRUE(settings.writes.empty());
        EXPECT_FALSE(IsWindow(form)) << "the window must have ended";
        break;
      case Defaults:
        EXPECT_TRUE(settings.writes.empty());
        EXPECT_TRUE(IsWindow(form)) << "the window must stay open";
        EXPECT_EQ(ReadForm1Record(form), DefaultRecord());
        break;
    }
    // Only the Load Defaults case still has a window here; the others have ended theirs.
    DestroyWindow(form);
  }
}

TEST_F(Form1Test, TabVisitsTheControlsInTheFocusOrder) {
  const std::vector<std::wstring> order = {L"Picture1", L"cmbVideo",  L"chkDesktop",  L"chkSFX",
                                           L"chkFPS",   L"chkLowCPU", L"Command3",    L"Command4",
                                           L"Command5", L"HS1",       L"chkComments", L"chkBlur",
                                           L"chkAA"};
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(test::FocusedName(form), L"Picture1");  // where the window opens

  std::vector<std::wstring> forward;
  // Thirteen presses for thirteen stops go round once. The focus is noted after each press, so the
  // list begins with cmbVideo and ends back on Picture1.
  for (size_t i = 0; i < order.size(); ++i) {
    test::PressKey(form, VK_TAB);
    forward.push_back(test::FocusedName(form));
  }
  std::vector<std::wstring> expected(order.begin() + 1, order.end());
  expected.push_back(order.front());
  EXPECT_EQ(forward, expected);

  std::vector<std::wstring> backward;
  for (size_t i = 0; i < order.size(); ++i) {
    test::PressKey(form, VK_TAB, Modifier::Shift);
    backward.push_back(test::FocusedName(form));
  }
  // Going backward from Picture1, the first press wraps to chkAA and the last returns to Picture1,
  // which is the order simply reversed.
  expected.assign(order.rbegin(), order.rend());
  EXPECT_EQ(backward, expected);
  EXPECT_TRUE(settings_.writes.empty());
  EXPECT_TRUE(IsWindow(form)) << "the window must stay open";
}

TEST_F(Form1Test, TabPassesOverTheDisabledList) {
  settings_.values[L"UseDesktopSettings"] = L"1";
  const HWND form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(test::FocusedName(form), L"Picture1");
  // cmbVideo comes between the two but is disabled by the stored desktop setting.
  test::PressKey(form, VK_TAB);
  EXPECT_EQ(test::FocusedName(form), L"chkDesktop");
  test::PressKey(form, VK_TAB, Modifier::Shift);
  EXPECT_EQ(test::FocusedName(form), L"Picture1");
  // Unchecking the box brings the list back into the order.
  test::PressKey(form, VK_TAB);
  test::PressKey(form, VK_SPACE);
  test::PressKey(form, VK_TAB, Modifier::Shift);
  EXPECT_EQ(test::FocusedName(form), L"cmbVideo");
}

// Ends a message loop that would otherwise wait for ever when a test's input went unhandled,
// and says so: the loop must have ended by the window's own doing.
HWND g_loopForm = nullptr;
// Set by the timer's callback; tells a loop that ended by itself from one that had to be broken
// off.
bool g_failSafeFired = false;
void CALLBACK CloseStuckWindow(HWND, UINT, UINT_PTR, DWORD) {
  if (g_loopForm && IsWindow(g_loopForm)) {
    g_failSafeFired = true;
    DestroyWindow(g_loopForm);
  }
}

void RunLoopWithFailSafe(HWND form) {
  g_loopForm = form;
  g_failSafeFired = false;
  // The globals are set before the timer starts, and the timer is killed before g_loopForm is
  // cleared, so a tick acts only on the window under test. Destroying that window is what lets a
  // stuck RunForm1 return after ten seconds.
  const UINT_PTR failSafe = SetTimer(nullptr, 0, 10000, CloseStuckWindow);
  RunForm1(form);
  KillTimer(nullptr, failSafe);
  g_loopForm = nullptr;
  EXPECT_FALSE(g_failSafeFired) << "the window was still open";
}

TEST_F(Form1Test, ClosingTheWindowSavesNothingAndEndsTheLoop) {
  struct Case {
    const char* name;
    std::function<void(HWND)> close;
  };
  // PostMessageW only queues the close, which RunForm1 then has to carry out. PressKey pumps the
  // queue itself, so Alt+F4 can have closed the window before the loop starts, and the loop then
  // still has to return.
  const Case cases[] = {
      {"close box", [](HWND form) { PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4", [](HWND form) { test::PressKey(form, VK_F4, Modifier::Alt); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSettings settings;
    settings.values[L"Root"] = L"C:\\Saver";
    const HWND form = Open(settings);
    ASSERT_NE(form, nullptr);
    // An unsaved edit, so that a save on closing would show in writes.
    Click(form, Form1Control::BlurBox);
    c.close(form);
    RunLoopWithFailSafe(form);  // returns once the window is gone
    EXPECT_FALSE(IsWindow(form));
    EXPECT_TRUE(settings.writes.empty());
  }
}

TEST_F(Form1Test, MessageLoopHandlesDialogKeys) {
  struct Case {
    WORD key;
    bool saves;
  };
  for (const Case c : {Case{VK_ESCAPE, false}, Case{VK_RETURN, true}}) {
    SCOPED_TRACE(c.saves ? "Enter" : "Esc");
    FakeSettings settings;
    settings.values[L"Root"] = L"C:\\Saver";
    const HWND form = Open(settings);
    ASSERT_NE(form, nullptr);
    Click(form, Form1Control::AntialiasBox);
    // The clicked box makes the record differ from the stored one, so loading it back proves that
    // Enter saved the edit.
    const SettingsRecord edited = ReadForm1Record(form);
    // Queued but not pumped here: the message loop under test must deliver it.
    ASSERT_TRUE(test::SendKeyPress(form, c.key));
    RunLoopWithFailSafe(form);
    EXPECT_FALSE(IsWindow(form));
    if (c.saves) {
      EXPECT_EQ(settings.writes, test::SettingValueNames());
      EXPECT_EQ(settings.Load(), edited);
    } else {
      EXPECT_TRUE(settings.writes.empty());
    }
  }
}

// ---- Saving and loading again ----

// Puts the window into a state as the user would: clicks, a list choice, the bar.
void Drive(HWND form, const SettingsRecord& target) {
  using enum Form1Control;
  // Pairs seven of the nine fields with their boxes through member pointers; the mode and the
  // volume have no box and are set separately.
  const std::pair<int SettingsRecord::*, Form1Control> boxes[] = {
      {&SettingsRecord::useDesktop, DesktopBox}, {&SettingsRecord::sfx, SoundsBox},
      {&SettingsRecord::comments, CommentsBox},  {&SettingsRecord::blur, BlurBox},
      {&SettingsRecord::lowCpu, LowCpuBox},      {&SettingsRecord::fps, FpsBox},
      {&SettingsRecord::antialias, AntialiasBox}};
  const HWND list = Form1ControlWindow(form, Form1Control::VideoList);
  EnableWindow(list, TRUE);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(target.videoIndex), 0);
  for (const auto& [member, name] : boxes) {
    const HWND box = Form1ControlWindow(form, name);
    // BM_CLICK toggles, so only boxes that differ from the target are clicked; clicking the rest
    // would turn them the wrong way.
    const int state = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    if (state != target.*member) SendMessageW(box, BM_CLICK, 0, 0);
  }
  SendMessageW(form, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, target.volume),
               reinterpret_cast<LPARAM>(Form1ControlWindow(form, Form1Control::VolumeBar)));
  test::Pump(form);
}

TEST_F(Form1Test, EveryStateSurvivesSavingAndLoadingAgain) {
  std::vector<SettingsRecord> states;
  // Five modes, the odd ones with the desktop setting on, so a mode is also saved while that
  // setting overrides the list.
  for (int video = 0; video < 5; ++video) {
    SettingsRecord record = DefaultRecord();
    record.videoIndex = video;
    record.useDesktop = video % 2;
    states.push_back(record);
  }
  // All eleven positions, 0% to 100%; with the five modes and the three mixed records below this
  // makes 19 states.
  for (int volume = 0; volume <= 10; ++volume) {
    SettingsRecord record = DefaultRecord();
    record.volume = volume;
    states.push_back(record);
  }
  states.push_back({1, 4, 0, 0, 1, 1, 0, 0, 1});
  states.push_back({0, 0, 1, 1, 1, 1, 1, 10, 1});
  states.push_back({1, 0, 0, 0, 0, 0, 0, 5, 0});

  for (const SettingsRecord& state : states) {
    SCOPED_TRACE(testing::PrintToString(
        std::vector<int>{state.useDesktop, state.videoIndex, state.sfx, state.comments, state.blur,
                         state.lowCpu, state.fps, state.volume, state.antialias}));
    FakeSettings settings;
    settings.values[L"Root"] = L"C:\\Saver";
    const HWND form = Create(settings);  // hidden: closing a shown window costs Wine seconds
    ASSERT_NE(form, nullptr);
    Drive(form, state);
    ASSERT_EQ(ReadForm1Record(form), state);
    SendMessageW(Form1ControlWindow(form, Form1Control::OkButton), BM_CLICK, 0, 0);
    ASSERT_FALSE(IsWindow(form)) << "the window must have ended";

    // Loads from the store that the first window saved to, so nothing of the state reaches it
    // except through the stored texts.
    const HWND again = Create(settings);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ReadForm1Record(again), state);
    EXPECT_EQ(VideoEnabled(again), state.useDesktop == 0);
    EXPECT_EQ(VolumeText(again), L"Volume [" + std::to_wstring(state.volume * 10) + L"%]");
    DestroyWindow(again);
  }
}

}  // namespace
}  // namespace halvorine
