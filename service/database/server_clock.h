// The database server's date and time, read once and carried forward.
#ifndef TARV_SERVICE_DATABASE_SERVER_CLOCK_H_
#define TARV_SERVICE_DATABASE_SERVER_CLOCK_H_

#include <chrono>

#include "platform/firebird/date_time.h"

namespace tarv::service {

// A moment as a Firebird timestamp holds it, to the ten-thousandth of a second, as a point on the
// calendar's time line, so that moments compare and add.
using TimestampTicks = std::chrono::duration<long long, std::ratio<1, 10000>>;
using TimestampMoment = std::chrono::local_time<TimestampTicks>;
TimestampMoment MomentOf(const fb::Timestamp& timestamp);
fb::Timestamp TimestampOf(TimestampMoment moment);

// A reading of the server's clock and the local monotonic time it was taken at. Now() carries the
// reading forward by the local time elapsed since, which is what the server's clock shows to well
// within its one-second resolution over the second or so a log batch lasts, without a round trip
// per row.
class ServerClock {
 public:
  using Local = std::chrono::steady_clock;

  // `server` as read at `read_at`.
  ServerClock(const fb::Timestamp& server, Local::time_point read_at)
      : server_(server), read_at_(read_at) {}

  // The server's time at `now`; the date moves on past midnight.
  fb::Timestamp At(Local::time_point now) const;

 private:
  fb::Timestamp server_;
  Local::time_point read_at_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_DATABASE_SERVER_CLOCK_H_
