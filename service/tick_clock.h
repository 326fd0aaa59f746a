// The clock the tick loop waits on.
#ifndef TARV_SERVICE_TICK_CLOCK_H_
#define TARV_SERVICE_TICK_CLOCK_H_

#include <chrono>
#include <stop_token>

namespace tarv::service {

// Time as the tick loop sees it. The real clock is steady time; tests stand in for it.
class TickClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~TickClock() = default;

  virtual time_point Now() = 0;

  // Waits until `deadline` or until `stop` is requested, whichever comes first. Returns false when
  // stopped.
  virtual bool WaitUntil(time_point deadline, std::stop_token stop) = 0;
};

// The real clock: std::chrono::steady_clock, waking at once on a stop request.
class SteadyTickClock : public TickClock {
 public:
  time_point Now() override;
  bool WaitUntil(time_point deadline, std::stop_token stop) override;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_TICK_CLOCK_H_
