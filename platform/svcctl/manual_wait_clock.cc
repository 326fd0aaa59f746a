/*
 * Sums every recorded sleep, so Now() is the clock's start plus the total time slept.
 */
#include "platform/svcctl/manual_wait_clock.h"

#include <numeric>

namespace tarv::svcctl {

ManualWaitClock::duration ManualWaitClock::Elapsed() const {
  return std::accumulate(sleeps_.begin(), sleeps_.end(), duration::zero());
}

}  // namespace tarv::svcctl
