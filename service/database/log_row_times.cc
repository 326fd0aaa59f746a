/*
 * Keeps log row times strictly rising; for example, last 10:00:00.5000 and reading 10:00:00.0000
 * give 10:00:00.5001.
 */
#include "service/database/log_row_times.h"

namespace tarv::service {

fb::Timestamp LogRowTimes::Next(const fb::Timestamp& server) {
  TimestampMoment moment = MomentOf(server);
  if (last_ && moment <= *last_ && *last_ - moment < kClockSetBack)
    moment = *last_ + TimestampTicks{1};
  last_ = moment;
  return TimestampOf(moment);
}

}  // namespace tarv::service
