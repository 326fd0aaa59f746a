/*
 * Checks that ServerClock carries a timestamp read from the server forward by the local steady
 * time elapsed since the reading. The cases cross second, hour, year and leap-day boundaries. A
 * moment before the reading never moves the time back.
 */
#include "service/database/server_clock.h"

#include <gtest/gtest.h>

namespace tarv::service {
namespace {

using std::chrono::milliseconds;

TEST(ServerClockTest, CarriesTheReadingForwardByTheLocalTimeElapsed) {
  struct Case {
    fb::Timestamp read;
    milliseconds elapsed;
    fb::Timestamp expected;
  };
  // Fractions are ten-thousandths of a second. 15 s with 2500 plus 1750 ms (17500) gives exactly
  // 17 s. 59 s with 9999 plus 1 ms (10) carries to 10:00:00 with 9 left.
  const Case cases[] = {
      {{{2026, 12, 17}, {9, 30, 15, 0}}, milliseconds(0), {{2026, 12, 17}, {9, 30, 15, 0}}},
      {{{2026, 12, 17}, {9, 30, 15, 2500}}, milliseconds(1750), {{2026, 12, 17}, {9, 30, 17, 0}}},
      {{{2026, 12, 17}, {9, 59, 59, 9999}}, milliseconds(1), {{2026, 12, 17}, {10, 0, 0, 9}}},
      {{{2026, 12, 31}, {23, 59, 59, 5000}}, milliseconds(600), {{2027, 1, 1}, {0, 0, 0, 1000}}},
      {{{2028, 2, 28}, {23, 59, 59, 9000}}, milliseconds(200), {{2028, 2, 29}, {0, 0, 0, 1000}}},
  };
  const ServerClock::Local::time_point read_at = ServerClock::Local::now();
  for (const Case& c : cases) {
    const ServerClock clock(c.read, read_at);
    EXPECT_EQ(clock.At(read_at + c.elapsed), c.expected)
        << c.read.date.year << "-" << c.read.date.month << "-" << c.read.date.day << " +"
        << c.elapsed.count();
  }
}

TEST(ServerClockTest, AnEarlierMomentGivesTheReadingItself) {
  const fb::Timestamp read{{2026, 12, 17}, {9, 30, 15, 0}};
  const ServerClock::Local::time_point read_at = ServerClock::Local::now();
  // A moment 5 ms before read_at is not subtracted: the reading itself is the earliest time the
  // clock gives.
  EXPECT_EQ(ServerClock(read, read_at).At(read_at - milliseconds(5)), read);
}

}  // namespace
}  // namespace tarv::service
