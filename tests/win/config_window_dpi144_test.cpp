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

// Each control where the layout table puts it at this dpi (the scaling is pinned natively).
TEST_F(Form1At144Dpi, ControlsScaleByTheDpi) {
  for (const ControlLayout& layout : kForm1Controls) {
    SCOPED_TRACE(std::string(layout.name.begin(), layout.name.end()));
    const HWND control = Form1ControlWindow(form_, layout.control);
    ASSERT_NE(control, nullptr);
    const RECT rect = test::ClientRectOf(form_, control);
    const PixelRect expected = ControlPixelRect(layout, kDpi);
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);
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
