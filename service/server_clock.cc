/*
 * Produces a Firebird timestamp by advancing a server time, read once, by the local time elapsed
 * since that read.
 */
#include "service/server_clock.h"

namespace tarv::service {

fb::Timestamp ServerClock::At(Local::time_point now) const {
  using namespace std::chrono;
  // Ten-thousandths of a second: the resolution of a Firebird time.
  using Ticks = duration<long long, std::ratio<1, 10000>>;
  const local_days day{year{server_.date.year} / month{static_cast<unsigned>(server_.date.month)} /
                       static_cast<unsigned>(server_.date.day)};
  const Ticks time_of_day = hours{server_.time.hour} + minutes{server_.time.minute} +
                            seconds{server_.time.second} + Ticks{server_.time.fraction};
  // A now earlier than read_at_ counts as no time elapsed, so the result never goes back before
  // the server time.
  const Ticks elapsed = now > read_at_ ? duration_cast<Ticks>(now - read_at_) : Ticks{0};
  const local_time<Ticks> moment = day + time_of_day + elapsed;

  // For example, a server time of 23:59:59.9000 plus 0.2 s elapsed passes midnight, so flooring to
  // days gives the next date and a time of 00:00:00.1000.
  const local_days new_day = floor<days>(moment);
  const year_month_day date{new_day};
  const hh_mm_ss<Ticks> clock{moment - new_day};
  return {{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
           static_cast<int>(static_cast<unsigned>(date.day()))},
          {static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
           static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count())}};
}

}  // namespace tarv::service
