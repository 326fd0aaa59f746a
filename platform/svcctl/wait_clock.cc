/*
 * Real-time WaitClock that forwards to steady_clock and the standard thread sleep.
 */
#include "platform/svcctl/wait_clock.h"

#include <thread>

namespace tarv::svcctl {

SteadyWaitClock::time_point SteadyWaitClock::Now() { return std::chrono::steady_clock::now(); }

void SteadyWaitClock::SleepFor(duration how_long) { std::this_thread::sleep_for(how_long); }

}  // namespace tarv::svcctl
