// Form1's font on Win32: the dialog font at the screen's dpi, stepped down until every text fits.
#include <string>

#include "common/app_texts.h"
#include "config_window/form1_parts_win.h"
#include "config_window/form1_rules.h"

namespace halvorine::form1 {
namespace {

constexpr int kDialogFontPoints = 8;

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

}  // namespace

int ScreenDpi() {
  const win::WindowDc screen(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : kBaseDpi;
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

}  // namespace halvorine::form1
