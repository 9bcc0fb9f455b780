// The engine's clocks: the performance counter for frames, the system clock for start-up time.
#pragma once

namespace ulvo {

// Seconds on the performance counter.
class Clock {
 public:
  Clock();
  double Now() const;

 private:
  double frequency_ = 1;
};

// Seconds since this process was created, by the system clock; -1 if unknown.
double SecondsSinceProcessStart();

}  // namespace ulvo
