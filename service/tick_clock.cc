#include "service/tick_clock.h"

#include <condition_variable>
#include <mutex>

namespace tarv::service {

TickClock::time_point SteadyTickClock::Now() { return std::chrono::steady_clock::now(); }

bool SteadyTickClock::WaitUntil(time_point deadline, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wakeup;
  std::unique_lock lock(mutex);
  // Nothing else notifies `wakeup`: the wait ends at the deadline or on the stop request.
  wakeup.wait_until(lock, stop, deadline, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace tarv::service
