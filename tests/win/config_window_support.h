// Helpers for driving the real Form1 in-process: fake settings services, keys, message pumping.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config_window/form1_win.h"

namespace halvorine::test {

// The settings key kept in memory: records every read and write in call order.
struct FakeSettings {
  std::map<std::wstring, std::wstring> values;
  std::vector<std::wstring> reads;
  std::vector<std::wstring> writes;
  bool refuseWrites = false;

  // The record as the program loads it from these values; nothing when the root is missing.
  std::optional<SettingsRecord> Load();
  // Saves into these values, as OK does.
  SaveRecordFn Saver();
};

// The ten value names in the stored order, and the nine that OK writes.
const std::vector<std::wstring>& AllValueNames();
const std::vector<std::wstring>& SettingValueNames();

// Hands queued messages to the window as its message loop does, dialog keys included.
void Pump(HWND form);

// Presses and releases a key through the system's input queue, with Shift or Alt held if asked.
enum class Modifier { None, Shift, Alt };
void PressKey(HWND form, WORD key, Modifier modifier = Modifier::None);

// Moves the focus as the dialog manager does.
void FocusOn(HWND form, HWND control);

// The layout name of the control that has the focus ("" when none of the window's).
std::wstring FocusedName(HWND form);

// Client-area rectangle of a child window.
RECT ClientRectOf(HWND form, HWND child);

// The pixels of a window's client area as the screen shows them, row by row, as 0x00RRGGBB.
std::vector<std::uint32_t> WindowPixels(HWND window);

// Checks that no label or check box text of the window is cut by its control's edges.
void ExpectTextsFit(HWND form);

// Calls `handle` for each message box of the title that opens while `action` runs, then closes it.
// Returns how many were handled.
int WithMessageBoxes(const wchar_t* title, const std::function<void(HWND box)>& handle,
                     const std::function<void()>& action);

}  // namespace halvorine::test
