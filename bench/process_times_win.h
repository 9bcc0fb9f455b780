// Processor time of another process, as the benchmarks measure it.
#pragma once

#include <windows.h>

namespace halvorine::bench {

// Kernel and user time of every thread of the process, in seconds. GetProcessTimes of another
// process reads close to zero under Wine; the threads' own times do not.
double ProcessorSeconds(DWORD processId);

}  // namespace halvorine::bench
