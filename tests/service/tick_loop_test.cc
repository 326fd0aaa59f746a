/*
 * Tests TickLoop with a fake clock that moves only when asked, so each tick's start time can be
 * checked exactly in whole seconds, plus SteadyTickClock's early return on a stop request. The
 * tick callback and the test share `clock` and `stop`: a tick pushes the clock forward to model
 * how long it ran, and the tick that is last to run requests the stop.
 */
#include "service/tick_loop.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarv::service {
namespace {

using std::chrono::seconds;

// Time moves only when the loop waits or a tick says how long it ran.
class FakeClock : public TickClock {
 public:
  time_point now{};
  time_point Now() override { return now; }
  // Returns false only for a stop already requested. Otherwise it jumps to a future deadline, or
  // leaves the time alone for a past one, and reports the wait as done.
  bool WaitUntil(time_point deadline, std::stop_token stop) override {
    if (stop.stop_requested()) return false;
    if (deadline > now) now = deadline;
    return true;
  }
};

TEST(TickLoopTest, FirstTickAfterOneIntervalAndOverrunsAreNotQueued) {
  FakeClock clock;
  const auto start = clock.now;
  const std::vector<seconds> durations = {seconds(1), seconds(25), seconds(1), seconds(0)};
  std::vector<seconds> tick_starts;
  std::stop_source stop;
  TickLoop loop(clock, std::chrono::milliseconds(10000), [&](std::stop_token) {
    tick_starts.push_back(std::chrono::duration_cast<seconds>(clock.now - start));
    // The tick's own run time: the second tick runs 25 s.
    clock.now += durations[tick_starts.size() - 1];
    if (tick_starts.size() == durations.size()) stop.request_stop();
  });
  loop.Run(stop.get_token());
  // With a 10 s interval the ticks start at 10 and 20. The second tick ends at 45, past the
  // deadlines 30 and 40, which give only one tick, at once at 45. The next tick follows 10 s
  // later, at 55.
  EXPECT_EQ(tick_starts,
            (std::vector<seconds>{seconds(10), seconds(20), seconds(45), seconds(55)}));
}

TEST(TickLoopTest, StopBeforeTheFirstTickRunsNoTick) {
  FakeClock clock;
  std::stop_source stop;
  stop.request_stop();
  int ticks = 0;
  TickLoop loop(clock, TickLoop::kServiceInterval, [&](std::stop_token) { ++ticks; });
  loop.Run(stop.get_token());
  EXPECT_EQ(ticks, 0);
}

TEST(TickLoopTest, TheTickSeesTheStopRequestedDuringIt) {
  FakeClock clock;
  std::stop_source stop;
  bool seen = false;
  TickLoop loop(clock, TickLoop::kServiceInterval, [&](std::stop_token token) {
    // The stop is requested from within the tick, through the source whose token was passed to
    // Run.
    stop.request_stop();
    seen = token.stop_requested();
  });
  loop.Run(stop.get_token());
  EXPECT_TRUE(seen);
}

TEST(SteadyTickClockTest, StopRequestEndsAWaitAtOnce) {
  SteadyTickClock clock;
  std::stop_source stop;
  stop.request_stop();
  // An hour-long wait with the stop already requested returns false without waiting.
  EXPECT_FALSE(clock.WaitUntil(clock.Now() + std::chrono::hours(1), stop.get_token()));
  std::stop_source running;
  // A deadline already past returns true at once.
  EXPECT_TRUE(clock.WaitUntil(clock.Now() - seconds(1), running.get_token()));
}

}  // namespace
}  // namespace tarv::service
