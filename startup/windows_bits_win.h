// Whether the Windows the program runs on is 32-bit or 64-bit.
#pragma once

#include "startup/failure_reports.h"

namespace halvorine {

// 64-bit for the 64-bit build, and for the 32-bit build when it runs under WOW64.
WindowsBits ThisWindowsBits();

}  // namespace halvorine
