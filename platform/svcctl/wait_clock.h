// The clock that waits on a service between two looks at it.
#pragma once

#include <chrono>

namespace tarv::svcctl {

// The real clock is steady time; tests stand in for it so that they never really sleep.
class WaitClock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~WaitClock() = default;

  virtual time_point Now() = 0;

  // Blocks the calling thread for `how_long`; returns at once for zero or less.
  virtual void SleepFor(duration how_long) = 0;
};

// std::chrono::steady_clock and std::this_thread::sleep_for.
class SteadyWaitClock : public WaitClock {
 public:
  time_point Now() override;
  void SleepFor(duration how_long) override;
};

}  // namespace tarv::svcctl
