// A wait clock that only moves when someone sleeps on it, for tests.
#pragma once

#include <vector>

#include "platform/svcctl/wait_clock.h"

namespace tarv::svcctl {

// Sleeping returns at once and moves the clock on by the time asked for, which it also records.
class ManualWaitClock : public WaitClock {
 public:
  time_point Now() override { return start_ + Elapsed(); }
  void SleepFor(duration how_long) override { sleeps_.push_back(how_long); }

  // Every sleep asked for, in order.
  const std::vector<duration>& sleeps() const { return sleeps_; }
  // The time slept in all.
  duration Elapsed() const;

 private:
  time_point start_{};
  std::vector<duration> sleeps_;
};

}  // namespace tarv::svcctl
