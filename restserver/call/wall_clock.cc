/*
 * Splits the system time into local calendar fields with localtime_r, adjusting tm's years since
 * 1900 and zero-based month, and takes the milliseconds from what is left after cutting the time
 * to whole seconds.
 */
#include "restserver/call/wall_clock.h"

#include <chrono>
#include <ctime>

namespace tarv::rest {

LocalTime SystemWallClock::Now() const {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto since_second = now - std::chrono::system_clock::from_time_t(seconds);
  int millisecond =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count());
  if (millisecond < 0) millisecond = 0;  // a clock before 1970 rounds the other way
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     millisecond};
}

}  // namespace tarv::rest
