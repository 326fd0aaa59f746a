// The service's timer: one tick every interval, never two at once.
#ifndef TARV_SERVICE_TICK_LOOP_H_
#define TARV_SERVICE_TICK_LOOP_H_

#include <chrono>
#include <functional>
#include <stop_token>

#include "service/tick_clock.h"

namespace tarv::service {

// Runs a tick every `interval` on the calling thread, like a periodic timer served by one message
// loop: the first tick comes one interval after Run starts; ticks never overlap; a tick that runs
// longer than the interval delays the next one, which then follows at once, and missed ticks are
// not queued.
class TickLoop {
 public:
  // One tick; it receives the stop token so that it can end after the post in progress.
  using Tick = std::function<void(std::stop_token)>;

  // The interval of the service's timer.
  static constexpr std::chrono::milliseconds kServiceInterval{10000};

  // `clock` must outlive the loop.
  TickLoop(TickClock& clock, std::chrono::milliseconds interval, Tick tick);

  // Ticks until `stop` is requested; returns once no tick runs any more.
  void Run(std::stop_token stop);

 private:
  TickClock& clock_;
  std::chrono::milliseconds interval_;
  Tick tick_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_TICK_LOOP_H_
