// Asking the system which Windows this is.
#include "startup/windows_bits_win.h"

#include <windows.h>

namespace halvorine {

WindowsBits ThisWindowsBits() {
#ifdef _WIN64
  return WindowsBits::Bits64;  // a 64-bit program runs on 64-bit Windows only
#else
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? WindowsBits::Bits64
                                                              : WindowsBits::Bits32;
#endif
}

}  // namespace halvorine
