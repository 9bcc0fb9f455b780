// The performance counter in seconds, and the process's age from its creation time.
#include "engine/shell/clock_win.h"

#include <windows.h>

namespace ulvo {

// Turns system tick counts into seconds. The counter's frequency is read once here, and Now
// divides by it, so its readings are useful as differences, not as times of day.
Clock::Clock() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  frequency_ = static_cast<double>(frequency.QuadPart);
}

double Clock::Now() const {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / frequency_;
}

double SecondsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {
    return static_cast<long long>(static_cast<unsigned long long>(t.dwHighDateTime) << 32 |
                                  t.dwLowDateTime);
  };
  // File times count 100-nanosecond steps: 25,000,000 of them make 2.5 seconds.
  return static_cast<double>(ticks(now) - ticks(created)) / 1e7;
}

}  // namespace ulvo
