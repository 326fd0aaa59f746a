// The times the service's log rows carry.
#ifndef TARV_SERVICE_DATABASE_LOG_ROW_TIMES_H_
#define TARV_SERVICE_DATABASE_LOG_ROW_TIMES_H_

#include <chrono>
#include <optional>

#include "platform/firebird/date_time.h"
#include "service/database/server_clock.h"

namespace tarv::service {

// Gives each log row the database server's time, but never a time earlier than that of the row
// written before it, which gets the next ten-thousandth of a second instead: the log viewer sorts
// the rows by time, and must show them in the order they were written. The server's clock is read
// to the whole second and carried forward on the local clock (ServerClock), so a fresh reading can
// lie a fraction of a second behind a time carried forward a moment ago. A reading more than
// kClockSetBack behind is a clock that was set back (by hand, or from summer time), and is taken as
// it is. Used by one thread at a time.
class LogRowTimes {
 public:
  static constexpr std::chrono::minutes kClockSetBack{1};

  // The time of a row written now, when the server's time is `server`.
  fb::Timestamp Next(const fb::Timestamp& server);

 private:
  std::optional<TimestampMoment> last_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_DATABASE_LOG_ROW_TIMES_H_
