/*
 * Converts between Firebird timestamps and calendar moments counted in ten-thousandths of a
 * second. This lets ServerClock::At add the steady-clock time elapsed since the reading and turn
 * the sum back into a date and time.
 */
#include "service/database/server_clock.h"

namespace tarv::service {

TimestampMoment MomentOf(const fb::Timestamp& timestamp) {
  using namespace std::chrono;
  // local_time carries no time zone, so the arithmetic follows the calendar exactly as the
  // server's fields give it.
  const local_days day{year{timestamp.date.year} /
                       month{static_cast<unsigned>(timestamp.date.month)} /
                       static_cast<unsigned>(timestamp.date.day)};
  return day + hours{timestamp.time.hour} + minutes{timestamp.time.minute} +
         seconds{timestamp.time.second} + TimestampTicks{timestamp.time.fraction};
}

fb::Timestamp TimestampOf(TimestampMoment moment) {
  using namespace std::chrono;
  // Flooring to the day, then splitting the remainder with hh_mm_ss, carries overflow into the
  // date: 23:59:59.9999 plus 2 ticks gives the next day at 00:00:00.0001.
  const local_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss<TimestampTicks> clock{moment - day};
  return {
      {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
       static_cast<int>(static_cast<unsigned>(date.day()))},
      {static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
       static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count())}};
}

fb::Timestamp ServerClock::At(Local::time_point now) const {
  // A `now` before the reading adds nothing, so the carried time never runs backward;
  // duration_cast truncates to whole ticks.
  const TimestampTicks elapsed = now > read_at_
                                     ? std::chrono::duration_cast<TimestampTicks>(now - read_at_)
                                     : TimestampTicks{0};
  return TimestampOf(MomentOf(server_) + elapsed);
}

}  // namespace tarv::service
