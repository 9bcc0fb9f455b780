// The tests' look inside Form1, through the state its parts share.
#include "tests/win/form1_testing_win.h"

#include "config_window/form1_parts_win.h"

namespace halvorine {

HWND Form1ControlWindow(HWND form, Form1Control control) { return form1::Control(form, control); }

int Form1Dpi(HWND form) {
  const form1::Form1State* state = form1::StateOf(form);
  return state ? state->dpi : form1::kBaseDpi;
}

}  // namespace halvorine
