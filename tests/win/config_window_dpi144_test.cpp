// The real Form1 in-process under Wine at 144 dpi: everything scales by the screen's dpi.
#include <gtest/gtest.h>

#include <string>

#include "config_window/form1_win.h"
#include "tests/win/config_window_support.h"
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
    form_ = CreateForm1(GetModuleHandleW(nullptr), settings_.Services());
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
    const wchar_t* name;
    int left, top, width, height;  // twips in the client area, group box origin added
  };
  const Case cases[] = {
      {L"Frame1", 120, 120, 4335, 1935},       {L"Label1", 360, 480, 3855, 1455},
      {L"Picture1", 4560, 240, 2355, 1785},    {L"Frame2", 120, 2160, 2175, 1095},
      {L"cmbVideo", 240, 2400, 1935, 315},     {L"chkDesktop", 240, 2880, 1815, 255},
      {L"Frame3", 2400, 2160, 4455, 1095},     {L"chkSFX", 2520, 2520, 1455, 255},
      {L"chkComments", 3960, 2520, 1215, 255}, {L"chkBlur", 5520, 2520, 1215, 255},
      {L"chkFPS", 2520, 2880, 1455, 255},      {L"chkLowCPU", 3960, 2880, 1455, 255},
      {L"chkAA", 5520, 2880, 1215, 255},       {L"Frame4", 120, 3360, 6735, 615},
      {L"lblVolume", 240, 3600, 2055, 255},    {L"HS1", 2400, 3600, 4215, 255},
      {L"Label2", 120, 4080, 6735, 495},       {L"Command3", 120, 5280, 1695, 375},
      {L"Command4", 3000, 5280, 1815, 375},    {L"Command5", 5040, 5280, 1815, 375},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    const HWND control = Form1Control(form_, c.name);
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
  const auto handle =
      reinterpret_cast<HFONT>(SendMessageW(Form1Control(form_, L"Label1"), WM_GETFONT, 0, 0));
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
  const HDC dc = GetDC(form_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(GetPixel(dc, c.x, c.y), c.colour);
  }
  ReleaseDC(form_, dc);
}

}  // namespace
}  // namespace halvorine
