// What only the tests look at inside Form1, built into them alone: they drive its controls as a
// user would.
#pragma once

#include <windows.h>

#include "config_window/form1_layout.h"

namespace halvorine {

HWND Form1ControlWindow(HWND form, Form1Control control);

// The dots per inch the window was laid out for.
int Form1Dpi(HWND form);

}  // namespace halvorine
