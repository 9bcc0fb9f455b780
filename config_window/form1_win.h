// The configuration window Form1: the one window, whose controls hold the settings record.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "settings/settings_record.h"

namespace halvorine {

struct Form1Services {
  ReadValue read;                    // registry reads (the settings key in the program)
  WriteValue write;                  // registry writes
  std::function<void()> endProgram;  // ends the process at once in the program
};

// Creates Form1 hidden and runs its load handling (LoadSettings and the volume label).
// When the install root is missing it shows the message and calls endProgram; if that
// returns (tests), the window is destroyed and nullptr is returned.
HWND CreateForm1(HINSTANCE instance, Form1Services services);

// Shows the window modeless, centred, with the focus on the picture.
void ShowForm1(HWND form);

// The settings as the controls hold them, and the install root.
SettingsRecord ReadForm1Record(HWND form);
std::wstring Form1RootDir(HWND form);

// Starts Timer1; its first tick calls endProgram.
void StartForm1Timer(HWND form, UINT intervalMs);

// Runs the message loop until the window is destroyed. Handles dialog keys (Tab, Enter, Esc).
void RunForm1MessageLoop(HWND form);

// A control of the window by its name in the layout ("chkDesktop", "HS1", ...), or nullptr.
HWND Form1Control(HWND form, std::wstring_view name);

// The dots per inch the window was laid out for.
int Form1Dpi(HWND form);

}  // namespace halvorine
