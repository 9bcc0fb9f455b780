// The fake settings record every name read and written, so the tests can check the order.
#include "tests/win/config_window_support.h"

#include <gtest/gtest.h>

#include "common/win_handles.h"
#include "config_window/form1_layout.h"
#include "settings/settings_record_testing.h"
#include "startup/failure_reports.h"
#include "tests/win/form1_testing_win.h"
#include "tests/win/test_support_win.h"

namespace halvorine::test {

std::optional<SettingsRecord> FakeSettings::Load() {
  // A missing value reads as an empty string, and its name is still noted, so a test sees every
  // attempt in order.
  const ReadValue read = [this](std::wstring_view name) {
    reads.emplace_back(name);
    const auto found = values.find(std::wstring(name));
    return found == values.end() ? std::wstring() : found->second;
  };
  std::wstring root;
  SettingsRecord record = DesignRecord();
  if (!LoadRecord(read, root, record)) return std::nullopt;
  return record;
}

SaveRecordFn FakeSettings::Saver() {
  // The callback keeps a pointer to this object, so the FakeSettings must outlive the window that
  // was given it.
  return [this](const SettingsRecord& record) {
    const WriteValue write = [this](std::wstring_view name, std::wstring_view text) {
      // Noted before the refusal, so refused writes show up in writes while values stays
      // unchanged.
      writes.emplace_back(name);
      if (refuseWrites) return WriteStatus::AccessDenied;
      values[std::wstring(name)] = std::wstring(text);
      return WriteStatus::Stored;
    };
    return SaveReport(SaveRecord(record, write) == WriteStatus::Stored ? SavedTo::Machine
                                                                       : SavedTo::Nowhere);
  };
}

const std::vector<std::wstring>& AllValueNames() {
  static const std::vector<std::wstring> names = {
      L"Root", L"UseDesktopSettings", L"VideoMode", L"SFX",    L"Comments",
      L"Blur", L"LowCPUusage",        L"ShowFPS",   L"Volume", L"Antialias"};
  return names;
}

const std::vector<std::wstring>& SettingValueNames() {
  // Drops the leading Root, leaving nine of the ten names; built once from the static list above.
  static const std::vector<std::wstring> names(AllValueNames().begin() + 1, AllValueNames().end());
  return names;
}

void Pump(HWND form) {
  MSG message;
  // Takes messages for the whole thread, not only for form. The form is tested again each time
  // because a message can destroy it, and a null form lets a caller drain the queue with plain
  // dispatching.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (IsWindow(form) && IsDialogMessageW(form, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void PressKey(HWND form, WORD key, Modifier modifier) {
  // Injected keys go to the foreground window, so the form has to be there, and settled by a pump,
  // before SendInput.
  SetForegroundWindow(form);
  Pump(form);
  std::vector<INPUT> inputs;
  const auto add = [&inputs](WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  const WORD held = modifier == Modifier::Shift ? VK_SHIFT
                    : modifier == Modifier::Alt ? VK_MENU
                                                : 0;
  // The modifier goes down first and up last: Shift+Tab becomes Shift down, Tab down, Tab up,
  // Shift up. Sent as one batch, so no other input falls in between.
  if (held) add(held, false);
  add(key, false);
  add(key, true);
  if (held) add(held, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Pump(form);
}

void FocusOn(HWND form, HWND control) {
  // TRUE says that the first parameter is a window handle and not a direction.
  SendMessageW(form, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  Pump(form);
}

std::wstring FocusedName(HWND form) {
  const HWND focus = GetFocus();
  for (const ControlLayout& control : kForm1Controls) {
    if (focus != nullptr && Form1ControlWindow(form, control.control) == focus) {
      return std::wstring(control.name);
    }
  }
  return focus == form ? L"Form1" : L"";
}

RECT ClientRectOf(HWND form, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // Converts both corners from screen coordinates, which a null source window means.
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<std::uint32_t> WindowPixels(HWND window) {
  RECT inside{};
  GetClientRect(window, &inside);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = inside.right;
  info.bmiHeader.biHeight = -inside.bottom;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const win::UniqueBitmap copy(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // A window with an empty client area has nothing to copy and gives an empty vector.
  if (!copy || inside.right <= 0 || inside.bottom <= 0) return {};
  const win::UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
  {
    const win::SelectedObject selected(memory.get(), copy.get());
    const win::WindowDc screen(window);
    BitBlt(memory.get(), 0, 0, inside.right, inside.bottom, screen.get(), 0, 0, SRCCOPY);
  }
  // GDI may hold the copy back in a batch, so it is flushed before the bits are read directly.
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  return std::vector<std::uint32_t>(first,
                                    first + static_cast<std::size_t>(inside.right) * inside.bottom);
}

void ExpectTextsFit(HWND form) {
  const int dpi = Form1Dpi(form);
  // A check box's text starts after the box and a gap of about four pixels at 96 dpi.
  const int boxWidth = GetSystemMetrics(SM_CXMENUCHECK) + MulDiv(4, dpi, 96);
  const win::WindowDc dc(form);
  for (const ControlLayout& layout : kForm1Controls) {
    if (layout.kind != ControlKind::Label && layout.kind != ControlKind::CheckBox) continue;
    SCOPED_TRACE(std::string(layout.name.begin(), layout.name.end()));
    const HWND control = Form1ControlWindow(form, layout.control);
    ASSERT_NE(control, nullptr);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    const win::SelectedObject selected(dc.get(), font);
    RECT inside;
    GetClientRect(control, &inside);
    const int width = inside.right - (layout.kind == ControlKind::CheckBox ? boxWidth : 0);
    std::wstring text = WindowText(control);
    if (layout.control == Form1Control::VolumeLabel) text = L"Volume [100%]";  // its widest text
    RECT needed{0, 0, width, 0};
    // With DT_CALCRECT nothing is drawn: the text wraps at width, needed.bottom grows with the
    // lines, and needed.right exceeds width only when a single word is too long.
    DrawTextW(dc.get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_LE(needed.right, width);
    EXPECT_LE(needed.bottom, inside.bottom);
  }
}

namespace {

struct BoxWatch {
  const wchar_t* title;
  const std::function<void(HWND)>* handle;
  int handled = 0;
  // The box handled most recently, so later ticks do not count it again while it closes.
  HWND last = nullptr;
};
BoxWatch* g_watch = nullptr;

// Runs inside the message box's own modal loop.
void CALLBACK WatchForBox(HWND, UINT, UINT_PTR, DWORD) {
  if (g_watch == nullptr) return;
  const HWND box = FindWindowW(L"#32770", g_watch->title);
  if (box == nullptr || box == g_watch->last || !IsWindowVisible(box)) return;
  // Set before the handler runs, which may pump messages and let the timer fire again.
  g_watch->last = box;
  ++g_watch->handled;
  (*g_watch->handle)(box);
  PressMessageBoxOk(box);
}

}  // namespace

// The watch is a single global pointer, so a call must not be made from inside another one's
// action or handler.
int WithMessageBoxes(const wchar_t* title, const std::function<void(HWND box)>& handle,
                     const std::function<void()>& action) {
  BoxWatch watch{title, &handle};
  g_watch = &watch;
  // A timer without a window is delivered through the thread's queue, so the message box's modal
  // loop keeps dispatching it while action is blocked.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchForBox);
  action();
  KillTimer(nullptr, timer);
  g_watch = nullptr;
  return watch.handled;
}

}  // namespace halvorine::test
