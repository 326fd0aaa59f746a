#include "service/tick_loop.h"

#include <utility>

namespace tarv::service {

TickLoop::TickLoop(TickClock& clock, std::chrono::milliseconds interval, Tick tick)
    : clock_(clock), interval_(interval), tick_(std::move(tick)) {}

void TickLoop::Run(std::stop_token stop) {
  auto due = clock_.Now() + interval_;
  while (clock_.WaitUntil(due, stop)) {
    tick_(stop);
    due += interval_;
    // A tick that overran its interval leaves one pending tick, not one per interval missed.
    const auto now = clock_.Now();
    if (due < now) due = now;
  }
}

}  // namespace tarv::service
