// The real Form1 in-process under Wine at 144 dpi: everything scales by the screen's dpi.
#include <gtest/gtest.h>

#include <string>

#include "common/win_handles.h"
#include "config_window/form1_win.h"
#include "tests/win/config_window_support.h"
#include "tests/win/form1_testing_win.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

constexpr int kDpi = 144;

// Client pixels for twips at 144 dpi, halves rounded up.
int Px(int twips) { return (twips * kDpi + 720) / 1440; }

class Form1At144Dpi : public testing::Test {
 protected:
  void SetUp() override {
    settings_.values[L"Root"] = L"C:\\Saver";
    form_ = CreateForm1(GetModuleHandleW(nullptr), *settings_.Load(), settings_.Saver());
    ASSERT_NE(form_, nullptr);
    ASSERT_EQ(Form1Dpi(form_), kDpi) << "the session must run at 144 dpi";
  }
  void TearDown() override {
    if (form_ && IsWindow(form_)) DestroyWindow(form_);
  }

  test::FakeSettings settings_;
  HWND form_ = nullptr;
};

TEST_F(Form1At144Dpi, ClientAreaScales) {
  RECT client;
  GetClientRect(form_, &client);
  EXPECT_EQ(client.right, Px(7065));
  EXPECT_EQ(client.bottom, Px(5760));
}

TEST_F(Form1At144Dpi, ControlsScaleByTheDpi) {
  struct Case {
    Form1Control control;
    int left, top, width, height;  // twips in the client area, group box origin added
  };
  const Case cases[] = {
      {Form1Control::StoryFrame, 120, 120, 4335, 1935},
      {Form1Control::StoryLabel, 360, 480, 3855, 1455},
      {Form1Control::Picture, 4560, 240, 2355, 1785},
      {Form1Control::VideoFrame, 120, 2160, 2175, 1095},
      {Form1Control::VideoList, 240, 2400, 1935, 315},
      {Form1Control::DesktopBox, 240, 2880, 1815, 255},
      {Form1Control::SettingsFrame, 2400, 2160, 4455, 1095},
      {Form1Control::SoundsBox, 2520, 2520, 1455, 255},
      {Form1Control::CommentsBox, 3960, 2520, 1215, 255},
      {Form1Control::BlurBox, 5520, 2520, 1215, 255},
      {Form1Control::FpsBox, 2520, 2880, 1455, 255},
      {Form1Control::LowCpuBox, 3960, 2880, 1455, 255},
      {Form1Control::AntialiasBox, 5520, 2880, 1215, 255},
      {Form1Control::SoundFrame, 120, 3360, 6735, 615},
      {Form1Control::VolumeLabel, 240, 3600, 2055, 255},
      {Form1Control::VolumeBar, 2400, 3600, 4215, 255},
      {Form1Control::NoticeLabel, 120, 4080, 6735, 495},
      {Form1Control::LoadDefaultsButton, 120, 5280, 1695, 375},
      {Form1Control::OkButton, 3000, 5280, 1815, 375},
      {Form1Control::CancelButton, 5040, 5280, 1815, 375},
  };
  for (const Case& c : cases) {
    const std::wstring_view name = Layout(c.control).name;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    const HWND control = Form1ControlWindow(form_, c.control);
    ASSERT_NE(control, nullptr);
    const RECT rect = test::ClientRectOf(form_, control);
    EXPECT_EQ(rect.left, Px(c.left));
    EXPECT_EQ(rect.top, Px(c.top));
    EXPECT_EQ(rect.right, Px(c.left + c.width));
    EXPECT_EQ(rect.bottom, Px(c.top + c.height));
  }
}

TEST_F(Form1At144Dpi, FontIsLargerThanAt96DpiAndTextsFit) {
  LOGFONTW font{};
  const auto handle = reinterpret_cast<HFONT>(
      SendMessageW(Form1ControlWindow(form_, Form1Control::StoryLabel), WM_GETFONT, 0, 0));
  ASSERT_NE(handle, nullptr);
  GetObjectW(handle, sizeof(font), &font);
  // 8 pt is 11 pixels at 96 dpi and 16 at 144.
  EXPECT_GE(-font.lfHeight, 12);
  EXPECT_LE(-font.lfHeight, 16);
  test::ExpectTextsFit(form_);
}

TEST_F(Form1At144Dpi, SeparatorScales) {
  ShowForm1(form_);
  test::Pump(form_);
  UpdateWindow(form_);
  const COLORREF dark = GetSysColor(COLOR_3DSHADOW);
  const COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // The lines lie at 5160 twips: row 516; dark from 120 to 6960 twips, light from 135 to 6975.
  struct Case {
    int x, y;
    COLORREF colour;
  };
  const Case cases[] = {{300, 515, dark}, {300, 516, light}, {12, 516, dark},
                        {14, 516, light}, {697, 516, light}, {696, 515, face},
                        {698, 516, face}, {300, 514, face},  {300, 517, face}};
  const win::WindowDc dc(form_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(GetPixel(dc.get(), c.x, c.y), c.colour);
  }
}

}  // namespace
}  // namespace halvorine
